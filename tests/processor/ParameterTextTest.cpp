/*
 * Checks how parameter values are turned into display text and how typed text is read back. A
 * table of value and text pairs drives each formatting function directly. The remaining tests
 * build a processor and go through its parameter tree as a host would, with getValueForText and
 * getText. They type texts in the shown form and in short forms, and walk every parameter's range
 * and the points where a text changes form to show that display and reading agree. They also feed
 * malformed or mismatched texts to readParameterText to prove they are refused.
 */
#include <gtest/gtest.h>

#include "processor/ParameterText.h"
#include "processor/ParameterTextReading.h"
#include "processor/QuorvelCombProcessor.h"

namespace
{
using TextFunction = juce::String (*) (float, int);

// Adapts densityText, which takes an int, to the shared float signature; the cast truncates, so
// 2.9 would show as 2 combs.
juce::String density (float v, int length) { return densityText ((int) v, length); }

struct TextCase
{
    // Used only in the failure message; the pointer in text is what gets called.
    const char* function;
    TextFunction text;
    float value;
    const char* expected;
};

// Rows sit on both sides of each point where a format changes. For combFreq, 999.4 and 999.6 stay
// in Hz, and only 1000 switches to kHz with two decimals, dropping to one at 9995. For spread,
// HARM shows 200 × value (0.45 gives 90 %) and INHARM shows 200 × (value − 0.5) (0.55 gives 10 %),
// with HARMONIC from 0.47 to 0.53. The spiral rows fit 30 × v² with v's sign: 0.5 gives +7.50 Hz.
const TextCase textCases[] = {
    { "decibel", decibelText, 0.0f, "0.0 dB" },
    { "decibel", decibelText, 0.04f, "0.0 dB" },
    { "decibel", decibelText, 0.05f, "0.1 dB" },
    { "decibel", decibelText, 0.06f, "+0.1 dB" },
    { "decibel", decibelText, -3.0f, "-3.0 dB" },
    { "decibel", decibelText, 12.0f, "+12.0 dB" },
    { "combFreq", combFreqText, 20.0f, "20.0 Hz" },
    { "combFreq", combFreqText, 110.0f, "110 Hz" },
    { "combFreq", combFreqText, 999.4f, "999 Hz" },
    { "combFreq", combFreqText, 999.6f, "1000 Hz" },
    { "combFreq", combFreqText, 1000.0f, "1.00 kHz" },
    { "combFreq", combFreqText, 9994.0f, "9.99 kHz" },
    { "combFreq", combFreqText, 9995.0f, "10.0 kHz" },
    { "combFreq", combFreqText, 10000.0f, "10.0 kHz" },
    { "disperserFreq", disperserFreqText, 70.0f, "70 Hz" },
    { "disperserFreq", disperserFreqText, 999.6f, "1000 Hz" },
    { "disperserFreq", disperserFreqText, 1000.0f, "1.0 kHz" },
    { "disperserFreq", disperserFreqText, 1500.0f, "1.5 kHz" },
    { "disperserFreq", disperserFreqText, 18500.0f, "18.5 kHz" },
    { "spread", spreadText, 0.07f, "UNISON" },
    { "spread", spreadText, 0.08f, "HARM 16 %" },
    { "spread", spreadText, 0.45f, "HARM 90 %" },
    { "spread", spreadText, 0.47f, "HARMONIC" },
    { "spread", spreadText, 0.5f, "HARMONIC" },
    { "spread", spreadText, 0.53f, "HARMONIC" },
    { "spread", spreadText, 0.55f, "INHARM 10 %" },
    { "spread", spreadText, 1.0f, "INHARM 100 %" },
    { "feedback", feedbackText, 0.85f, "+85 %" },
    { "feedback", feedbackText, 0.001f, "+0 %" },
    { "feedback", feedbackText, 0.0f, "0 %" },
    { "feedback", feedbackText, -0.99f, "-99 %" },
    { "lfoDepth", lfoDepthText, 0.5f, "+50 %" },
    { "envDepth", envDepthText, -0.25f, "-25 %" },
    { "percent", percentText, 0.4f, "40 %" },
    { "percent", percentText, -0.5f, "-50 %" },
    { "density", density, 1.0f, "1 comb" },
    { "density", density, 2.0f, "2 combs" },
    { "lfoRate", lfoRateText, 0.02f, "0.02 Hz" },
    { "lfoRate", lfoRateText, 0.999f, "1.00 Hz" },
    { "lfoRate", lfoRateText, 1.0f, "1.0 Hz" },
    { "lfoRate", lfoRateText, 20.0f, "20.0 Hz" },
    { "envTime", envTimeText, 0.5f, "0.5 ms" },
    { "envTime", envTimeText, 5.0f, "5.0 ms" },
    { "envTime", envTimeText, 9.96f, "10.0 ms" },
    { "envTime", envTimeText, 10.0f, "10 ms" },
    { "envTime", envTimeText, 300.0f, "300 ms" },
    { "envTime", envTimeText, 999.6f, "1000 ms" },
    { "envTime", envTimeText, 1000.0f, "1.00 s" },
    { "envTime", envTimeText, 10000.0f, "10.00 s" },
    { "echo", echoText, 1.0f, "x1.0" },
    { "echo", echoText, 32.0f, "x32.0" },
    { "spiral", spiralText, 0.5f, "+7.50 Hz" },
    { "spiral", spiralText, -0.5f, "-7.50 Hz" },
    { "spiral", spiralText, 0.0f, "0.00 Hz" },
    { "spiral", spiralText, 1.0f, "+30.00 Hz" },
};

} // namespace

