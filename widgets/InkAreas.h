#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// Where a layer made at `scale` and drawn over `area` (component coordinates) holds ink:
// one rectangle per run of columns with any pixel that is not fully transparent, runs
// closer than `joinGap` layer pixels joined, each grown by a pixel for the resampling of
// a stretched layer. Drawn at another opacity, the layer changes nothing outside them.
juce::RectangleList<int> inkAreas (const juce::Image& layer, juce::Rectangle<float> area, float scale, int joinGap = 8);
} // namespace qcui
