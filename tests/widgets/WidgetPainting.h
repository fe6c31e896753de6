#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

// Off-screen painting for widget tests; the images are kept for a person to look at.
namespace qctest
{
namespace
{
// Paints with a drawing function into a cleared ARGB image of the logical size
// times the scale, as a window on a high-density screen would.
[[maybe_unused]] juce::Image paintScaled (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

[[maybe_unused]] juce::Image paintComponent (juce::Component& component, float scale)
{
    return paintScaled (component.getWidth(), component.getHeight(), scale,
                        [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

// Kept under the build folder's test-artefacts; returns false when it could not be written.
[[maybe_unused]] bool saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (QC_ARTEFACT_DIR);
    if (! folder.createDirectory())
        return false;
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// The pixel under a logical point of an image painted at a scale.
[[maybe_unused]] juce::Colour pixelAt (const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

// Sticks a row of painted images side by side on a dark panel colour for viewing.
[[maybe_unused]] juce::Image sheetOf (const juce::Array<juce::Image>& images, juce::Colour background)
{
    int w = 8, h = 0;
    for (const auto& im : images)
    {
        w += im.getWidth() + 8;
        h = juce::jmax (h, im.getHeight());
    }
    juce::Image sheet (juce::Image::ARGB, w, h + 16, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    int x = 8;
    for (const auto& im : images)
    {
        g.drawImageAt (im, x, 8);
        x += im.getWidth() + 8;
    }
    return sheet;
}

// Every pixel of the image has the given colour (within one 8-bit step per channel).
[[maybe_unused]] bool allPixelsAre (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) > 1 || std::abs (p.getGreen() - colour.getGreen()) > 1
                || std::abs (p.getBlue() - colour.getBlue()) > 1 || std::abs (p.getAlpha() - colour.getAlpha()) > 1)
                return false;
        }
    return true;
}

[[maybe_unused]] bool isUntouched (const juce::Image& image)
{
    return allPixelsAre (image, image.getBounds(), juce::Colours::transparentBlack);
}

// Counts the repaint requests that reach a visible component it is set on.
struct RepaintCounter final : juce::CachedComponentImage
{
    explicit RepaintCounter (int& n) : count (n) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int& count;
};

enum class KeyTint { grey, amber, red };

// Tells the three key images apart by the hue and saturation of a cap pixel.
[[maybe_unused]] KeyTint tintOf (juce::Colour c)
{
    if (c.getSaturation() < 0.25f)
        return KeyTint::grey;
    const float hue = c.getHue();
    return (hue > 0.9f || hue < 0.04f) ? KeyTint::red : KeyTint::amber;
}
} // namespace
} // namespace qctest
