/*
 * Processes one stereo or mono sub-block in place. Up to 64 samples are copied into two work
 * buffers, with a mono bus duplicating left. The input is scanned for the power, peak and silence
 * meters, and the tail gate is decided. Each comb then runs with its dispersers, and the comb's
 * output power feeds the automatic gain target. Finally each sample gets the smoothed output level
 * times the automatic gain, the clipper curve and the gate gain. prepare must run first, because
 * process returns untouched until then. The clipper's mode, its fade position and the gate state
 * persist across calls.
 */
#include "engine/DspEngine.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float softClipGain = 1.41f;

    // MID: t - 4/27 t^3 on t held to +-1.5, which meets +-1 with slope 0 there.
    constexpr float midClipGain = 2.0f;
    // With t held at 1.5, the slope 1 - 4/9 t^2 is 0 and the value is 1.5 - 0.5 = 1. As an
    // example, x = 0.5 gives t = 1 and an output of about 0.852.
    constexpr float midClipLimit = 1.5f;
    constexpr float midClipCubic = 4.0f / 27.0f;

    // HARD: straight up to the knee, then a short tanh shoulder up to 0.97.
    constexpr float hardClipGain = 2.8f;
    constexpr float hardClipKnee = 0.9f;
    constexpr float hardClipShoulder = 0.07f;

    // The clipper's curve, inlined where the mode is known for a whole run of samples.
    inline __attribute__ ((always_inline)) float shapeOf (int32_t mode, float x) noexcept
    {
        switch (mode)
        {
            case 1:
                // rationalTanh saturates at an argument of 3, so SOFT reaches +-1 once |x| is
                // about 2.13 or more.
                return rationalTanh (softClipGain * x);

            case 2:
            {
                const float t = std::clamp (midClipGain * x, -midClipLimit, midClipLimit);
                return t - midClipCubic * t * t * t;
            }

            case 3:
            {
                const float scaled = hardClipGain * x;
                const float a = std::abs (scaled);
                // For x = 0.5, scaled is 1.4 and (1.4 - 0.9) / 0.07 is about 7.1. That is held to
                // 3, so h = 0.9 + 0.07 = 0.97. Any |scaled| of 1.11 or more gives 0.97.
                const float h = a < hardClipKnee ? a : hardClipKnee + hardClipShoulder * rationalTanh ((a - hardClipKnee) / hardClipShoulder);
                return scaled < 0.0f ? -h : h;
            }

            default:
                // Mode 0 and every unknown mode pass the sample through unchanged.
                return x;
        }
    }
}

float clipShape (int32_t mode, float x) noexcept
{
    // The same inlined curve as writeOutput's template path, so the crossfading path and the
    // fixed-mode path shape samples alike.
    return shapeOf (mode, x);
}

void DspEngine::prepare (double newSampleRate, SimdLevel level)
{
    sampleRate = newSampleRate;

    for (auto& comb : combs)
        comb.setSimdLevel (level);
    for (auto& d : preDispersers)
        d.setSimdLevel (level);
    for (auto& d : postDispersers)
        d.setSimdLevel (level);

    for (auto& comb : combs)
        comb.prepare (sampleRate);

    combs[1].following = true;
    combs[2].following = true;

    // Time constants are 35 ms for the output level, 20 ms for comb switching, 1 s and 50 ms for
    // input power, and 250 ms for automatic gain.
    coefOutGain = onePoleCoefficient (0.035, sampleRate);
    coefCombGain = onePoleCoefficient (0.02, sampleRate);
    // At 48 kHz the step is 1/960, so a clipper mode change fades over 960 samples.
    clipFadeStep = (float) (1.0 / (0.02 * sampleRate));
    coefInSlow = onePoleCoefficient (1.0, sampleRate);
    coefInFast = onePoleCoefficient (0.05, sampleRate);
    coefAutoGain = onePoleCoefficient (0.25, sampleRate);
    peakRelease = (float) std::exp (-1.0 / (0.05 * sampleRate));
    // At 48 kHz this is 9600 samples of quiet before a comb is given its tail.
    holdLen = (int32_t) (0.2 * sampleRate);
    // At 48 kHz the gate moves fully between open and closed in 2400 samples.
    gateStep = (float) (1.0 / (0.05 * sampleRate));

    for (auto& d : preDispersers)
        d.prepare (sampleRate);
    for (auto& d : postDispersers)
        d.prepare (sampleRate);

    // This makes the next process jump the output gain and comb gains to their targets instead of
    // gliding from stale values.
    firstBlock = true;
    prepared = true;
}

