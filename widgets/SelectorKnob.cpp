/*
 * Binds a choice knob to a parameter through an attachment whose callback stores the rounded value
 * as the index and repaints. Clicks and wheel moves write new choices back through the attachment,
 * while drags go to stepDrag. A release that stepDrag does not claim picks an item from where it
 * lands.
 */
#include "widgets/SelectorKnob.h"

#include "widgets/Fonts.h"
#include "widgets/ImageResources.h"
#include "widgets/Palette.h"

#include <cmath>

namespace qcui
{
SelectorKnob::SelectorKnob (juce::RangedAudioParameter& parameter, juce::StringArray itemNames, juce::Colour selected)
    : items (std::move (itemNames)),
      selectedColour (selected),
      attachment (parameter, [this] (float v) { selectorParameterChanged (v); }, nullptr)
{
    // Runs the callback once with the current value, so the index matches the parameter before the
    // first paint.
    attachment.sendInitialUpdate();
}

SelectorKnob::~SelectorKnob() = default;

float SelectorKnob::itemAngle (int i, int numItems)
{
    const int d = juce::jmax (numItems - 1, 1);
    // Five items give -0.95, -0.475, 0, 0.475 and 0.95. The jmax stops a single item from dividing
    // by zero and puts it at -0.95.
    return (float) i * 1.9f / (float) d - 0.95f;
}

void SelectorKnob::selectorParameterChanged (float value)
{
    index = juce::roundToInt (value);
    repaint();
}

juce::Point<float> SelectorKnob::knobCentre() const
{
    return { (float) getWidth() * 0.5f, (float) getHeight() - knobCentreFromBottom };
}

void SelectorKnob::mouseDown (const juce::MouseEvent&) { stepDrag.press (index); }

void SelectorKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (items.size() > 0)
        stepDrag.drag (e, index, items.size());
}

void SelectorKnob::mouseUp (const juce::MouseEvent& e)
{
    if (stepDrag.release())
        return;

    const int n = items.size();
    if (n == 0)
        return;

    const int w = getWidth(), h = getHeight();
    // atan2 of the offset right and the offset up from the knob centre gives radians clockwise
    // from straight up, which is the angle itemAngle uses.
    const float a = (float) std::atan2 ((double) (e.x - w / 2.0), (double) ((h - 38.0) - e.y));

    int best = 0;
    // On equal distance the lower index is kept, since only a strictly closer angle replaces it.
    for (int i = 1; i < n; ++i)
        if (std::abs (itemAngle (best) - a) > std::abs (itemAngle (i) - a))
            best = i;

    // A press on the knob itself advances and wraps; around it, it picks the nearest name.
    const bool onKnob = e.position.getDistanceFrom (knobCentre()) <= 33.0f;
    // With five items, a press on the knob at index 4 wraps to 0.
    const int choice = onKnob ? (index + 1) % n : best;
    attachment.setValueAsCompleteGesture ((float) choice);
}

void SelectorKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int n = items.size();
    if (n == 0)
        return;

    // The wheel steps one item at a time and stops at the ends without wrapping.
    const int i = juce::jlimit (0, n - 1, index + (wheel.deltaY > 0.0f ? 1 : -1));
    attachment.setValueAsCompleteGesture ((float) i);
}

void SelectorKnob::paint (juce::Graphics& g)
{
    const auto c = knobCentre();
    const float cx = c.x, ky = c.y;

    g.setFont (getFont (11.0f, true));
    for (int i = 0; i < items.size(); ++i)
    {
        const float a = itemAngle (i);
        g.setColour (i == index ? selectedColour : Palette::labelCream.withAlpha (0.6f));
        const auto box = juce::Rectangle<float> (44.0f, 13.0f)
                             .withCentre ({ cx + 51.0f * std::sin (a), ky - 43.0f * std::cos (a) - 1.0f });
        g.drawText (items[i], box, juce::Justification::centred, false);
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (cx - 29.45f, ky - 27.59f, 65.1f, 65.1f);

    const auto& image = knobImage();
    if (! image.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Rotating about the knob centre by the chosen item's angle points the image at that item's
    // name.
    g.addTransform (juce::AffineTransform::rotation (itemAngle (index), cx, ky));
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, { cx - knobRadius, ky - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius },
                 juce::RectanglePlacement::stretchToFit);
}
} // namespace qcui
