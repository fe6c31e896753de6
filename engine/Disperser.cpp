#include "engine/Disperser.h"

#include <algorithm>
#include <cmath>

namespace
{
    float levelCompensationFor (float amount) noexcept
    {
        return std::pow (10.0f, amount * -4.2f / 20.0f);
    }
}

Disperser::Disperser()
{
    inGain.fill (Lanes { 1.0f, 1.0f, 1.0f, 1.0f });
    twoK.fill (Lanes { 2.0f, 2.0f, 2.0f, 2.0f });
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
    ic1.fill (Lanes {});
    ic2.fill (Lanes {});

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

void Disperser::processSample (float& left, float& right) noexcept
{
    if (rampRemaining > 0)
    {
        current += step;
        if (--rampRemaining == 0)
            current = target;
        levelComp = levelCompensationFor (current);
    }

    const float level = (std::abs (left) + std::abs (right)) * 0.5f;
    envelope = level + (envelope - level) * (level > envelope ? attack : release);

    if (--updateCountdown <= 0)
    {
        updateCountdown = 16;
        updateCoefficients();
    }

    // The stage amount follows the ramp sample by sample, so the last stage's
    // weight glides and a stage joins or leaves only where its weight is 0.
    // A few stages above the last one run unheard, so that a stage joins with
    // states that already follow its input instead of ringing into the sound.
    const float stageAmount = 48.0f * current;
    stageCount = std::min (maxStages, (int) std::ceil (stageAmount));

    if (stageCount == 0)
        return;

    const int warm = std::min (maxStages, stageCount + warmStages);
    if (warm > readyStages)
        computeStages (readyStages, warm);

    const float lastWeight = std::clamp (stageAmount - (float) (stageCount - 1), 0.0f, 1.0f);

    typedef int32_t LaneBits __attribute__ ((vector_size (16)));
    const LaneBits magnitude = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    const Lanes tiny = { 1.0e-15f, 1.0e-15f, 1.0e-15f, 1.0e-15f };

    // The chain's own guard against denormals: states below 1e-15 become 0 (a NaN stays).
    auto flushTiny = [magnitude, tiny] (Lanes v)
    {
        const LaneBits small = (Lanes) ((LaneBits) v & magnitude) < tiny;
        return (Lanes) ((LaneBits) v & ~small);
    };

    Lanes x = { left, right, 0.0f, 0.0f };
    const int last = stageCount - 1;

    for (int i = 0; i < warm; ++i)
    {
        const auto n = (size_t) i;
        const Lanes s1 = ic1[n];
        const Lanes s2 = ic2[n];

        // bp = a1 ic1 + a2 (x - ic2), split so that the output waits on x only
        // through one multiply and one subtraction.
        const Lanes partial = a1[n] * s1 - a2[n] * s2;
        const Lanes bp = partial + a2[n] * x;
        ic1[n] = flushTiny (bp + bp - s1);
        ic2[n] = flushTiny (s2 + twoG[n] * bp); // 2 lp - ic2, with lp = ic2 + g bp

        Lanes y = inGain[n] * x - twoK[n] * partial; // x - 2k bp
        if (i == last && lastWeight < 1.0f)
            y = x + lastWeight * (y - x);
        if (i <= last)
            x = y;
    }

    left = x[0] * levelComp;
    right = x[1] * levelComp;
}

void Disperser::updateCoefficients() noexcept
{
    const float d = std::clamp (spread, 0.0f, 1.0f);
    const float octaves = 0.3f + 5.0f * d;
    const float q = 0.6f + 2.2f * (1.0f - d);
    const float centre = freq * std::pow (2.0f, std::min (3.0f * envelope, 1.0f) * 4.0f * std::clamp (zap, 0.0f, 1.0f));

    // Stages keep their coefficients while the band stays; stages that join
    // later get those of the same band.
    if (octaves != cachedOctaves || q != cachedQ || centre != cachedCentre)
    {
        cachedOctaves = octaves;
        cachedQ = q;
        cachedCentre = centre;
        readyStages = 0;
    }

    const int stages = std::min (maxStages, (int) std::ceil (48.0f * current) + warmStages);
    if (stages > readyStages)
        computeStages (readyStages, stages);
}

void Disperser::computeStages (int from, int to) noexcept
{
    if (cachedOctaves != bandRatioOctaves)
    {
        bandRatioOctaves = cachedOctaves;
        for (int i = 0; i < maxStages; ++i)
            bandRatio[(size_t) i] = std::pow (2.0f, ((float) i / 47.0f - 0.5f) * cachedOctaves);
    }

    const auto fmax = (float) (0.49 * sampleRate);
    const float damping = 1.0f / std::max (cachedQ, 0.05f);
    const double radiansPerHz = 3.141592653589793 / sampleRate;

    for (int i = from; i < to; ++i)
    {
        const auto n = (size_t) i;
        float f = cachedCentre * bandRatio[n];
        f = f > fmax ? fmax : std::max (f, 5.0f);

        const auto g = (float) std::tan (radiansPerHz * (double) f);
        const float c1 = 1.0f / (1.0f + g * (g + damping));
        const float c2 = g * c1;
        const float k2 = 2.0f * damping;
        const float gain = 1.0f - k2 * c2;
        const float g2 = 2.0f * g;
        a1[n] = Lanes { c1, c1, c1, c1 };
        a2[n] = Lanes { c2, c2, c2, c2 };
        twoK[n] = Lanes { k2, k2, k2, k2 };
        inGain[n] = Lanes { gain, gain, gain, gain };
        twoG[n] = Lanes { g2, g2, g2, g2 };
    }

    readyStages = std::max (readyStages, to);
}
