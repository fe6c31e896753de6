#include <gtest/gtest.h>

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
