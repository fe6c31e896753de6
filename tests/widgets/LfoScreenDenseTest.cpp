// Shapes with far more points than the screen has pixel columns (a stored shape may hold
// 4096): the screen shows, column by column, where the curve runs, at every display scale.
// The images are kept for a person to compare with ordinary shapes.

#include "widgets/LfoScreen.h"
#include "widgets/WidgetPainting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
qc::LfoShape shapeOf (int points, const std::function<float (int)>& level)
{
    qc::LfoShape shape;
    shape.points.clear();
    for (int i = 0; i < points; ++i)
        shape.points.push_back ({ (float) i / (float) (points - 1), level (i), 0.0f });
    return shape;
}

// Where a level sits on the 200 x 66 screen: the plot spans x 9..191 and y 16..58.
juce::Point<float> at (float u, float v) { return { 9.0f + 182.0f * u, 16.0f + 42.0f * (1.0f - v) }; }
} // namespace

TEST (LfoScreenDense, ASlowCurveOfTheMostPointsReadsAsOneLine)
{
    // A sine over 4096 points: within a column it hardly moves, so it must look like a line.
    const auto sine = [] (float u) { return 0.5f + 0.4f * std::sin (juce::MathConstants<float>::twoPi * u); };
    qcui::LfoScreen screen;
    screen.setSize (200, 66);
    screen.shape = shapeOf (qc::LfoShape::maxPoints, [&] (int i) { return sine ((float) i / 4095.0f); });

    for (const float scale : { 1.0f, 1.75f })
    {
        const auto image = qctest::paintComponent (screen, scale);
        qctest::saveArtefact (image, "lfo_screen_4096_sine_x" + juce::String (scale));
        for (const float u : { 0.1f, 0.3f, 0.52f, 0.77f, 0.9f })
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", u " + juce::String (u));
            const auto p = at (u, sine (u));
            const auto line = qctest::pixelAt (image, scale, p.x, p.y);
            const auto above = qctest::pixelAt (image, scale, p.x, p.y - 10.0f);
            const auto below = qctest::pixelAt (image, scale, p.x, p.y + 10.0f);
            EXPECT_GT (line.getRed(), 150);
            EXPECT_GT (line.getRed(), above.getRed() + 100);
            EXPECT_GT (line.getRed(), below.getRed() + 60); // below lies the faint fill
        }
        // The band of points ends in the last point's whole dot, dark in the middle.
        const auto end = at (1.0f, sine (1.0f));
        EXPECT_LT (qctest::pixelAt (image, scale, end.x, end.y).getRed(), 60) << "scale " << scale;
    }
}

TEST (LfoScreenDense, AShapeThatSwingsWithinEveryColumnFillsTheColumnsItSpans)
{
    // 4096 points alternating between 0.2 and 0.8: every column holds both levels.
    qcui::LfoScreen screen;
    screen.setSize (200, 66);
    screen.shape = shapeOf (qc::LfoShape::maxPoints, [] (int i) { return i % 2 == 0 ? 0.2f : 0.8f; });

    for (const float scale : { 1.0f, 1.75f })
    {
        const auto image = qctest::paintComponent (screen, scale);
        qctest::saveArtefact (image, "lfo_screen_4096_swing_x" + juce::String (scale));
        int lit = 0, dark = 0, columns = 0;
        for (float u = 0.05f; u < 0.95f; u += 0.0123f, ++columns)
        {
            for (const float v : { 0.25f, 0.5f, 0.75f })
                lit += qctest::pixelAt (image, scale, at (u, v).x, at (u, v).y).getRed() > 150 ? 1 : 0;
            dark += qctest::pixelAt (image, scale, at (u, 0.97f).x, at (u, 0.97f).y).getRed() < 90 ? 1 : 0;
        }
        EXPECT_EQ (lit, 3 * columns) << "scale " << scale;
        EXPECT_EQ (dark, columns) << "scale " << scale;
    }
}
