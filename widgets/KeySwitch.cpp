/*
 * Turns a three-step parameter into a turning key, with positions 0, 1 and 2 shown as SAFE, ARMED
 * and NUKE. Clicks, drags and the wheel all write through the attachment. Only the attachment's
 * callback updates the stored position and the key angle and then repaints, so input steps from
 * the last value the parameter reported. Painting places the three labels on an arc and draws the
 * switch image whole. It then draws the image again, clipped to the central disc and rotated, so
 * only the key turns.
 */
#include "widgets/KeySwitch.h"

#include "widgets/Fonts.h"
#include "widgets/ImageResources.h"
#include "widgets/Palette.h"

#include <cmath>

namespace qcui
{
KeySwitch::KeySwitch (juce::RangedAudioParameter& parameter)
    : attachment (parameter, [this] (float v) { keySwitchParameterChanged (v); }, nullptr)
{
    // Without this, position and angle would keep their defaults of 1 and 0 until the parameter
    // first changes.
    attachment.sendInitialUpdate();
    setTooltip ("Launch key = WILDNESS. SAFE: small tweaks of the current comb. ARMED: new comb nearby. "
                "NUKE: anything goes. Drag up/down, click a side or scroll.");
}

KeySwitch::~KeySwitch() = default;

void KeySwitch::keySwitchParameterChanged (float value)
{
    position = value;
    // A value of 0 turns the key by -0.85 radians, 1 leaves it upright and 2 turns it by +0.85
    // radians.
    keyAngle = (value - 1.0f) * turnPerStep;
    repaint();
}

void KeySwitch::setPosition (int newPosition)
{
    // Steps past either end are clamped, so a click up from 2 writes 2 again. The local position
    // changes only when the callback reports back.
    attachment.setValueAsCompleteGesture ((float) juce::jlimit (0, 2, newPosition));
}

// Records the step the press started from, so the drag can count steps relative to it.
void KeySwitch::mouseDown (const juce::MouseEvent&) { stepDrag.press ((int) position); }

// Passes the step the key shows and the count of 3 positions.
void KeySwitch::mouseDrag (const juce::MouseEvent& e) { stepDrag.drag (e, (int) position, 3); }

void KeySwitch::mouseUp (const juce::MouseEvent& e)
{
    // When release reports that no drag took place, the press counts as a click. The right half
    // steps up and the left half steps down. With a width of 80, x = 40 already counts as the
    // right half.
    if (! stepDrag.release())
        setPosition ((int) position + (e.x >= getWidth() / 2 ? 1 : -1));
}

void KeySwitch::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY steps up; anything else, including 0, steps down.
    setPosition ((int) position + (wheel.deltaY > 0.0f ? 1 : -1));
}

void KeySwitch::paint (juce::Graphics& g)
{
    const float cx = (float) getWidth() * 0.5f;
    // The dial sits 10 px below the centre to leave room for the labels above it.
    const float cy = (float) getHeight() * 0.5f + 10.0f;

    static const char* const names[] = { "SAFE", "ARMED", "NUKE" };
    g.setFont (getFont (11.0f, true));
    for (int i = 0; i < 3; ++i)
    {
        // Each label sits at the angle its position gives the key, 60 px out sideways and 46 px
        // up. For i = 0, a = -0.85 puts the label about 45 px left of and 30 px above the dial
        // centre.
        const float a = (float) (i - 1) * turnPerStep;
        const auto box = juce::Rectangle<float> (60.0f, 14.0f)
                             .withCentre ({ cx + 60.0f * std::sin (a), cy - 46.0f * std::cos (a) });
        const auto colour = i == 2 ? Palette::alarmRed : Palette::labelCream;
        // The current position's label is drawn at full alpha and the other two at 0.55.
        g.setColour (colour.withAlpha (i == (int) position ? 1.0f : 0.55f));
        g.drawText (names[i], box, juce::Justification::centred, false);
    }

    const juce::Rectangle<float> body (cx - 36.8f, cy - 36.8f, 73.6f, 73.6f);
    const float inset = body.getWidth() * 0.03f;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow sits 3% inside the body and is shifted down and to the right.
    g.fillEllipse (body.reduced (inset).translated (2.0f, 3.0f));

    const auto& image = keyswitchImage();
    // Without the image, only the labels and the shadow are drawn.
    if (! image.isValid())
        return;

    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, body, juce::RectanglePlacement::stretchToFit);

    // The bezel stays put; only the central disc with the key turns.
    juce::Graphics::ScopedSaveState saved (g);
    // The turning disc is 62% of the 73.6 px body, about 45.6 px across.
    const float disc = body.getWidth() * 0.62f;
    juce::Path discPath;
    discPath.addEllipse (juce::Rectangle<float> (disc, disc).withCentre ({ cx, cy }));
    // The saved state restores the clip and the rotation when paint returns, so nothing after this
    // point leaks into later drawing.
    g.reduceClipRegion (discPath);
    g.addTransform (juce::AffineTransform::rotation (keyAngle, cx, cy));
    g.drawImage (image, body, juce::RectanglePlacement::stretchToFit);
}
} // namespace qcui
