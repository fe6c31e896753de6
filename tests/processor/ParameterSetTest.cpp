/*
 * Checks the processor's parameter set against a hand-written model of the host's view. Row tables
 * for the global, disperser and per-comb main blocks are expanded into 162 Expected entries in
 * host order: globals first, then the disperser block for combs 1 to 3, then the main block for
 * combs 1 to 3. The tests compare each parameter's index, ID, name, version hint, kind, range and
 * default with that model. They also check range skews, the shared ID lists, the checked-in host
 * table file, and the text each float default displays.
 */
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/QuorvelCombProcessor.h"
#include "tests/processor/HostParameterTable.h"

#include <map>
#include <set>

namespace
{
enum class Kind { floating, choice, integer };

// One row of the host's parameter table. Per-comb rows are expanded for the three combs:
// the ID gets "", "_2" or "_3", the name "C1 ", "C2 " or "C3 ".
struct Row
{
    // Plain C strings, so generated rows must point into storage that outlives the tables.
    const char* id;
    const char* name;
    Kind kind;
    float start, end;
    // defaultComb1 applies to the unsuffixed comb (and to global rows); defaultOthers applies to
    // combs 2 and 3. The same split holds for the version hints.
    float defaultComb1, defaultOthers; // plain value, or choice index
    int versionComb1, versionOthers;
    std::vector<const char*> choices = {};
};

const std::vector<const char*> offOn { "OFF", "ON" };

// The 6 global rows take host indices 0 to 5 and are never expanded per comb.
const std::vector<Row> globalRows {
    { "output", "Output", Kind::floating, -24, 12, 0, 0, 1, 1 },
    { "wildness", "Wildness", Kind::choice, 0, 2, 1, 1, 1, 1, { "SAFE", "ARMED", "NUKE" } },
    { "clip", "Clip", Kind::choice, 0, 3, 0, 0, 1, 1, { "OFF", "SOFT", "MID", "HARD" } },
    { "autogain", "Auto Gain", Kind::choice, 0, 1, 0, 0, 3, 3, offOn },
    { "bypass", "Bypass", Kind::choice, 0, 1, 0, 0, 3, 3, offOn },
    { "tail", "Tail", Kind::choice, 0, 2, 0, 0, 6, 6, { "OFF", "LONG", "SHORT" } },
};

// 5 rows, expanded to 15 entries at indices 6 to 20.
const std::vector<Row> disperserRows {
    { "dispAmount", "Disperser Amount", Kind::floating, 0, 1, 0, 0, 1, 7 },
    { "dispFreq", "Disperser Freq", Kind::floating, 70, 18500, 1500, 1500, 1, 7 },
    { "dispSpread", "Disperser Spread", Kind::floating, 0, 1, 0.4f, 0.4f, 1, 7 },
    { "dispZap", "Disperser Zap", Kind::floating, 0, 1, 0, 0, 1, 7 },
    { "dispPost", "Disperser Position", Kind::choice, 0, 1, 0, 0, 1, 7, { "PRE", "POST" } },
};

// Builds the 47 per-comb rows: 15 knobs and switches, 9 LFO depths, 4 envelope times, 9 envelope
// depths and 10 mutations.
std::vector<Row> mainRows()
{
    std::vector<Row> rows {
        { "on", "On", Kind::choice, 0, 1, 1, 0, 2, 2, offOn },
        { "keytrack", "Keytrack", Kind::choice, 0, 1, 0, 0, 4, 4, offOn },
        { "freq", "Freq", Kind::floating, 20, 10000, 110, 110, 1, 2 },
        { "feedback", "Feedback", Kind::floating, -0.99f, 0.99f, 0.85f, 0.85f, 1, 2 },
        { "damping", "Damping", Kind::floating, 0, 1, 0.3f, 0.3f, 1, 2 },
        { "density", "Density", Kind::integer, 1, 16, 6, 6, 1, 2 },
        { "spread", "Spread", Kind::floating, 0, 1, 0.5f, 0.5f, 1, 2 },
        { "stereo", "Stereo", Kind::floating, 0, 1, 0.5f, 0.5f, 1, 2 },
        { "drift", "Drift", Kind::floating, 0, 1, 0.1f, 0.1f, 1, 2 },
        { "mix", "Mix", Kind::floating, 0, 1, 0.5f, 0.5f, 1, 2 },
        { "genome", "Genome", Kind::integer, 1, 99999, 1, 1, 1, 2 },
        { "lfoRate", "LFO Rate", Kind::floating, 0.02f, 20, 1, 1, 1, 2 },
        { "lfoSync", "LFO Sync", Kind::choice, 0, 1, 1, 1, 1, 2, { "FREE", "SYNC" } },
        { "lfoDiv", "LFO Note", Kind::choice, 0, 7, 3, 3, 1, 2, { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS" } },
        { "lfoType", "LFO Type", Kind::choice, 0, 2, 0, 0, 1, 2, { "STRAIGHT", "DOTTED", "TRIPLET" } },
    };

    const char* targets[] = { "freq", "feedback", "damping", "density", "spread", "stereo", "drift", "mix", "output" };
    const char* capitals[] = { "FREQ", "FEEDBACK", "DAMPING", "DENSITY", "SPREAD", "STEREO", "DRIFT", "MIX", "OUTPUT" };
    // Each generated ID and name is pushed here and the row keeps its c_str().
    static std::vector<std::string> texts; // keeps the generated IDs and names alive
    // Reserving space keeps the 36 strings one call pushes from being moved by reallocation, which
    // would leave short strings' c_str() pointers dangling.
    texts.reserve (64);

    // For example, prefix "mod_" with target 1 gives ID "mod_feedback" and name "LFO > FEEDBACK",
    // a floating range of -1 to 1 with a default of 0.
    auto depthRow = [&] (const char* prefix, const char* namePrefix, int t, int v1, int v2)
    {
        texts.push_back (std::string (prefix) + targets[t]);
        const char* id = texts.back().c_str();
        texts.push_back (std::string (namePrefix) + capitals[t]);
        rows.push_back ({ id, texts.back().c_str(), Kind::floating, -1, 1, 0, 0, v1, v2 });
    };

    for (int t = 0; t < 9; ++t)
        depthRow ("mod_", "LFO > ", t, 1, 2);

    // The envelope rows carry version hint 5 for all combs, unlike the knobs, whose other combs
    // use 2.
    rows.push_back ({ "envAttack", "ENV Attack", Kind::floating, 0.5f, 5000, 5, 5, 5, 5 });
    rows.push_back ({ "envDecay", "ENV Decay", Kind::floating, 1, 5000, 300, 300, 5, 5 });
    rows.push_back ({ "envSustain", "ENV Sustain", Kind::floating, 0, 1, 0.5f, 0.5f, 5, 5 });
    rows.push_back ({ "envRelease", "ENV Release", Kind::floating, 1, 10000, 400, 400, 5, 5 });

    for (int t = 0; t < 9; ++t)
        depthRow ("env_", "ENV > ", t, 5, 5);

    const std::vector<Row> mutations {
        { "stretch", "Mutation Echo", Kind::floating, 1, 32, 1, 1, 1, 2 },
        { "coupling", "Mutation Diffuse", Kind::floating, 0, 0.7f, 0, 0, 1, 2 },
        { "drive", "Mutation Grit", Kind::floating, 0, 1, 0, 0, 1, 2 },
        { "disperse", "Mutation Disperse", Kind::floating, -0.9f, 0.9f, 0, 0, 1, 2 },
        { "loopHp", "Mutation Thin", Kind::floating, 0, 1, 0, 0, 1, 2 },
        { "bend", "Mutation Bend", Kind::floating, -1, 1, 0, 0, 1, 2 },
        { "shift", "Mutation Spiral", Kind::floating, -1, 1, 0, 0, 1, 2 },
        { "crush", "Mutation Rust", Kind::floating, 0, 1, 0, 0, 1, 2 },
        { "duck", "Mutation Bloom", Kind::floating, 0, 1, 0, 0, 1, 2 },
        { "tilt", "Mutation Tilt", Kind::floating, -1, 1, 0, 0, 1, 2 },
    };
    rows.insert (rows.end(), mutations.begin(), mutations.end());
    return rows;
}

struct Expected
{
    juce::String id, name;
    const Row* row;
    bool firstComb;
};

std::vector<Expected> expectedHostOrder()
{
    // Static, so mainRows runs once and the Row pointers stored in Expected stay valid for the
    // whole program.
    static const auto main = mainRows();
    std::vector<Expected> order;

    for (const auto& row : globalRows)
        order.push_back ({ row.id, row.name, &row, true });

    // Comb 1 keeps the bare ID and combs 2 and 3 get a suffix, while every name gets its comb
    // prefix. For example, comb 2's "dispAmount" becomes ID "dispAmount_2" with name "C2 Disperser
    // Amount".
    const char* suffix[] = { "", "_2", "_3" };
    for (const auto* block : { &disperserRows, &main })
        for (int comb = 0; comb < 3; ++comb)
            for (const auto& row : *block)
                order.push_back ({ juce::String (row.id) + suffix[comb],
                                   "C" + juce::String (comb + 1) + " " + row.name, &row, comb == 0 });
    return order;
}

// Converts the normalised default back through the range, giving a value comparable with the
// table's plain defaults.
float plainDefault (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }
} // namespace

TEST (ParameterSet, EveryParameterMatchesTheHostTable)
{
    QuorvelCombProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = expectedHostOrder();

    // 6 + 3 × 5 + 3 × 47 = 162.
    ASSERT_EQ (expected.size(), 162u);
    ASSERT_EQ (parameters.size(), 162);

    std::set<juce::String> ids;

    for (int index = 0; index < 162; ++index)
    {
        const auto& e = expected[(size_t) index];
        const auto& row = *e.row;
        SCOPED_TRACE ("index " + std::to_string (index) + " " + e.id.toStdString());

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (p, nullptr);
        // Collected so the final check can prove all 162 IDs are distinct.
        ids.insert (p->paramID);

        EXPECT_EQ (p->getParameterIndex(), index);
        EXPECT_EQ (p->paramID, e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), e.firstComb ? row.versionComb1 : row.versionOthers);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());

        const float defaultValue = e.firstComb ? row.defaultComb1 : row.defaultOthers;

        switch (row.kind)
        {
            case Kind::floating:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                ASSERT_NE (f, nullptr);
                EXPECT_FLOAT_EQ (f->range.start, row.start);
                EXPECT_FLOAT_EQ (f->range.end, row.end);
                EXPECT_EQ (f->range.interval, 0.0f);
                // The tolerance is relative for large values and absolute below 1. A default of
                // 1500 allows 1.5, while 0.3 allows 0.001.
                EXPECT_NEAR (plainDefault (*f), defaultValue, 1.0e-3f * std::max (1.0f, std::abs (defaultValue)));
                break;
            }
            case Kind::choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                ASSERT_EQ ((size_t) c->choices.size(), row.choices.size());
                for (size_t i = 0; i < row.choices.size(); ++i)
                    EXPECT_EQ (c->choices[(int) i], row.choices[i]);
                // For choices, the default is an index. For example, "on" defaults to 1 ("ON") for
                // comb 1 and to 0 ("OFF") for the others.
                EXPECT_EQ (c->getIndex(), (int) defaultValue);
                EXPECT_EQ (c->getCurrentValueAsText(), row.choices[(size_t) defaultValue]);
                break;
            }
            case Kind::integer:
            {
                auto* i = dynamic_cast<juce::AudioParameterInt*> (p);
                ASSERT_NE (i, nullptr);
                EXPECT_EQ (i->getRange().getStart(), (int) row.start);
                EXPECT_EQ (i->getRange().getEnd(), (int) row.end);
                EXPECT_EQ (i->get(), (int) defaultValue);
                break;
            }
        }
    }

    EXPECT_EQ (ids.size(), 162u);
}

