#include "engine/CombBank.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace
{
    constexpr float hilbertCoefficients[8] = { 0.4794009f, 0.8762185f, 0.9765975f, 0.9974992f,
                                               0.1617585f, 0.7330289f, 0.9453496f, 0.9905992f };
    constexpr double twoPi = 6.283185307179586;
    constexpr int voices = combVoiceCount;

    typedef float Quad __attribute__ ((vector_size (16)));
    typedef int32_t Bits __attribute__ ((vector_size (16)));

    inline Quad splat (float v) noexcept { return Quad { v, v, v, v }; }
    // Same choices as std::min, std::max and std::clamp, lane by lane.
    inline Quad minQuad (Quad a, Quad b) noexcept { return b < a ? b : a; }
    inline Quad maxQuad (Quad a, Quad b) noexcept { return a < b ? b : a; }
    inline Quad clampQuad (Quad v, Quad lo, Quad hi) noexcept { return v < lo ? lo : (hi < v ? hi : v); }

    inline Quad absQuad (Quad v) noexcept
    {
        return (Quad) ((Bits) v & 0x7fffffff);
    }

    // rationalTanh on four lanes.
    inline Quad rationalTanhQuad (Quad x) noexcept
    {
        const Quad t = clampQuad (x, splat (-3.0f), splat (3.0f));
        const Quad t2 = t * t;
        return t * (t2 + 27.0f) / (9.0f * t2 + 27.0f);
    }

    // Rounds halves away from zero, like std::round, on four lanes.
    inline Quad roundHalfAwayQuad (Quad v) noexcept
    {
        const Quad one = splat (1.0f), none = splat (0.0f), half = splat (0.5f);
        const Quad inRange = absQuad (v) < splat (8388608.0f) ? one : none; // larger values are whole already
        const Quad safe = inRange != none ? v : none;
        const Quad whole = __builtin_convertvector (__builtin_convertvector (safe, Bits), Quad);
        const Quad fraction = safe - whole;
        const Quad rounded = whole + (fraction >= half ? one : none) - (fraction <= -half ? one : none);
        return inRange != none ? rounded : v;
    }
}

namespace
{
    // The cubic read of a fractional delay lags or leads the exact delay a
    // little at high frequencies (up to about 1.6 cents at 5 kHz at 44.1 kHz).
    // Finds the read delay whose read has, at w radians per sample, the phase
    // of an exact delay of `wanted` samples.
    float readDelayFor (float wanted, double w) noexcept
    {
        double d = wanted;
        for (int pass = 0; pass < 3; ++pass)
        {
            // Taps at ages c + 1, c, c - 1, c - 2 with c = ceil (d), weighted as the read does at t = c - d.
            const double t = std::ceil (d) - d;
            const double t2 = t * t, t3 = t2 * t;
            const double weights[4] = { -0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0,
                                        -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2 };
            std::complex<double> read {};
            for (int k = 0; k < 4; ++k)
                read += weights[k] * std::polar (1.0, -w * (t + 1.0 - (double) k)); // relative to an exact delay of d
            const double lag = std::clamp (-std::arg (read) / w, -0.5, 0.5);
            d = (double) wanted - lag;
        }
        return (float) d;
    }
}

bool CombBank::TuningKey::operator== (const TuningKey& other) const noexcept
{
    return freq == other.freq && spread == other.spread && stretch == other.stretch
        && damping == other.damping && loopHp == other.loopHp && density == other.density && genome == other.genome && voicing == other.voicing;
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
    for (size_t k = 0; k < hilbertStages; ++k)
        for (size_t slot = 0; slot < 2; ++slot)
            lane (hilbertIn[k][slot], i) = lane (hilbertOut[k][slot], i) = 0.0f;
    lane (spiralPrev, i) = 0.0f;
}

void CombBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    int32_t length = 1;
    while (length < (int32_t) (2.6 * sampleRate) + 16)
        length *= 2;
    mask = length - 1;

    for (int i = 0; i < voices; ++i)
    {
        lines[(size_t) i].assign ((size_t) length, 0.0f);
        writeIndex[(size_t) i] = 0;
        forgetVoice (i);
    }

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
    dirty = true;
}

