/*
 * Checks the comb generator. generate (comb) draws from a seeded juce::Random and moves the chosen
 * comb's unlocked main knobs toward random targets, by a blend that the wildness level (SAFE,
 * ARMED, NUKE) picks. It also switches the comb on, and at ARMED and NUKE it rolls the genome and
 * the ten parameters in `mutations`. It then raises the genCount counter kept in the UI state and
 * names the preset GEN-nnnn, all as one undo step. The last test replays every draw with
 * ReferenceGenerator on a second processor and requires identical values after each run.
 */
#include "StateTestHelpers.h"

using namespace qctest;

namespace
{
// Plain values of the wildness parameter.
enum { safeLevel = 0, armedLevel = 1, nukeLevel = 2 };

// The eight main knobs, in the order generate draws them when unlocked.
const char* const mainKnobs[] = { "freq", "feedback", "damping", "density", "spread", "stereo", "drift", "mix" };
// stretch is checked separately as the echo; the other nine line up with the ranges table and with
// ReferenceGenerator's mutation calls.
const char* const mutations[] = { "stretch", "coupling", "drive", "disperse", "loopHp",
                                  "bend", "shift", "crush", "duck", "tilt" };

void setWildness (QuorvelCombProcessor& p, int level) { setPlain (p, "wildness", (float) level); }

void lockAllMainKnobs (QuorvelCombProcessor& p, int comb, bool locked)
{
    for (auto* id : mainKnobs)
        p.setLocked (perCombParameterId (comb, id), locked);
}

bool within (float v, float lo, float hi)
{
    // The tolerance scales with the larger bound but is never below 1e-4: it is 0.2 for 20..2000
    // and 1e-4 for 0..1.
    const float tolerance = 1e-4f * std::max (1.0f, std::max (std::abs (lo), std::abs (hi)));
    return v >= lo - tolerance && v <= hi + tolerance;
}
} // namespace

TEST (Generator, SafeWithEveryKnobLockedDrawsNothing)
{
    // A run that draws nothing leaves the random source where it was: the following run
    // then matches a run made straight after seeding.
    QuorvelCombProcessor a, b;
    for (auto* p : { &a, &b })
    {
        setWildness (*p, safeLevel);
        p->setGeneratorSeed (1234);
    }

    // Comb index 1 is comb 2. At SAFE with all eight main knobs locked nothing is drawn, since
    // SAFE never rolls the genome or mutations.
    lockAllMainKnobs (a, 1, true);
    const auto before = parameterValues (a);
    a.generate (1);

    auto after = parameterValues (a);
    EXPECT_EQ (after.at ("on_2"), 1.0f);  // switched on
    after["on_2"] = before.at ("on_2");
    EXPECT_EQ (after, before);
    EXPECT_EQ (a.getGenerationCount(), 1);
    EXPECT_EQ (a.getPresetName(), "GEN-0001");

    // b is brought to where a stands after its first run: same seed, knobs unlocked at ARMED and
    // on_2 already 1. Equal results then prove a's first run drew nothing.
    lockAllMainKnobs (a, 1, false);
    lockAllMainKnobs (b, 1, false);
    setWildness (a, armedLevel);
    setWildness (b, armedLevel);
    setPlain (b, "on_2", 1.0f);
    a.generate (1);
    b.generate (1);
    EXPECT_EQ (parameterValues (a), parameterValues (b));
}

