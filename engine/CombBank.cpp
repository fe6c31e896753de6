#include "engine/CombBank.h"

// Vector helpers are always inlined into a kernel built for their instruction
// set, so no vector ever crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/DspMath.h"
#include "engine/LoopTuning.h"
#include "engine/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h> // the sample loop's max and min (CombBankSamples.inc)

namespace
{
    // Spiral's two all-pass chains of four stages each.
    constexpr float hilbertCoefficients[] = { 0.4794009f, 0.8762185f, 0.9765975f, 0.9974992f,
                                             0.1617585f, 0.7330289f, 0.9453496f, 0.9905992f };

    // The square root of two to five places: a centred voice at the same
    // power as one panned hard to a side.
    constexpr float panScale = 1.41421f;

    // The drift phase wraps at 2 pi in float.
    constexpr auto driftPeriod = (float) twoPi;

    // Longest loop a voice runs, in seconds (Echo 32 on a 20 Hz voice is 1.6 s;
    // Bend and drift stretch it further).
    constexpr double longestLoopSeconds = 2.6;

    typedef float Quad __attribute__ ((vector_size (16)));
}

namespace
{
    using lanes::anyLane;
    using lanes::laneSum;
    using lanes::load;
    using lanes::store;

    // The last level of the fixed tree that sums a comb's 16 voices: the four
    // partial sums pairwise.
    inline float lastLevel (Quad t) noexcept
    {
        return (t[0] + t[2]) + (t[1] + t[3]);
    }
}

bool CombBank::TuningKey::operator== (const TuningKey& other) const noexcept
{
    // The bands four at a time (the key is compared every sub-block).
    typedef int32_t QuadBits __attribute__ ((vector_size (16)));
    static_assert (voicingBandCount % 4 == 0);
    QuadBits same = { -1, -1, -1, -1 };
    for (size_t b = 0; b < voicing.size(); b += 4)
    {
        Quad mine, theirs;
        std::memcpy (&mine, voicing.data() + b, sizeof (mine));
        std::memcpy (&theirs, other.voicing.data() + b, sizeof (theirs));
        same &= mine == theirs;
    }
    if ((same[0] & same[1] & same[2] & same[3]) == 0)
        return false;

    return freq == other.freq && spread == other.spread && stretch == other.stretch && feedback == other.feedback
        && tilt == other.tilt && damping == other.damping && loopHp == other.loopHp && density == other.density && genome == other.genome;
}

CombBank::CombBank()
{
    fill (delay, 100.0f);
    fill (delayTarget, 100.0f);
    fill (driftMult, 1.0f);
    fill (tiltMult, 1.0f);
    fill (tailGain, 1.0f);
    fill (tailTarget, 1.0f);
    fill (panL, 1.0f);
    fill (panR, 1.0f);
    fill (panTargetL, 1.0f);
    fill (panTargetR, 1.0f);
    fill (panEndL, 1.0f);
    fill (panEndR, 1.0f);

    table = makeVoiceRandomTable (1);
    setSimdLevel (widestSimdLevel());
}

void CombBank::setSimdLevel (SimdLevel level) noexcept
{
    runSamples = runFewVoices = &CombBank::runSamplesSse2;
#if defined(__x86_64__) || defined(__i386__)
    if (level == SimdLevel::avx512)
    {
        // Eight lanes skip a silent half of the voices, which sixteen cannot.
        runSamples = &CombBank::runSamplesAvx512;
        if (isSimdLevelSupported (SimdLevel::avx2))
            runFewVoices = &CombBank::runSamplesAvx2;
    }
    else if (level == SimdLevel::avx2)
    {
        runSamples = runFewVoices = &CombBank::runSamplesAvx2;
    }
#else
    (void) level;
#endif
}

void CombBank::forgetVoice (int i) noexcept
{
    const auto v = (size_t) i;
    filledCount[v] = 0;
    crushCounter[v] = 0;
    lane (crushHeld, i) = 0.0f;
    lane (disperseIn, i) = lane (disperseOut, i) = 0.0f;
    lane (dampState, i) = lane (thinState, i) = 0.0f;
    lane (tailGain, i) = lane (tailTarget, i) = 1.0f;
    lane (activeLanes, i) = 0.0f;
    for (size_t slot = 0; slot < 2; ++slot)
    {
        lane (hilbertIn[slot], i) = 0.0f;
        for (size_t k = 0; k < hilbertStages; ++k)
            lane (hilbertOut[slot][k], i) = 0.0f;
    }
}

void CombBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    int32_t length = 1;
    while (length < (int32_t) (longestLoopSeconds * sampleRate) + 16)
        length *= 2;
    mask = length - 1;

    // Sized to this rate: a block from a higher rate goes back to the system.
    lines.resize ((size_t) lineStride() * (size_t) voices);
    writeIndex = 0;
    for (int i = 0; i < voices; ++i)
        forgetVoice (i);

    coefSlow = onePoleCoefficient (0.035, sampleRate);
    coefFast = onePoleCoefficient (0.004, sampleRate);
    coefGain = onePoleCoefficient (0.02, sampleRate);
    coefEnvAttack = onePoleCoefficient (0.004, sampleRate);
    coefEnvRelease = onePoleCoefficient (0.18, sampleRate);
    coefLevel = onePoleCoefficient (1.2, sampleRate);
    coefMidSide = onePoleCoefficient (0.15, sampleRate);
    coefTailFall = onePoleCoefficient (0.15, sampleRate);
    coefTailRise = onePoleCoefficient (0.005, sampleRate);
    coefOutPower = onePoleCoefficient (0.4, sampleRate);
    panRate = (float) (1.0 / (0.02 * sampleRate));

    // Tuning and delays depend on the rate: recompute them.
    tuningKey = TuningKey {};
    panKey = PanKey {};
    driftStepsStale = true;
    loopConstantsPlanned = false;
    dirty = true;
}

void CombBank::clear() noexcept
{
    for (int i = 0; i < voices; ++i)
        forgetVoice (i);

    dcL.reset();
    dcR.reset();
    outPowerL.value = outPowerR.value = 0.0f;
    balanceTargetL = balanceTargetR = balanceGainL.value = balanceGainR.value = 1.0f;
    inputEnvelope.value = 0.0f;
    phasorRe = 1.0f;
    phasorIm = 0.0f;
    levelInPower.value = levelOutPower.value = 0.0f;
    levelTarget = levelGain.value = 1.0f;
    midPower.value = sidePower.value = sideBlend.value = 0.0f;
    dirty = true;
}

// The lines keep their old samples: a forgotten voice never reads them.
void CombBank::reset() noexcept
{
    clear();
}

void CombBank::updateTuning (const CombSettings& s) noexcept
{
    TuningKey key;
    key.freq = s.freq;
    key.spread = s.spread;
    key.stretch = s.stretch;
    key.feedback = s.feedback;
    key.tilt = s.tilt;
    key.damping = s.damping;
    key.loopHp = s.loopHp;
    key.density = s.density;
    key.genome = s.genome;
    key.voicing = s.voicing;

    if (key == tuningKey)
        return;

    tuningKey = key;
    const float maxDelay = std::min ((float) (longestLoopSeconds * sampleRate), (float) (mask - 4));
    const LoopTuner tuner (sampleRate, s.damping, s.loopHp);

    for (int i = 0; i < voices; ++i)
    {
        const auto v = (size_t) i;
        voiceFreq[v] = voiceFrequency (i, s.freq, s.spread, table.detune[v], sampleRate);
        lane (gainTarget, i) = i < s.density ? voicingGain (s.voicing, voiceFreq[v]) : 0.0f;
        // A silent voice keeps a plain tuning rather than cost the search.
        const float feedback = lane (gainTarget, i) > 0.0f ? tiltedFeedback (i, s.feedback, s.density, s.tilt) : 0.0f;
        const float tuned = tuner.delay (s.stretch, voiceFreq[v], feedback);
        lane (delayTarget, i) = std::clamp (tuned, 3.0f, maxDelay);
    }
}

