#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// Draws a cached layer that was made at `scale` device pixels per logical pixel with its
// top-left corner at `topLeft` (logical coordinates): one layer pixel to one device pixel,
// at a whole-pixel position. The renderer then copies and blends rows instead of
// resampling the layer. Leaves the context at low resampling quality.
void drawPixelAligned (juce::Graphics& g, const juce::Image& layer, juce::Point<float> topLeft, float scale);
// The same for one part of the layer (in layer pixels), in the place it has in the whole.
void drawPixelAligned (juce::Graphics& g, const juce::Image& layer, juce::Point<float> topLeft, float scale,
                       juce::Rectangle<int> part);

// As drawPixelAligned with the top-left corner at the origin, but tile by tile and only the
// tiles that the clip region reaches: a small repaint copies a few tiles instead of running
// the whole layer through the clip.
void drawPixelAlignedTiles (juce::Graphics& g, const juce::Image& layer, float scale);

// Draws a layer made at `scale` over `area`: pixel for pixel when the layer is exactly the
// area's device-pixel size, otherwise stretched over it at low resampling quality.
void drawLayer (juce::Graphics& g, const juce::Image& layer, juce::Rectangle<float> area, float scale);
} // namespace qcui