void DspEngine::reset() noexcept
{
    for (auto& comb : combs)
        comb.reset();
    for (auto& d : preDispersers)
        d.reset();
    for (auto& d : postDispersers)
        d.reset();

    inPowerSlow.value = outPower.value = inPowerFast.value = 0.0f;
    autoGainTarget = autoGain.value = 1.0f;
    peak = 0.0f;
    quietCount = silentCount = 0;
    gateGain = 1.0f;
    gateClosed = false;
    firstBlock = true;
}

// Unlike reset, this keeps the meters, the automatic gain and the gate state. Only the delay and
// disperser state is dropped.
void DspEngine::clear() noexcept
{
    for (auto& comb : combs)
        comb.clear();
    for (auto& d : preDispersers)
        d.reset();
    for (auto& d : postDispersers)
        d.reset();

    firstBlock = true;
}

inline __attribute__ ((always_inline)) float DspEngine::clipSample (float x, int32_t requestedMode) noexcept
{
    if (requestedMode != clipMode)
    {
        // The current mode becomes the one faded from, and the fade restarts at 0.
        clipPrevMode = clipMode;
        clipMode = requestedMode;
        clipFade = 0.0f;
    }

    if (clipFade < 1.0f)
    {
        // The fade advances before it is used, so the first sample after a change already carries
        // one step of the new curve.
        clipFade = std::min (clipFade + clipFadeStep, 1.0f);
        const float from = clipShape (clipPrevMode, x);
        return from + (clipShape (clipMode, x) - from) * clipFade;
    }

    return clipShape (clipMode, x);
}

void DspEngine::routeDispersers (const BlockParameters& p) noexcept
{
    // Only one chain of a comb gets the amount; each ramps, so moving the
    // disperser crossfades the two.
    for (size_t j = 0; j < (size_t) combCount; ++j)
    {
        const auto& d = p.dispersers[j];
        // The stage without the amount still gets the other settings, so it ramps down while the
        // other ramps up.
        preDispersers[j].setParameters (d.post ? 0.0f : d.amount, d.freq, d.spread, d.zap, d.post);
        postDispersers[j].setParameters (d.post ? d.amount : 0.0f, d.freq, d.spread, d.zap, d.post);
    }
}

// The meters follow in locals: the host's buffers may not alias them.
void DspEngine::scanInput (const float* inA, const float* inB, int n) noexcept
{
    OnePole slow = inPowerSlow, fast = inPowerFast;
    float peakLevel = peak;
    int32_t quiet = quietCount, silent = silentCount;
    for (int i = 0; i < n; ++i)
    {
        // Mean power of the two channels; the fast and slow followers feed the automatic gain
        // test.
        const float q = (inA[i] * inA[i] + inB[i] * inB[i]) * 0.5f;
        slow.follow (q, coefInSlow);
        fast.follow (q, coefInFast);

        const float m = std::max (std::abs (inA[i]), std::abs (inB[i]));
        // Instant attack with exponential release, about 50 ms.
        peakLevel = m > peakLevel ? m : peakLevel * peakRelease;
        // Counts samples since the decaying peak fell to 0.001, stopping at holdLen. runComb
        // compares against holdLen exactly.
        quiet = peakLevel > 0.001f ? 0 : std::min (quiet + 1, holdLen);
        // Counts samples whose raw level stays at or below 0.001. The cap keeps the count from
        // overflowing.
        silent = m > 0.001f ? 0 : std::min (silent + 1, 1 << 30);
    }
    inPowerSlow = slow;
    inPowerFast = fast;
    peak = peakLevel;
    quietCount = quiet;
    silentCount = silent;
}