TEST (Generator, NukeWritesTheTargetsInDrawOrder)
{
    QuorvelCombProcessor p;
    setWildness (p, nukeLevel);
    p.setLocked ("mix", false);
    p.setGeneratorSeed (42);
    p.generate (0);

    // B is 1 at NUKE, so each knob lands on its target; replay the draws.
    juce::Random r (42);
    // The draws must follow generate's exact order: freq, feedback magnitude and sign, damping,
    // density, spread, stereo, drift, mix, genome. freq is drawn on a log scale.
    const float freq = std::exp (2.9957323f + r.nextFloat() * 4.6051702f);
    const float m = 0.3f + r.nextFloat() * (0.995f - 0.3f);
    const float feedback = r.nextFloat() < 0.5f ? -m : m;
    const float damping = r.nextFloat();
    // Adding 0.5 before floor rounds to nearest: r = 0.5 gives 9.495, so density 9.
    const float density = std::floor (1.0f + 15.99f * r.nextFloat() + 0.5f);
    const float spread = r.nextFloat();
    const float stereo = 0.2f + 0.8f * r.nextFloat();
    const float drift = r.nextFloat();
    const float mix = 0.3f + 0.7f * r.nextFloat();
    const int genome = r.nextInt (juce::Range<int> (1, 100000));

    EXPECT_NEAR (plain (p, "freq"), freq, freq * 1e-4f);
    // An echo above 2 may replace feedback with a later draw, so the replayed feedback only holds
    // without one.
    if (plain (p, "stretch") <= 2.0f)
    {
        EXPECT_NEAR (plain (p, "feedback"), feedback, 1e-5f);
    }
    EXPECT_NEAR (plain (p, "damping"), damping, 1e-5f);
    // Exact equality, because density is whole after the floor and clamp.
    EXPECT_EQ (plain (p, "density"), juce::jlimit (1.0f, 16.0f, density));
    EXPECT_NEAR (plain (p, "spread"), spread, 1e-5f);
    EXPECT_NEAR (plain (p, "stereo"), stereo, 1e-5f);
    EXPECT_NEAR (plain (p, "drift"), drift, 1e-5f);
    EXPECT_NEAR (plain (p, "mix"), mix, 1e-5f);
    // nextInt with a Range excludes the end, so the genome lies in 1..99999.
    EXPECT_EQ (plain (p, "genome"), (float) genome);
}

TEST (Generator, ValuesStayInTheirBoundsAtEachLevel)
{
    for (int level : { safeLevel, armedLevel, nukeLevel })
    {
        SCOPED_TRACE (level);
        QuorvelCombProcessor p;
        setWildness (p, level);
        p.setLocked ("mix", false);
        p.setGeneratorSeed (1000 + level);

        // 300 runs in a row from one seed, each starting from the last run's values, so drift over
        // many steps would show.
        for (int run = 0; run < 300; ++run)
        {
            const auto before = parameterValues (p);
            const float freqBefore = plain (p, "freq");
            const float feedbackBefore = plain (p, "feedback");
            const float densityBefore = plain (p, "density");
            float mutationsBefore[10];
            for (int i = 0; i < 10; ++i)
                mutationsBefore[i] = plain (p, mutations[i]);
            const float genomeBefore = plain (p, "genome");

            p.generate (0);

            const float freq = plain (p, "freq");
            const float feedback = plain (p, "feedback");
            const float density = plain (p, "density");
            // These hold at every level: density is whole and within 1..16, and the feedback
            // magnitude is at most 0.99.
            ASSERT_TRUE (within (density, 1.0f, 16.0f));
            ASSERT_EQ (density, std::floor (density));
            ASSERT_TRUE (within (std::abs (feedback), 0.0f, 0.99f));

            if (level == safeLevel)
            {
                // Small nudges towards targets in 30..1200 Hz; the genome and mutations stay.
                ASSERT_TRUE (within (freq, std::min (freqBefore, 30.0f), std::max (freqBefore, 1200.0f)));
                // At SAFE, density moves by nextInt over -2..2 and is then clamped, so it moves at
                // most 2 either way.
                ASSERT_LE (std::abs (density - densityBefore), 2.0f);
                // The SAFE target takes the current sign, so a blend never crosses zero.
                ASSERT_EQ (feedback < 0.0f, feedbackBefore < 0.0f);
                ASSERT_EQ (plain (p, "genome"), genomeBefore);
                for (int i = 0; i < 10; ++i)
                    ASSERT_EQ (plain (p, mutations[i]), mutationsBefore[i]) << mutations[i];
                continue;
            }

            const bool isNuke = level == nukeLevel;
            ASSERT_TRUE (within (plain (p, "genome"), 1.0f, 99999.0f));

            if (isNuke)
            {
                ASSERT_TRUE (within (freq, 20.0f, 2000.0f));
                ASSERT_TRUE (within (plain (p, "damping"), 0.0f, 1.0f));
                ASSERT_TRUE (within (plain (p, "stereo"), 0.2f, 1.0f));
                ASSERT_TRUE (within (plain (p, "mix"), 0.3f, 1.0f));
                ASSERT_TRUE (within (std::abs (feedback), 0.3f, 0.99f));
            }
            else
            {
                // ARMED blends 0.65 of the way toward a target in 30..1200 Hz, so the result lies
                // between the old value and that band.
                ASSERT_TRUE (within (freq, std::min (freqBefore, 30.0f), std::max (freqBefore, 1200.0f)));
            }

            // Echo: off or within the level's range; a long echo gets at least 0.75 feedback.
            const float echo = plain (p, "stretch");
            // At NUKE, a miss blends fully to 1 and a hit is clamped to at most 32. At ARMED, hits
            // top out at 8, but a miss only blends 65 % toward 1, so an echo that started above 8
            // can stay there.
            const float echoTop = isNuke ? 32.0f : 8.0f;
            if (isNuke)
            {
                ASSERT_TRUE (echo == 1.0f || within (echo, 1.5f, echoTop)) << echo;
            }
            else
            {
                ASSERT_TRUE (within (echo, 1.0f, std::max (echoTop, mutationsBefore[0]))) << echo;
            }
            if (echo > 2.0f)
            {
                ASSERT_GE (std::abs (feedback), 0.75f - 1e-5f);
            }

            struct Range { float armedLo, armedHi, nukeLo, nukeHi; };
            // The rows follow mutations[1..9] and match the lo/hi pairs that
            // ReferenceGenerator::mutation receives.
            const Range ranges[] = {
                { 0.1f, 0.35f, 0.1f, 0.7f }, { 0.15f, 0.5f, 0.15f, 1.0f }, { -0.5f, 0.5f, -0.9f, 0.9f },
                { 0.15f, 0.5f, 0.15f, 0.9f }, { -0.4f, 0.4f, -1.0f, 1.0f }, { -0.35f, 0.35f, -1.0f, 1.0f },
                { 0.1f, 0.5f, 0.1f, 1.0f }, { 0.2f, 1.0f, 0.2f, 1.0f }, { -0.5f, 0.5f, -1.0f, 1.0f },
            };
            for (int i = 1; i < 10; ++i)
            {
                const float v = plain (p, mutations[i]);
                const auto& range = ranges[i - 1];
                const float lo = isNuke ? range.nukeLo : range.armedLo;
                const float hi = isNuke ? range.nukeHi : range.armedHi;
                // A miss keeps 35 % at ARMED and sets 0 at NUKE.
                const float kept = isNuke ? 0.0f : mutationsBefore[i] * 0.35f;
                ASSERT_TRUE (within (v, lo, hi) || std::abs (v - kept) < 1e-4f)
                    << mutations[i] << " " << v << " before " << mutationsBefore[i];
            }
            juce::ignoreUnused (before);
        }
    }
}

