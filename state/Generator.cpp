/*
 * Implements GENERATE: it draws a random new sound for one comb with the processor's
 * generatorRandom and writes it as plain values inside one undo transaction. The wildness
 * parameter picks a level, and each level sets a blend factor that moves each unlocked main knob
 * only part of the way from its current value toward a random target. Levels above safe also draw
 * a genome and roll each mutation. Every run bumps a saturating generation counter and names the
 * preset after it.
 */
#include "processor/QuorvelCombProcessor.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/UndoTransaction.h"

#include <cmath>
#include <limits>

namespace
{
// Bounds the generator holds its results to: the parameters' own ranges.
constexpr const auto& feedbackRange = qcparam::combRow ("feedback").values;
constexpr const auto& densityRange = qcparam::combRow ("density").values;
constexpr const auto& genomeRange = qcparam::combRow ("genome").values;
constexpr const auto& echoRange = qcparam::combRow ("stretch").values;

// Clamps a result to the parameter's own range, for values that blending or drawing could push
// past it.
float held (const qcparam::ValueRange& range, float value) { return juce::jlimit (range.start, range.end, value); }

enum Wildness
{
    safe,
    armed,
    nuke
};

// One GENERATE run on one comb: the random source, the level and the blend factor.
struct Generation
{
    QuorvelCombProcessor& processor;
    juce::Random& random;
    int comb;
    Wildness level;
    // Fraction of the way from the current value to the target: 0.22 at safe, 0.65 at armed, and 1
    // at nuke, which lands on the target.
    float blend;

    juce::String id (const char* base) const { return perCombParameterId (comb, base); }

    float current (const char* base) const
    {
        return processor.parameters.getRawParameterValue (id (base))->load();
    }

    void write (const char* base, float plainValue) const
    {
        processor.setParameterValueInGesture (id (base), plainValue);
    }

    float blended (float currentValue, float target) const
    {
        // For example, current 0.5, target 0.9 and blend 0.22 give 0.5 + 0.4 * 0.22 = 0.588.
        return currentValue + (target - currentValue) * blend;
    }

