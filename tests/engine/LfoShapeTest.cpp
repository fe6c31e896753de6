/*
 * Checks LfoShape's text form and its evaluation. fromString turns items separated by ";", each
 * with three comma-separated fields, into points, and toString writes them back with four
 * decimals. valueAt reads the curve at a position in the cycle. The parse cases cover fallback to
 * the three-point default, ends moved to x 0 and 1, skipping of non-finite items, fields held to
 * their ranges, and the maxPoints cap. The evaluation cases cover the default curve, out-of-range
 * and NaN positions, vertical steps, unsorted points, empty and one-point shapes, and bad fields
 * assigned directly to points.
 */
#include "engine/LfoShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The exact text expected from toString on a default-constructed shape; ParseTable also parses
    // it back to the default points.
    const char* defaultText = "0.0000,0.0000,0.0000;0.5000,1.0000,0.4500;1.0000,0.0000,-0.4500";

    // ASSERT_EQ on the sizes returns from this helper on a mismatch, so the loop never indexes
    // past either vector. EXPECT_FLOAT_EQ allows a few units in the last place for each field.
    void expectPoints (const qc::LfoShape& shape, std::vector<qc::LfoPoint> expected)
    {
        ASSERT_EQ (shape.points.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ (shape.points[i].x, expected[i].x) << "point " << i;
            EXPECT_FLOAT_EQ (shape.points[i].y, expected[i].y) << "point " << i;
            EXPECT_FLOAT_EQ (shape.points[i].curve, expected[i].curve) << "point " << i;
        }
    }
} // namespace

TEST (LfoShape, DefaultShapeTextIsExact)
{
    EXPECT_EQ (qc::LfoShape().toString(), defaultText);
}

TEST (LfoShape, ParseTable)
{
    // The default points as floats; every text that falls back to the default must give exactly
    // these.
    const std::vector<qc::LfoPoint> def { { 0, 0, 0 }, { 0.5f, 1, 0.45f }, { 1, 0, -0.45f } };

    struct Case
    {
        const char* text;
        std::vector<qc::LfoPoint> expected;
    };
    // In the fifth case the items with two and with four fields are dropped, leaving only the
    // first and last. In "0,inf,0;0.5,0.3,-inf;1,0.8,0" two items are skipped, and the single
    // point left is not a shape, so the default is used. In the last nan/inf case the first
    // surviving item, at x 0.5, is moved to x 0. In the range case y is held to 0..1 and curve to
    // -1..1, so "0.5,7,3" becomes y 1, curve 1.
    const Case cases[] = {
        { "", def },
        { "0.3,0.4,0.5", def },                                  // one point is not a shape
        { "a;b,c;1,2,3,4", def },                                // nothing with three fields
        { "0.2,0.5,0;0.6,0.1,0", { { 0, 0.5f, 0 }, { 1, 0.1f, 0 } } }, // ends moved to 0 and 1
        { "0,0.2,0;0.1,0.2;0.4,0.3,0,9;1,0.9,0.1", { { 0, 0.2f, 0 }, { 1, 0.9f, 0.1f } } },
        { "0,0.2,0;1,0.8,0;", { { 0, 0.2f, 0 }, { 1, 0.8f, 0 } } }, // trailing ";" is an empty item
        { "0,abc,0;1,  0.7,0", { { 0, 0, 0 }, { 1, 0.7f, 0 } } },  // letters read 0, blanks skipped
        { defaultText, def },
        // Not finite: the item is skipped.
        { "0,0.2,0;0.5,nan,0;1,0.8,0", { { 0, 0.2f, 0 }, { 1, 0.8f, 0 } } },
        { "0,inf,0;0.5,0.3,-inf;1,0.8,0", def },
        { "nan,0.2,0;inf,0.4,0;0.5,0.6,0.2;1,0.8,0", { { 0, 0.6f, 0.2f }, { 1, 0.8f, 0 } } },
        // Out of range fields are held to their ranges.
        { "0,-2,0;0.5,7,3;1,0.5,-9", { { 0, 0, 0 }, { 0.5f, 1, 1 }, { 1, 0.5f, -1 } } },
    };

    for (const auto& c : cases)
    {
        // SCOPED_TRACE adds the input text to every failure reported inside expectPoints, so a
        // failing case can be identified.
        SCOPED_TRACE (c.text);
        expectPoints (qc::LfoShape::fromString (c.text), c.expected);
    }
}

TEST (LfoShape, OversizedTextKeepsFirst4096Points)
{
    juce::String text;
    // Builds 5000 items, all at x 0.5, with y alternating 0 and 1. Only the first maxPoints items
    // are kept, and the first and last are moved to x 0 and 1.
    for (int i = 0; i < 5000; ++i)
        text << "0.5," << juce::String (i % 2) << ",0;";

    const auto shape = qc::LfoShape::fromString (text);
    ASSERT_EQ ((int) shape.points.size(), qc::LfoShape::maxPoints);
    EXPECT_EQ (shape.points.front().x, 0.0f);
    EXPECT_EQ (shape.points.back().x, 1.0f);
    EXPECT_EQ (shape.points[4095].y, 1.0f); // item 4095 (odd) is the last one kept
}

