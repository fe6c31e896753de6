/*
 * Checks how per-comb settings snapshots are built from host parameters: plain snapshots,
 * modulated ones from explicit LFO and envelope values, live ones from values published in
 * lfoValue and envLevel, and block parameters that bundle all three combs with the global and
 * disperser settings. Each test builds a fresh Harness and sets parameters by id, where the
 * suffixes _2 and _3 address combs 2 and 3. A test may flag a comb-1 target as bipolar before it
 * reads a snapshot through the harness. An LFO or envelope value of -1 means that source has no
 * value, so its depth is skipped. Table cases pass their name into each failure message.
 */
#include <gtest/gtest.h>

#include "engine/CombSettingsBuilder.h"
#include "tests/processor/ProcessorHarness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace qctest;

namespace
{
bool sameBytes (const CombSettings& a, const CombSettings& b)
{
    // Compares the whole object representation, so every float must match bit for bit; 0.0f and
    // -0.0f would count as different.
    return std::memcmp (&a, &b, sizeof (CombSettings)) == 0;
}

// A parameter id and the plain value handed to Harness::set before a snapshot is built.
struct Setting
{
    const char* id;
    float value;
};
} // namespace

TEST (CombSettings, PlainValuesWhenNoDepthIsSet)
{
    Harness h;
    // A fresh processor's comb 1 is the default snapshot, byte for byte, with or without
    // modulation; only freq may differ in its last bits (the host value's round trip).
    CombSettings expected;
    expected.freq = h->getCombSettings (0).freq;
    EXPECT_NEAR (expected.freq, 110.0f, 1e-3f);
    EXPECT_TRUE (sameBytes (h->getCombSettings (0), expected));
    // No depth is set here, so even nonzero LFO and envelope values leave the snapshot equal to
    // the defaults.
    EXPECT_TRUE (sameBytes (h->buildCombSettings (0, 0.7f, 0.9f), expected));
    // Two reads of the live snapshot, with nothing published, must agree byte for byte.
    EXPECT_TRUE (sameBytes (h->getLiveCombSettings (0), h->getLiveCombSettings (0)));
}