TEST (ParameterSet, LandmarksOfTheHostOrder)
{
    QuorvelCombProcessor processor;
    auto indexOf = [&] (const char* id) { return processor.parameters.getParameter (id)->getParameterIndex(); };

    // Each index follows from the block sizes. "tail" is the last of 6 globals, the disperser
    // block covers 6 to 20, and each main block has 47 rows, so "on" sits at 21, 68 and 115.
    // "tilt_3" is at 115 + 46 = 161.
    EXPECT_EQ (indexOf ("tail"), 5);
    EXPECT_EQ (indexOf ("dispAmount"), 6);
    EXPECT_EQ (indexOf ("dispPost_3"), 20);
    EXPECT_EQ (indexOf ("on"), 21);
    EXPECT_EQ (indexOf ("on_2"), 68);
    EXPECT_EQ (indexOf ("on_3"), 115);
    EXPECT_EQ (indexOf ("tilt_3"), 161);

    auto name = [&] (const char* id) { return processor.parameters.getParameter (id)->getName (100); };
    EXPECT_EQ (name ("autogain"), "Auto Gain");
    EXPECT_EQ (name ("dispAmount"), "C1 Disperser Amount");
    EXPECT_EQ (name ("mod_feedback_2"), "C2 LFO > FEEDBACK");
    EXPECT_EQ (name ("env_output_3"), "C3 ENV > OUTPUT");
    EXPECT_EQ (name ("shift"), "C1 Mutation Spiral");
}

