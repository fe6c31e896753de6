/*
 * Draws the launch button from three images (closed, open and pressed) stacked with opacities
 * taken from the open and press amounts. When the first image is missing, it draws a vector key
 * instead, with a cover whose height follows the open amount. The images are resampled into a
 * cache sized by the physical pixel scale and the component width. Each frame then only blits
 * them, and the cache is rebuilt when either value changes. A press inside the key area plus its
 * margin calls onLaunch straight away, without waiting for release.
 */
#include "widgets/LaunchButton.h"

#include "widgets/ImageResources.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
// Returns a square of the given diameter centred on (cx, cy), ready for fillEllipse.
juce::Rectangle<float> disc (float cx, float cy, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre ({ cx, cy });
}

// NaN amounts count as 0 so a bad value never reaches an opacity or a size.
float amount (float v)
{
    // Negative values also become 0; values above 1 pass through, so each caller clamps where it
    // needs to.
    return v > 0.0f ? v : 0.0f;
}
} // namespace

void LaunchButton::mouseDown (const juce::MouseEvent&)
{
    // An empty callback makes the press do nothing.
    if (onLaunch)
        onLaunch();
}

bool LaunchButton::hitTest (int x, int y)
{
    // The key area grows by 6 px on every side, so a key 40 px wide takes clicks across 52 px.
    return keyArea.expanded (6.0f).contains ((float) x, (float) y);
}