void CombBank::updatePans (const CombSettings& s) noexcept
{
    PanKey key;
    key.stereo = s.stereo;
    key.genome = s.genome;
    int sounding = 0;
    for (int i = 0; i < voices; ++i)
        if (lane (gainTarget, i) > 0.0f)
        {
            key.sounding |= 1u << i;
            ++sounding;
        }

    if (key.stereo == panKey.stereo && key.genome == panKey.genome && key.sounding == panKey.sounding)
        return;

    panKey = key;
    pansAtRest = false;

    // Voices take their places by their order among the sounding voices; the
    // last of an odd count stands in the middle. Silent voices keep theirs.
    int rank = 0;
    for (int i = 0; i < voices; ++i)
    {
        if (! (lane (gainTarget, i) > 0.0f))
            continue;

        constexpr float quarterPi = 0.78539816f;
        const float angle = (sounding % 2 == 1 && rank == sounding - 1)
                                ? quarterPi
                                : (std::clamp (table.side[(size_t) rank] * s.stereo, -1.0f, 1.0f) + 1.0f) * quarterPi;
        const float polarity = (rank % 4) < 2 ? 1.0f : -1.0f;
        lane (panTargetL, i) = std::cos (angle) * panScale * polarity;
        lane (panTargetR, i) = std::sin (angle) * panScale * polarity;
        ++rank;
    }
}

void CombBank::refreshRandomTable (int32_t genome) noexcept
{
    if (genome == lastGenome && ! dirty)
        return;

    table = makeVoiceRandomTable (genome);
    lastGenome = genome;
    tuningKey = TuningKey {};
    panKey = PanKey {};
    driftStepsStale = true;
}

// Tilt, tail limit, drift and pan glide of every voice; on the first sub-block
// after a clear the voices jump to their targets.
void CombBank::planVoices (const CombSettings& s, int numSamples) noexcept
{
    planLoopGains (s);

    if (dirty)
        for (int i = 0; i < voices; ++i)
        {
            lane (delay, i) = lane (delayTarget, i);
            lane (gain, i) = lane (gainTarget, i);
            lane (panL, i) = lane (panTargetL, i);
            lane (panR, i) = lane (panTargetR, i);
            lane (driftPhase, i) = table.driftPhase[(size_t) i];
        }

    planDrift (s, numSamples);

    // Pans that reached their places stay there until their targets move.
    if (pansAtRest && ! dirty)
        return;
    bool ramping = false;
    for (int i = 0; i < voices; ++i)
    {
        planPanGlide (i, numSamples);
        ramping = ramping || panRamping[(size_t) i];
    }
    pansAtRest = ! ramping;
}

void CombBank::planLoopGains (const CombSettings& s) noexcept
{
    const bool tailOn = tailSeconds > 0.0f;
    const double tailScale = lnOneThousandth / ((double) tailSeconds * sampleRate);

    // Without the tail limit the tilt and tail targets depend only on these
    // three settings: while they stand, last sub-block's values hold.
    const bool loopGainsHold = ! tailOn && ! dirty && loopGainsPlanned && plannedFeedback == s.feedback
                            && plannedDensity == s.density && plannedTilt == s.tilt;
    loopGainsPlanned = ! tailOn;
    plannedFeedback = s.feedback;
    plannedDensity = s.density;
    plannedTilt = s.tilt;
    if (loopGainsHold)
        return;

    for (int i = 0; i < voices; ++i)
    {
        const float tilted = tiltedFeedback (i, s.feedback, s.density, s.tilt);
        lane (tiltMult, i) = s.feedback == 0.0f ? 1.0f : tilted / s.feedback;
        lane (tailTarget, i) = 1.0f;
        if (! tailOn)
            continue;

        // Grit's guard limits the tilted loop gain, as in the loop itself.
        float loopGain = std::abs (lane (tiltMult, i) * s.feedback);
        if (s.drive > 0.001f)
            loopGain *= std::min (0.995f / std::max (loopGain, 0.01f), 1.0f + 0.25f * s.drive);

        const auto limit = (float) std::exp (tailScale * (double) lane (delay, i));
        if (loopGain > limit)
            lane (tailTarget, i) = limit / loopGain;
    }
}

// The drift phases move on by the sub-block; their steps are worked out
// again only when the drift, the rate or the voices' random table moves.
void CombBank::planDrift (const CombSettings& s, int numSamples) noexcept
{
    const double driftSpeed = twoPi * (2.2 * (double) s.drift + 0.3) / sampleRate;
    if (! (driftSpeed == plannedDriftSpeed) || driftStepsStale)
    {
        for (int i = 0; i < voices; ++i)
            lane (driftStep, i) = (float) ((double) table.driftRate[(size_t) i] * driftSpeed);
        plannedDriftSpeed = driftSpeed;
        driftStepsStale = false;
    }

    const auto samples = (float) numSamples;
    for (size_t q = 0; q < quads; ++q)
    {
        const Quad moved = driftPhase[q] + driftStep[q] * samples;
        driftPhase[q] = moved > driftPeriod ? moved - driftPeriod : moved;
    }

    for (size_t q = 0; q < quads; ++q)
        driftMult[q] = driftMultiplier (driftPhase[q], s.drift);
}

