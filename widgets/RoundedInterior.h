#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// The part of `bounds` that an opaque fill of the rounded rectangle over it covers fully:
// everything but the corner squares and a rim of two pixels, whose pixels may be blended
// with what lies behind (an edge resampled at a small scale). The panel behind a screen need not be painted there.
juce::RectangleList<int> roundedInterior (juce::Rectangle<int> bounds, int cornerSize);
} // namespace qcui