TEST (CombSettings, ModulationTable)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        const char* bipolarTarget; // comb 1's LFO depth on it acts both ways
        // A value of -1 means no value for that source, so its depth is skipped.
        float lfo, env;
        std::function<float (const CombSettings&)> field;
        float expected;
        // In these cases fastParams follows an envelope depth on mix or damping when an envelope
        // value is given, and fastDelay follows an envelope depth on freq, even with the envelope
        // at 0.
        bool fastParams, fastDelay;
    };

    auto feedback = [] (const CombSettings& s) { return s.feedback; };
    auto damping = [] (const CombSettings& s) { return s.damping; };
    auto mix = [] (const CombSettings& s) { return s.mix; };
    auto density = [] (const CombSettings& s) { return (float) s.density; };
    auto freq = [] (const CombSettings& s) { return s.freq; };

    // Worked from the defaults (damping 0.3, mix 0.5). Unipolar gives 0.3 + 0.5 × 0.5 = 0.55.
    // Bipolar maps the LFO to 2 × lfo − 1, so 0.3 + 0.2 × (−1) = 0.1. The envelope acts one way:
    // 0.5 − 0.4 × 0.5 = 0.3. LFO and envelope sum to 0.3 + 0.2 + 0.3 = 0.8. Feedback is held to
    // 0.99.
    const std::vector<Case> cases {
        { "unipolar LFO at full depth tops out", { { "mod_feedback", 1.0f } }, nullptr, 1.0f, -1.0f, feedback, 0.99f, false, false },
        { "unipolar LFO adds value times depth", { { "mod_damping", 0.5f } }, nullptr, 0.5f, -1.0f, damping, 0.55f, false, false },
        { "unipolar LFO at 0 adds nothing", { { "mod_damping", 0.5f } }, nullptr, 0.0f, -1.0f, damping, 0.3f, false, false },
        { "bipolar LFO at the middle is neutral", { { "mod_damping", 0.5f } }, "damping", 0.5f, -1.0f, damping, 0.3f, false, false },
        { "bipolar LFO at 0 subtracts the depth", { { "mod_damping", 0.2f } }, "damping", 0.0f, -1.0f, damping, 0.1f, false, false },
        { "negative depth held at 0", { { "mod_damping", -1.0f } }, nullptr, 1.0f, -1.0f, damping, 0.0f, false, false },
        { "envelope acts one way", { { "env_mix", -0.4f } }, nullptr, -1.0f, 0.5f, mix, 0.3f, true, false },
        { "envelope ignores the bipolar flag", { { "env_mix", 0.4f } }, "mix", -1.0f, 0.5f, mix, 0.7f, true, false },
        { "LFO and envelope add up", { { "mod_damping", 0.2f }, { "env_damping", 0.3f } }, nullptr, 1.0f, 1.0f, damping, 0.8f, true, false },
        { "without an LFO value its depth is ignored", { { "mod_damping", 1.0f }, { "env_damping", 0.5f } }, nullptr, -1.0f, 1.0f, damping, 0.8f, true, false },
        { "density lands on a whole count", { { "mod_density", 0.2f } }, nullptr, 1.0f, -1.0f, density, 9.0f, false, false },
        { "density held to 16", { { "mod_density", 1.0f } }, nullptr, 1.0f, -1.0f, density, 16.0f, false, false },
        { "density held to 1", { { "mod_density", -1.0f } }, nullptr, 1.0f, -1.0f, density, 1.0f, false, false },
        { "freq moves along its skewed range", { { "freq", 500.0f }, { "mod_freq", 0.5f } }, nullptr, 1.0f, -1.0f, freq, 10000.0f, false, false },
        { "idle envelope on freq still asks for fast delays", { { "env_freq", 0.01f } }, nullptr, 1.0f, 0.0f, freq, 110.0f, false, true },
        { "LFO depths never ask for fast smoothing", { { "mod_feedback", 1.0f }, { "mod_freq", 0.3f } }, nullptr, 0.2f, -1.0f, damping, 0.3f, false, false },
        { "plain snapshot ignores envelope depths", { { "env_freq", 0.5f }, { "env_mix", 0.5f } }, nullptr, -1.0f, -1.0f, mix, 0.5f, false, false },
    };

    for (const auto& c : cases)
    {
        Harness h;
        // Each case starts from a new Harness, so no setting leaks in from an earlier case.
        for (const auto& s : c.settings)
            h.set (s.id, s.value);
        if (c.bipolarTarget != nullptr)
            h->setModBipolar (0, c.bipolarTarget, true);

        const auto s = h->buildCombSettings (0, c.lfo, c.env);
        // The tolerance grows with large expectations: 10000 Hz allows ±10 Hz, while anything up
        // to 1 allows ±0.001.
        EXPECT_NEAR (c.field (s), c.expected, 1e-3f * std::max (1.0f, std::abs (c.expected))) << c.name;
        EXPECT_EQ (s.fastParams, c.fastParams) << c.name;
        EXPECT_EQ (s.fastDelay, c.fastDelay) << c.name;
    }
}

TEST (CombSettings, DensityRoundsHalvesAwayFromZero)
{
    struct Case { float raw; int32_t density; };
    // Halves round away from zero (6.5 to 7, 7.5 to 8), then the result is held to 1..16, so 0.4,
    // −3 and 16.5 land on 1, 1 and 16.
    const Case cases[] { { 6.0f, 6 }, { 6.5f, 7 }, { 7.5f, 8 }, { 6.49f, 6 }, { 0.4f, 1 }, { -3.0f, 1 }, { 16.5f, 16 }, { 40.0f, 16 } };
    for (const auto& c : cases)
        EXPECT_EQ (qc::roundedDensity (c.raw), c.density) << c.raw;
}

