#include "engine/CombBank.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float hilbertCoefficients[8] = { 0.4794009f, 0.8762185f, 0.9765975f, 0.9974992f,
                                               0.1617585f, 0.7330289f, 0.9453496f, 0.9905992f };
    constexpr double twoPi = 6.283185307179586;

}

CombBank::CombBank()
{
    for (auto& v : voices)
        for (size_t k = 0; k < 8; ++k)
            v.hilbert[k].coef = hilbertCoefficients[k];

    table = makeVoiceRandomTable (1);
}

void CombBank::CombVoice::forgetRing() noexcept
{
    filledCount = 0;
    crushCounter = 0;
    crushHeld = 0.0f;
    disperseIn = disperseOut = 0.0f;
    dampState = thinState = 0.0f;
    tailGain = tailTarget = 1.0f;
    active = false;
    for (auto& h : hilbert)
        h.x1 = h.x2 = h.y1 = h.y2 = 0.0f;
    spiralPrev = 0.0f;
}

void CombBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    int32_t length = 1;
    while (length < (int32_t) (2.6 * sampleRate) + 16)
        length *= 2;
    mask = length - 1;

    for (auto& v : voices)
    {
        v.line.assign ((size_t) length, 0.0f);
        v.writeIndex = 0;
        v.forgetRing();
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
    dirty = true;
}

void CombBank::clear() noexcept
{
    for (auto& v : voices)
        v.forgetRing();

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
    for (auto& v : voices)
        std::fill (v.line.begin(), v.line.end(), 0.0f);

    clear();
}

