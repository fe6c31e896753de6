// Draws every panel image onto one sheet, through the same accessors and
// decoders the plug-in uses, so a reviewer sees the artwork at a glance.
// usage: qc_contact_sheet <output.png>

#include "widgets/Fonts.h"
#include "widgets/ImageResources.h"
#include "widgets/Logo.h"
#include "widgets/Palette.h"
#include "widgets/SpecimenFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w)
{
    g.setColour (qcui::Palette::labelCream);
    g.setFont (qcui::getFont (22.0f, true));
    g.drawText (text, juce::Rectangle<float> (x, y, w, 24.0f), juce::Justification::centredLeft, false);
}

// A key cap stretched to a wide area from three slices: only the middle one stretches.
void threeSliceKey (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (! image.isValid())
        return;
    const int iw = image.getWidth(), ih = image.getHeight();
    const int srcCap = (int) (0.42 * iw);
    const float cap = std::min (0.5f * area.getWidth(), 0.42f * area.getHeight());
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    auto slice = [&] (int sx, int sw, juce::Rectangle<float> dst)
    {
        g.drawImage (image.getClippedImage ({ sx, 0, sw, ih }), dst, juce::RectanglePlacement::stretchToFit);
    };
    slice (0, srcCap, { x - 0.25f, y, cap + 0.5f, h });
    slice (srcCap, iw - 2 * srcCap, { x + cap - 0.25f, y, std::max (w - 2 * cap, 0.0f) + 0.5f, h });
    slice (iw - srcCap, srcCap, { x + w - cap - 0.25f, y, cap + 0.5f, h });
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;

    const int W = 2480, H = 2560;
    juce::Image sheet (juce::Image::RGB, W, H, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2a2b26));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // the whole panel background at full size
    caption (g, "bg_comb.jpg 2480 x 1446", 20, 4, 800);
    g.drawImageAt (qcui::backgroundImage(), 0, 28);
    float y = 1446 + 40;

    // launch states side by side, at half size, on the panel colour
    caption (g, "launch_closed / launch_open / launch_pressed", 20, y, 900);
    y += 24;
    for (int s = 0; s < 3; ++s)
    {
        const juce::Rectangle<float> r (20.0f + s * 420.0f, y, 404.0f, 323.0f);
        g.setColour (qcui::Palette::panelGrey);
        g.fillRect (r);
        g.drawImage (qcui::launchImage (s), r, juce::RectanglePlacement::stretchToFit);
    }

    // knob at three rotations over its shadow
    for (int k = 0; k < 3; ++k)
    {
        const float cx = 1360.0f + k * 180.0f, cy = y + 90.0f, r = 80.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (cx - 1.05f * r + 0.1f * r, cy - 1.05f * r + 0.16f * r, 2.1f * r, 2.1f * r);
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation ((float) (-0.8 * juce::MathConstants<double>::pi + k * 0.8 * juce::MathConstants<double>::pi), cx, cy));
        g.drawImage (qcui::knobImage(), { cx - r, cy - r, 2 * r, 2 * r }, juce::RectanglePlacement::stretchToFit);
    }
    caption (g, "knob_comb at -144, 0, +144 degrees", 1280, y + 180, 600);

    // key switch at its three positions: bezel still, barrel turned inside the clip
    for (int k = 0; k < 3; ++k)
    {
        const float cx = 1360.0f + k * 180.0f, cy = y + 290.0f, half = 74.0f;
        const juce::Rectangle<float> body (cx - half, cy - half, 2 * half, 2 * half);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (body.reduced (0.03f * 2 * half).translated (2, 3));
        g.drawImage (qcui::keyswitchImage(), body, juce::RectanglePlacement::stretchToFit);
        juce::Graphics::ScopedSaveState state (g);
        juce::Path disc;
        disc.addEllipse (body.withSizeKeepingCentre (0.62f * 2 * half, 0.62f * 2 * half));
        g.reduceClipRegion (disc);
        g.addTransform (juce::AffineTransform::rotation ((k - 1) * 0.85f, cx, cy));
        g.drawImage (qcui::keyswitchImage(), body, juce::RectanglePlacement::stretchToFit);
    }
    y += 380;

    // keys: grey, lit and red, square and three-sliced wide
    caption (g, "key_grey / key_lit / red key, square and three-sliced", 20, y, 900);
    y += 24;
    const bool lits[] = { false, true, true }, reds[] = { false, false, true };
    for (int k = 0; k < 3; ++k)
    {
        const auto& key = qcui::keyImage (lits[k], reds[k]);
        const float x = 20.0f + k * 420.0f;
        threeSliceKey (g, key, { x, y, 96.0f, 96.0f });
        threeSliceKey (g, key, { x + 110.0f, y + 14.0f, 280.0f, 68.0f });
        g.setColour (juce::Colour (0xff1d1e19).withAlpha (0.92f));
        g.setFont (qcui::getFont (28.0f, true));
        g.drawText ("AUTO GAIN", juce::Rectangle<float> (x + 110.0f, y + 14.0f, 280.0f, 68.0f), juce::Justification::centred, false);
    }

    // tinted logo at three tints and sizes
    qcui::drawLogo (g, { 1300.0f, y, 100.0f, 100.0f }, qcui::Palette::labelCream);
    qcui::drawLogo (g, { 1420.0f, y + 25, 50.0f, 50.0f }, qcui::Palette::phosphorGreen);
    qcui::drawLogo (g, { 1490.0f, y + 37, 25.0f, 25.0f }, qcui::Palette::labelCream);
    g.setColour (qcui::Palette::labelCream);
    g.setFont (qcui::getFont (46.0f, true));
    g.drawText ("QUORVEL COMB", juce::Rectangle<float> (1530.0f, y + 20, 600.0f, 60.0f), juce::Justification::centredLeft, false);
    y += 130;

    // the still specimen and six frames of the loop, on the liquid's colour
    caption (g, "specimen_comb (still) and frames 0, 30, 60, 90, 120, 150 of specimen_frames.bin", 20, y, 1600);
    y += 24;
    const auto liquid = juce::Colour (0xff8fb83a);
    const float fw = 288.0f, fh = 514.0f;
    g.setColour (liquid);
    g.fillRect (20.0f, y, fw, fh);
    g.drawImage (qcui::specimenImage(), { 20.0f + 9.0f, y + 9.0f, fw - 18.0f, fh - 18.0f }, juce::RectanglePlacement::stretchToFit);
    for (int k = 0; k < 6; ++k)
    {
        const juce::Rectangle<float> r (20.0f + (k + 1) * (fw + 16.0f), y, fw, fh);
        g.setColour (liquid);
        g.fillRect (r);
        g.drawImage (qcui::getSpecimenFrame (k * 30), r, juce::RectanglePlacement::stretchToFit);
    }

    juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    // half size keeps the committed sheet small; the originals are full size anyway
    const auto half = sheet.rescaled (W / 2, H / 2, juce::Graphics::highResamplingQuality);
    return stream.openedOk() && png.writeImageToStream (half, stream) ? 0 : 1;
}