void CombBank::clear() noexcept
{
    for (int i = 0; i < voices; ++i)
        forgetVoice (i);

    dcOutL = dcOutR = dcInL = dcInR = 0.0f;
    outPowerL = outPowerR = 0.0f;
    balanceTargetL = balanceTargetR = balanceGainL = balanceGainR = 1.0f;
    inputEnvelope = 0.0f;
    phasorRe = 1.0f;
    phasorIm = 0.0f;
    levelInPower = levelOutPower = 0.0f;
    levelTarget = levelGain = 1.0f;
    midPower = sidePower = sideBlend = 0.0f;
    dirty = true;
}

void CombBank::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    clear();
}

void CombBank::updateTuning (const CombSettings& s) noexcept
{
    TuningKey key;
    key.freq = s.freq;
    key.spread = s.spread;
    key.stretch = s.stretch;
    key.damping = s.damping;
    key.loopHp = s.loopHp;
    key.density = s.density;
    key.genome = s.genome;
    key.voicing = s.voicing;

    if (key == tuningKey)
        return;

    tuningKey = key;
    const float maxDelay = std::min ((float) (2.6 * sampleRate), (float) (mask - 4));

    for (int i = 0; i < voices; ++i)
    {
        const auto v = (size_t) i;
        voiceFreq[v] = voiceFrequency (i, s.freq, s.spread, table.detune[v], sampleRate);
        lane (gainTarget, i) = i < s.density ? voicingGain (s.voicing, voiceFreq[v]) : 0.0f;
        const float tuned = tunedLoopDelaySamples (s.stretch, voiceFreq[v], sampleRate, s.damping, s.loopHp);
        const double w = 2.0 * 3.141592653589793 * (double) voiceFreq[v] / sampleRate;
        lane (delayTarget, i) = std::clamp (readDelayFor (tuned, w), 3.0f, maxDelay);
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
        lane (panTargetL, i) = std::cos (angle) * 1.41421f * polarity;
        lane (panTargetR, i) = std::sin (angle) * 1.41421f * polarity;
        ++rank;
    }
}

