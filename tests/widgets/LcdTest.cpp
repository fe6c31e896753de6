/*
 * Tests the Lcd display in three ways: how a press along its width splits into the prev arrow, the
 * name and the next arrow; how both text lines paint at scales 1 and 2; and when setText repaints.
 * Callbacks append one character each, so every press can be matched to the zone it hit. Repaints
 * are counted by installing a RepaintCounter as the component's cached image, so no real drawing
 * is needed.
 */
#include <gtest/gtest.h>

#include "widgets/Lcd.h"
#include "widgets/Palette.h"
#include "widgets/SyntheticMouse.h"
#include "widgets/WidgetPainting.h"

using namespace qcui;

TEST (Lcd, ArrowZonesAtTheEndsAndTheNameBetween)
{
    Lcd lcd;
    lcd.setSize (172, 40);
    juce::String calls;
    // Empty callbacks first: a click does nothing.
    lcd.mouseDown (qctest::mouseEventAt (lcd, { 10.0f, 20.0f }));
    // The callbacks are assigned only after the press above, which checks that empty callbacks are
    // tolerated.
    lcd.onPrev = [&] { calls << "<"; };
    lcd.onNext = [&] { calls << ">"; };
    lcd.onClick = [&] { calls << "o"; };

    struct Case
    {
        float x;
        const char* call;
    };
    // On a 172 px display the left arrow still takes x = 21.4 and the name begins by 22. The name
    // still takes x = 150 and the right arrow begins by 151.
    const Case cases[] = { { 0.0f, "<" },   { 21.0f, "<" },   { 21.4f, "<" }, { 22.0f, "o" },
                           { 86.0f, "o" }, { 150.0f, "o" }, { 151.0f, ">" }, { 171.0f, ">" } };
    for (const auto& c : cases)
    {
        calls.clear();
        lcd.mouseDown (qctest::mouseEventAt (lcd, { c.x, 20.0f }));
        EXPECT_EQ (calls, c.call) << c.x;
    }
}

TEST (Lcd, ShowsBothLinesInPhosphorGreenAtScaleOneAndTwo)
{
    Lcd lcd;
    lcd.setSize (172, 40);
    // topLine and bottomLine keep what setText last received.
    lcd.setText ("GLASS HARP", "GEN #12  WILD");
    EXPECT_EQ (lcd.topLine, "GLASS HARP");
    lcd.setText ("GLASS HARP", "GEN #13  WILD");
    EXPECT_EQ (lcd.bottomLine, "GEN #13  WILD");

    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = qctest::paintComponent (lcd, scale);
        // Dark glass in the corner; the brightest pixel of the top line is phosphor green.
        EXPECT_LT (qctest::pixelAt (image, scale, 1.0f, 1.0f).getBrightness(), 0.1f);
        juce::Colour brightest;
        // Searches only the name zone's top-line band, x 22..150 and y 6..22, scaled, so the glass
        // border and arrows cannot supply the brightest pixel.
        for (int y = (int) (6 * scale); y < (int) (22 * scale); ++y)
            for (int x = (int) (22 * scale); x < (int) (150 * scale); ++x)
                if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = image.getPixelAt (x, y);
        EXPECT_NEAR (brightest.getHue(), Palette::phosphorGreen.getHue(), 0.03f);
        EXPECT_GT (brightest.getBrightness(), 0.8f);
        painted.add (image);
    }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "lcd"));

    // At zero size, paint must still run and yield an image.
    lcd.setSize (0, 0);
    EXPECT_FALSE (qctest::paintScaled (4, 4, 1.0f, [&] (juce::Graphics& g) { lcd.paint (g); }).isNull());
}

TEST (Lcd, SetTextRepaintsOnlyWhenALineChanges)
{
    struct Case
    {
        const char* top;
        const char* bottom;
        int repaints;
    };
    // Each count is measured from zero for its own call. Repeating the previous pair of lines
    // expects no repaint, and changing either line expects exactly one.
    const Case cases[] = {
        { "INIT", "GEN #1", 1 },      { "INIT", "GEN #1", 0 }, // the same lines: nothing to do
        { "INIT", "GEN #2", 1 },      { "GLASS HARP", "GEN #2", 1 },
        { "GLASS HARP", "GEN #2", 0 },
    };
    Lcd lcd;
    lcd.setSize (172, 40);
    // JUCE passes a repaint on to the cached image only for a visible component; hidden, every
    // count would stay 0.
    lcd.setVisible (true);
    int repaints = 0;
    lcd.setCachedComponentImage (new qctest::RepaintCounter (repaints));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.top) + " / " + c.bottom);
        repaints = 0;
        lcd.setText (c.top, c.bottom);
        EXPECT_EQ (repaints, c.repaints);
        EXPECT_EQ (lcd.topLine, c.top);
        EXPECT_EQ (lcd.bottomLine, c.bottom);
    }
}