// Sets the gate's target for this sub-block; false when the gate stays closed
// and nothing is to run.
bool DspEngine::updateGate (float tail, float& gateTarget) noexcept
{
    gateTarget = 1.0f;

    // A tail of 0 or less disables gating, and a closed gate reopens at full gain at once.
    if (tail <= 0.0f)
    {
        if (gateClosed)
        {
            gateClosed = false;
            gateGain = 1.0f;
        }
        return true;
    }

    // For example, a tail of 2 s at 48 kHz needs 96000 silent samples before the target drops to
    // 0.
    const auto limit = (int32_t) ((double) tail * sampleRate);
    gateTarget = silentCount < limit ? 1.0f : 0.0f;

    if (gateClosed)
    {
        // Silence continues, so the block is skipped and process writes zeros.
        if (silentCount >= limit)
            return false;

        gateClosed = false;
        // Sound is back and the combs were cleared on closing, so the gate opens fully without a
        // ramp.
        gateGain = 1.0f;
    }

    return true;
}

// One comb with its two dispersers, faded in or out as a whole when switched.
void DspEngine::runComb (size_t j, bool on, const CombSettings& settings, float tail, float* a, float* b, int n) noexcept
{
    const float t = on ? 1.0f : 0.0f;

    // The comb is off and its fade-out is done. Nothing runs, and the comb is flagged so it
    // restarts from zero when switched on again.
    if (t == 0.0f && combGain[j] < 0.0001f)
    {
        combGain[j] = 0.0f;
        combNeedsClear[j] = true;
        return;
    }

    if (combNeedsClear[j])
    {
        combs[j].clear();
        preDispersers[j].reset();
        postDispersers[j].reset();
        combNeedsClear[j] = false;
    }

    float beforeA[maxBlock], beforeB[maxBlock];
    // The dry input is copied only while the comb's gain is still moving, for the blend below.
    const bool fading = combGain[j] != t;
    if (fading)
    {
        std::copy (a, a + n, beforeA);
        std::copy (b, b + n, beforeB);
    }

    // The comb is handed its tail only after the input has been quiet for holdLen samples.
    combs[j].tailSeconds = (tail > 0.0f && quietCount >= holdLen) ? tail : 0.0f;

    if (preDispersers[j].isRunning())
        preDispersers[j].process (a, b, n);

    combs[j].process (a, b, n, settings);

    if (postDispersers[j].isRunning())
        postDispersers[j].process (a, b, n);

    if (fading)
    {
        for (int i = 0; i < n; ++i)
        {
            combGain[j] += (t - combGain[j]) * coefCombGain;
            // Snapping ends the fade, so later sub-blocks stop copying and blending.
            if (std::abs (t - combGain[j]) < 0.0001f)
                combGain[j] = t;
            // Crossfades from the input to the processed signal by the comb's gain.
            a[i] = beforeA[i] + combGain[j] * (a[i] - beforeA[i]);
            b[i] = beforeB[i] + combGain[j] * (b[i] - beforeB[i]);
        }
    }
}

void DspEngine::updateAutoGainTarget (bool on) noexcept
{
    if (! on)
        autoGainTarget = 1.0f;
    else if (inPowerFast.value > 1.0e-7f && inPowerFast.value > 0.25f * inPowerSlow.value && outPower.value > 1.0e-9f)
        autoGainTarget = std::clamp (std::sqrt (inPowerSlow.value / outPower.value), 0.125f, 4.0f);
}

inline __attribute__ ((always_inline)) void DspEngine::clipPair (float xA, float xB, int32_t requestedMode, float& yA, float& yB) noexcept
{
    // Both channels share one crossfade position, so the mode is tested once.
    // The sample on which the fade reaches 1 is still a crossfade sample.
    const bool clipFading = clipFade < 1.0f || requestedMode != clipMode;
    yA = clipSample (xA, requestedMode);
    // Tested before clipSample advanced the fade; B then uses the same updated modes and fade
    // weight as A.
    if (clipFading)
        yB = clipShape (clipPrevMode, xB) + (clipShape (clipMode, xB) - clipShape (clipPrevMode, xB)) * clipFade;
    else
        yB = clipShape (clipMode, xB);
}