void CombBank::process (float* left, float* right, int numSamples, const CombSettings& s) noexcept
{
    // Not prepared yet: no lines to run, so the audio passes unchanged.
    if (mask == 0 || numSamples <= 0)
        return;

    const float cP = s.fastParams ? coefFast : coefSlow;
    const float cD = s.fastDelay ? coefFast : coefSlow;

    if (s.genome != lastGenome || dirty)
    {
        table = makeVoiceRandomTable (s.genome);
        lastGenome = s.genome;
    }

    const float dampStep = loopFilterCoefficient (dampingCutoffHz (s.damping, sampleRate), sampleRate);
    const float thinStep = loopFilterCoefficient (thinCutoffHz (s.loopHp), sampleRate);
    const float maxDelay = std::min ((float) (2.6 * sampleRate), (float) (mask - 4));

    std::array<float, combVoiceCount> freqs {};
    int sounding = 0;

    for (int i = 0; i < combVoiceCount; ++i)
    {
        auto& v = voices[(size_t) i];
        freqs[(size_t) i] = voiceFrequency (i, s.freq, s.spread, table.detune[(size_t) i], sampleRate);
        v.gainTarget = i < s.density ? voicingGain (s.voicing, freqs[(size_t) i]) : 0.0f;
        if (v.gainTarget > 0.0f)
            ++sounding;
    }

    int rank = 0;

    for (int i = 0; i < combVoiceCount; ++i)
    {
        auto& v = voices[(size_t) i];

        v.delayTarget = std::clamp (loopDelaySamples (s.stretch, freqs[(size_t) i], sampleRate), 3.0f, maxDelay);

        const float tilted = tiltedFeedback (i, s.feedback, s.density, s.tilt);
        v.tiltMult = s.feedback == 0.0f ? 1.0f : tilted / s.feedback;

        v.tailTarget = 1.0f;
        if (tailSeconds > 0.0f)
        {
            // Grit's guard limits the tilted loop gain, as in the loop itself.
            float loopGain = std::abs (v.tiltMult * s.feedback);
            if (s.drive > 0.001f)
                loopGain *= std::min (0.995f / std::max (loopGain, 0.01f), 1.0f + 0.25f * s.drive);

            const auto limit = (float) std::exp (-6.9077554 * (double) v.delay / ((double) tailSeconds * sampleRate));
            if (loopGain > limit)
                v.tailTarget = limit / loopGain;
        }

        if (v.gainTarget > 0.0f)
        {
            constexpr float quarterPi = 0.78539816f;
            const float angle = (sounding % 2 == 1 && rank == sounding - 1)
                                    ? quarterPi
                                    : (std::clamp (table.side[(size_t) rank] * s.stereo, -1.0f, 1.0f) + 1.0f) * quarterPi;
            const float polarity = (rank % 4) < 2 ? 1.0f : -1.0f;
            v.panTargetL = std::cos (angle) * 1.41421f * polarity;
            v.panTargetR = std::sin (angle) * 1.41421f * polarity;
            ++rank;
        }

        if (dirty)
        {
            v.delay = v.delayTarget;
            v.gain = v.gainTarget;
            v.panL = v.panTargetL;
            v.panR = v.panTargetR;
            v.driftPhase = table.driftPhase[(size_t) i];
        }

        const auto phaseStep = (float) ((double) table.driftRate[(size_t) i] * twoPi * (2.2 * (double) s.drift + 0.3) / sampleRate);
        v.driftPhase += phaseStep * (float) numSamples;
        if (v.driftPhase > 6.2831855f)
            v.driftPhase -= 6.2831855f;
        v.driftMult = driftMultiplier (v.driftPhase, s.drift);

        if (v.panL != v.panTargetL || v.panR != v.panTargetR)
        {
            const float q = std::min (panRate * (float) numSamples, 1.0f);
            float endL = v.panL + q * (v.panTargetL - v.panL);
            float endR = v.panR + q * (v.panTargetR - v.panR);
            if (std::abs (v.panTargetL - endL) < 0.00001f && std::abs (v.panTargetR - endR) < 0.00001f)
            {
                endL = v.panTargetL;
                endR = v.panTargetR;
            }
            v.panIncL = (endL - v.panL) / (float) numSamples;
            v.panIncR = (endR - v.panR) / (float) numSamples;
            v.panEndL = endL;
            v.panEndR = endR;
            v.panRamping = true;
        }
        else
        {
            v.panRamping = false;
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

    const auto spiralStep = (float) ((double) (s.shift * std::abs (s.shift) * 30.0f) * twoPi / sampleRate);
    const bool spiralOn = std::abs (s.shift) > 0.001f;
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
    const int32_t rustHold = (int32_t) (15.0f * s.crush * s.crush) + 1;
    const bool thinOn = s.loopHp > 0.001f;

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
            const float c = std::cos (spiralStep), sn = std::sin (spiralStep);
            const float re = phasorRe * c - phasorIm * sn;
            const float im = phasorRe * sn + phasorIm * c;
            phasorRe = re;
            phasorIm = im;
        }

        std::array<float, combVoiceCount> y {};
        int activeCount = 0;

        for (int i = 0; i < combVoiceCount; ++i)
        {
            auto& v = voices[(size_t) i];
            v.gain += (v.gainTarget - v.gain) * coefGain;

            if (v.gainTarget == 0.0f && v.gain < 0.0001f)
            {
                y[(size_t) i] = 0.0f;
                if (v.active)
                {
                    v.forgetRing();
                    v.delay = v.delayTarget;
                }
                continue;
            }

            v.active = true;
            v.delay += (v.delayTarget - v.delay) * cD;
            const float d = std::clamp (v.delay * bendFactor * v.driftMult, 3.0f, maxDelay);

            float out = 0.0f;
            if (d + 2.0f < (float) v.filledCount)
            {
                // Whole and fractional parts kept apart: a single float position
                // would lose the fraction once the write index grows large.
                const auto whole = (int32_t) d;
                const float frac = d - (float) whole;
                int32_t i0 = v.writeIndex - whole;
                float t = 0.0f;
                if (frac > 0.0f)
                {
                    i0 -= 1;
                    t = 1.0f - frac;
                }

                const float* line = v.line.data();
                const float x0 = line[(i0 - 1) & mask];
                const float x1 = line[i0 & mask];
                const float x2 = line[(i0 + 1) & mask];
                const float x3 = line[(i0 + 2) & mask];
                out = (((0.5f * (x3 - x0) + 1.5f * (x1 - x2)) * t + (x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3)) * t + 0.5f * (x2 - x0)) * t + x1;
            }

            if (std::abs (disperseSmoothed) > 0.001f)
            {
                const float o = disperseSmoothed * (out - v.disperseOut) + v.disperseIn;
                v.disperseIn = out;
                v.disperseOut = o;
                out = o;
            }

            v.dampState += (out - v.dampState) * dampStep;
            out = v.dampState;

            if (thinOn)
            {
                v.thinState += (out - v.thinState) * thinStep;
                out = v.dampState - v.thinState;
            }

            if (spiralOn)
            {
                float a = out, b = out;
                for (size_t k = 0; k < 4; ++k)
                {
                    auto& h = v.hilbert[k];
                    const float o = h.coef * (a + h.y2) - h.x2;
                    h.x2 = h.x1; h.x1 = a; h.y2 = h.y1; h.y1 = o;
                    a = o;
                }
                for (size_t k = 4; k < 8; ++k)
                {
                    auto& h = v.hilbert[k];
                    const float o = h.coef * (b + h.y2) - h.x2;
                    h.x2 = h.x1; h.x1 = b; h.y2 = h.y1; h.y1 = o;
                    b = o;
                }
                // Sign chosen so that a positive shift moves every partial up.
                out = phasorRe * v.spiralPrev + phasorIm * b;
                v.spiralPrev = a;
            }

            ++activeCount;

            if (rustOn)
            {
                if (--v.crushCounter < 1)
                {
                    v.crushCounter = rustHold;
                    v.crushHeld = std::round (out * rustLevels) / rustLevels;
                }
                out = v.crushHeld;
            }

            y[(size_t) i] = out;
        }

        float sumL = 0.0f, sumR = 0.0f, imbalance = 0.0f;
        const float pre = 1.0f + 5.0f * driveSmoothed;
        const float gritCeiling = 1.0f + 0.25f * driveSmoothed;
        const bool diffuseOn = couplingSmoothed > 0.001f && activeCount >= 2;
        const bool gritOn = driveSmoothed > 0.001f;

        for (int i = 0; i < combVoiceCount; ++i)
        {
            auto& v = voices[(size_t) i];
            if (! v.active)
                continue;

            float val = y[(size_t) i];

            if (diffuseOn)
                val = (1.0f - couplingSmoothed) * val
                    + couplingSmoothed * (y[(size_t) ((i + 15) % 16)] + y[(size_t) ((i + 1) % 16)]) * 0.5f;

            if (gritOn)
            {
                // The guard holds the loop gain of the tilted feedback at or below
                // 0.995, so Grit together with Tilt still lets the ring die.
                const float loopAbs = std::max (std::abs (feedbackSmoothed * v.tiltMult), 0.01f);
                const float gritLimit = std::min (gritCeiling, 0.995f / loopAbs);
                val = rationalTanh (val * pre) / pre * gritLimit;
            }

            if (v.tailGain != v.tailTarget)
            {
                v.tailGain += (v.tailTarget - v.tailGain) * (v.tailGain <= v.tailTarget ? coefTailRise : coefTailFall);
                if (std::abs (v.tailTarget - v.tailGain) < 0.000001f)
                    v.tailGain = v.tailTarget;
            }

            const float w = std::clamp (val, -4.0f, 4.0f) * feedbackSmoothed * v.tiltMult * v.tailGain + x;
            v.line[(size_t) v.writeIndex] = w;
            v.writeIndex = (v.writeIndex + 1) & mask;
            if (v.filledCount < mask)
                ++v.filledCount;

            if (v.panRamping)
            {
                v.panL += v.panIncL;
                v.panR += v.panIncR;
            }

            sumL += w * v.gain * v.panL;
            sumR += w * v.gain * v.panR;
            imbalance += (v.panL - v.panR) * v.gain;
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

    for (auto& v : voices)
    {
        if (v.panRamping)
        {
            v.panL = v.panEndL;
            v.panR = v.panEndR;
        }
    }
}
