#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// The value label shown over a knob: white text on a dark pill rimmed in the
// knob's accent colour. A text too wide for the area drops to a smaller font and
// the pill stops at the area's width less 6 px.
void drawPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour);
} // namespace qcui