// Each sub-block covers a fraction of the way to the voice's place, linearly.
void CombBank::planPanGlide (int i, int numSamples) noexcept
{
    const auto v = (size_t) i;
    lane (panIncL, i) = lane (panIncR, i) = 0.0f;
    panRamping[v] = lane (panL, i) != lane (panTargetL, i) || lane (panR, i) != lane (panTargetR, i);
    if (! panRamping[v])
        return;

    const float q = std::min (panRate * (float) numSamples, 1.0f);
    float endL = lane (panL, i) + q * (lane (panTargetL, i) - lane (panL, i));
    float endR = lane (panR, i) + q * (lane (panTargetR, i) - lane (panR, i));
    if (std::abs (lane (panTargetL, i) - endL) < 0.00001f && std::abs (lane (panTargetR, i) - endR) < 0.00001f)
    {
        endL = lane (panTargetL, i);
        endR = lane (panTargetR, i);
    }
    lane (panIncL, i) = (endL - lane (panL, i)) / (float) numSamples;
    lane (panIncR, i) = (endR - lane (panR, i)) / (float) numSamples;
    lane (panEndL, i) = endL;
    lane (panEndR, i) = endR;
}

void CombBank::jumpSmoothers (const CombSettings& s, float normGain) noexcept
{
    feedbackSmoothed.value = s.feedback;
    mixSmoothed.value = s.mix;
    normGainSmoothed.value = normGain;
    couplingSmoothed.value = s.coupling;
    driveSmoothed.value = s.drive;
    disperseSmoothed.value = s.disperse;
    bendSmoothed.value = s.bend;
    duckSmoothed.value = s.duck;
}

// Gains that bring the two sides of the output to the same power.
void CombBank::updateBalanceTargets() noexcept
{
    const float powerL = outPowerL.value, powerR = outPowerR.value;
    if (! (powerL + powerR > 1.0e-9f))
        return;

    const float total = powerL + powerR;
    balanceTargetL = std::clamp (std::sqrt (total / (2.0f * std::max (powerL, 1.0e-12f))), 0.25f, 4.0f);
    balanceTargetR = std::clamp (std::sqrt (total / (2.0f * std::max (powerR, 1.0e-12f))), 0.25f, 4.0f);
}

// Combs 2 and 3: the level that matches their input, and how much of the
// input's side they take in. Returns the side blend target.
float CombBank::updateFollowingTargets() noexcept
{
    if (! following)
        return 0.0f;

    if (levelInPower.value > 1.0e-7f && levelOutPower.value > 1.0e-9f)
        levelTarget = std::clamp (std::sqrt (levelInPower.value / levelOutPower.value), 0.35f, 2.8f);

    const float mid = midPower.value, side = sidePower.value;
    if (mid + side > 1.0e-12f)
        return std::clamp ((side / (mid + side) - 0.5f) / 0.4f, 0.0f, 1.0f);

    return 0.0f;
}

void CombBank::renormalisePhasor() noexcept
{
    const float length = std::sqrt (phasorRe * phasorRe + phasorIm * phasorIm);
    if (length > 0.0f)
    {
        phasorRe /= length;
        phasorIm /= length;
    }
}

CombBank::BlockConstants CombBank::planBlock (const CombSettings& s, int numSamples) noexcept
{
    refreshRandomTable (s.genome);
    updateTuning (s);
    updatePans (s);
    planVoices (s, numSamples);

    const float normGain = std::sqrt (std::max (1.0f - s.feedback * s.feedback, 0.0004f))
                         / std::sqrt ((float) std::max (s.density, 1));

    if (dirty)
    {
        jumpSmoothers (s, normGain);
        dirty = false;
    }

    updateBalanceTargets();

    BlockConstants k;
    k.cP = s.fastParams ? coefFast : coefSlow;
    k.cD = s.fastDelay ? coefFast : coefSlow;
    k.feedback = s.feedback;
    k.mix = s.mix;
    k.normGain = normGain;
    k.coupling = s.coupling;
    k.drive = s.drive;
    k.disperse = s.disperse;
    k.bend = s.bend;
    k.duck = s.duck;
    k.blendTarget = updateFollowingTargets();
    k.maxDelay = std::min ((float) (longestLoopSeconds * sampleRate), (float) (mask - 4));
    k.thinOn = s.loopHp > 0.001f;
    k.spiralOn = std::abs (s.shift) > 0.001f;
    k.rustOn = s.crush > 0.001f;
    planLoopConstants (s, k);
    renormalisePhasor();
    return k;
}