void CombBank::process (float* left, float* right, int numSamples, const CombSettings& s) noexcept
{
    // Not prepared yet: no lines to run, so the audio passes unchanged.
    if (mask == 0 || numSamples <= 0)
        return;

    //==== Per sub-block ========================================================
    const float cP = s.fastParams ? coefFast : coefSlow;
    const float cD = s.fastDelay ? coefFast : coefSlow;

    if (s.genome != lastGenome || dirty)
    {
        table = makeVoiceRandomTable (s.genome);
        lastGenome = s.genome;
        tuningKey = TuningKey {};
        panKey = PanKey {};
    }

    const float dampStep = loopFilterCoefficient (dampingCutoffHz (s.damping, sampleRate), sampleRate);
    const float thinStep = loopFilterCoefficient (thinCutoffHz (s.loopHp), sampleRate);
    const float maxDelay = std::min ((float) (2.6 * sampleRate), (float) (mask - 4));

    updateTuning (s);
    updatePans (s);

    const double driftSpeed = twoPi * (2.2 * (double) s.drift + 0.3) / sampleRate;
    const bool tailOn = tailSeconds > 0.0f;
    const double tailScale = -6.9077554 / ((double) tailSeconds * sampleRate);

    for (int i = 0; i < voices; ++i)
    {
        const auto v = (size_t) i;

        const float tilted = tiltedFeedback (i, s.feedback, s.density, s.tilt);
        lane (tiltMult, i) = s.feedback == 0.0f ? 1.0f : tilted / s.feedback;

        lane (tailTarget, i) = 1.0f;
        if (tailOn)
        {
            // Grit's guard limits the tilted loop gain, as in the loop itself.
            float loopGain = std::abs (lane (tiltMult, i) * s.feedback);
            if (s.drive > 0.001f)
                loopGain *= std::min (0.995f / std::max (loopGain, 0.01f), 1.0f + 0.25f * s.drive);

            const auto limit = (float) std::exp (tailScale * (double) lane (delay, i));
            if (loopGain > limit)
                lane (tailTarget, i) = limit / loopGain;
        }

        if (dirty)
        {
            lane (delay, i) = lane (delayTarget, i);
            lane (gain, i) = lane (gainTarget, i);
            lane (panL, i) = lane (panTargetL, i);
            lane (panR, i) = lane (panTargetR, i);
            lane (driftPhase, i) = table.driftPhase[v];
        }

        const auto phaseStep = (float) ((double) table.driftRate[v] * driftSpeed);
        lane (driftPhase, i) += phaseStep * (float) numSamples;
        if (lane (driftPhase, i) > 6.2831855f)
            lane (driftPhase, i) -= 6.2831855f;
        lane (driftMult, i) = driftMultiplier (lane (driftPhase, i), s.drift);

        lane (panIncL, i) = lane (panIncR, i) = 0.0f;
        panRamping[v] = lane (panL, i) != lane (panTargetL, i) || lane (panR, i) != lane (panTargetR, i);
        if (panRamping[v])
        {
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
    }

    const float normGain = std::sqrt (std::max (1.0f - s.feedback * s.feedback, 0.0004f))
                         / std::sqrt ((float) std::max (s.density, 1));

    if (dirty)
    {
        feedbackSmoothed = s.feedback;
        mixSmoothed = s.mix;
        normGainSmoothed = normGain;
        couplingSmoothed = s.coupling;
        driveSmoothed = s.drive;
        disperseSmoothed = s.disperse;
        bendSmoothed = s.bend;
        duckSmoothed = s.duck;
        dirty = false;
    }

    if (outPowerL + outPowerR > 1.0e-9f)
    {
        const float total = outPowerL + outPowerR;
        balanceTargetL = std::clamp (std::sqrt (total / (2.0f * std::max (outPowerL, 1.0e-12f))), 0.25f, 4.0f);
        balanceTargetR = std::clamp (std::sqrt (total / (2.0f * std::max (outPowerR, 1.0e-12f))), 0.25f, 4.0f);
    }

    float blendTarget = 0.0f;
    if (following)
    {
        if (levelInPower > 1.0e-7f && levelOutPower > 1.0e-9f)
            levelTarget = std::clamp (std::sqrt (levelInPower / levelOutPower), 0.35f, 2.8f);

        if (midPower + sidePower > 1.0e-12f)
            blendTarget = std::clamp ((sidePower / (midPower + sidePower) - 0.5f) / 0.4f, 0.0f, 1.0f);
    }

    const bool spiralOn = std::abs (s.shift) > 0.001f;
    const auto spiralStep = (float) ((double) (s.shift * std::abs (s.shift) * 30.0f) * twoPi / sampleRate);
    const float spiralCos = std::cos (spiralStep), spiralSin = std::sin (spiralStep);
    {
        const float length = std::sqrt (phasorRe * phasorRe + phasorIm * phasorIm);
        if (length > 0.0f)
        {
            phasorRe /= length;
            phasorIm /= length;
        }
    }

    const bool rustOn = s.crush > 0.001f;
    const float rustLevels = std::pow (2.0f, 15.0f - 11.0f * s.crush);
    const float rustStep = 1.0f / rustLevels;
    const int32_t rustHold = (int32_t) (15.0f * s.crush * s.crush) + 1;
    const bool thinOn = s.loopHp > 0.001f;

    //==== Per sample ===========================================================
    // Silent voices hold all-zero filter states, so the vector loops run them
    // along with the others: zeros stay zeros. Their delays, tail gains, pans,
    // Rust hold and lines are left alone through the activity mask.
    const Quad zero = splat (0.0f);
    const Quad one = splat (1.0f);
    VoiceFloats y {}, readDelay {}, fraction {};
    alignas (16) VoiceInts readBase {}, readOldest {};
    const auto& activeMask = activeLanes;
    VoiceFloats written {}, sharesL {}, sharesR {}, imbalances {};
    const Quad rise = splat (coefTailRise), fall = splat (coefTailFall);

    for (int j = 0; j < numSamples; ++j)
    {
        const float inL = left[j];
        const float inR = right[j];

        feedbackSmoothed += cP * (s.feedback - feedbackSmoothed);
        mixSmoothed += cP * (s.mix - mixSmoothed);
        normGainSmoothed += cP * (normGain - normGainSmoothed);
        couplingSmoothed += cP * (s.coupling - couplingSmoothed);
        driveSmoothed += cP * (s.drive - driveSmoothed);
        disperseSmoothed += cP * (s.disperse - disperseSmoothed);
        bendSmoothed += cP * (s.bend - bendSmoothed);
        duckSmoothed += cP * (s.duck - duckSmoothed);

        float x = (inL + inR) * 0.5f;
        if (following)
        {
            const float side = (inL - inR) * 0.5f;
            midPower += coefMidSide * (x * x - midPower);
            sidePower += coefMidSide * (side * side - sidePower);
            sideBlend += coefSlow * (blendTarget - sideBlend);
            x = x + sideBlend * side;
        }

        const float absX = std::abs (x);
        inputEnvelope += (absX - inputEnvelope) * (absX > inputEnvelope ? coefEnvAttack : coefEnvRelease);

        const float bendFactor = std::clamp (1.0f + 0.6f * bendSmoothed * std::min (3.0f * inputEnvelope, 1.0f), 0.4f, 1.6f);

        if (spiralOn)
        {
            const float re = phasorRe * spiralCos - phasorIm * spiralSin;
            const float im = phasorRe * spiralSin + phasorIm * spiralCos;
            phasorRe = re;
            phasorIm = im;
        }

        // Voice levels.
        for (size_t q = 0; q < quads; ++q)
            gain[q] += (gainTarget[q] - gain[q]) * coefGain;

        // Silent: no level to reach and faded below 0.0001. A voice that falls
        // silent is cleared once.
        int activeCount = 0;
        {
            const Quad threshold = splat (0.0001f);
            bool anyFellSilent = false;
            VoiceFloats next;
            for (size_t q = 0; q < quads; ++q)
            {
                next[q] = (gainTarget[q] == zero && gain[q] < threshold) ? zero : one;
                const Quad fell = (activeLanes[q] != zero && next[q] == zero) ? one : zero;
                anyFellSilent = anyFellSilent || (fell[0] + fell[1] + fell[2] + fell[3]) != 0.0f;
            }

            if (anyFellSilent)
                for (int i = 0; i < voices; ++i)
                    if (lane (activeLanes, i) != 0.0f && lane (next, i) == 0.0f)
                    {
                        forgetVoice (i);
                        lane (delay, i) = lane (delayTarget, i);
                    }

            activeLanes = next;
            const Quad counts = next[0] + next[1] + next[2] + next[3];
            activeCount = (int) (counts[0] + counts[1] + counts[2] + counts[3]);
        }

        {
            const Quad bendQ = splat (bendFactor), lo = splat (3.0f), hi = splat (maxDelay), cDQ = splat (cD);
            for (size_t q = 0; q < quads; ++q)
            {
                const Quad glided = delay[q] + (delayTarget[q] - delay[q]) * cDQ;
                delay[q] = activeMask[q] != zero ? glided : delay[q];
                readDelay[q] = clampQuad (delay[q] * bendQ * driftMult[q], lo, hi);
            }
        }

        // Read taps. Whole and fractional parts are kept apart: a single float
        // position would lose the fraction once the write index grows large.
        // A tap older than what the voice wrote since its last clear reads as
        // 0, so nothing from before a clear is heard and a hit right after it
        // comes round the loop at once. Silent voices read nothing.
        {
            const Bits zeroBits = { 0, 0, 0, 0 };
            for (size_t q = 0; q < quads; ++q)
            {
                Bits next, filled;
                std::memcpy (&next, writeIndex.data() + 4 * q, sizeof (Bits));
                std::memcpy (&filled, filledCount.data() + 4 * q, sizeof (Bits));

                const Quad d = readDelay[q];
                const Bits ok = activeMask[q] != zero;
                const Bits whole = __builtin_convertvector (ok ? d : zero, Bits);
                const Quad rest = (ok ? d : zero) - __builtin_convertvector (whole, Quad);
                const Bits hasRest = rest > zero;
                const Bits base = next - whole + hasRest; // true lanes are -1
                const Bits safeBase = ok ? base : zeroBits;
                std::memcpy (readBase.data() + 4 * q, &safeBase, sizeof (Bits));
                // Taps at offsets below this one (from base) are older than the clear.
                const Bits oldest = ok ? whole - hasRest - filled : Bits { 3, 3, 3, 3 };
                std::memcpy (readOldest.data() + 4 * q, &oldest, sizeof (Bits));
                fraction[q] = ok ? (hasRest ? one - rest : zero) : zero;
            }
        }

        for (size_t q = 0; q < quads; ++q)
        {
            const auto first = 4 * q;
            auto taps = [this, first, &readBase] (int offset)
            {
                auto at = [&] (size_t v) { return lines[v][(size_t) ((readBase[v] + offset) & mask)]; };
                return Quad { at (first), at (first + 1), at (first + 2), at (first + 3) };
            };

            Bits oldest;
            std::memcpy (&oldest, readOldest.data() + first, sizeof (Bits));
            const Quad x0 = oldest <= -1 ? taps (-1) : zero;
            const Quad x1 = oldest <= 0 ? taps (0) : zero;
            const Quad x2 = oldest <= 1 ? taps (1) : zero;
            const Quad x3 = oldest <= 2 ? taps (2) : zero;
            const Quad t = fraction[q];
            y[q] = (((0.5f * (x3 - x0) + 1.5f * (x1 - x2)) * t + (x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3)) * t + 0.5f * (x2 - x0)) * t + x1;
        }

        if (std::abs (disperseSmoothed) > 0.001f)
        {
            const Quad coef = splat (disperseSmoothed);
            for (size_t q = 0; q < quads; ++q)
            {
                const Quad o = coef * (y[q] - disperseOut[q]) + disperseIn[q];
                disperseIn[q] = y[q];
                disperseOut[q] = o;
                y[q] = o;
            }
        }

        {
            const Quad step = splat (dampStep);
            for (size_t q = 0; q < quads; ++q)
            {
                dampState[q] += (y[q] - dampState[q]) * step;
                y[q] = dampState[q];
            }
        }

        if (thinOn)
        {
            const Quad step = splat (thinStep);
            for (size_t q = 0; q < quads; ++q)
            {
                thinState[q] += (y[q] - thinState[q]) * step;
                y[q] = dampState[q] - thinState[q];
            }
        }

        if (spiralOn)
        {
            VoiceFloats chainA = y, chainB = y;
            const auto older = (size_t) hilbertPhase;
            hilbertPhase ^= 1;
            for (size_t k = 0; k < hilbertStages; ++k)
            {
                auto& io = k < 4 ? chainA : chainB;
                const Quad c = splat (hilbertCoefficients[k]);
                auto& inputs = hilbertIn[k][older];   // x2, replaced by the newest input
                auto& outputs = hilbertOut[k][older]; // y2, replaced by the newest output
                for (size_t q = 0; q < quads; ++q)
                {
                    const Quad in = io[q];
                    const Quad o = c * (in + outputs[q]) - inputs[q];
                    inputs[q] = in;
                    outputs[q] = o;
                    io[q] = o;
                }
            }

            // Sign chosen so that a positive shift moves every partial up.
            const Quad re = splat (phasorRe), im = splat (phasorIm);
            for (size_t q = 0; q < quads; ++q)
            {
                y[q] = re * spiralPrev[q] + im * chainB[q];
                spiralPrev[q] = chainA[q];
            }
        }

        if (rustOn)
        {
            // Quantise every lane up front (branch-free), then let each voice's
            // hold counter decide whether it takes the new value.
            VoiceFloats quantised;
            const Quad levels = splat (rustLevels), stepQ = splat (rustStep);
            for (size_t q = 0; q < quads; ++q)
                quantised[q] = roundHalfAwayQuad (y[q] * levels) * stepQ;

            const Bits hold = { rustHold, rustHold, rustHold, rustHold };
            const Bits oneBits = { 1, 1, 1, 1 };
            for (size_t q = 0; q < quads; ++q)
            {
                Bits counter;
                std::memcpy (&counter, crushCounter.data() + 4 * q, sizeof (Bits));
                const Bits on = activeMask[q] != zero;
                counter = on ? counter - oneBits : counter;
                const Bits take = on & (counter < oneBits);
                counter = take ? hold : counter;
                std::memcpy (crushCounter.data() + 4 * q, &counter, sizeof (Bits));
                crushHeld[q] = take ? quantised[q] : crushHeld[q];
                y[q] = on ? crushHeld[q] : y[q];
            }
        }

        // Second pass: neighbours for Diffuse, Grit, tail limit, write-back and
        // the voices' share of the output.
        const float pre = 1.0f + 5.0f * driveSmoothed;
        const bool diffuseOn = couplingSmoothed > 0.001f && activeCount >= 2;
        const bool gritOn = driveSmoothed > 0.001f;

        if (diffuseOn)
        {
            const Bits takeBefore = { 3, 4, 5, 6 }, takeAfter = { 1, 2, 3, 4 };
            const VoiceFloats firstPass = y;
            const float c = couplingSmoothed;
            for (size_t q = 0; q < quads; ++q)
            {
                const Quad before = __builtin_shuffle (firstPass[(q + quads - 1) % quads], firstPass[q], takeBefore);
                const Quad after = __builtin_shuffle (firstPass[q], firstPass[(q + 1) % quads], takeAfter);
                y[q] = (1.0f - c) * y[q] + c * (before + after) * 0.5f;
            }
        }

        if (gritOn)
        {
            // The guard holds the loop gain of the tilted feedback at or below
            // 0.995, so Grit together with Tilt still lets the ring die.
            const Quad preQ = splat (pre), invPre = splat (1.0f / pre), ceiling = splat (1.0f + 0.25f * driveSmoothed);
            const Quad fb = splat (feedbackSmoothed), floorQ = splat (0.01f), guard = splat (0.995f);
            for (size_t q = 0; q < quads; ++q)
            {
                const Quad loopAbs = maxQuad (absQuad (fb * tiltMult[q]), floorQ);
                const Quad gritLimit = minQuad (ceiling, guard / loopAbs);
                y[q] = rationalTanhQuad (y[q] * preQ) * invPre * gritLimit;
            }
        }

        {
            const Quad fb = splat (feedbackSmoothed), xQ = splat (x), four = splat (4.0f), snap = splat (0.000001f);
            for (size_t q = 0; q < quads; ++q)
            {
                const Quad tg = tailGain[q], tt = tailTarget[q];
                Quad moved = tg + (tt - tg) * (tg <= tt ? rise : fall);
                moved = absQuad (tt - moved) < snap ? tt : moved;
                tailGain[q] = (activeMask[q] != zero && tg != tt) ? moved : tg;

                const Quad w = clampQuad (y[q], -four, four) * fb * tiltMult[q] * tailGain[q] + xQ;
                written[q] = w;

                const Quad pl = panL[q] + panIncL[q] * activeMask[q];
                const Quad pr = panR[q] + panIncR[q] * activeMask[q];
                panL[q] = pl;
                panR[q] = pr;

                sharesL[q] = w * gain[q] * pl * activeMask[q];
                sharesR[q] = w * gain[q] * pr * activeMask[q];
                imbalances[q] = (pl - pr) * gain[q] * activeMask[q];
            }
        }

        for (int i = 0; i < voices; ++i)
        {
            const auto v = (size_t) i;
            if (lane (activeMask, i) == 0.0f)
                continue;

            lines[v][(size_t) writeIndex[v]] = lane (written, i);
            writeIndex[v] = (writeIndex[v] + 1) & mask;
            if (filledCount[v] < mask)
                ++filledCount[v];
        }

        // Summed in voice order, as voice by voice; silent voices add zeros.
        float sumL = 0.0f, sumR = 0.0f, imbalance = 0.0f;
        for (int i = 0; i < voices; ++i)
        {
            sumL += lane (sharesL, i);
            sumR += lane (sharesR, i);
            imbalance += lane (imbalances, i);
        }

        const float half = x * imbalance * 0.5f;
        float outL = sumL - half;
        float outR = sumR + half;

        const float duckGain = 1.0f - std::min (4.0f * inputEnvelope, 1.0f) * duckSmoothed;

        outPowerL += coefOutPower * (outL * outL - outPowerL);
        outPowerR += coefOutPower * (outR * outR - outPowerR);
        balanceGainL += coefSlow * (balanceTargetL - balanceGainL);
        balanceGainR += coefSlow * (balanceTargetR - balanceGainR);

        outL = duckGain * normGainSmoothed * outL * balanceGainL;
        outR = duckGain * normGainSmoothed * outR * balanceGainR;

        if (following)
        {
            levelInPower += coefLevel * ((inL * inL + inR * inR) * 0.5f - levelInPower);
            levelOutPower += coefLevel * ((outL * outL + outR * outR) * 0.5f - levelOutPower);
            levelGain += coefSlow * (levelTarget - levelGain);
            outL *= levelGain;
            outR *= levelGain;
        }

        const float yL = 0.9995f * dcOutL + (outL - dcInL);
        dcOutL = yL;
        dcInL = outL;
        const float yR = 0.9995f * dcOutR + (outR - dcInR);
        dcOutR = yR;
        dcInR = outR;

        const float wetL = 2.0f * rationalTanh (0.5f * yL);
        const float wetR = 2.0f * rationalTanh (0.5f * yR);

        left[j] = inL * (1.0f - mixSmoothed) + wetL * mixSmoothed;
        right[j] = inR * (1.0f - mixSmoothed) + wetR * mixSmoothed;
    }

    for (int i = 0; i < voices; ++i)
    {
        if (panRamping[(size_t) i])
        {
            lane (panL, i) = lane (panEndL, i);
            lane (panR, i) = lane (panEndR, i);
        }
    }
}
