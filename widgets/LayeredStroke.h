#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qcui
{
// One layer of a stroke: its width in image pixels and its colour.
struct StrokeLayer
{
    float width;
    juce::Colour colour;
};

// Strokes a polyline into an ARGB image with round joints and ends, one layer
// over the other (a glow under a bright core), as if each layer were stroked
// with the framework's path stroker in turn. Points are in image pixels, finite,
// and must run left to right (x never decreasing), as a plotted response does.
//
// Much cheaper than stroking the path: a response of hundreds of spiky points
// makes the stroker's outline huge, while here every pixel near the line reads
// its distance to the nearest segment once and all layers share it.
void paintLayeredStroke (juce::Image& image, const std::vector<juce::Point<float>>& points,
                         const StrokeLayer* layers, int layerCount);
} // namespace qcui