TEST (CombSettings, KeytrackingInEverySnapshot)
{
    struct Case { bool keytrack; float freq; std::vector<MidiEvent> events; float expected; };
    // With keytracking on, note 57 doubles freq, so note 45 gives ratio 1, and the wheel at 0
    // bends it down two semitones. Results are held to 20..20000 Hz: 15000 × 2 gives 20000, and 30
    // × 2^(−2) = 7.5 gives 20.
    const std::vector<Case> cases {
        { true, 110.0f, { noteOn (57) }, 220.0f },
        { true, 15000.0f, { noteOn (57) }, 20000.0f },
        { true, 30.0f, { noteOn (21) }, 20.0f },
        { true, 110.0f, { noteOn (45), pitchWheel (0) }, 110.0f * std::pow (2.0f, -2.0f / 12.0f) },
        { true, 110.0f, {}, 110.0f },
        { false, 110.0f, { noteOn (57) }, 110.0f },
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.set ("keytrack_2", c.keytrack ? 1.0f : 0.0f);
        h.set ("freq_2", c.freq);
        h.run (c.events);
        EXPECT_NEAR (h->getCombSettings (1).freq, c.expected, 0.01f) << c.freq;
        EXPECT_NEAR (h->getLiveCombSettings (1).freq, c.expected, 0.01f) << c.freq;
        // Block parameters built with every LFO and envelope at -1 carry the same keytracked freq.
        EXPECT_NEAR (h->buildBlockParameters ({ -1.0f, -1.0f, -1.0f }, { -1.0f, -1.0f, -1.0f }).combs[1].freq, c.expected, 0.01f);
        // Comb 1 does not keytrack by default.
        EXPECT_NEAR (h->getCombSettings (0).freq, 110.0f, 1e-3f);
    }

    Harness h;
    // Only comb 1 keytracks here, so its ratio follows the note while comb 2's stays at 1.
    h.set ("keytrack", 1.0f);
    h.run ({ noteOn (57) });
    EXPECT_FLOAT_EQ (h->getKeytrackRatio (0), 2.0f);
    EXPECT_FLOAT_EQ (h->getKeytrackRatio (1), 1.0f);
}

TEST (CombSettings, OutputLevelTable)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        int bipolarComb; // -1 none
        std::array<float, 3> lfo, env;
        float outputDb;
    };

    // Output is in dB, and the worked numbers follow a 36 dB span. A depth of 0.5 moves 18 dB, so
    // a bipolar LFO at 0 gives 0 − 18 = −18, while a unipolar one at 1 is held to 12. With two
    // combs on at 0.1 each, 3.6 + 3.6 = 7.2. Depths on combs that are off add nothing.
    const std::vector<Case> cases {
        { "no depth keeps the knob", { { "output", -6.0f } }, -1, { 1, 1, 1 }, { 1, 1, 1 }, -6.0f },
        { "unipolar LFO pushes to the top", { { "mod_output", 0.5f } }, -1, { 1, 0, 0 }, { 0, 0, 0 }, 12.0f },
        { "bipolar LFO at 0 pulls down", { { "mod_output", 0.5f } }, 0, { 0, 0, 0 }, { 0, 0, 0 }, -18.0f },
        { "envelope depth pulls down", { { "env_output", -0.5f } }, -1, { 0, 0, 0 }, { 1, 0, 0 }, -18.0f },
        { "a comb that is off adds nothing", { { "mod_output_2", 1.0f }, { "env_output_3", 1.0f } }, -1, { 1, 1, 1 }, { 1, 1, 1 }, 0.0f },
        { "every comb that is on adds", { { "on_2", 1.0f }, { "mod_output", 0.1f }, { "mod_output_2", 0.1f } }, -1, { 1, 1, 1 }, { 0, 0, 0 }, 7.2f },
    };

    for (const auto& c : cases)
    {
        Harness h;
        for (const auto& s : c.settings)
            h.set (s.id, s.value);
        if (c.bipolarComb >= 0)
            h->setModBipolar (c.bipolarComb, "output", true);
        EXPECT_NEAR (h->buildBlockParameters (c.lfo, c.env).output, c.outputDb, 0.01f) << c.name;
    }
}