TEST (Generator, LocksAreRespected)
{
    QuorvelCombProcessor p;
    setWildness (p, nukeLevel);
    p.setLocked ("freq_3", true);
    p.setLocked ("feedback_3", true);
    setPlain (p, "freq_3", 440.0f);
    setPlain (p, "feedback_3", 0.3f);
    setPlain (p, "mix_3", 0.42f);  // locked by default

    for (int seed = 0; seed < 40; ++seed)
    {
        p.setGeneratorSeed (seed);
        p.generate (7);  // held to comb 3
        EXPECT_NEAR (plain (p, "freq_3"), 440.0f, 0.01f);
        EXPECT_NEAR (plain (p, "feedback_3"), 0.3f, 1e-6f);  // even with a long echo
        EXPECT_NEAR (plain (p, "mix_3"), 0.42f, 1e-6f);
    }
    // The on switch is set even though every run targeted comb 3 with locks in place.
    EXPECT_EQ (plain (p, "on_3"), 1.0f);

    // ARMED and NUKE still write the genome and all mutations with every knob locked.
    lockAllMainKnobs (p, 2, true);
    setPlain (p, "genome_3", 1.0f);
    for (auto* id : mutations)
        setPlain (p, perCombParameterId (2, id), 0.5f);
    setPlain (p, "stretch_3", 5.0f);
    const auto before = parameterValues (p);
    p.setGeneratorSeed (5);
    p.generate (2);
    EXPECT_NE (param (p, "genome_3").getValue(), before.at ("genome_3"));
    for (auto* id : mutations)
        EXPECT_NE (param (p, perCombParameterId (2, id)).getValue(), before.at (perCombParameterId (2, id))) << id;
    // Locks cover only the main knobs, so these match their values exactly.
    for (auto* id : mainKnobs)
        EXPECT_EQ (param (p, perCombParameterId (2, id)).getValue(), before.at (perCombParameterId (2, id))) << id;
}