inline __attribute__ ((always_inline)) void DspEngine::moveGate (float gateTarget) noexcept
{
    if (gateGain != gateTarget)
        gateGain = gateGain < gateTarget ? std::min (gateGain + gateStep, gateTarget)
                                         : std::max (gateGain - gateStep, gateTarget);
}

template <int32_t mode>
void DspEngine::writeOutput (const float* a, const float* b, float* left, float* right, int n, float level) noexcept
{
    OnePole out = outGain, automatic = autoGain;
    // The gate is constant here, since this path runs only when gateGain already equals its
    // target.
    const float gate = gateGain;
    for (int i = 0; i < n; ++i)
    {
        const float gain = out.follow (level, coefOutGain) * automatic.follow (autoGainTarget, coefAutoGain);
        left[i] = gate * shapeOf (mode, gain * a[i]);
        if (right != nullptr)
            right[i] = gate * shapeOf (mode, gain * b[i]);
    }
    outGain = out;
    autoGain = automatic;
}

void DspEngine::process (float* left, float* right, int numSamples, const BlockParameters& p) noexcept
{
    // Before prepare there are no delay lines: the audio passes unchanged.
    if (! prepared || left == nullptr || numSamples <= 0)
        return;

    // Samples past 64 are left as they are.
    const int n = std::min (numSamples, maxBlock);

    routeDispersers (p);

    // The output level in dB changes only when it is moved or modulated.
    if (p.output != outputDb)
    {
        outputDb = p.output;
        outputLevel = std::pow (10.0f, p.output / 20.0f);
    }
    const float g = outputLevel;

    // The first block after prepare, reset or clear starts the output level and comb gains at
    // their targets.
    if (firstBlock)
    {
        outGain.value = g;
        for (size_t j = 0; j < (size_t) combCount; ++j)
            combGain[j] = p.on[j] ? 1.0f : 0.0f;
        firstBlock = false;
    }

    float a[maxBlock], b[maxBlock];
    for (int i = 0; i < n; ++i)
    {
        a[i] = left[i];
        // A mono bus feeds left into both channels, so the meters and combs see identical
        // channels.
        b[i] = right != nullptr ? right[i] : left[i];
    }
    scanInput (a, b, n);

    float gateTarget = 1.0f;
    // The input meters are already updated, so silence keeps counting while the gate stays closed.
    if (! updateGate (p.tail, gateTarget))
    {
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
        return;
    }

    for (size_t j = 0; j < (size_t) combCount; ++j)
        runComb (j, p.on[j], p.combs[j], p.tail, a, b, n);

    for (int i = 0; i < n; ++i)
        outPower.follow ((a[i] * a[i] + b[i] * b[i]) * 0.5f, coefInSlow);

    updateAutoGainTarget (p.autogain);

    // Neither the clipper's mode nor the gate moving: one curve for the whole sub-block.
    if (clipFade >= 1.0f && p.clip == clipMode && gateGain == gateTarget)
    {
        switch (clipMode)
        {
            case 1: writeOutput<1> (a, b, left, right, n, g); break;
            case 2: writeOutput<2> (a, b, left, right, n, g); break;
            case 3: writeOutput<3> (a, b, left, right, n, g); break;
            default: writeOutput<0> (a, b, left, right, n, g); break;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            // Per sample, the output level and automatic gain glide, the clipper blends two curves
            // and the gate ramps.
            const float gain = outGain.follow (g, coefOutGain) * autoGain.follow (autoGainTarget, coefAutoGain);
            float yA, yB;
            clipPair (gain * a[i], gain * b[i], p.clip, yA, yB);
            moveGate (gateTarget);

            left[i] = gateGain * yA;
            if (right != nullptr)
                right[i] = gateGain * yB;
        }
    }

    // Closed: the combs and dispersers start clean when the gate reopens.
    if (gateGain == 0.0f)
    {
        for (auto& comb : combs)
            comb.clear();
        for (auto& d : preDispersers)
            d.reset();
        for (auto& d : postDispersers)
            d.reset();
        gateClosed = true;
    }
}
