#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// A round panel lamp in a dark bezel; level 0 is a dark lens, 1 a bright lens with a halo.
// The level is held to 0..1 (NaN counts as off); a diameter of 0 or less draws nothing.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, float level);

// How far from its centre drawLed paints at most (the lit halo), so bounds can hold it whole.
float ledReach (float diameter);
} // namespace qcui