TEST (CombSettings, BlockParametersCarryTheGlobalAndDisperserSettings)
{
    Harness h;
    auto p = h->buildBlockParameters ({ 0, 0, 0 }, { 0, 0, 0 });
    // Defaults: only comb 1 on, clipper mode 0, no auto gain and no tail.
    EXPECT_EQ (p.on, (std::array<bool, 3> { true, false, false }));
    EXPECT_EQ (p.clip, 0);
    EXPECT_FALSE (p.autogain);
    EXPECT_EQ (p.tail, 0.0f);
    EXPECT_FLOAT_EQ (p.dispersers[2].freq, 1500.0f);
    EXPECT_FLOAT_EQ (p.dispersers[2].spread, 0.4f);

    h.set ("clip", 3.0f);
    h.set ("autogain", 1.0f);
    h.set ("on_3", 1.0f);
    h.set ("on", 0.0f);
    h.set ("dispAmount_2", 0.25f);
    h.set ("dispFreq_2", 3000.0f);
    h.set ("dispZap_2", 0.5f);
    h.set ("dispPost_2", 1.0f);
    h.set ("genome_3", 4242.0f);
    h.set ("tilt_3", -0.5f);
    p = h->buildBlockParameters ({ 0, 0, 0 }, { 0, 0, 0 });
    EXPECT_EQ (p.on, (std::array<bool, 3> { false, false, true }));
    EXPECT_EQ (p.clip, 3);
    EXPECT_TRUE (p.autogain);
    EXPECT_FLOAT_EQ (p.dispersers[1].amount, 0.25f);
    EXPECT_NEAR (p.dispersers[1].freq, 3000.0f, 0.5f);
    EXPECT_FLOAT_EQ (p.dispersers[1].zap, 0.5f);
    EXPECT_TRUE (p.dispersers[1].post);
    EXPECT_FALSE (p.dispersers[0].post);
    EXPECT_EQ (p.combs[2].genome, 4242);
    EXPECT_FLOAT_EQ (p.combs[2].tilt, -0.5f);

    struct TailCase { float choice; float seconds; };
    // Tail choices map to seconds: 0 is off, 1 gives 4 s, and 2 gives 1 s.
    for (const auto& t : { TailCase { 0, 0.0f }, TailCase { 1, 4.0f }, TailCase { 2, 1.0f } })
    {
        h.set ("tail", t.choice);
        EXPECT_EQ (h->buildBlockParameters ({ 0, 0, 0 }, { 0, 0, 0 }).tail, t.seconds) << t.choice;
    }
}

TEST (CombSettings, VoicingComesFromThePublishedCurve)
{
    Harness h;
    VoicingCurve curve = makeFlatVoicingCurve();
    curve[0] = 0.25f;
    curve[47] = 0.5f;
    // Untouched entries keep the flat curve's 1.0, and the changed curve alone makes comb 3's
    // snapshot differ from comb 1's.
    h->setVoicing (2, curve);
    const auto s = h->getCombSettings (2);
    EXPECT_FLOAT_EQ (s.voicing[0], 0.25f);
    EXPECT_FLOAT_EQ (s.voicing[47], 0.5f);
    EXPECT_FLOAT_EQ (s.voicing[10], 1.0f);
    EXPECT_FALSE (sameBytes (s, h->getCombSettings (0)));
}