TEST (ParameterSet, RangesMapTheTravelAsHostsExpect)
{
    QuorvelCombProcessor processor;
    auto range = [&] (const char* id) { return dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (id))->range; };

    const auto dispFreq = range ("dispFreq_2");
    // The ends map to the range limits. The midpoint and the position of the 1500 Hz default check
    // the skew.
    EXPECT_NEAR (dispFreq.convertFrom0to1 (0.0f), 70.0f, 1.0e-3f);
    EXPECT_NEAR (dispFreq.convertFrom0to1 (1.0f), 18500.0f, 0.05f);
    EXPECT_NEAR (dispFreq.convertFrom0to1 (0.5f), 1138.0f, 0.5f);
    EXPECT_NEAR (dispFreq.convertTo0to1 (1500.0f), 0.550f, 0.001f);

    const auto freq = range ("freq_3");
    // The exact skew is checked along with its effect, which places the middle of the travel at
    // 500 Hz.
    EXPECT_FLOAT_EQ (freq.skew, 0.22841826f);
    EXPECT_NEAR (freq.convertFrom0to1 (0.5f), 500.0f, 0.01f);

    EXPECT_FLOAT_EQ (range ("lfoRate").skew, 0.3f);
    EXPECT_FLOAT_EQ (range ("envAttack").skew, 0.25f);
    EXPECT_FLOAT_EQ (range ("envDecay_2").skew, 0.25f);
    EXPECT_FLOAT_EQ (range ("envRelease_3").skew, 0.25f);
    EXPECT_FLOAT_EQ (range ("stretch").skew, 0.35f);
    // A skew of 1 means feedback's travel is linear.
    EXPECT_FLOAT_EQ (range ("feedback").skew, 1.0f);
}

