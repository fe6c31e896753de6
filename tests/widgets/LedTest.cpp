#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "widgets/Led.h"
#include "widgets/Palette.h"
#include "widgets/WidgetPainting.h"

using namespace qcui;

TEST (Led, GlowsWithItsLevelAndNeverTakesTheMouse)
{
    juce::Component behind;
    behind.setSize (100, 100);
    behind.setVisible (true);
    Led hv (Palette::alarmRed);
    behind.addAndMakeVisible (hv);
    hv.setBounds (10, 10, 32, 32);
    EXPECT_EQ (behind.getComponentAt (26, 26), &behind);

    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 2.0f })
        for (const float level : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (juce::String (scale) + " level " + juce::String (level));
            hv.level = level;
            const auto image = qctest::paintComponent (hv, scale);
            // Lens below the glint; the halo reaches past the bezel only when lit.
            const auto lens = qctest::pixelAt (image, scale, 18.5f, 19.5f);
            const auto halo = qctest::pixelAt (image, scale, 16.0f + 11.0f, 16.0f);
            EXPECT_NEAR (lens.getHue(), Palette::alarmRed.getHue(), 0.03f);
            if (level == 0.0f)
            {
                EXPECT_LT (lens.getBrightness(), 0.4f);
                EXPECT_EQ (halo.getAlpha(), 0);
            }
            else
            {
                EXPECT_GT (lens.getBrightness(), level == 1.0f ? 0.9f : 0.5f);
                EXPECT_GT (halo.getAlpha(), 0);
            }
            painted.add (image);
        }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "leds"));
}

namespace
{
// Largest difference of any channel between two colours.
int channelStep (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

// The lit lamp over a plain panel: its halo reaches past the lamp's spot and fades to the
// panel's colour before the component's edge, so no square edge shows around it.
TEST (Led, LitHaloFadesToThePanelWithoutAStepAtAnyEdge)
{
    struct PlainPanel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::panelGrey); }
    } panel;
    panel.setSize (120, 120);
    Led armed (Palette::lfoColour);
    panel.addAndMakeVisible (armed);
    const juce::Rectangle<int> spot { 44, 44, 32, 32 };
    armed.setLampArea (spot);
    armed.level = 1.0f;
    EXPECT_EQ (armed.getLampArea(), spot);
    EXPECT_TRUE (armed.getBounds().contains (spot));

    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        const auto image = qctest::paintComponent (panel, scale);
        painted.add (image);
        const auto panelColour = image.getPixelAt (0, 0);

        // Lit just outside the spot: the halo is drawn there, not cut at the spot.
        EXPECT_GT (channelStep (qctest::pixelAt (image, scale, (float) spot.getRight() + 1.0f, 60.0f), panelColour), 6);

        // Every pixel on the component's outline and the next ring out is the panel's colour,
        // and no neighbours along a ray from the centre differ by a step.
        const auto b = armed.getBounds().toFloat() * scale;
        for (int x = (int) b.getX(); x < (int) b.getRight(); ++x)
            for (const int y : { (int) b.getY(), (int) b.getBottom() - 1 })
                EXPECT_LE (channelStep (image.getPixelAt (x, y), panelColour), 2) << x << "," << y;
        for (int y = (int) b.getY(); y < (int) b.getBottom(); ++y)
            for (const int x : { (int) b.getX(), (int) b.getRight() - 1 })
                EXPECT_LE (channelStep (image.getPixelAt (x, y), panelColour), 2) << x << "," << y;

        const int cy = juce::roundToInt (60.0f * scale);
        for (int x = juce::roundToInt (72.0f * scale); x + 1 < image.getWidth(); ++x)
            EXPECT_LE (channelStep (image.getPixelAt (x, cy), image.getPixelAt (x + 1, cy)), 6) << x;
        for (int d = juce::roundToInt (12.0f * scale); d + 1 < juce::roundToInt (60.0f * scale); ++d)
        {
            const int p = juce::roundToInt (60.0f * scale) + d;
            EXPECT_LE (channelStep (image.getPixelAt (p, p), image.getPixelAt (p + 1, p + 1)), 6) << d;
        }
    }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "lit-lamp-over-panel"));
}
