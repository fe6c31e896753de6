#include "widgets/KeyDrawing.h"

#include "widgets/ImageResources.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
void drawSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                juce::Rectangle<float> destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return;
    g.drawImage (image.getClippedImage (source), destination, juce::RectanglePlacement::stretchToFit);
}

bool isDrawableArea (juce::Rectangle<float> area)
{
    // Negated comparisons also reject NaN.
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f && std::isfinite (area.getX())
        && std::isfinite (area.getY()) && std::isfinite (area.getRight()) && std::isfinite (area.getBottom());
}
} // namespace

void drawKey (juce::Graphics& g, juce::Rectangle<float> area, bool lit, bool pressed, bool enabled, bool red)
{
    const auto& image = keyImage (lit, red);
    if (! image.isValid() || ! isDrawableArea (area))
        return;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (lit)
    {
        g.setColour ((red ? juce::Colour (0xffe8402e) : Palette::lfoColour).withAlpha (0.22f));
        g.fillRoundedRectangle (x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f, 6.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (x + 2.5f, y + 3.5f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 4.0f);

    // A faded key goes through one layer: slices faded one by one would show
    // their half-pixel overlaps as bright seams.
    if (! enabled)
        g.beginTransparencyLayer (0.55f);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const int iw = image.getWidth(), ih = image.getHeight();
    const float cap = std::min (0.5f * w, 0.42f * h);
    const int srcCap = (int) (0.42f * (float) iw);

    // Each slice is widened by half a pixel so neighbours overlap. Two edges that
    // each cover part of one screen pixel still let the shadow through as a line, so
    // the middle goes first and reaches two screen pixels under each end, which then
    // lie over it.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float under = std::min (2.0f / (scale > 0.1f && std::isfinite (scale) ? scale : 1.0f), 0.5f * cap);
    const float middleWidth = std::max (w - 2.0f * cap, 0.0f) + 0.5f;
    drawSlice (g, image, { srcCap, 0, iw - 2 * srcCap, ih },
               { x + cap - 0.25f - under, y, middleWidth + 2.0f * under, h });
    drawSlice (g, image, { 0, 0, srcCap, ih }, { x - 0.25f, y, std::max (cap, 0.0f) + 0.5f, h });
    drawSlice (g, image, { iw - srcCap, 0, srcCap, ih }, { x + w - cap - 0.25f, y, cap + 0.5f, h });
    if (! enabled)
        g.endTransparencyLayer();

    if (pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRoundedRectangle (area.reduced (0.14f * h).translated (0.0f, 1.0f), 3.0f);
    }

    g.setOpacity (1.0f);
}
} // namespace qcui