TEST (ParameterSet, SharedIdListsAndPerCombRule)
{
    EXPECT_EQ (perCombParameterId (0, "freq"), "freq");
    EXPECT_EQ (perCombParameterId (1, "freq"), "freq_2");
    EXPECT_EQ (perCombParameterId (2, "mod_output"), "mod_output_3");
    EXPECT_EQ (perCombParameterName (2, "Freq"), "C3 Freq");

    // The knob list ends at "mix", and the modulation target list continues with "output" at
    // globalModTargetIndex.
    EXPECT_STREQ (mainKnobIds.back(), "mix");
    EXPECT_STREQ (modTargetIds[globalModTargetIndex], "output");
    // The leading targets must match the knob IDs one for one, in the same order.
    for (size_t i = 0; i < mainKnobIds.size(); ++i)
        EXPECT_STREQ (modTargetIds[i], mainKnobIds[i]);
    EXPECT_STREQ (mutationIds[4], "loopHp");
    EXPECT_STREQ (envelopeIds[3], "envRelease");
    EXPECT_STREQ (lfoIds[2], "lfoDiv");
    EXPECT_STREQ (disperserIds[4], "dispPost");

    // Every listed ID names a parameter of every comb.
    QuorvelCombProcessor processor;
    for (int comb = 0; comb < combCount; ++comb)
    {
        auto check = [&] (const auto& ids)
        {
            for (const auto* id : ids)
                EXPECT_NE (processor.parameters.getParameter (perCombParameterId (comb, id)), nullptr) << id << comb;
        };
        check (mainKnobIds);
        check (mutationIds);
        check (envelopeIds);
        check (lfoIds);
        check (disperserIds);
    }
}

