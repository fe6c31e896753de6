/*
 * Table tests for pure text helpers: note and cents texts for a frequency, and the refresh strings
 * for frequency, keytrack, comb, generator, tail, LFO type, LFO title and mutation summary. No
 * editor or processor is involved.
 */
#include "editor/FreqTurningText.h"
#include "editor/RefreshTexts.h"

#include <gtest/gtest.h>

namespace
{
TEST (FreqTurningText, NearestNoteAndCentsAsTable)
{
    struct Case
    {
        double hz;
        const char* suffix;
        const char* caption;
    };
    // Notes take 440 Hz as A3. At 113 Hz, 1200·log2(113/110) ≈ 46.6 cents shows as +47. At 110.3
    // Hz, about 4.7 cents rounds to +5, yet the suffix stays '=' because it is within the window.
    const Case cases[] {
        { 110.0, "=A1", "A1" },
        { 113.0, "+A1", "A1 +47 ct" },
        { 107.0, "-A1", "A1 -48 ct" },
        { 440.0, "=A3", "A3" },
        { 261.63, "=C3", "C3" },
        { 111.0, "+A1", "A1 +16 ct" },    // sharp beyond the 5-cent window
        { 110.3, "=A1", "A1 +5 ct" },     // within the window: in tune, cents still shown
    };
    for (const auto& c : cases)
    {
        const auto text = freqTurningText (c.hz);
        EXPECT_EQ (text.valueSuffix, c.suffix) << c.hz;
        EXPECT_EQ (text.caption, c.caption) << c.hz;
    }
}

// Starts from default settings and overrides only frequency, density and feedback.
CombSettings settingsWith (float freq, int density, float feedback)
{
    CombSettings s {};
    s = CombSettings();
    s.freq = freq;
    s.density = density;
    s.feedback = feedback;
    return s;
}

TEST (RefreshTexts, FrequencyLineAsTable)
{
    struct Case
    {
        float hz;
        float feedback;
        bool keytrack;
        int note;
        const char* line;
    };
    // 9994.9 Hz shows as 9.99 KHZ and 9995 as 10.0 KHZ, while 99.96 shows as "100.0 HZ". Feedback
    // shows as a signed percentage, 0.85 as +85 and 0 unsigned. With keytrack off the note is
    // ignored; with it on, note -1 shows "--".
    const Case cases[] {
        { 110.0f, 0.85f, false, -1, "110 HZ  x6  FB +85" },
        { 9994.9f, 0.0f, false, -1, "9.99 KHZ  x6  FB 0" },
        { 9995.0f, -0.85f, false, -1, "10.0 KHZ  x6  FB -85" },
        { 99.96f, 0.5f, false, -1, "100.0 HZ  x6  FB +50" },
        { 440.0f, 0.85f, true, -1, "440 HZ  KBD --  x6  FB +85" },
        { 220.0f, -0.4f, true, 57, "220 HZ  KBD A2  x6  FB -40" },
        { 220.0f, -0.4f, true, 46, "220 HZ  KBD A#1  x6  FB -40" },
        { 20000.0f, 0.99f, false, 60, "20.0 KHZ  x6  FB +99" },
    };
    for (const auto& c : cases)
    {
        const auto s = settingsWith (c.hz, 6, c.feedback);
        EXPECT_EQ (RefreshTexts::frequencyLine (s, RefreshTexts::keytrackText (c.keytrack, c.note)), c.line) << c.hz;
    }
    EXPECT_EQ (RefreshTexts::keytrackText (false, 60), "");
    EXPECT_EQ (RefreshTexts::keytrackText (true, 60), "  KBD C3");
}

TEST (RefreshTexts, CombGeneratorAndButtonTexts)
{
    // The comb index is zero-based and shown plus one. The specimen number is padded to five
    // digits, and "(OFF)" is added when the comb is off.
    EXPECT_EQ (RefreshTexts::combLine (1, false, 47), "COMB 2 (OFF)  SPECIMEN #00047");
    EXPECT_EQ (RefreshTexts::combLine (0, true, 99999), "COMB 1  SPECIMEN #99999");
    // The generation is padded to four digits but not cut at five; the seed is unpadded.
    EXPECT_EQ (RefreshTexts::generatorLine (7, 8008), "GEN 0007  SEED 8008");
    EXPECT_EQ (RefreshTexts::generatorLine (12345, 1), "GEN 12345  SEED 1");

    // Tail values 0 and 3 both read FREE.
    const char* tails[] { "TAIL FREE", "TAIL 4 S", "TAIL 1 S", "TAIL FREE" };
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (RefreshTexts::tailText (t), tails[t]);

    const char* types[] { "STR", "DOT", "TRI" };
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ (RefreshTexts::lfoTypeText ((float) t + 0.4f), types[t]);
}

TEST (RefreshTexts, LfoTitleAsTable)
{
    struct Case
    {
        bool synced;
        float division, type, rate;
        const char* title;
    };
    // Divisions 0, 3 and 6 name 1/32, 1/4 and 2 BARS, and types 1 and 2 add D and T. Unsynced
    // titles ignore division and type and show the rate to two decimals.
    const Case cases[] {
        { true, 3.0f, 0.0f, 1.0f, "1/4" },
        { true, 3.0f, 1.0f, 1.0f, "1/4 D" },
        { true, 6.0f, 0.0f, 1.0f, "2 BARS" },
        { true, 0.0f, 2.0f, 1.0f, "1/32 T" },
        { true, 9.0f, 0.0f, 1.0f, "" },   // a division outside the list has no name
        { false, 3.0f, 1.0f, 1.0f, "1.00 HZ" },
        { false, 3.0f, 0.0f, 12.345f, "12.35 HZ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RefreshTexts::lfoTitle (c.synced, c.division, c.type, c.rate), c.title);
}

TEST (RefreshTexts, MutationSummaryListsWhatIsUp)
{
    CombSettings s;
    EXPECT_EQ (RefreshTexts::mutationSummary (s), "");

    s.stretch = 9.0f;
    s.coupling = 0.5f;
    s.drive = 0.03f;
    s.bend = 1.0f;  // Bend and Spiral have their own fields on the screen
    s.shift = -1.0f;
    // Stretch 9 gives "ECHO x9.0", and Bend and Shift add nothing.
    EXPECT_EQ (RefreshTexts::mutationSummary (s), "MUTATION: ECHO x9.0  DIFFUSE  GRIT");

    CombSettings all;
    all.stretch = 15.7583f;
    all.coupling = all.drive = all.loopHp = all.crush = all.duck = 0.5f;
    all.disperse = -0.5f;
    all.tilt = -0.5f;
    // Every listed effect at once, in a fixed order. Stretch 15.7583 prints with all its digits,
    // unlike the one decimal shown for 9.0.
    EXPECT_EQ (RefreshTexts::mutationSummary (all),
               "MUTATION: ECHO x15.7583  DIFFUSE  GRIT  DISPERSE  THIN  RUST  BLOOM  TILT");

    CombSettings quiet;
    quiet.stretch = 1.05f;
    quiet.coupling = quiet.drive = quiet.loopHp = quiet.crush = quiet.duck = 0.02f;
    quiet.disperse = quiet.tilt = -0.02f;
    // Small settings list nothing: stretch 1.05, the others at 0.02, and disperse and tilt at
    // -0.02, even though -0.5 counts for both.
    EXPECT_EQ (RefreshTexts::mutationSummary (quiet), "");
}
} // namespace
