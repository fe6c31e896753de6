#include "widgets/PixelAligned.h"

#include <cmath>

namespace qcui
{
void drawPixelAligned (juce::Graphics& g, const juce::Image& layer, juce::Point<float> topLeft, float scale)
{
    if (! layer.isValid() || ! (scale > 0.0f))
        return;
    // A transform that only translates (within the renderer's tolerance) at low quality is
    // drawn as a blit at the rounded position.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale).translated (topLeft));
}

void drawPixelAlignedTiles (juce::Graphics& g, const juce::Image& layer, float scale)
{
    if (! layer.isValid() || ! (scale > 0.0f))
        return;
    // Tiles meet without a gap or an overlap only when each lands on its own pixels exactly.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs (deviceScale / scale - 1.0f) * (float) juce::jmax (layer.getWidth(), layer.getHeight()) > 0.25f)
    {
        drawPixelAligned (g, layer, {}, scale);
        return;
    }
    constexpr int tile = 128; // layer pixels
    for (int y = 0; y < layer.getHeight(); y += tile)
        for (int x = 0; x < layer.getWidth(); x += tile)
        {
            const auto pixels = juce::Rectangle<int> (x, y, tile, tile).getIntersection (layer.getBounds());
            const auto logical = pixels.toFloat() / scale;
            if (g.clipRegionIntersects (logical.getSmallestIntegerContainer()))
                drawPixelAligned (g, layer.getClippedImage (pixels), logical.getTopLeft(), scale);
        }
}

void drawLayer (juce::Graphics& g, const juce::Image& layer, juce::Rectangle<float> area, float scale)
{
    const auto exact = [scale] (float size, int pixels) { return std::abs (size * scale - (float) pixels) < 0.01f; };
    if (exact (area.getWidth(), layer.getWidth()) && exact (area.getHeight(), layer.getHeight()))
    {
        drawPixelAligned (g, layer, area.getTopLeft(), scale);
        return;
    }
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (layer, area);
}
} // namespace qcui