TEST (ParameterText, ValueTexts)
{
    // Each function is called with a length of 0 and must still return the full text.
    for (const auto& c : textCases)
        EXPECT_EQ (c.text (c.value, 0), c.expected) << c.function << " at " << c.value;
}

// What a host does with a typed text: read it to a normalised value and show that value.
TEST (ParameterText, TypedTextsInTheFormShownAreReadAsMeant)
{
    // The parameter tree exists once the processor is constructed; no prepare is called before
    // reading or showing text.
    QuorvelCombProcessor processor;

    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };

    // Ids ending in _2 or _3 name the second and third comb. Typed forms include bare numbers read
    // in the parameter's own unit, lower-case units, k for kilo and surrounding spaces. For
    // spread, a bare "25 %" is read as plain 0.25 and so shows as HARM 50 %.
    const Case cases[] = {
        { "dispFreq", "1.5 kHz", "1.5 kHz" },
        { "dispFreq_2", "1.5k", "1.5 kHz" },
        { "dispFreq_3", "700 Hz", "700 Hz" },
        { "dispFreq", "700", "700 Hz" },
        { "dispFreq", "18.5 khz", "18.5 kHz" },
        { "freq", "1.50 kHz", "1.50 kHz" },
        { "freq", "2k", "2.00 kHz" },
        { "freq", "55.5 Hz", "55.5 Hz" },
        { "freq_2", "440", "440 Hz" },
        { "freq", "1 kHz", "1.00 kHz" },
        { "freq", "10 kHz", "10.0 kHz" },
        { "feedback", "40 %", "+40 %" },
        { "feedback", "-40%", "-40 %" },
        { "feedback", "+85 %", "+85 %" },
        { "mod_freq_2", "-100 %", "-100 %" },
        { "env_output_3", "25", "+25 %" },
        { "damping", "40 %", "40 %" },
        { "disperse", "-50 %", "-50 %" },
        { "coupling", "70 %", "70 %" },
        { "output", "+3.0 dB", "+3.0 dB" },
        { "output", "-6 dB", "-6.0 dB" },
        { "output", "12", "+12.0 dB" },
        { "envAttack", "2.00 s", "2.00 s" },
        { "envDecay", "2s", "2.00 s" },
        { "envRelease_2", "1.5 sec", "1.50 s" },
        { "envDecay", "300 ms", "300 ms" },
        { "envAttack", "5", "5.0 ms" },
        { "envAttack", "0.5 ms", "0.5 ms" },
        { "stretch", "x2.5", "x2.5" },
        { "stretch", "2.5", "x2.5" },
        { "stretch", "X4", "x4.0" },
        { "shift", "+7.50 Hz", "+7.50 Hz" },
        { "shift", "-7.5", "-7.50 Hz" },
        { "shift", "30 Hz", "+30.00 Hz" },
        { "spread", "UNISON", "UNISON" },
        { "spread", "harmonic", "HARMONIC" },
        { "spread", "HARM 90 %", "HARM 90 %" },
        { "spread", "INHARM 10 %", "INHARM 10 %" },
        { "spread", "inharm 100", "INHARM 100 %" },
        { "spread", "25 %", "HARM 50 %" },
        { "lfoRate", "0.25 Hz", "0.25 Hz" },
        { "lfoRate", "4", "4.0 Hz" },
        { "density", "3 combs", "3 combs" },
        { "density", "1 comb", "1 comb" },
        { "density_3", "12", "12 combs" },
        { "genome", "4242", "4242" },
        { "lfoDiv_2", "1/8", "1/8" },
        { "lfoDiv", "2 bars", "2 BARS" },
        { "bypass", "on", "ON" },
        { "clip", " HARD ", "HARD" },
        { "dispPost_3", "post", "POST" },
    };

    for (const auto& c : cases)
    {
        auto* p = processor.parameters.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        // Reads the typed text to a normalised value, then formats it with room for 100
        // characters, so a mismatch can come from reading or from formatting.
        EXPECT_EQ (p->getText (p->getValueForText (c.typed), 100), c.shown) << c.id << " typed " << c.typed;
    }
}