    bool isLocked (const char* base) const { return processor.isLocked (id (base)); }
};

void rollMutationWithChance (const Generation& g, const char* id, float chanceArmed, float chanceNuke,
                             float lo, float hi)
{
    // Called only above safe, so chanceArmed covers the armed level. A hit writes a uniform value
    // in lo..hi outright; a miss eases the value toward 0 by the blend.
    const float chance = g.level == nuke ? chanceNuke : chanceArmed;
    if (g.random.nextFloat() < chance)
    {
        const float r = g.random.nextFloat();
        g.write (id, lo + r * (hi - lo));
    }
    else
    {
        g.write (id, g.blended (g.current (id), 0.0f));
    }
}

void rollMutation (const Generation& g, const char* id, float lo, float hi)
{
    rollMutationWithChance (g, id, 0.3f, 0.55f, lo, hi);
}

void generateMainKnobs (const Generation& g)
{
    const bool isNuke = g.level == nuke;

    if (! g.isLocked ("freq"))
    {
        const float r = g.random.nextFloat();
        const float a0 = isNuke ? 2.9957323f : 3.4011974f;
        const float k = isNuke ? 4.6051702f : 3.6888795f;
        // The target is log-uniform between exp(a0) and exp(a0 + k). Blending happens in log
        // space, so a step is the same ratio at low and high frequencies.
        const float target = std::exp (a0 + r * k);
        const float logCurrent = std::log (g.current ("freq"));
        g.write ("freq", std::exp (logCurrent + (std::log (target) - logCurrent) * g.blend));
    }

    if (! g.isLocked ("feedback"))
    {
        const float r1 = g.random.nextFloat();
        const float r2 = g.random.nextFloat();
        const float magnitude = isNuke ? 0.3f + r1 * (0.995f - 0.3f) : 0.62f + r1 * (0.975f - 0.62f);
        const float current = g.current ("feedback");
        const float signThreshold = isNuke ? 0.5f : 0.3f;

        float target;
        // Safe keeps feedback's current sign. The other levels make it negative with chance
        // signThreshold.
        if (g.level == safe)
            target = current < 0.0f ? -magnitude : magnitude;
        else
            target = r2 < signThreshold ? -magnitude : magnitude;

        g.write ("feedback", held (feedbackRange, g.blended (current, target)));
    }

    if (! g.isLocked ("damping"))
    {
        const float r = g.random.nextFloat();
        g.write ("damping", g.blended (g.current ("damping"), isNuke ? r * 1.0f : r * 0.8f));
    }

    if (! g.isLocked ("density"))
    {
        const float current = g.current ("density");
        float x;
        if (g.level == safe)
        {
            // Safe steps density by a whole number from -2 to +2, because the range's end is
            // exclusive; held then keeps the result in range.
            x = current + (float) g.random.nextInt (juce::Range<int> (-2, 3));
        }
        else
        {
            const float target = 1.0f + 15.99f * g.random.nextFloat();
            // Adding 0.5 before floor rounds to the nearest integer, so a blended 7.6 becomes 8.
            x = g.blended (current, target) + 0.5f;
        }
        g.write ("density", held (densityRange, std::floor (x)));
    }

    if (! g.isLocked ("spread"))
    {
        const float r = g.random.nextFloat();
        g.write ("spread", g.blended (g.current ("spread"), r));
    }

    if (! g.isLocked ("stereo"))
    {
        const float r = g.random.nextFloat();
        g.write ("stereo", g.blended (g.current ("stereo"), 0.2f + 0.8f * r));
    }

    if (! g.isLocked ("drift"))
    {
        const float r = g.random.nextFloat();
        g.write ("drift", g.blended (g.current ("drift"), isNuke ? r * 1.0f : r * 0.5f));
    }

    if (! g.isLocked ("mix"))
    {
        const float r = g.random.nextFloat();
        g.write ("mix", g.blended (g.current ("mix"), 0.3f + 0.7f * r));
    }
}

void generateGenomeAndMutations (const Generation& g)
{
    const bool isNuke = g.level == nuke;

    // The range's end is exclusive, hence the +1, so the genome's top value can also be drawn.
    g.write ("genome", (float) g.random.nextInt (juce::Range<int> ((int) genomeRange.start, (int) genomeRange.end + 1)));

    if (g.random.nextFloat() < (isNuke ? 0.45f : 0.2f))
    {
        const float r = g.random.nextFloat();
        const float k = isNuke ? 3.0602708f : 1.6739764f;
        // Log-uniform like freq, then held to the stretch range.
        g.write ("stretch", held (echoRange, std::exp (0.4054651f + r * k)));
    }
    else
    {
        // Without a hit, stretch eases toward 1 rather than toward 0.
        g.write ("stretch", g.blended (g.current ("stretch"), 1.0f));
    }

    rollMutation (g, "coupling", 0.1f, isNuke ? 0.7f : 0.35f);
    rollMutation (g, "drive", 0.15f, isNuke ? 1.0f : 0.5f);
    rollMutation (g, "disperse", isNuke ? -0.9f : -0.5f, isNuke ? 0.9f : 0.5f);
    rollMutation (g, "loopHp", 0.15f, isNuke ? 0.9f : 0.5f);
    rollMutation (g, "bend", isNuke ? -1.0f : -0.4f, isNuke ? 1.0f : 0.4f);
    rollMutationWithChance (g, "shift", 0.12f, 0.35f, isNuke ? -1.0f : -0.35f, isNuke ? 1.0f : 0.35f);
    rollMutationWithChance (g, "crush", 0.12f, 0.35f, 0.1f, isNuke ? 1.0f : 0.5f);
    rollMutationWithChance (g, "duck", 0.2f, 0.4f, 0.2f, 1.0f);
    rollMutationWithChance (g, "tilt", 0.25f, 0.5f, isNuke ? -1.0f : -0.5f, isNuke ? 1.0f : 0.5f);

    // A long echo loop needs enough feedback to be heard; keep its sign.
    const float feedback = g.current ("feedback");
    // For example, stretch 3 with feedback -0.4 gives a new feedback between -0.92 and -0.75.
    if (g.current ("stretch") > 2.0f && ! g.isLocked ("feedback") && std::abs (feedback) < 0.75f)
    {
        const float v = 0.75f + g.random.nextFloat() * (0.92f - 0.75f);
        g.write ("feedback", feedback < 0.0f ? -v : v);
    }
}
} // namespace

void QuorvelCombProcessor::generate (int comb)
{
    // A negative comb means the selected comb; an index past the end is capped to the last comb.
    comb = comb < 0 ? getSelectedComb() : juce::jmin (comb, combCount - 1);

    UndoTransaction transaction (*this);

    const int w = (int) parameters.getRawParameterValue ("wildness")->load();
    // Any wildness value above 1 counts as nuke.
    const auto level = w == 0 ? safe : (w == 1 ? armed : nuke);
    const float blend = level == safe ? 0.22f : (level == armed ? 0.65f : 1.0f);

    // A comb that was off is switched on within the same transaction.
    if (! isCombOn (comb))
        setCombOn (comb, true);

    const Generation g { *this, generatorRandom, comb, level, blend };
    generateMainKnobs (g);

    // At safe only the main knobs move; the genome and mutations stay as they are.
    if (level != safe)
        generateGenomeAndMutations (g);

    SideStateWrite write (*this);  // one lock over the read and the writes, as a state restore may run meanwhile
    // The counter stops at the largest int rather than overflow.
    const int previous = getGenerationCount();
    const int count = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
    write.set (qc::sidestate::generationCount, count);
    // For example, count 7 names the preset GEN-0007; counts past 9999 simply get longer.
    setPresetName ("GEN-" + juce::String (count).paddedLeft ('0', 4));
}

void QuorvelCombProcessor::setGeneratorSeed (juce::int64 seed)
{
    // Runs after the same seed draw the same random numbers, because every generate call shares
    // generatorRandom.
    generatorRandom.setSeed (seed);
}
