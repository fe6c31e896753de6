#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/DragToStep.h"

namespace qcui
{
// Three-position chrome key switch (SAFE, ARMED, NUKE) bound to a choice parameter.
// The key only moves when the parameter reports back, so automation turns it too.
class KeySwitch : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    explicit KeySwitch (juce::RangedAudioParameter& parameter);
    ~KeySwitch() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Clamps to 0..2 and writes the position as one complete gesture.
    void setPosition (int newPosition);

    float getPosition() const noexcept { return position; }
    float getKeyAngle() const noexcept { return keyAngle; }

    static constexpr float turnPerStep = 0.85f;

private:
    void keySwitchParameterChanged (float value);

    juce::ParameterAttachment attachment;
    float keyAngle = 0.0f;
    float position = 1.0f;
    DragToStep stepDrag { attachment }; // after the attachment: it may end a gesture as it goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeySwitch)
};
} // namespace qcui
