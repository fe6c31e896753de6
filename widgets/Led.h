#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// A round indicator lamp of one colour; the editor sets its brightness. It never
// takes the mouse, so clicks reach whatever lies behind it.
class Led : public juce::Component
{
public:
    explicit Led (juce::Colour lampColour);

    juce::Colour colour;
    float level = 0.0f; // 0..1

    void paint (juce::Graphics& g) override;
};
} // namespace qcui