// The loop's filter steps, Spiral's turn and Rust's levels: pow, exp and sin
// are worked out again only when their settings or the rate move (compared
// bit for bit, so the result is the same as working them out every time).
void CombBank::planLoopConstants (const CombSettings& s, BlockConstants& k) noexcept
{
    const LoopConstantsKey key { bitsOf (s.damping), bitsOf (s.loopHp), bitsOf (s.shift), bitsOf (s.crush) };
    if (! loopConstantsPlanned || ! (key == loopConstantsKey))
    {
        loopConstants.dampStep = loopFilterCoefficient (dampingCutoffHz (s.damping, sampleRate), sampleRate);
        loopConstants.thinStep = loopFilterCoefficient (thinCutoffHz (s.loopHp), sampleRate);

        // Spiral: a frequency shift of up to 30 Hz per pass, quadratic in the knob.
        const auto spiralStep = (float) ((double) (s.shift * std::abs (s.shift) * 30.0f) * twoPi / sampleRate);
        loopConstants.spiralCos = std::cos (spiralStep);
        loopConstants.spiralSin = std::sin (spiralStep);

        // Rust: 32768 levels at 0 down to 16 at 1, held for up to 16 samples.
        loopConstants.rustLevels = std::pow (2.0f, 15.0f - 11.0f * s.crush);
        loopConstants.rustStep = 1.0f / loopConstants.rustLevels;
        loopConstants.rustHold = (int32_t) (15.0f * s.crush * s.crush) + 1;
        loopConstantsKey = key;
        loopConstantsPlanned = true;
    }

    k.dampStep = loopConstants.dampStep;
    k.thinStep = loopConstants.thinStep;
    k.spiralCos = loopConstants.spiralCos;
    k.spiralSin = loopConstants.spiralSin;
    k.rustLevels = loopConstants.rustLevels;
    k.rustStep = loopConstants.rustStep;
    k.rustHold = loopConstants.rustHold;
}

// Every loop gives the same bits; the narrower one is quicker while one half
// of the voices is silent and stays so for the sub-block.
CombBank::SampleLoop CombBank::pickSampleLoop() const noexcept
{
    for (int i = combVoiceCount / 2; i < combVoiceCount; ++i)
        if (! (lane (gainTarget, i) == 0.0f && lane (activeLanes, i) == 0.0f))
            return runSamples;

    return runFewVoices;
}

void CombBank::finishPanGlides() noexcept
{
    if (pansAtRest)
        return;
    for (int i = 0; i < voices; ++i)
    {
        if (panRamping[(size_t) i])
        {
            lane (panL, i) = lane (panEndL, i);
            lane (panR, i) = lane (panEndR, i);
        }
    }
}

void CombBank::process (float* left, float* right, int numSamples, const CombSettings& s) noexcept
{
    // Not prepared yet: no lines to run, so the audio passes unchanged.
    if (mask == 0 || numSamples <= 0)
        return;

    const BlockConstants k = planBlock (s, numSamples);

    const SampleLoop loop = pickSampleLoop();
    for (int offset = 0; offset < numSamples; offset += maxBlock)
        (this->*loop) (left + offset, right + offset, std::min (maxBlock, numSamples - offset), k);

    finishPanGlides();
}

// The per-sample loop, once per instruction set.

#define QC_RUN_SAMPLES runSamplesSse2
#define QC_LANES 4
#include "engine/CombBankSamples.inc"
#undef QC_RUN_SAMPLES
#undef QC_LANES

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target ("avx2")
#define QC_RUN_SAMPLES runSamplesAvx2
#define QC_LANES 8
#include "engine/CombBankSamples.inc"
#undef QC_RUN_SAMPLES
#undef QC_LANES
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target ("avx512f")
#define QC_RUN_SAMPLES runSamplesAvx512
#define QC_LANES 16
#include "engine/CombBankSamples.inc"
#undef QC_RUN_SAMPLES
#undef QC_LANES
#pragma GCC pop_options
#endif
