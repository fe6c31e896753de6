#include "engine/Disperser.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    float levelCompensationFor (float amount) noexcept
    {
        return std::pow (10.0f, amount * -4.2f / 20.0f);
    }

    float bandOctaves (float spread) noexcept { return 0.3f + 5.0f * std::clamp (spread, 0.0f, 1.0f); }
    float bandQ (float spread) noexcept { return 0.6f + 2.2f * (1.0f - std::clamp (spread, 0.0f, 1.0f)); }
}

int Disperser::warmStagesFor (float freq, float spread) noexcept
{
    // A stage's ring decays by e in Q / (pi f) seconds; 5.5 of those (about
    // -48 dB) before it joins. Zap only raises the band, so its bottom without
    // zap is the lowest it reaches.
    constexpr double secondsPerStage = 0.03 / maxStages;
    constexpr double timeConstants = 5.5;
    const double lowest = std::max ((double) freq * std::exp2 (-0.5 * (double) bandOctaves (spread)), 5.0);
    const double decay = (double) bandQ (spread) / (0.5 * twoPi * lowest);
    const double stages = std::ceil (timeConstants * decay / secondsPerStage);
    return (int) std::clamp (stages, 8.0, (double) maxStages);
}

Disperser::Disperser()
{
    setSimdLevel (widestSimdLevel());
}

void Disperser::setSimdLevel (SimdLevel level) noexcept
{
    const auto kernels = disperserKernels (level);
    runStages = kernels.runStages;
    stageCoefficients = kernels.stageCoefficients;
}

void Disperser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    attack = (float) std::exp (-1.0 / (0.001 * sampleRate));
    release = (float) std::exp (-1.0 / (0.09 * sampleRate));
    rampLen = (int32_t) (0.03 * sampleRate);
    if (rampLen < 2)
        rampLen = 1;
    reset();
}

void Disperser::reset() noexcept
{
    ic1.fill (0.0f);
    ic2.fill (0.0f);

    envelope = 0.0f;
    current = target = std::clamp (amount, 0.0f, 1.0f);
    levelComp = levelCompensationFor (current);
    rampRemaining = 0;
    updateCountdown = 0;
    readyStages = 0; // the next sample computes the coefficients anew
}

void Disperser::setParameters (float newAmount, float newFreq, float newSpread, float newZap, bool newPost) noexcept
{
    amount = newAmount;
    freq = newFreq;
    spread = newSpread;
    zap = newZap;
    post = newPost;

    const float a = std::clamp (amount, 0.0f, 1.0f);
    if (a != target)
    {
        target = a;
        rampRemaining = rampLen;
        step = (a - current) / (float) rampLen;
    }
}

void Disperser::process (float* left, float* right, int numSamples) noexcept
{
    for (int offset = 0; offset < numSamples; offset += maxBlock)
        processBlock (left + offset, right + offset, std::min (maxBlock, numSamples - offset));
}

float Disperser::followEnvelope (const float* left, const float* right, int from, int to, float env) const noexcept
{
    // Rising, the attack's step lies above the release's, falling below: the
    // larger of the two is the right one. Both come from the same env and
    // there is no branch to mispredict, so the chain is one multiply, one
    // addition and the maximum. One step a sample, so the envelope is the
    // same however the host splits its blocks.
    const float keepAttack = attack, keepRelease = release;
    const float gainAttack = 1.0f - attack, gainRelease = 1.0f - release;
    for (int t = from; t < to; ++t)
    {
        const float level = (std::abs (left[t]) + std::abs (right[t])) * 0.5f;
        const float rising = level * gainAttack + env * keepAttack;
        const float falling = level * gainRelease + env * keepRelease;
        env = std::max (rising, falling);
    }
    return env;
}

float Disperser::envelopeAtUpdates (const float* left, const float* right, int n, int firstUpdate, float* envelopeAt) noexcept
{
    // Updates fall at `firstUpdate`, where the countdown runs out, then every
    // 16 samples; returns the envelope after the sub-block's last sample.
    int updates = 0;
    float env = envelope;
    int from = 0;
    for (int u = firstUpdate; u < n; u += 16)
    {
        env = followEnvelope (left, right, from, u + 1, env);
        envelopeAt[updates++] = env;
        from = u + 1;
    }
    updateCountdown = updates > 0 ? 16 - (n - 1 - (firstUpdate + 16 * (updates - 1))) : updateCountdown - n;
    return followEnvelope (left, right, from, n, env);
}

void Disperser::compensateLevel (float* left, float* right, const int32_t* runStart, const float* runLevel, int runs) noexcept
{
    // A run with no stage running (level 0) leaves unchanged, without the compensation.
    for (int r = 0; r < runs; ++r)
    {
        const float gain = runLevel[r];
        if (gain == 0.0f)
            continue;
        for (int t = runStart[r]; t < runStart[r + 1]; ++t)
        {
            left[t] *= gain;
            right[t] *= gain;
        }
    }
}

void Disperser::padReversed (float* reversed, int n) noexcept
{
    std::fill (reversed, reversed + pad, 0.0f);
    std::fill (reversed + pad + n, reversed + 2 * pad + n, 0.0f);
}

void Disperser::stepRamp() noexcept
{
    current += step;
    if (--rampRemaining == 0)
        current = target;
    levelComp = levelCompensationFor (current);
}

