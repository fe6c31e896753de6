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

    // The damping low-pass and, when on, Thin's high-pass, at the frequency
    // where one sample turns by `back` (e^-jw).
    inline Slope loopFilters (Complex back, double sampleRate, float damping, float loopHp) noexcept
    {
        const Complex j (0.0, 1.0);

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

    // The bank's four-tap cubic read of a delay of d samples at w radians per
    // sample (`younger` = e^jw): taps at ages c + 1, c, c - 1, c - 2 with
    // c = ceil (d), weighted at t = c - d. For delays near each other the
    // oldest tap's turn is worked out again only when c moves.
    struct CubicReader
    {
        double w;
        Complex younger;
        double whole = -1.0;
        Complex oldest {};

        Slope at (double d) noexcept
        {
            const double c = std::ceil (d), t = c - d;
            if (c != whole)
            {
                whole = c;
                oldest = std::polar (1.0, -w * (c + 1.0));
            }
            const double t2 = t * t, t3 = t2 * t;
            const double weights[4] = { -0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0,
                                        -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2 };
            Complex tap = oldest;
            Slope r {};
            for (int k = 0; k < 4; ++k)
            {
                r.value += weights[k] * tap;
                r.slope += Complex (0.0, -(c + 1.0 - (double) k)) * weights[k] * tap;
                tap *= younger;
            }
            return r;
        }
    };

    inline Slope cubicRead (double w, double d, Complex younger) noexcept
    {
        CubicReader reader { w, younger };
        return reader.at (d);
    }

    inline Slope cubicRead (double w, double d) noexcept { return cubicRead (w, d, std::polar (1.0, w)); }

    // The read's taps for drawing its response at many points: the oldest
    // tap's age and the four weights, oldest first.
    struct CubicTaps
    {
        double oldest;
        double weights[4];
    };

    inline CubicTaps cubicTaps (double d) noexcept
    {
        const double c = std::ceil (d), t = c - d;
        const double t2 = t * t, t3 = t2 * t;
        return { c + 1.0, { -0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2 } };
    }

    // e^jw, e^2jw and e^3jw: the younger taps' turns against the oldest.
    struct TapTurns
    {
        Complex one, two, three;
    };

    inline TapTurns tapTurns (Complex younger) noexcept
    {
        const Complex two = younger * younger;
        return { younger, two, two * younger };
    }

    inline Complex cubicReadValue (const CubicTaps& taps, double w, const TapTurns& turns) noexcept
    {
        const auto& k = taps.weights;
        return std::polar (1.0, -w * taps.oldest) * (k[0] + k[1] * turns.one + k[2] * turns.two + k[3] * turns.three);
    }

    // Slope in w of ln |output DC blocker|^2 (pole 0.9995), halved; `back` is e^-jw.
    inline double dcBlockerTilt (Complex back) noexcept
    {
        const Complex j (0.0, 1.0);
        return std::real (j * back / (1.0 - back) - j * 0.9995 * back / (1.0 - 0.9995 * back));
    }

    // Half the slope in w of the heard level ln (|DC|^2 / |1 - g H R|^2) at w
    // for a read delay d: 0 on a peak or a dip.
    inline double levelSlope (CubicReader& reader, double d, double gain, const Slope& filters, double dcTilt) noexcept
    {
        const Slope read = reader.at (d);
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
// takes a few secant steps to where the level peaks: where the loop's gain
// falls with frequency the peak lies below the phase-aligned frequency. Echo
// adds whole periods of the voice frequency. Where no peak stands there (the
// filters swallow it, or the feedback is too weak to shape one) the
// phase-aligned delay is kept.
inline float resonantLoopDelaySamples (float stretch, float frequency, double sampleRate,
                                       float damping, float loopHp, float feedback) noexcept
{
    const double period = sampleRate / (double) frequency;
    const double w = twoPi * firstResonanceHz (frequency, feedback) / sampleRate;
    const double extra = (double) (std::max (stretch, 1.0f) - 1.0f) * period;
    const looptuning::Complex younger = std::polar (1.0, w), back = std::conj (younger);
    const auto filters = looptuning::loopFilters (back, sampleRate, damping, loopHp);

    // Phase aligned (the cubic read's own phase taken back too); negative
    // feedback: half a turn at the half frequency is the voice's period.
    const double aligned = period + std::arg (filters.value) / w;
    auto phaseAligned = [&] { return (float) (looptuning::readDelayFor (aligned, w) + extra); };
    if (std::abs (feedback) < 0.05f)
        return phaseAligned();

    const double tilt = looptuning::dcBlockerTilt (back);
    looptuning::CubicReader reader { w, younger };
    auto slopeAt = [&] (double d) { return looptuning::levelSlope (reader, d, (double) feedback, filters, tilt); };

    // Moving the loop longer slides the peak down, so at a peak the slope
    // falls as the delay grows; at a dip it rises.
    const double reach = 0.25 * period, tolerance = 1.0e-5 * std::max (period, 10.0);
    double before = aligned - 1.0e-3, slopeBefore = slopeAt (before);
    double d = aligned, slope = slopeAt (d);
    for (int step = 0; step < 10; ++step)
    {
        const double change = (slope - slopeBefore) / (d - before);
        if (! (change < 0.0))
            return phaseAligned();

        const double move = std::clamp (-slope / change, -0.125 * period, 0.125 * period);
        before = d;
        slopeBefore = slope;
        d += move;
        if (! (std::abs (d - aligned) < reach) || d < 1.0)
            return phaseAligned();
        if (std::abs (move) < tolerance)
            return (float) (d + extra);
        slope = slopeAt (d);
    }
    return phaseAligned();
}
