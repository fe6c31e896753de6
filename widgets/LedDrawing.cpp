/*
 * Draws a lamp in layers: a shadow, a dark bezel, a halo only when lit, a gradient lens whose
 * colours follow the level, and a highlight. ledReach gives the farthest extent the lamp paints,
 * so a component's bounds can hold it.
 */
#include "widgets/LedDrawing.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
constexpr float haloScale = 3.2f; // the halo's width over the lens's

juce::Rectangle<float> disc (float cx, float cy, float width, float height)
{
    return juce::Rectangle<float> (width, height).withCentre ({ cx, cy });
}
} // namespace

float ledReach (float diameter)
{
    // Returns the larger of the halo's radius and 3.7 px past the lens edge: d = 4 gives max(6.4,
    // 5.7) = 6.4.
    return diameter > 0.0f ? std::max (haloScale * 0.5f * diameter, 0.5f * diameter + 3.7f) : 0.0f;
}

void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, float level)
{
    const float d = diameter, cx = centre.x, cy = centre.y;
    if (! (d > 0.0f) || ! std::isfinite (d) || ! std::isfinite (cx) || ! std::isfinite (cy))
        return;
    // The level is held to 0..1; NaN and negative values give 0.
    const float L = level > 0.0f ? std::min (level, 1.0f) : 0.0f;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (disc (cx + 0.6f, cy + 1.0f, d + 5.0f, d + 5.0f));

    g.setColour (juce::Colour (0xff2a2b26));
    g.fillEllipse (disc (cx, cy, d + 4.0f, d + 4.0f));

    // Levels of 0.02 and below draw no halo.
    if (L > 0.02f)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.35f * L), cx, cy,
                                                 colour.withAlpha (0.0f), cx + 0.5f * haloScale * d, cy, true));
        g.fillEllipse (disc (cx, cy, haloScale * d, haloScale * d));
    }

    // The unlit colour is forced opaque. The lens's centre and rim colours move from it toward the
    // lamp colour and a brighter version of it as L rises.
    const auto off = colour.darker (2.2f).withAlpha (1.0f);
    const auto mid = off.interpolatedWith (colour, L);
    const auto hot = off.interpolatedWith (colour.brighter (0.5f), L);
    g.setGradientFill (juce::ColourGradient (hot, cx - 0.2f * d, cy - 0.2f * d, mid, cx + 0.5f * d, cy + 0.5f * d, true));
    g.fillEllipse (disc (cx, cy, d, d));

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (disc (cx - 0.15f * d, cy - 0.2f * d, 0.35f * d, 0.25f * d));
}
} // namespace qcui
