#include "engine/Disperser.h"

#include <algorithm>
#include <cmath>

namespace
{
    float levelCompensationFor (float amount) noexcept
    {
        return std::pow (10.0f, amount * -4.2f / 20.0f);
    }

    float flushTiny (float v) noexcept
    {
        return std::abs (v) < 1.0e-15f ? 0.0f : v;
    }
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
    for (auto& s : stages)
        s.ic1 = s.ic2 = 0.0f;

    envelope = 0.0f;
    current = target = std::clamp (amount, 0.0f, 1.0f);
    levelComp = levelCompensationFor (current);
    rampRemaining = 0;
    updateCountdown = 0;
    cachedStages = -1.0f;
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

void Disperser::processSample (float& left, float& right) noexcept
{
    if (rampRemaining > 0)
    {
        current += step;
        if (--rampRemaining == 0)
            current = target;
        levelComp = levelCompensationFor (current);
    }

    const float x = (std::abs (left) + std::abs (right)) * 0.5f;
    envelope = x + (envelope - x) * (x > envelope ? attack : release);

    if (--updateCountdown <= 0)
    {
        updateCountdown = 16;
        updateCoefficients();
    }

    if (stageCount == 0)
        return;

    auto run = [this] (float x, SvfStage* chain)
    {
        for (int i = 0; i < stageCount; ++i)
        {
            auto& s = chain[i];
            const float bp = s.a1 * s.ic1 + s.a2 * (x - s.ic2);
            const float lp = s.ic2 + s.a2 * s.ic1 + s.a3 * (x - s.ic2);
            s.ic1 = flushTiny (2.0f * bp - s.ic1);
            s.ic2 = flushTiny (2.0f * lp - s.ic2);
            float y = x - 2.0f * s.k * bp;
            if (weight[(size_t) i] < 1.0f)
                y = x + weight[(size_t) i] * (y - x);
            x = y;
        }
        return x;
    };

    left = run (left, stages.data()) * levelComp;
    right = run (right, stages.data() + maxStages) * levelComp;
}

void Disperser::updateCoefficients() noexcept
{
    const float stageAmount = 48.0f * current;
    stageCount = std::min (48, (int) std::ceil (stageAmount));

    const float d = std::clamp (spread, 0.0f, 1.0f);
    const float octaves = 0.3f + 5.0f * d;
    const float q = 0.6f + 2.2f * (1.0f - d);
    const float centre = freq * std::pow (2.0f, std::min (3.0f * envelope, 1.0f) * 4.0f * std::clamp (zap, 0.0f, 1.0f));

    if (stageAmount == cachedStages && octaves == cachedOctaves && q == cachedQ && centre == cachedCentre)
        return;

    cachedStages = stageAmount;
    cachedOctaves = octaves;
    cachedQ = q;
    cachedCentre = centre;

    if (stageCount == 0)
        return;

    const auto fmax = (float) (0.49 * sampleRate);
    const float k = 1.0f / std::max (q, 0.05f);

    for (int i = 0; i < stageCount; ++i)
    {
        weight[(size_t) i] = std::clamp (stageAmount - (float) i, 0.0f, 1.0f);

        float f = centre * std::pow (2.0f, ((float) i / 47.0f - 0.5f) * octaves);
        f = f > fmax ? fmax : std::max (f, 5.0f);

        const auto g = (float) std::tan (3.141592653589793 * (double) f / sampleRate);
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;

        for (auto* s : { &stages[(size_t) i], &stages[(size_t) (i + maxStages)] })
        {
            s->a1 = a1;
            s->a2 = a2;
            s->a3 = a3;
            s->k = k;
        }
    }
}
