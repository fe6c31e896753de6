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
