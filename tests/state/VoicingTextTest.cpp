/*
 * Checks that a 48-band voicing curve survives a round trip through text. qc::voicingToString
 * writes nothing for a flat curve and otherwise writes 48 comma-separated values with three
 * decimals. qc::voicingFromString falls back to a flat curve when the count is wrong, and it maps
 * each bad entry into 0..1.
 */
#include "state/VoicingText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VoicingText, FlatCurveWritesNothing)
{
    auto curve = makeFlatVoicingCurve();
    EXPECT_TRUE (qc::voicingToString (curve).isEmpty());

    // 0.9995 still counts as flat, so values this close to 1 write no text.
    curve.fill (0.9995f);
    EXPECT_TRUE (qc::voicingToString (curve).isEmpty());

    curve[10] = std::nanf ("");
    EXPECT_TRUE (qc::voicingToString (curve).isNotEmpty()); // NaN is not flat, and reads back as 0
    EXPECT_EQ (qc::voicingFromString (qc::voicingToString (curve))[10], 0.0f);
}

TEST (VoicingText, WrittenFormat)
{
    auto curve = makeFlatVoicingCurve();
    curve[0] = 0.25f;
    // 0.1234 is written with three decimals as 0.123, and that is the value that reads back at
    // band 47.
    curve[47] = 0.1234f;
    const auto text = qc::voicingToString (curve);
    EXPECT_TRUE (text.startsWith ("0.250,1.000,1.000,"));
    EXPECT_TRUE (text.endsWith (",1.000,0.123"));
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", "").size(), 48);
    EXPECT_FALSE (text.containsChar (' '));

    const auto back = qc::voicingFromString (text);
    EXPECT_FLOAT_EQ (back[0], 0.25f);
    EXPECT_FLOAT_EQ (back[47], 0.123f);
    EXPECT_FLOAT_EQ (back[20], 1.0f);
}

TEST (VoicingText, ParseTable)
{
    auto items = [] (int count, const juce::String& fill) {
        juce::StringArray a;
        for (int i = 0; i < count; ++i)
            a.add (fill);
        return a;
    };

    struct Case
    {
        juce::String text;
        float band0;
        float band5;
    };
    // Each case uses a valid 48-entry text of 0.5 with one entry replaced, so it tests a single
    // bad token in otherwise good input.
    auto with = [&] (int index, const juce::String& value) {
        auto a = items (48, "0.5");
        a.set (index, value);
        return a.joinIntoString (",");
    };

    // Any count other than 48, including the empty text, gives the flat curve of 1.0 everywhere. A
    // single bad token reads as 0, except 3, which is clamped to 1.
    const Case cases[] = {
        { "", 1.0f, 1.0f },
        { items (47, "0.5").joinIntoString (","), 1.0f, 1.0f },
        { items (49, "0.5").joinIntoString (","), 1.0f, 1.0f },
        { items (48, "0.5").joinIntoString (","), 0.5f, 0.5f },
        { with (0, "abc"), 0.0f, 0.5f },
        { with (0, "-0.4"), 0.0f, 0.5f },
        { with (0, "3"), 1.0f, 0.5f },
        { with (5, "nan"), 0.5f, 0.0f },
        { with (5, "inf"), 0.5f, 0.0f },
        { with (5, "-inf"), 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 40).toStdString());
        const auto curve = qc::voicingFromString (c.text);
        EXPECT_EQ (curve[0], c.band0);
        EXPECT_EQ (curve[5], c.band5);
        // Whatever the input, every band must parse to a finite value within 0..1.
        for (float v : curve)
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
    }
}