// Every text a parameter shows reads back to a value that shows the same text, across the
// whole travel and at the thresholds where a text changes its form.
TEST (ParameterText, EveryShownTextReadsBackToItself)
{
    QuorvelCombProcessor processor;

    // Plain values on both sides of a change of form, such as 9994.99 Hz, which still shows 9.99
    // kHz, and 9995, which reaches 10.0 kHz.
    const std::pair<const char*, std::vector<float>> thresholds[] = {
        { "output", { 0.0f, 0.04f, 0.05f, 0.06f, -0.04f, -0.05f } },
        { "freq", { 20.0f, 99.96f, 100.0f, 999.4f, 999.6f, 1000.0f, 9994.0f, 9994.99f, 9995.0f, 10000.0f } },
        { "dispFreq", { 70.0f, 999.6f, 1000.0f, 1500.0f, 18500.0f } },
        { "feedback", { 0.001f, -0.001f, 0.0f, 0.004f, -0.99f, 0.99f } },
        { "mod_freq", { 0.001f, -0.004f, 0.0f } },
        { "spread", { 0.0f, 0.07f, 0.0799f, 0.08f, 0.45f, 0.46f, 0.47f, 0.5f, 0.53f, 0.54f, 0.55f, 1.0f } },
        { "lfoRate", { 0.02f, 0.995f, 0.999f, 1.0f, 20.0f } },
        { "envAttack", { 0.5f, 9.949f, 9.96f, 10.0f, 999.4f, 999.6f, 1000.0f } },
        { "envRelease", { 9999.0f, 10000.0f } },
        { "shift", { 0.0f, 0.001f, -0.001f, 0.5f, -0.5f, 1.0f } },
        { "stretch", { 1.0f, 1.04f, 32.0f } },
    };

    // Compares texts rather than values, so the rounding that a shown text loses does not count as
    // a mismatch.
    auto checkAt = [] (juce::RangedAudioParameter& p, float normalised)
    {
        const auto shown = p.getText (normalised, 100);
        const auto readBack = p.getValueForText (shown);
        EXPECT_EQ (p.getText (readBack, 100), shown) << p.paramID << " at " << p.convertFrom0to1 (normalised);
    };

    // Checks 401 evenly spaced normalised points per parameter, ends included; the cast is
    // dereferenced unchecked, so every parameter must be a RangedAudioParameter.
    for (auto* base : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (base);
        for (int i = 0; i <= 400; ++i)
            checkAt (p, (float) i / 400.0f);
    }

    for (const auto& [id, values] : thresholds)
    {
        auto& p = *processor.parameters.getParameter (id);
        for (auto v : values)
        {
            // Setting the value and reading it back with getValue checks the value the parameter
            // actually holds after any snapping, not the bare conversion of v.
            p.setValueNotifyingHost (p.convertTo0to1 (v));
            checkAt (p, p.getValue());
        }
    }
}

// A typed text is a number (with an optional exponent) and a unit the parameter knows, or
// one of its words; anything else is refused, and the framework's reader, which cannot
// refuse, reads it as 0 (snapped into the range).
TEST (ParameterText, OnlyANumberAndAKnownUnitIsRead)
{
    QuorvelCombProcessor processor;

    struct Case
    {
        const char* id;
        const char* typed;
        std::optional<float> plainValue;
    };
    // An exponent counts only when digits follow it, so in "1e" the e is taken as a unit and
    // refused. An exponent too large for a float reads as the largest float. A comma works as a
    // decimal point, a count rounds (4.6 gives 5), and clip accepts its words but not a number.
    const Case cases[] = {
        { "freq", "5abc", std::nullopt },
        { "freq", "0x10", std::nullopt },
        { "freq", "x999999", std::nullopt },
        { "freq", "440 Hz Hz", std::nullopt },
        { "freq", "1e3 Hz", 1000.0f },
        { "freq", "1E+3", 1000.0f },
        { "freq", "2.5e-1k", 250.0f },
        { "freq", "1e", std::nullopt }, // "e" is no unit of a frequency
        { "freq", "1e99999999999", 3.4028235e38f },
        { "dispFreq_2", "1,5 kHz", 1500.0f },
        { "output", "3 dB", 3.0f },
        { "output", "3 Hz", std::nullopt },
        { "envDecay", "2 s", 2000.0f },
        { "envDecay", "2 h", std::nullopt },
        { "density", "4 combs", 4.0f },
        { "density", "4.6", 5.0f },
        { "genome", "1e4", 10000.0f },
        { "genome", "12 combs", std::nullopt },
        { "spread", "HARM 20 %", 0.1f },
        { "spread", "HARM 20 dB", std::nullopt },
        { "stretch", "x4", 4.0f },
        { "stretch", "xx4", std::nullopt },
        { "clip", "soft", 1.0f },
        { "clip", "1", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " <- " + c.typed);
        auto* p = processor.parameters.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        const auto read = readParameterText (*p, c.typed);
        ASSERT_EQ (read.has_value(), c.plainValue.has_value());
        if (read)
        {
            // The tolerance is a thousandth of the expected value, but never below 0.001.
            EXPECT_NEAR (*read, *c.plainValue, 1.0e-3f * std::max (1.0f, std::abs (*c.plainValue)));
        }
        else
        {
            // A refused text must land on the normalised position of plain 0, which the range may
            // snap to its nearest end.
            EXPECT_EQ (p->getValueForText (c.typed), p->convertTo0to1 (0.0f));
        }
    }
}