void Disperser::processBlock (float* left, float* right, int n) noexcept
{
    // The envelope first, on its own: the coefficients read it only where
    // they are updated, every 16 samples.
    const int firstUpdate = std::max (updateCountdown - 1, 0);
    float envelopeAt[maxBlock / 16];
    const float lastEnvelope = envelopeAtUpdates (left, right, n, firstUpdate, envelopeAt);

    // Then the schedule: ramp, coefficient updates and how many stages run
    // with what weight, so the stages can run over the whole sub-block at
    // once. Outside a ramp it changes only at updates: written a run at a time.
    // Reversed, with zeros on either side of the sub-block's samples.
    alignas (64) float amountRev[maxBlock + 2 * pad];
    alignas (64) float runRev[maxBlock + 2 * pad];
    padReversed (amountRev, n);
    padReversed (runRev, n);
    int32_t setOf[maxBlock], prevSetOf[maxBlock], startOf[maxBlock];
    // Runs of samples sharing a level compensation (0 where no stage runs).
    int32_t runStart[maxBlock + 1];
    float runLevel[maxBlock];
    int runs = 0;

    int32_t previousSet = currentSet, setStart = 0;
    int stagesToRun = 0;
    float lowestAmount = (float) maxStages;
    float stageAmount = 0.0f;
    int running = 0;

    // The stage amount follows the ramp sample by sample: the last stage's
    // weight glides, a stage joins or leaves only at weight 0. Warm stages
    // above the last run unheard, so a joining stage's states already follow
    // its input instead of ringing into the sound.
    auto followAmount = [&]
    {
        stageAmount = 48.0f * current;
        stageCount = std::min (maxStages, (int) std::ceil (stageAmount));
        running = stageCount > 0 ? std::min (maxStages, stageCount + warmStages) : 0;
        if (running > readyStages)
            computeStages (readyStages, running);
        stagesToRun = std::max (stagesToRun, running);
        lowestAmount = std::min (lowestAmount, stageAmount);
    };

    int nextUpdate = firstUpdate, update = 0;
    for (int t = 0; t < n;)
    {
        const bool ramping = rampRemaining > 0;
        if (ramping)
            stepRamp();

        const bool updated = t == nextUpdate;
        if (updated)
        {
            envelope = envelopeAt[update++];
            nextUpdate += 16;
            if (updateCoefficients())
            {
                previousSet = currentSet;
                currentSet = (currentSet + 1) % coefficientSets;
                setStart = t;
            }
        }

        if (ramping || updated || t == 0)
            followAmount();

        const int end = rampRemaining > 0 ? t + 1 : std::min (nextUpdate, n);
        std::fill (amountRev + pad + n - end, amountRev + pad + n - t, stageAmount);
        std::fill (runRev + pad + n - end, runRev + pad + n - t, (float) running);
        std::fill (setOf + t, setOf + end, currentSet);
        std::fill (prevSetOf + t, prevSetOf + end, previousSet);
        std::fill (startOf + t, startOf + end, setStart);
        runStart[runs] = t;
        runLevel[runs++] = stageCount > 0 ? levelComp : 0.0f;
        t = end;
    }
    runStart[runs] = n;
    envelope = lastEnvelope;

    if (stagesToRun > 0)
    {
        DisperserBlockPlan plan;
        plan.numSamples = n;
        plan.stagesToRun = stagesToRun;
        plan.fullStages = (int) std::floor (lowestAmount);
        plan.left = left, plan.right = right;
        plan.amountRev = amountRev, plan.runRev = runRev;
        plan.setOf = setOf, plan.prevSetOf = prevSetOf, plan.startOf = startOf;
        plan.sets = sets.data(), plan.ic1 = ic1.data(), plan.ic2 = ic2.data();
        runStages (plan);
    }

    compensateLevel (left, right, runStart, runLevel, runs);
}

bool Disperser::updateCoefficients() noexcept
{
    const float octaves = bandOctaves (spread);
    const float q = bandQ (spread);
    // A loud input holds the zap's shift at its top, so the power is often
    // the last one.
    const float shift = std::min (3.0f * envelope, 1.0f) * 4.0f * std::clamp (zap, 0.0f, 1.0f);
    if (shift != centreShift || freq != centreFreq)
    {
        centreShift = shift;
        centreFreq = freq;
        centre = freq * std::exp2 (shift);
    }

    // Stages keep their coefficients while the band stays; stages that join
    // later get those of the same band.
    if (octaves == cachedOctaves && q == cachedQ && centre == cachedCentre && readyStages > 0)
        return false;

    if (freq != warmFreq || spread != warmSpread)
    {
        warmFreq = freq;
        warmSpread = spread;
        warmStages = warmStagesFor (freq, spread);
    }
    cachedOctaves = octaves;
    cachedQ = q;
    cachedCentre = centre;
    readyStages = 0;
    return true;
}

void Disperser::computeStages (int from, int to) noexcept
{
    if (cachedOctaves != bandRatioOctaves)
    {
        bandRatioOctaves = cachedOctaves;
        for (int i = 0; i < maxStages; ++i)
            bandRatio[(size_t) i] = std::pow (2.0f, ((float) i / 47.0f - 0.5f) * cachedOctaves);
    }

    DisperserBandPlan band;
    band.ratio = bandRatio.data();
    band.centre = cachedCentre;
    band.fmax = (float) (0.49 * sampleRate);
    band.damping = 1.0f / std::max (cachedQ, 0.05f);
    band.radiansPerHz = 0.5 * twoPi / sampleRate;
    stageCoefficients (band, sets[(size_t) currentSet], from, to);

    readyStages = std::max (readyStages, to);
}