TEST (Generator, NamesCounterAndOneUndoStep)
{
    QuorvelCombProcessor p;
    setWildness (p, armedLevel);
    p.setSelectedComb (1);
    const auto before = parameterValues (p);

    // -1 takes the selected comb, here index 1. Comb 2 is switched on and its genome changes,
    // while comb 1's genome stays.
    p.generate (-1);  // the comb shown
    EXPECT_EQ (p.getPresetName(), "GEN-0001");
    EXPECT_EQ (p.getGenerationCount(), 1);
    EXPECT_EQ (plain (p, "on_2"), 1.0f);
    EXPECT_NE (param (p, "genome_2").getValue(), before.at ("genome_2"));
    EXPECT_EQ (param (p, "genome").getValue(), before.at ("genome"));

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (parameterValues (p), before);
    // Undo restores the preset name, but genCount stays, so the next run is GEN-0002.
    EXPECT_EQ (p.getPresetName(), "INIT");
    EXPECT_FALSE (p.canUndo());
    EXPECT_EQ (p.getGenerationCount(), 1);  // the counter only grows

    p.generate (1);
    EXPECT_EQ (p.getPresetName(), "GEN-0002");

    // The counter lives in the UI state as genCount, and the next name uses it plus one.
    p.getUiState().setProperty ("genCount", 41, nullptr);
    p.generate (1);
    EXPECT_EQ (p.getPresetName(), "GEN-0042");

    p.getUiState().setProperty ("genCount", 9999, nullptr);
    p.generate (1);
    // paddedLeft pads to at least four digits and never cuts, so 10000 keeps all five.
    EXPECT_EQ (p.getPresetName(), "GEN-10000");
    EXPECT_EQ ((int) p.getUiState().getProperty ("genCount"), 10000);
}

TEST (Generator, SameSeedGivesTheSameValues)
{
    for (int level : { safeLevel, armedLevel, nukeLevel })
    {
        SCOPED_TRACE (level);
        QuorvelCombProcessor a, b, c;
        for (auto* p : { &a, &b, &c })
        {
            setWildness (*p, level);
            // a and b share seed 77 and c uses 78. Each runs five generates over combs 0, 1, 2, 0,
            // 1.
            p->setGeneratorSeed (p == &c ? 78 : 77);
            for (int run = 0; run < 5; ++run)
                p->generate (run % 3);
        }

        const auto valuesA = parameterValues (a);
        // 162 parameters in total across the three combs and the globals.
        EXPECT_EQ (valuesA.size(), 162u);
        EXPECT_EQ (valuesA, parameterValues (b));
        EXPECT_NE (valuesA, parameterValues (c));
    }
}

TEST (Generator, SafeFeedbackKeepsItsSignAndDensityStaysInRange)
{
    QuorvelCombProcessor p;
    setWildness (p, safeLevel);
    for (auto* id : mainKnobs)
        p.setLocked (id, juce::String (id) != "feedback" && juce::String (id) != "density");

    // A start of 0 counts as non-negative: the SAFE target is +m, and a 0.22 blend gives for
    // example 0.8 × 0.22 = 0.176, hence EXPECT_GT.
    for (float start : { -0.5f, 0.0f, 0.5f })
        for (float density : { 1.0f, 16.0f })
            for (int seed = 0; seed < 30; ++seed)
            {
                setPlain (p, "feedback", start);
                // Density starts at each end of its range to exercise the clamp when a -2..2 step
                // would leave 1..16.
                setPlain (p, "density", density);
                p.setGeneratorSeed (seed);
                p.generate (0);
                if (start < 0.0f)
                    EXPECT_LT (plain (p, "feedback"), 0.0f);
                else
                    EXPECT_GT (plain (p, "feedback"), 0.0f);
                EXPECT_TRUE (within (plain (p, "density"), 1.0f, 16.0f));
            }
}

namespace
{
// GENERATE written out draw by draw, applied to a second instance through plain host
// writes, so that every value lands through the same range snapping.
struct ReferenceGenerator
{
    // The processor is written to only through plain host writes. random is shared with the caller
    // and seeded like the processor under test; comb is an index and level the wildness.
    QuorvelCombProcessor& p;
    juce::Random& random;
    int comb;
    int level;  // 0 SAFE, 1 ARMED, 2 NUKE

