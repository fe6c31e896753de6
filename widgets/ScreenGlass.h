#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// The glass over the LFO and envelope screens: scan lines every 3 px, a vignette towards
// the corners, a faint sheen on the upper part and the dark bezel line. `bounds` are the
// screen's local bounds (origin 0, 0).
void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds);
} // namespace qcui
