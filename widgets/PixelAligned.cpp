#include "widgets/PixelAligned.h"

#include <cmath>

namespace qcui
{
void drawPixelAligned (juce::Graphics& g, const juce::Image& layer, juce::Point<float> topLeft, float scale)
{
    drawPixelAligned (g, layer, topLeft, scale, layer.getBounds());
}

void drawPixelAligned (juce::Graphics& g, const juce::Image& layer, juce::Point<float> topLeft, float scale,
                       juce::Rectangle<int> part)
{
    if (! layer.isValid() || ! (scale > 0.0f))
        return;
    // A transform that only translates (within the renderer's tolerance) at low quality is
    // drawn as a blit at the rounded position.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Drawn in bands of rows, only those the clip reaches: the renderer builds its coverage
    // over the whole image it draws (a window's worth of rows for the panel) and cuts the
    // clip's holes out of it row by row, however little of it is painted.
    const auto clip = g.getClipBounds().toFloat().expanded (2.0f);
    const auto visible = juce::Rectangle<float>::leftTopRightBottom (std::floor ((clip.getX() - topLeft.x) * scale),
                                                                     std::floor ((clip.getY() - topLeft.y) * scale),
                                                                     std::ceil ((clip.getRight() - topLeft.x) * scale),
                                                                     std::ceil ((clip.getBottom() - topLeft.y) * scale))
                             .toNearestInt()
                             .getIntersection (layer.getBounds())
                             .getIntersection (part);
    constexpr int bandRows = 32;
    for (int top = visible.getY(); top < visible.getBottom(); top += bandRows)
    {
        const auto band = visible.withTop (top).withHeight (juce::jmin (bandRows, visible.getBottom() - top));
        const auto reach = band.toFloat().expanded (1.0f) / scale + topLeft;
        if (! g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
            continue;
        const auto piece = band == layer.getBounds() ? layer : layer.getClippedImage (band);
        g.drawImageTransformed (piece, juce::AffineTransform::translation ((float) band.getX(), (float) band.getY())
                                          .scaled (1.0f / scale)
                                          .translated (topLeft));
    }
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
