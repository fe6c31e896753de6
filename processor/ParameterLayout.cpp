#include "processor/QuorvelCombProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

#include <cmath>
#include <limits>

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Range = juce::NormalisableRange<float>;
using TextFunction = juce::String (*) (float, int);
using ReadFunction = float (*) (const juce::String&);

namespace
{
juce::ParameterID makeCombParameterId (int comb, int versionHint, const juce::String& baseId)
{
    return { perCombParameterId (comb, baseId), versionHint };
}

juce::ParameterID makeEnvParameterId (int comb, const juce::String& baseId)
{
    return makeCombParameterId (comb, 5, baseId);
}

juce::StringArray offOn() { return { "OFF", "ON" }; }

// Built once, shared by the three combs' "lfoDiv" parameters.
const juce::StringArray& lfoDivisionChoices()
{
    static const juce::StringArray choices { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS" };
    return choices;
}

// A host keeps a normalised value: a plain value read from text lands back through the
// range, which may move it by a hair across one of the text's own thresholds (1 kHz,
// 10 ms, zero, the HARMONIC band). Step it by the smallest amount that shows the typed
// text itself, or failing that the text of the value read.
float settle (const Range& range, TextFunction toText, const juce::String& typed, float value)
{
    auto showsAfterTrip = [&] (float probe, const juce::String& wanted)
    { return toText (range.convertFrom0to1 (range.convertTo0to1 (probe)), 0).equalsIgnoreCase (wanted); };

    for (const auto& wanted : { typed.trim(), toText (value, 0) })
    {
        auto up = value;
        auto down = value;

        for (int step = 0; step < 64; ++step)
        {
            if (showsAfterTrip (up, wanted))
                return up;
            if (showsAfterTrip (down, wanted))
                return down;

            up = std::nextafter (up, std::numeric_limits<float>::infinity());
            down = std::nextafter (down, -std::numeric_limits<float>::infinity());
        }
    }

    return value;
}

struct Builder
{
    Layout& layout;

    void addFloat (juce::ParameterID id, const juce::String& name, Range range, float defaultValue,
                   TextFunction toText, ReadFunction fromText)
    {
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction (toText)
                              .withValueFromStringFunction ([range, toText, fromText] (const juce::String& text)
                                                            { return settle (range, toText, text, fromText (text)); });

        // Hosts show a default through its normalised value, and on a skewed range that
        // trip can land a hair below it: 1 Hz would show "1.00 Hz". Keep the nearest value
        // that shows the default's own text (the default itself wherever it already does).
        const auto storedDefault = settle (range, toText, toText (defaultValue, 0), defaultValue);
        layout.add (std::make_unique<juce::AudioParameterFloat> (id, name, range, storedDefault, attributes));
    }

    void addChoice (juce::ParameterID id, const juce::String& name, const juce::StringArray& choices, int defaultIndex)
    {
        auto attributes = juce::AudioParameterChoiceAttributes()
                              .withValueFromStringFunction ([choices] (const juce::String& text)
                                                            { return choiceIndexFromText (choices, text); });
        layout.add (std::make_unique<juce::AudioParameterChoice> (id, name, choices, defaultIndex, attributes));
    }
};

Range linear (float start, float end) { return { start, end, 0.0f, 1.0f }; }
Range skewed (float start, float end, float skew) { return { start, end, 0.0f, skew }; }

Range combFreqRange()
{
    Range range (20.0f, 10000.0f);
    range.setSkewForCentre (500.0f);
    return range;
}

// Logarithmic from end to end instead of a skew; no snapping.
Range disperserFreqRange()
{
    auto logRangeFrom0to1 = [] (float start, float end, float normalised)
    { return start * std::pow (end / start, normalised); };
    auto logRangeTo0to1 = [] (float start, float end, float value)
    { return std::log (value / start) / std::log (end / start); };
    return { 70.0f, 18500.0f, logRangeFrom0to1, logRangeTo0to1 };
}

void addGlobals (Builder& b)
{
    b.addFloat ({ "output", 1 }, "Output", linear (-24.0f, 12.0f), 0.0f, decibelText, decibelFromText);
    b.addChoice ({ "wildness", 1 }, "Wildness", { "SAFE", "ARMED", "NUKE" }, 1);
    b.addChoice ({ "clip", 1 }, "Clip", { "OFF", "SOFT", "MID", "HARD" }, 0);
    b.addChoice ({ "autogain", 3 }, "Auto Gain", offOn(), 0);
    b.addChoice ({ "bypass", 3 }, "Bypass", offOn(), 0);
    b.addChoice ({ "tail", 6 }, "Tail", { "OFF", "LONG", "SHORT" }, 0);
}

void addDisperser (Builder& b, int comb)
{
    const int version = comb == 0 ? 1 : 7;
    auto id = [&] (const char* baseId) { return makeCombParameterId (comb, version, baseId); };
    auto name = [&] (const char* text) { return perCombParameterName (comb, text); };

    b.addFloat (id ("dispAmount"), name ("Disperser Amount"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("dispFreq"), name ("Disperser Freq"), disperserFreqRange(), 1500.0f, disperserFreqText, disperserFreqFromText);
    b.addFloat (id ("dispSpread"), name ("Disperser Spread"), linear (0.0f, 1.0f), 0.4f, percentText, percentFromText);
    b.addFloat (id ("dispZap"), name ("Disperser Zap"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addChoice (id ("dispPost"), name ("Disperser Position"), { "PRE", "POST" }, 0);
}

void addCombMain (Builder& b, int comb)
{
    const int v12 = comb == 0 ? 1 : 2;
    auto id = [&] (const juce::String& baseId) { return makeCombParameterId (comb, v12, baseId); };
    auto envId = [&] (const juce::String& baseId) { return makeEnvParameterId (comb, baseId); };
    auto name = [&] (const juce::String& text) { return perCombParameterName (comb, text); };

    b.addChoice (makeCombParameterId (comb, 2, "on"), name ("On"), offOn(), comb == 0 ? 1 : 0);
    b.addChoice (makeCombParameterId (comb, 4, "keytrack"), name ("Keytrack"), offOn(), 0);
    b.addFloat (id ("freq"), name ("Freq"), combFreqRange(), 110.0f, combFreqText, combFreqFromText);
    b.addFloat (id ("feedback"), name ("Feedback"), linear (-0.99f, 0.99f), 0.85f, feedbackText, signedPercentFromText);
    b.addFloat (id ("damping"), name ("Damping"), linear (0.0f, 1.0f), 0.3f, percentText, percentFromText);

    b.layout.add (std::make_unique<juce::AudioParameterInt> (
        id ("density"), name ("Density"), 1, 16, 6,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (densityText).withValueFromStringFunction (densityFromText)));

    b.addFloat (id ("spread"), name ("Spread"), linear (0.0f, 1.0f), 0.5f, spreadText, spreadFromText);
    b.addFloat (id ("stereo"), name ("Stereo"), linear (0.0f, 1.0f), 0.5f, percentText, percentFromText);
    b.addFloat (id ("drift"), name ("Drift"), linear (0.0f, 1.0f), 0.1f, percentText, percentFromText);
    b.addFloat (id ("mix"), name ("Mix"), linear (0.0f, 1.0f), 0.5f, percentText, percentFromText);
    b.layout.add (std::make_unique<juce::AudioParameterInt> (id ("genome"), name ("Genome"), 1, 99999, 1));

    b.addFloat (id ("lfoRate"), name ("LFO Rate"), skewed (0.02f, 20.0f, 0.3f), 1.0f, lfoRateText, lfoRateFromText);
    b.addChoice (id ("lfoSync"), name ("LFO Sync"), { "FREE", "SYNC" }, 1);
    b.addChoice (id ("lfoDiv"), name ("LFO Note"), lfoDivisionChoices(), 3);
    b.addChoice (id ("lfoType"), name ("LFO Type"), { "STRAIGHT", "DOTTED", "TRIPLET" }, 0);

    for (const auto* target : modTargetIds)
        b.addFloat (id ("mod_" + juce::String (target)), name ("LFO > " + juce::String (target).toUpperCase()),
                    linear (-1.0f, 1.0f), 0.0f, lfoDepthText, signedPercentFromText);

    b.addFloat (envId ("envAttack"), name ("ENV Attack"), skewed (0.5f, 5000.0f, 0.25f), 5.0f, envTimeText, envTimeFromText);
    b.addFloat (envId ("envDecay"), name ("ENV Decay"), skewed (1.0f, 5000.0f, 0.25f), 300.0f, envTimeText, envTimeFromText);
    b.addFloat (envId ("envSustain"), name ("ENV Sustain"), linear (0.0f, 1.0f), 0.5f, percentText, percentFromText);
    b.addFloat (envId ("envRelease"), name ("ENV Release"), skewed (1.0f, 10000.0f, 0.25f), 400.0f, envTimeText, envTimeFromText);

    for (const auto* target : modTargetIds)
        b.addFloat (envId ("env_" + juce::String (target)), name ("ENV > " + juce::String (target).toUpperCase()),
                    linear (-1.0f, 1.0f), 0.0f, envDepthText, signedPercentFromText);

    b.addFloat (id ("stretch"), name ("Mutation Echo"), skewed (1.0f, 32.0f, 0.35f), 1.0f, echoText, echoFromText);
    b.addFloat (id ("coupling"), name ("Mutation Diffuse"), linear (0.0f, 0.7f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("drive"), name ("Mutation Grit"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("disperse"), name ("Mutation Disperse"), linear (-0.9f, 0.9f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("loopHp"), name ("Mutation Thin"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("bend"), name ("Mutation Bend"), linear (-1.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("shift"), name ("Mutation Spiral"), linear (-1.0f, 1.0f), 0.0f, spiralText, spiralFromText);
    b.addFloat (id ("crush"), name ("Mutation Rust"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("duck"), name ("Mutation Bloom"), linear (0.0f, 1.0f), 0.0f, percentText, percentFromText);
    b.addFloat (id ("tilt"), name ("Mutation Tilt"), linear (-1.0f, 1.0f), 0.0f, percentText, percentFromText);
}
} // namespace

Layout QuorvelCombProcessor::createLayout()
{
    Layout layout;
    Builder builder { layout };

    addGlobals (builder);

    for (int comb = 0; comb < combCount; ++comb)
        addDisperser (builder, comb);

    for (int comb = 0; comb < combCount; ++comb)
        addCombMain (builder, comb);

    return layout;
}
