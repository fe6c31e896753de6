#pragma once

// The delay a voice's loop reads so that its first resonance - the peak of the
// ring's spectrum - falls on the pitch that was set. Shared by the comb bank
// and the curve display. Plain functions of their inputs.

#include "engine/CombBankRules.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace looptuning
{
    using Complex = std::complex<double>;

    // A response and its slope in w (radians per sample).
    struct Slope
    {
        Complex value, slope;
    };

    // The damping low-pass and, when on, Thin's high-pass, at w radians per sample.
    inline Slope loopFilters (double w, double sampleRate, float damping, float loopHp) noexcept
    {
        const Complex back = std::polar (1.0, -w), j (0.0, 1.0);

        // b / (1 - a e^-jw) and its slope -j a b e^-jw / (1 - a e^-jw)^2.
        auto onePole = [&] (double b)
        {
            const Complex den = 1.0 - (1.0 - b) * back;
            const Complex value = b / den;
            return Slope { value, -j * (1.0 - b) * value * back / den };
        };

        Slope h = onePole (loopFilterCoefficient (dampingCutoffHz (damping, sampleRate), sampleRate));
        if (loopHp > 0.001f)
        {
            const Slope low = onePole (loopFilterCoefficient (thinCutoffHz (loopHp), sampleRate));
            h = { h.value * (1.0 - low.value), h.slope * (1.0 - low.value) - h.value * low.slope };
        }
        return h;
    }

    // The bank's four-tap cubic read of a delay of d samples: taps at ages
    // c + 1, c, c - 1, c - 2 with c = ceil (d), weighted at t = c - d.
    inline Slope cubicRead (double w, double d) noexcept
    {
        const double c = std::ceil (d), t = c - d;
        const double t2 = t * t, t3 = t2 * t;
        const double weights[4] = { -0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0,
                                    -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2 };
        const Complex younger = std::polar (1.0, w);
        Complex tap = std::polar (1.0, -w * (c + 1.0));
        Slope r {};
        for (int k = 0; k < 4; ++k)
        {
            r.value += weights[k] * tap;
            r.slope += Complex (0.0, -(c + 1.0 - (double) k)) * weights[k] * tap;
            tap *= younger;
        }
        return r;
    }

    // Slope in w of ln |output DC blocker|^2 (pole 0.9995), halved.
    inline double dcBlockerTilt (double w) noexcept
    {
        const Complex back = std::polar (1.0, -w), j (0.0, 1.0);
        return std::real (j * back / (1.0 - back) - j * 0.9995 * back / (1.0 - 0.9995 * back));
    }

    // Half the slope in w of the heard level ln (|DC|^2 / |1 - g H R|^2) at w
    // for a read delay d: 0 on a peak or a dip.
    inline double levelSlope (double w, double d, double gain, const Slope& filters, double dcTilt) noexcept
    {
        const Slope read = cubicRead (w, d);
        const Complex loop = gain * filters.value * read.value;
        const Complex loopSlope = gain * (filters.slope * read.value + filters.value * read.slope);
        const Complex gap = 1.0 - loop;
        return dcTilt + std::real (std::conj (gap) * loopSlope) / std::norm (gap);
    }

    // Read delay whose cubic read has, at w, the phase of an exact delay of
    // `wanted` samples (the read lags or leads a little at high frequencies).
    inline double readDelayFor (double wanted, double w) noexcept
    {
        double d = wanted;
        for (int pass = 0; pass < 3; ++pass)
        {
            const Complex read = cubicRead (w, d).value * std::polar (1.0, w * d);
            d = wanted - std::clamp (-std::arg (read) / w, -0.5, 0.5);
        }
        return d;
    }
}

// Frequency of a voice's first resonance: the voice frequency for positive
// feedback; half of it for negative feedback, whose loop rings on the odd
// partials of that half.
inline double firstResonanceHz (float frequency, float feedback) noexcept
{
    return feedback < 0.0f ? 0.5 * (double) frequency : (double) frequency;
}

// Read delay in samples (before the bank's clamp) that puts the peak of the
// voice's first resonance, as heard through the output DC blocker, on
// firstResonanceHz. Starts where the loop filters' phase lines up there and
// takes a few Newton steps to where the level peaks: where the loop's gain
// falls with frequency the peak lies below the phase-aligned frequency. Echo
// adds whole periods of the voice frequency. Where no peak stands there (the
// filters swallow it, or the feedback is too weak to shape one) the
// phase-aligned delay is kept.
inline float resonantLoopDelaySamples (float stretch, float frequency, double sampleRate,
                                       float damping, float loopHp, float feedback) noexcept
{
    const double period = sampleRate / (double) frequency;
    const double resonance = firstResonanceHz (frequency, feedback);
    const double w = twoPi * resonance / sampleRate;
    const double extra = (double) (std::max (stretch, 1.0f) - 1.0f) * period;

    // Negative feedback: half a turn at the half frequency is the voice's period.
    const double aligned = period - loopFilterPhaseDelaySamples ((float) resonance, sampleRate, damping, loopHp);
    const double start = looptuning::readDelayFor (aligned, w);
    if (std::abs (feedback) < 0.05f)
        return (float) (start + extra);

    const auto filters = looptuning::loopFilters (w, sampleRate, damping, loopHp);
    const double tilt = looptuning::dcBlockerTilt (w);
    auto slopeAt = [&] (double d) { return looptuning::levelSlope (w, d, (double) feedback, filters, tilt); };

    // Moving the loop longer slides the peak down, so at a peak the slope
    // falls as the delay grows; at a dip it rises.
    const double limit = 0.25 * period, probe = 1.0e-3;
    double d = start;
    for (int step = 0; step < 8; ++step)
    {
        const double s = slopeAt (d);
        const double change = (slopeAt (d + probe) - s) / probe;
        if (! (change < 0.0))
            return (float) (start + extra);

        const double move = std::clamp (-s / change, -0.125 * period, 0.125 * period);
        d += move;
        if (! (std::abs (d - start) < limit) || d < 1.0)
            return (float) (start + extra);
        if (std::abs (move) < 1.0e-5)
            return (float) (d + extra);
    }
    return (float) (start + extra);
}
