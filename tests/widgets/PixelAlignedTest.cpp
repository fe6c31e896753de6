#include "widgets/PixelAligned.h"

#include <gtest/gtest.h>

// A cached layer drawn pixel for pixel through a clip of separate pieces (a repaint of the
// tube's glass and of a screen far from it, in one paint) must give, inside every piece,
// exactly the pixels of the layer drawn whole, and leave everything else alone.
namespace
{
juce::Image noiseLayer (int w, int h)
{
    juce::Image layer (juce::Image::ARGB, w, h, true);
    juce::Random random (3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            layer.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) (x * 7 % 256)));
    return layer;
}

// A window's worth of pixels with the layer drawn at a scale and an offset, clipped or not.
juce::Image drawOnWindow (const juce::Image& layer, float scale, juce::Point<float> origin, juce::Point<float> topLeft,
                          const juce::RectangleList<int>* clip, juce::Rectangle<int> part)
{
    juce::Image window (juce::Image::ARGB, 700, 500, false);
    window.clear (window.getBounds(), juce::Colours::darkolivegreen);
    juce::Graphics g (window);
    g.addTransform (juce::AffineTransform::scale (scale).translated (origin));
    if (clip != nullptr)
        g.reduceClipRegion (*clip);
    if (layer.isValid())
        qcui::drawPixelAligned (g, layer, topLeft, scale, part);
    else
        g.fillAll (juce::Colours::white); // which device pixels the clip holds
    return window;
}
} // namespace

TEST (PixelAligned, PiecesOfTheClipGetExactlyTheWholeLayersPixels)
{
    struct Case
    {
        float scale;
        juce::Point<float> origin; // device pixels: a content scaled by a fraction starts between pixels
    };
    for (auto c : { Case { 1.0f, { 0, 0 } }, Case { 1.75f, { 0.75f, 0.0f } }, Case { 1.3f, { 0.4f, 0.6f } } })
    {
        SCOPED_TRACE (c.scale);
        const juce::Point<float> topLeft { 12.0f, 9.0f };
        const auto layer = noiseLayer (juce::roundToInt (300 * c.scale), juce::roundToInt (240 * c.scale));
        juce::RectangleList<int> pieces;
        pieces.add ({ 20, 15, 30, 40 });   // top left
        pieces.add ({ 230, 200, 45, 30 }); // far away, bottom right
        pieces.add ({ 150, 100, 1, 1 });   // a single pixel

        const auto whole = drawOnWindow (layer, c.scale, c.origin, topLeft, nullptr, layer.getBounds());
        const auto clipped = drawOnWindow (layer, c.scale, c.origin, topLeft, &pieces, layer.getBounds());
        // Only the right-hand half of the layer (its own pixels x >= w / 2).
        const auto half = layer.getBounds().withTrimmedLeft (layer.getWidth() / 2);
        const auto halfDrawn = drawOnWindow (layer, c.scale, c.origin, topLeft, nullptr, half);

        const auto inClip = drawOnWindow ({}, c.scale, c.origin, topLeft, &pieces, {});

        const auto untouched = juce::Colours::darkolivegreen.getARGB();
        int inside = 0, wrong = 0, halfWrong = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const bool inPieces = inClip.getPixelAt (x, y).getARGB() != untouched;
                inside += inPieces ? 1 : 0;
                wrong += clipped.getPixelAt (x, y).getARGB() != (inPieces ? whole.getPixelAt (x, y).getARGB() : untouched);

                // Away from the half's left edge (where the whole layer blends two pixels into one).
                const float layerX = ((x + 0.5f - c.origin.x) / c.scale - topLeft.x) * c.scale;
                if (std::abs (layerX - (float) half.getX()) > 1.5f)
                {
                    const auto want = layerX > (float) half.getX() ? whole.getPixelAt (x, y).getARGB() : untouched;
                    halfWrong += halfDrawn.getPixelAt (x, y).getARGB() != want ? 1 : 0;
                }
            }
        EXPECT_GT (inside, 1000);
        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (halfWrong, 0);
    }
}