const LaunchButton::ScaledLayers& LaunchButton::layersFor (float scale)
{
    // The cached layers are kept while the scale drifts by no more than 0.01 and the width is
    // unchanged; otherwise all three are rebuilt.
    if (std::abs (scale - layers.scale) <= 0.01f && layers.width == getWidth())
        return layers;

    layers.scale = scale;
    layers.width = getWidth();
    // The sizes are in physical pixels: a width of 200 at scale 2 gives 400 by 320.
    const float w = (float) getWidth() * scale, h = 0.8f * (float) getWidth() * scale;
    for (int state = 0; state < 3; ++state)
    {
        auto& layer = layers.images[state];
        // The layer is cleared first, so a missing source leaves an invalid image that the paint
        // lambda skips.
        layer = {};
        const auto& source = launchImage (state);
        if (! source.isValid())
            continue;
        // Rounding up makes the cleared image cover the whole fractional size.
        layer = juce::Image (juce::Image::ARGB, (int) std::ceil (w), (int) std::ceil (h), true);
        juce::Graphics g (layer);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (source, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
    }
    return layers;
}

void LaunchButton::paint (juce::Graphics& g)
{
    if (! launchImage (0).isValid())
    {
        paintVector (g);
        return;
    }

    // The images cover (0, 0, W, 0.8 W); a width of 0 leaves nothing to draw.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A width of 0, or a scale that is zero, negative, NaN or infinite, returns before the cache
    // is touched.
    if (getWidth() <= 0 || ! (scale > 0.0f) || ! std::isfinite (scale))
        return;
    const auto& scaled = layersFor (scale);
    const float open = amount (openAmount), press = amount (pressAmount);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // By the scale the layers were built at: a drift under 0.01 keeps them, and
    // they must still cover exactly (0, 0, W, 0.8 W).
    const auto toComponent = juce::AffineTransform::scale (1.0f / scaled.scale);
    auto layer = [&] (const juce::Image& image, float opacity) {
        if (! image.isValid())
            return;
        g.setOpacity (opacity);
        g.drawImageTransformed (image, toComponent);
    };
    layer (scaled.images[0], 1.0f);
    // The open image fades in over the closed one by the open amount, capped at 1.
    if (open > 0.001f)
        layer (scaled.images[1], std::min (1.0f, open));
    // The pressed image is weighted by press times open, so the key can only look pressed as far
    // as the cover is open: press 1 with open 0.5 gives 0.5.
    if (press > 0.001f)
        layer (scaled.images[2], juce::jlimit (0.0f, 1.0f, press * open));
    // Leaves the context at full opacity after the layered draws.
    g.setOpacity (1.0f);
}

void LaunchButton::paintVector (juce::Graphics& g) const
{
    const float kx = keyArea.getX(), ky = keyArea.getY(), kw = keyArea.getWidth(), kh = keyArea.getHeight();
    // r is 0.4 of the key's smaller side, so a key of 50 by 40 gives r = 16.
    const float r = 0.4f * std::min (kw, kh);
    // Without a key there is nothing to draw round (and no gradient of zero length).
    if (! (r > 0.0f))
        return;
    const float cx = keyArea.getCentreX(), cy = keyArea.getCentreY();
    // o is used raw; the o > 0 test below treats NaN and negative values as closed.
    const float p = amount (pressAmount), o = openAmount;

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (disc (cx + 1.5f, cy + 3.0f, 2.3f * r));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5b55), cx - r, cy - r,
                                             juce::Colour (0xff1c1d19), cx + r, cy + r, false));
    g.fillEllipse (disc (cx, cy, 2.2f * r));

    // A full press shrinks the cap by 8% and moves it 1.5 px down: with r = 16 and p = 1, q is
    // 14.72.
    const float q = r * (1.0f - 0.08f * p);
    const float dy = cy + 1.5f * p;
    // The cap's shadow fades out as the key goes in.
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.55f * (1.0f - p))));
    g.fillEllipse (disc (cx + 2.0f, dy + 4.0f, 2.0f * q));

    const auto base = Palette::alarmRed.darker (0.25f * p);
    if (q > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (base.brighter (0.45f), cx - 0.4f * q, dy - 0.5f * q,
                                                 base.darker (0.55f), cx + 0.7f * q, dy + 0.8f * q, true));
        g.fillEllipse (disc (cx, dy, 2.0f * q));
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillEllipse (juce::Rectangle<float> (0.9f * q, 0.5f * q).withCentre ({ cx - 0.25f * q, dy - 0.45f * q }));
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawEllipse (disc (cx, dy, 2.0f * q), 1.0f);
    }

    // The cover swings up on its hinge; past upright it stands as a strip above the key.
    const float t = o > 0.0f ? std::min (1.0f, o) * juce::MathConstants<float>::halfPi * 1.15f : 0.0f;
    const float H = std::max (kh - 4.0f, 0.0f), CW = std::max (kw - 4.0f, 0.0f);
    // c is the cover's height as seen from the front. It is positive until the cover stands
    // upright and negative once it leans past that.
    const float c = std::cos (t) * H;
    float top, height;
    if (c >= 0.0f)
    {
        top = ky + 2.0f;
        // Even a nearly upright cover keeps a strip at least 4 px tall.
        height = std::max (c, 4.0f);
    }
    else
    {
        // Past upright the strip grows upward. With o = 1 and H = 36, c is about -8.4, so the
        // strip is about 7.8 px tall and its top rises about 3.8 px.
        height = 4.0f + 0.45f * std::abs (c);
        top = ky + 2.0f - 0.45f * std::abs (c);
    }
    // The cover is kw + 2 wide from kx - 1, so it overhangs the key by 1 px on each side.
    const juce::Rectangle<float> cover (kx - 1.0f, top, CW + 6.0f, height);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (cover.translated (2.0f, 3.0f), 4.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x66ff3a2a), cover.getTopLeft(),
                                             juce::Colour (0x99a3170f), cover.getBottomRight(), false));
    g.fillRoundedRectangle (cover, 4.0f);
    g.setColour (juce::Colour (0xccff6a55));
    g.drawRoundedRectangle (cover, 4.0f, 1.4f);

    // The glare band is 30% of the cover's height, held to at most 6 px.
    const float glare = juce::jlimit (0.0f, 6.0f, 0.3f * height);
    g.setColour (juce::Colours::white.withAlpha (0.28f));
    g.fillRoundedRectangle (kx + 5.0f, top + 1.0f, std::max (CW - 6.0f, 0.0f), std::max (glare - 2.0f, 0.0f), 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (kx + 7.0f, top + height - 4.0f, kx - 1.0f + 0.4f * (CW + 6.0f), top + 6.0f, 3.0f);

    g.setColour (juce::Colour (0xff8a8b84));
    // The hinge bar is centred on the key, half the cover's inner width, along the key's top edge.
    g.fillRoundedRectangle (cx - CW / 4.0f, ky - 0.5f, CW / 2.0f, 5.0f, 2.0f);
}
} // namespace qcui