TEST (CombSettings, CombIndexIsHeldToTheThreeCombs)
{
    Harness h;
    h.set ("freq_3", 440.0f);
    // Comb indices are clamped: 7 reads comb 3, while -1 and -2 read comb 1, which is on by
    // default.
    EXPECT_NEAR (h->getCombSettings (7).freq, 440.0f, 1e-3f);
    EXPECT_NEAR (h->getLiveCombSettings (7).freq, 440.0f, 1e-3f);
    EXPECT_NEAR (h->getCombSettings (-1).freq, 110.0f, 1e-3f);
    EXPECT_TRUE (h->isCombOn (-2));
    EXPECT_FALSE (h->isCombOn (7));
    h.set ("on_3", 1.0f);
    EXPECT_TRUE (h->isCombOn (7));
}

TEST (CombSettings, LiveSnapshotUsesPublishedModulation)
{
    Harness h;
    h.set ("mod_damping_2", 0.5f);
    h.set ("env_mix_2", 0.5f);
    // With these published values, damping is 0.3 + 0.5 × 1 = 0.8 and mix is 0.5 + 0.5 × 0.4 =
    // 0.7; the plain snapshot ignores both.
    h->lfoValue[1].store (1.0f);
    h->envLevel[1].store (0.4f);
    const auto live = h->getLiveCombSettings (1);
    EXPECT_NEAR (live.damping, 0.8f, 1e-5f);
    EXPECT_NEAR (live.mix, 0.7f, 1e-5f);
    EXPECT_TRUE (live.fastParams);

    const auto plain = h->getCombSettings (1);
    EXPECT_FLOAT_EQ (plain.damping, 0.3f);
    EXPECT_FALSE (plain.fastParams);
}

TEST (CombSettings, ModulationMarkerPositions)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        const char* bipolarTarget; // on comb 1
        const char* target;
        int comb;
        float expected;
    };

    // Markers are normalised values with every comb's LFO at 0.6 and envelope at 0.4. Bipolar
    // gives 0.3 + 0.5 × (2 × 0.6 − 1) = 0.4, and feedback is held to 1. Output starts at 24/36 (0
    // dB) and adds 0.6 × depth for combs 1 and 2 only, since comb 3 is off, whichever comb is
    // asked for. A target with no marker yields 0.
    const std::vector<Case> cases {
        { "no depth: the knob itself", {}, nullptr, "damping", 0, 0.3f },
        { "LFO and envelope", { { "mod_damping", 0.5f }, { "env_damping", 0.25f } }, nullptr, "damping", 0, 0.3f + 0.5f * 0.6f + 0.25f * 0.4f },
        { "bipolar LFO", { { "mod_damping", 0.5f } }, "damping", "damping", 0, 0.3f + 0.5f * 0.2f },
        { "held to the top", { { "mod_feedback", 1.0f } }, nullptr, "feedback", 0, 1.0f },
        { "another comb's depth does not count", { { "mod_damping_2", 0.5f } }, nullptr, "damping", 0, 0.3f },
        { "output gathers the combs that are on", { { "on_2", 1.0f }, { "mod_output", 0.1f }, { "mod_output_2", 0.1f }, { "mod_output_3", 0.1f } },
          nullptr, "output", 2, 24.0f / 36.0f + 0.1f * 0.6f + 0.1f * 0.6f },
        { "unknown target", {}, nullptr, "genome", 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        Harness h;
        for (const auto& s : c.settings)
            h.set (s.id, s.value);
        if (c.bipolarTarget != nullptr)
            h->setModBipolar (0, c.bipolarTarget, true);
        for (size_t comb = 0; comb < 3; ++comb)
        {
            // Values are stored for all three combs so the output marker can gather every comb's
            // depth.
            h->lfoValue[comb].store (0.6f);
            h->envLevel[comb].store (0.4f);
        }
        EXPECT_NEAR (h->getModulatedNormalisedValue (c.target, c.comb), c.expected, 1e-5f) << c.name;
    }
}