    juce::String id (const char* base) const { return perCombParameterId (comb, base); }
    // put then cur reads back the range-snapped value, so each later step works from what the
    // parameter actually holds.
    float cur (const char* base) const { return plain (p, id (base)); }
    void put (const char* base, float v) const { setPlain (p, id (base), v); }
    // The fraction of the way from current to target: 0.22, 0.65 or 1 at SAFE, ARMED or NUKE.
    float blendFactor() const { return level == 0 ? 0.22f : (level == 1 ? 0.65f : 1.0f); }
    float blend (float c, float t) const { return c + (t - c) * blendFactor(); }
    bool locked (const char* base) const { return p.isLocked (id (base)); }

    // One draw decides hit or miss. A hit takes a second draw for a value uniform in the level's
    // range; a miss takes none and blends toward 0.
    void mutation (const char* base, float chanceArmed, float chanceNuke, float loA, float hiA, float loN, float hiN)
    {
        const bool nuke = level == 2;
        const float r = random.nextFloat();
        if (r < (nuke ? chanceNuke : chanceArmed))
        {
            const float lo = nuke ? loN : loA, hi = nuke ? hiN : hiA;
            const float r2 = random.nextFloat();
            put (base, lo + r2 * (hi - lo));
        }
        else
        {
            put (base, cur (base) + (0.0f - cur (base)) * blendFactor());
        }
    }

    void run()
    {
        const bool nuke = level == 2;
        // Switching on costs no draw and happens before any knob.
        if (plain (p, id ("on")) <= 0.5f)
            put ("on", 1.0f);

        if (! locked ("freq"))
        {
            const float r = random.nextFloat();
            const float t = nuke ? std::exp (2.9957323f + r * 4.6051702f) : std::exp (3.4011974f + r * 3.6888795f);
            const float lc = std::log (cur ("freq"));
            // Blended in the log domain. A current value of 100 and a target of 400 at ARMED give
            // exp (ln 100 + (ln 400 − ln 100) × 0.65) ≈ 246.
            put ("freq", std::exp (lc + (std::log (t) - lc) * blendFactor()));
        }
        if (! locked ("feedback"))
        {
            // Both values are drawn at every level. SAFE ignores r2 but still consumes it, keeping
            // later draws aligned.
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            const float m = nuke ? 0.3f + r1 * (0.995f - 0.3f) : 0.62f + r1 * (0.975f - 0.62f);
            const float c = cur ("feedback");
            float t;
            if (level == 0)
                t = c >= 0.0f ? m : -m;
            else
                t = r2 < (nuke ? 0.5f : 0.3f) ? -m : m;
            // The clamp comes after the blend, so a NUKE magnitude near 0.995 lands at 0.99.
            put ("feedback", juce::jlimit (-0.99f, 0.99f, blend (c, t)));
        }
        if (! locked ("damping"))
        {
            const float r = random.nextFloat();
            put ("damping", blend (cur ("damping"), nuke ? r : r * 0.8f));
        }
        if (! locked ("density"))
        {
            const float c = cur ("density");
            float x;
            if (level == 0)
                x = c + (float) random.nextInt (juce::Range<int> (-2, 3));
            else
            {
                const float r = random.nextFloat();
                // Adding 0.5 before floor rounds to nearest. With c = 4 and r = 0.5 at ARMED: 4 +
                // 4.995 × 0.65 + 0.5 ≈ 7.75, so 7.
                x = c + ((1.0f + 15.99f * r) - c) * blendFactor() + 0.5f;
            }
            put ("density", juce::jlimit (1.0f, 16.0f, std::floor (x)));
        }
        if (! locked ("spread"))
        {
            const float r = random.nextFloat();
            put ("spread", blend (cur ("spread"), r));
        }
        if (! locked ("stereo"))
        {
            const float r = random.nextFloat();
            put ("stereo", blend (cur ("stereo"), 0.2f + 0.8f * r));
        }
        if (! locked ("drift"))
        {
            const float r = random.nextFloat();
            put ("drift", blend (cur ("drift"), nuke ? r : r * 0.5f));
        }
        if (! locked ("mix"))
        {
            const float r = random.nextFloat();
            put ("mix", blend (cur ("mix"), 0.3f + 0.7f * r));
        }

        if (level != 0)
        {
            // The genome is drawn first among the non-SAFE extras, before stretch and the
            // mutations.
            put ("genome", (float) random.nextInt (juce::Range<int> (1, 100000)));

            const float r = random.nextFloat();
            if (r < (nuke ? 0.45f : 0.2f))
            {
                const float r2 = random.nextFloat();
                // A hit draws an echo length on a log scale, with a longer span at NUKE, clamped
                // to 1..32.
                put ("stretch", juce::jlimit (1.0f, 32.0f, std::exp (0.4054651f + r2 * (nuke ? 3.0602708f : 1.6739764f))));
            }
            else
            {
                // A miss blends toward 1, the echo-off value.
                put ("stretch", blend (cur ("stretch"), 1.0f));
            }

            mutation ("coupling", 0.3f, 0.55f, 0.1f, 0.35f, 0.1f, 0.7f);
            mutation ("drive", 0.3f, 0.55f, 0.15f, 0.5f, 0.15f, 1.0f);
            mutation ("disperse", 0.3f, 0.55f, -0.5f, 0.5f, -0.9f, 0.9f);
            mutation ("loopHp", 0.3f, 0.55f, 0.15f, 0.5f, 0.15f, 0.9f);
            mutation ("bend", 0.3f, 0.55f, -0.4f, 0.4f, -1.0f, 1.0f);
            mutation ("shift", 0.12f, 0.35f, -0.35f, 0.35f, -1.0f, 1.0f);
            mutation ("crush", 0.12f, 0.35f, 0.1f, 0.5f, 0.1f, 1.0f);
            mutation ("duck", 0.2f, 0.4f, 0.2f, 1.0f, 0.2f, 1.0f);
            mutation ("tilt", 0.25f, 0.5f, -0.5f, 0.5f, -1.0f, 1.0f);

            const float fb = cur ("feedback");
            // A long echo with weak, unlocked feedback takes one more draw, 0.75..0.92, keeping
            // the sign. A feedback of exactly 0 becomes positive.
            if (cur ("stretch") > 2.0f && ! locked ("feedback") && std::abs (fb) < 0.75f)
            {
                const float v = 0.75f + random.nextFloat() * (0.92f - 0.75f);
                put ("feedback", fb < 0.0f ? -v : v);
            }
        }

        // The counter is read from the processor, stored back as genCount, and used to build the
        // name.
        const int n = p.getGenerationCount() + 1;
        p.getUiState().setProperty ("genCount", n, nullptr);
        p.setPresetName ("GEN-" + juce::String (n).paddedLeft ('0', 4));
    }
};
} // namespace