// The table the VST3 host check compares against must be the processor's own.
TEST (ParameterSet, HostTableFileMatchesTheProcessor)
{
    QuorvelCombProcessor processor;
    const auto rows = readHostParameterTable (hostParameterTableFile());
    // The file must list every parameter, and each row's index selects which parameter its ID,
    // name and default text are compared with.
    ASSERT_EQ (rows.size(), 162u);

    for (const auto& row : rows)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[row.index]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText) << row.id;
    }
}

// A host shows a default through its normalised value. Each float's default must show
// the text of the plain default itself, also where the skewed range cannot hold that
// value exactly (1 Hz on the LFO rate once showed "1.00 Hz").
TEST (ParameterSet, EveryFloatDefaultShowsTheTextOfItsPlainValue)
{
    using TextFunction = juce::String (*) (float, int);
    // Maps each base ID to the formatter whose text a host should see. LFO and envelope depth rows
    // are chosen by prefix instead.
    const std::map<juce::String, TextFunction> textOf {
        { "output", decibelText }, { "dispAmount", percentText }, { "dispFreq", disperserFreqText },
        { "dispSpread", percentText }, { "dispZap", percentText }, { "freq", combFreqText },
        { "feedback", feedbackText }, { "damping", percentText }, { "spread", spreadText },
        { "stereo", percentText }, { "drift", percentText }, { "mix", percentText },
        { "lfoRate", lfoRateText }, { "envAttack", envTimeText }, { "envDecay", envTimeText },
        { "envSustain", percentText }, { "envRelease", envTimeText }, { "stretch", echoText },
        { "coupling", percentText }, { "drive", percentText }, { "disperse", percentText },
        { "loopHp", percentText }, { "bend", percentText }, { "shift", spiralText },
        { "crush", percentText }, { "duck", percentText }, { "tilt", percentText },
    };

    QuorvelCombProcessor processor;
    const auto expected = expectedHostOrder();
    int floats = 0;

    for (size_t index = 0; index < expected.size(); ++index)
    {
        const auto& row = *expected[index].row;
        if (row.kind != Kind::floating)
            continue;

        const juce::String baseId (row.id);
        TextFunction text = baseId.startsWith ("mod_") ? lfoDepthText
                          : baseId.startsWith ("env_") ? envDepthText
                                                       : textOf.at (baseId);
        // The text is made from the plain default itself, not from the value that survives the
        // trip through the normalised range.
        const auto wanted = text (expected[index].firstComb ? row.defaultComb1 : row.defaultOthers, 0);

        auto* p = processor.getParameters()[(int) index];
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), wanted) << expected[index].id;
        // The current value is checked as well, so a fresh processor must show the same text as
        // its default.
        EXPECT_EQ (p->getCurrentValueAsText(), wanted) << expected[index].id;
        ++floats;
    }

    // 1 global float, 4 disperser floats for each of 3 combs, and 40 main-block floats for each of
    // 3 combs.
    EXPECT_EQ (floats, 1 + 3 * 4 + 3 * 40);
    EXPECT_EQ (processor.parameters.getParameter ("lfoRate_2")->getCurrentValueAsText(), "1.0 Hz");
    // The stored plain value must also come back within 1e-6 of 1, not just display as 1.0 Hz.
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("lfoRate")->load(), 1.0f, 1.0e-6f);
}
