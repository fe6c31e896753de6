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

    // Puts the lamp on a spot of its parent (the lens is 0.42 of the spot's height). The
    // component reaches past the spot to hold the lit halo whole, so the halo fades out
    // to the panel instead of ending in a square edge.
    void setLampArea (juce::Rectangle<int> spot);
    juce::Rectangle<int> getLampArea() const { return getBounds().reduced (haloMargin); }

    void paint (juce::Graphics& g) override;

private:
    int haloMargin = 0;
};
} // namespace qcui