TEST (LfoShape, TextRoundTripsToFourDecimals)
{
    qc::LfoShape shape;
    // Two points share x 0.25, which makes a vertical step that the text must keep in order.
    // 0.12344 and 0.00004 need rounding to four decimals.
    shape.points = { { 0, 0.12344f, 0 }, { 0.25f, 0.9f, -0.777f }, { 0.25f, 0.1f, 1 }, { 1, 0.5f, 0.00004f } };
    const auto back = qc::LfoShape::fromString (shape.toString());
    ASSERT_EQ (back.points.size(), shape.points.size());
    for (size_t i = 0; i < shape.points.size(); ++i)
    {
        // The tolerance is half a unit in the fourth decimal, the most that rounding to four
        // places can lose.
        EXPECT_NEAR (back.points[i].x, shape.points[i].x, 0.00005f);
        EXPECT_NEAR (back.points[i].y, shape.points[i].y, 0.00005f);
        EXPECT_NEAR (back.points[i].curve, shape.points[i].curve, 0.00005f);
    }
    // Fixed four places: 0.12344 prints as 0.1234, 0.00004 as 0.0000 and -0.777 as -0.7770.
    EXPECT_EQ (shape.toString(), "0.0000,0.1234,0.0000;0.2500,0.9000,-0.7770;0.2500,0.1000,1.0000;1.0000,0.5000,0.0000");
}

TEST (LfoShape, DefaultShapeValues)
{
    const qc::LfoShape shape;
    // The expected values mirror around the peak at 0.5, where the default's middle point sits
    // with curve values 0.45 and -0.45 on either side.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 0.125f, 0.610f }, { 0.25f, 0.858f }, { 0.5f, 1.0f }, { 0.75f, 0.858f }, { 1.0f, 0.0f },
    };
    for (auto [x, expected] : cases)
        EXPECT_NEAR (shape.valueAt (x), expected, 0.001f) << "x = " << x;

    // Positions below 0 or above 1 read as the nearest end, and NaN reads like position 0.
    EXPECT_EQ (shape.valueAt (-0.3f), shape.valueAt (0.0f));
    EXPECT_EQ (shape.valueAt (1.7f), shape.valueAt (1.0f));
    EXPECT_EQ (shape.valueAt (std::nanf ("")), shape.valueAt (0.0f));
}

TEST (LfoShape, SegmentRules)
{
    qc::LfoShape tinyBend;
    tinyBend.points = { { 0, 0, 0 }, { 1, 1, 0.0001f } };
    EXPECT_FLOAT_EQ (tinyBend.valueAt (0.3f), 0.3f); // |k| below 0.001 is straight

    qc::LfoShape step; // a vertical jump at 0.5
    step.points = { { 0, 0.2f, 0 }, { 0.5f, 0.4f, 0 }, { 0.5f, 0.9f, 0 }, { 1, 0.9f, 0 } };
    // At exactly 0.5 the first segment ending at 0.5 is used, giving its end value 0.4. Just past
    // 0.5 the zero-width segment is passed over and the flat 0.9 segment applies.
    EXPECT_FLOAT_EQ (step.valueAt (0.5f), 0.4f);
    EXPECT_FLOAT_EQ (step.valueAt (0.50001f), 0.9f);

    qc::LfoShape zeroWidthStart;
    zeroWidthStart.points = { { 0, 0.1f, 0 }, { 0, 0.7f, 0 }, { 1, 0.3f, 0 } };
    // At x 0 the zero-width first segment is chosen and gives its end value 0.7, not its start
    // value 0.1.
    EXPECT_FLOAT_EQ (zeroWidthStart.valueAt (0.0f), 0.7f);

    qc::LfoShape backwards; // not sorted: the first segment whose end is not below x wins
    backwards.points = { { 0, 0, 0 }, { 0.8f, 1, 0 }, { 0.2f, 0.5f, 0 }, { 1, 0, 0 } };
    // At 0.4 the first segment, from 0 to 0.8, already ends above x and gives 0 + 1 × 0.4 / 0.8 =
    // 0.5. At 0.9 the earlier ends 0.8 and 0.2 are both below x, so the segment from 0.2 to 1 is
    // interpolated over its width of 0.8.
    EXPECT_FLOAT_EQ (backwards.valueAt (0.4f), 0.5f);
    EXPECT_FLOAT_EQ (backwards.valueAt (0.9f), 0.5f - 0.5f * (0.9f - 0.2f) / 0.8f);

    qc::LfoShape empty;
    empty.points.clear();
    // With no points valueAt gives 0. With a single point it gives that point's y at any position.
    EXPECT_EQ (empty.valueAt (0.5f), 0.0f);
    qc::LfoShape single;
    single.points = { { 0.3f, 0.6f, 0 } };
    EXPECT_EQ (single.valueAt (0.9f), 0.6f);
}

TEST (LfoShape, ShapeHandedInDirectlyStillEvaluatesFinite)
{
    const float nan = std::nanf ("");
    const float inf = std::numeric_limits<float>::infinity();
    qc::LfoShape bad;
    // Assigning points directly bypasses fromString's filtering, so valueAt itself is expected to
    // turn NaN, infinite and huge fields into a finite result at each of the 101 positions.
    bad.points = { { 0, nan, 0 }, { nan, 0.5f, inf }, { 0.5f, inf, -inf }, { 1, 0.5f, 1e30f } };
    for (int i = 0; i <= 100; ++i)
        EXPECT_TRUE (std::isfinite (bad.valueAt ((float) i / 100.0f))) << i;
}
