#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// A physical key cap drawn from the key images in three horizontal slices, so a
// wide key stretches only its middle and keeps the cap's rounded ends.
// An area without width or height draws nothing.
void drawKey (juce::Graphics& g, juce::Rectangle<float> area, bool lit, bool pressed, bool enabled, bool red);
} // namespace qcui