TEST (Generator, EveryDrawAndValueMatchAWrittenOutRunAtEachLevel)
{
    // Three levels × 40 starts, each with its own seed, scrambled state and lock pattern.
    for (int level = 0; level < 3; ++level)
        for (int start = 0; start < 40; ++start)
        {
            SCOPED_TRACE ("level " + std::to_string (level) + " start " + std::to_string (start));
            QuorvelCombProcessor a, b;
            juce::Random setup (start * 7 + level);
            // The seed comes from a Random keyed on start and level, so each case gets a different
            // but fixed seed.
            const auto seed = (juce::int64) setup.nextInt();

            for (auto* p : { &a, &b })
            {
                scrambleParameters (*p, start + 100 * level);
                setPlain (*p, "wildness", (float) level);
                // A fresh Random (start) per processor gives both processors the same lock
                // pattern, with roughly one knob in four locked.
                juce::Random locks (start);
                for (int comb = 0; comb < 3; ++comb)
                    for (auto* k : mainKnobs)
                        p->setLocked (perCombParameterId (comb, k), locks.nextInt (4) == 0);
            }

            a.setGeneratorSeed (seed);
            // reference is seeded like a's generator; b's own generator is never used.
            juce::Random reference (seed);

            for (int run = 0; run < 6; ++run)
            {
                // Combs rotate, so over six runs each comb is targeted twice, and the locks on all
                // three matter.
                const int comb = (start + run) % 3;
                a.generate (comb);
                ReferenceGenerator { b, reference, comb, level }.run();
                // Comparing after every run catches a mismatch at the run that produced it.
                ASSERT_EQ (parameterValues (a), parameterValues (b)) << "run " << run;
                ASSERT_EQ (a.getPresetName(), b.getPresetName());
            }
        }
}
