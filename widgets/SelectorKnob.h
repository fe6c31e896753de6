#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/DragToStep.h"

namespace qcui
{
// An n-position knob with its item names in an arc above it, bound to a choice
// parameter (item i is plain value i). The pointer follows the parameter.
class SelectorKnob : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    SelectorKnob (juce::RangedAudioParameter& parameter, juce::StringArray itemNames, juce::Colour selected);
    ~SelectorKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Radians from straight up, clockwise: items spread evenly over -0.95..+0.95.
    static float itemAngle (int i, int numItems);
    float itemAngle (int i) const { return itemAngle (i, items.size()); }

    int getIndex() const noexcept { return index; }

    static constexpr float knobRadius = 31.0f;
    static constexpr float knobCentreFromBottom = 38.0f;

private:
    void selectorParameterChanged (float value);
    juce::Point<float> knobCentre() const;

    juce::StringArray items;
    juce::Colour selectedColour;
    juce::ParameterAttachment attachment;
    int index = 0;
    DragToStep stepDrag { attachment }; // after the attachment: it may end a gesture as it goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorKnob)
};
} // namespace qcui
