#pragma once

// The delay a voice's loop reads so that the resonances heard - the peaks of
// the ring's spectrum - fall on the series of the pitch that was set. Shared
// by the comb bank and the curve display. Plain functions of their inputs.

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

    // The loop filters' one-pole steps: the damping low-pass and, when on,
    // Thin's high-pass (one minus a low-pass).
    struct FilterSteps
    {
        double low, thin;
        bool thinOn;
    };

    inline FilterSteps filterSteps (double sampleRate, float damping, float loopHp) noexcept
    {
        const bool thinOn = loopHp > 0.001f;
        return { loopFilterCoefficient (dampingCutoffHz (damping, sampleRate), sampleRate),
                 thinOn ? loopFilterCoefficient (thinCutoffHz (loopHp), sampleRate) : 0.0, thinOn };
    }

    // The loop filters at the frequency where one sample turns by `back` (e^-jw).
    inline Slope loopFilters (Complex back, const FilterSteps& steps) noexcept
    {
        const Complex j (0.0, 1.0);

        // b / (1 - a e^-jw) and its slope -j a b e^-jw / (1 - a e^-jw)^2.
        auto onePole = [&] (double b)
        {
            const Complex den = 1.0 - (1.0 - b) * back;
            const Complex value = b / den;
            return Slope { value, -j * (1.0 - b) * value * back / den };
        };

        Slope h = onePole (steps.low);
        if (steps.thinOn)
        {
            const Slope low = onePole (steps.thin);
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

namespace looptuning
{
    // A voice's resonance series: member n at first x (1 + step n) Hz (k f for
    // positive feedback, the odd multiples of f / 2 for negative).
    struct Series
    {
        double first, step;

        double hz (double n) const noexcept { return first * (1.0 + step * n); }
        double index (double hz) const noexcept { return (hz / first - 1.0) / step; }
    };

    inline Series resonanceSeries (float frequency, float feedback) noexcept
    {
        return { firstResonanceHz (frequency, feedback), feedback < 0.0f ? 2.0 : 1.0 };
    }

    // The damping low-pass and Thin's high-pass as the gain of their product:
    // with c = cos w and poles a (low-pass) and h (high-pass),
    // |LP HP|^2 = n (1 - c) / ((1 + a^2 - 2ac) (1 + h^2 - 2hc)).
    struct PassBand
    {
        double a, h, n;

        explicit PassBand (const FilterSteps& steps) noexcept
            : a (1.0 - steps.low), h (1.0 - steps.thin), n (2.0 * steps.low * steps.low * h * h)
        {
        }

        // Radians per sample where the band passes the most: the slope in c
        // vanishes where (c - 1)^2 = 1 - K; without that point the gain rises
        // all the way to half the rate.
        double widest() const noexcept
        {
            const double low = 1.0 + a * a, high = 1.0 + h * h;
            const double k = (2.0 * a * high + 2.0 * h * low - low * high) / (4.0 * a * h);
            const double c = 1.0 - std::sqrt (std::max (1.0 - k, 0.0));
            return k < 1.0 && c > -1.0 ? std::acos (c) : 0.5 * twoPi;
        }

        double gainAt (double w) const noexcept
        {
            const double c = std::cos (w);
            return std::sqrt (n * (1.0 - c) / ((1.0 + a * a - 2.0 * a * c) * (1.0 + h * h - 2.0 * h * c)));
        }

        // Radians per sample either side of the widest point where the gain
        // is `gain`: the roots in c of n (1 - c) = gain^2 (...)(...), lower
        // frequency (larger c) first; the whole band when it never falls so low.
        std::pair<double, double> edges (double gain) const noexcept
        {
            const double g2 = gain * gain, low = 1.0 + a * a, high = 1.0 + h * h;
            const double qa = 4.0 * a * h * g2, qb = n - 2.0 * g2 * (a * high + h * low), qc = g2 * low * high - n;
            const double root = std::sqrt (std::max (qb * qb - 4.0 * qa * qc, 0.0));
            const double upper = (-qb + root) / (2.0 * qa), lower = (-qb - root) / (2.0 * qa);
            return { std::acos (std::clamp (upper, -1.0, 1.0)), std::acos (std::clamp (lower, -1.0, 1.0)) };
        }
    };

    // Read delay that puts the peak of the loop's resonance at `hz` (a member
    // of its series), as heard through the output DC blocker. Starts where the
    // loop filters' phase lines up there and takes a few secant steps to where
    // the level peaks: where the loop's gain falls with frequency the peak
    // lies below the phase-aligned frequency. Where no peak stands there (the
    // feedback is too weak to shape one) the phase-aligned delay is kept.
    inline double peakDelay (double period, double hz, double sampleRate, const FilterSteps& steps, float feedback) noexcept
    {
        const double w = twoPi * hz / sampleRate;
        const Complex younger = std::polar (1.0, w), back = std::conj (younger);
        const auto filters = loopFilters (back, steps);

        // Phase aligned (the cubic read's own phase taken back too): whole
        // turns at w, or, for negative feedback, a half more.
        const double aligned = period + std::arg (filters.value) / w;
        auto phaseAligned = [&] { return readDelayFor (aligned, w); };
        if (std::abs (feedback) < 0.05f)
            return phaseAligned();

        const double tilt = dcBlockerTilt (back);
        CubicReader reader { w, younger };
        auto slopeAt = [&] (double d) { return levelSlope (reader, d, (double) feedback, filters, tilt); };

        // Moving the loop longer slides the peak down, so at a peak the slope
        // falls as the delay grows; at a dip it rises. The steps stay within a
        // fraction of a turn at w (of the period, for the first resonance).
        const double turn = std::min (period, sampleRate / hz);
        const double reach = 0.25 * turn, tolerance = 1.0e-5 * std::max (period, 10.0);
        double before = aligned - 1.0e-3, slopeBefore = slopeAt (before);
        double d = aligned, slope = slopeAt (d);
        for (int step = 0; step < 10; ++step)
        {
            const double change = (slope - slopeBefore) / (d - before);
            if (! (change < 0.0))
                return phaseAligned();

            const double move = std::clamp (-slope / change, -0.125 * turn, 0.125 * turn);
            before = d;
            slopeBefore = slope;
            d += move;
            if (! (std::abs (d - aligned) < reach) || d < 1.0)
                return phaseAligned();
            if (std::abs (move) < tolerance)
                return d;
            slope = slopeAt (d);
        }
        return phaseAligned();
    }

    // A member of the series as the loop filters shape it: the loop's gain
    // there (|g| |LP HP|), the height of its peak when its phase lines up,
    // heard through the output DC blocker (|DC| / (1 - loop gain)), and the
    // filters' group delay there, which adds to the loop's length in how far
    // the peak moves with the delay.
    struct MemberShape
    {
        double loop, height, lag;
    };

    inline MemberShape memberShape (double hz, double gain, double sampleRate, const FilterSteps& steps) noexcept
    {
        const Complex back = std::polar (1.0, -twoPi * hz / sampleRate);
        const auto filters = loopFilters (back, steps);
        const double dc = std::abs ((1.0 - back) / (1.0 - 0.9995 * back));
        const double loop = gain * std::abs (filters.value);
        return { loop, dc / std::max (1.0 - loop, 1.0e-9), -std::imag (filters.slope / filters.value) };
    }

    // Loop gain x at which a peak stands 3 dB over the dips beside it:
    // (1 + x) / (1 - x) = sqrt 2.
    constexpr double standingLoopGain = 0.17157288;
}

// Read delay in samples (before the bank's clamp) that puts the voice's
// resonances on its series (k f for positive feedback, the odd multiples of
// f / 2 for negative), as heard. Echo adds whole periods of the voice
// frequency.
//
// Without Thin the loop passes the most at the bottom: the first resonance
// is the loudest and its peak is put on its place. Thin thins the low
// resonances away and leads their phase (most near its cut-off), which pulls
// them sharp: a loop lined up on a resonance it has thinned leaves the whole
// series above it flat. So the loop lines up on the member where its filters
// pass the most, which carries the pitch, and leans towards the lowest and
// the highest members that still stand within 3 dB of it as far as evens out
// their heard mistunings, the loudest's counted five times (a listener
// forgives the weaker peaks five times as much). The loudest never moves
// more than 5 cents for it.
inline float resonantLoopDelaySamples (float stretch, float frequency, double sampleRate,
                                       float damping, float loopHp, float feedback) noexcept
{
    const double period = sampleRate / (double) frequency;
    const double extra = (double) (std::max (stretch, 1.0f) - 1.0f) * period;
    const auto series = looptuning::resonanceSeries (frequency, feedback);
    const auto steps = looptuning::filterSteps (sampleRate, damping, loopHp);
    auto delayAt = [&] (double n) { return looptuning::peakDelay (period, series.hz (n), sampleRate, steps, feedback); };
    if (! steps.thinOn)
        return (float) (delayAt (0.0) + extra);

    const looptuning::PassBand band (steps);
    const double toHz = sampleRate / twoPi;
    const double highest = std::max (std::floor (series.index (0.45 * sampleRate)), 0.0);
    const double gain = std::abs ((double) feedback);
    auto shape = [&] (double n) { return looptuning::memberShape (series.hz (n), gain, sampleRate, steps); };

    // The loudest member: of the two either side of where the filters pass
    // the most, the one they pass more.
    const double widest = series.index (band.widest() * toHz);
    const double below = std::clamp (std::floor (widest), 0.0, highest), above = std::min (below + 1.0, highest);
    auto passes = [&] (double n) { return band.gainAt (twoPi * series.hz (n) / sampleRate); };
    const double loudest = passes (above) > passes (below) ? above : below;
    const double delay = delayAt (loudest);

    // The members at the ends of the band that matters: peaks that stand
    // and reach within 3 dB of the loudest. From where the filters' gain
    // allows both, checked against the full shape.
    const auto top = shape (loudest);
    if (top.loop < looptuning::standingLoopGain)
        return (float) (delay + extra);
    const double least = top.height * 0.70710678;
    auto counts = [&] (double n)
    {
        const auto member = shape (n);
        return member.height >= least && member.loop >= looptuning::standingLoopGain;
    };
    const double edgeGain = std::max (1.0 - 1.41421356 * (1.0 - top.loop), looptuning::standingLoopGain) / gain;
    const auto [lowEdge, highEdge] = band.edges (edgeGain);
    double lowest = std::clamp (std::ceil (series.index (lowEdge * toHz)), 0.0, loudest);
    while (lowest > 0.0 && counts (lowest - 1.0))
        lowest -= 1.0;
    while (lowest < loudest && ! counts (lowest))
        lowest += 1.0;
    double uppermost = std::clamp (std::floor (series.index (highEdge * toHz)), loudest, highest);
    while (uppermost < highest && counts (uppermost + 1.0))
        uppermost += 1.0;
    while (uppermost > loudest && ! counts (uppermost))
        uppermost -= 1.0;
    if (lowest == loudest && uppermost == loudest)
        return (float) (delay + extra);

    // A peak moves with the delay in proportion to its frequency over the
    // loop's length there (the delay and the filters' group delay). Each
    // member's mistuning, weighted by the listener's tolerance, is then a
    // line through its own delay; the loop takes the length where the
    // weighted worst of the three is least, where two of them cross.
    struct Line
    {
        double delay, slope;
        double at (double d) const noexcept { return std::abs (d - delay) * slope; }
    };
    auto line = [&] (double memberDelay, double lag, double tolerance) { return Line { memberDelay, 1.0 / ((memberDelay + lag) * tolerance) }; };
    const Line lines[3] = { line (delay, top.lag, 5.0),
                            lowest < loudest ? line (delayAt (lowest), shape (lowest).lag, 25.0) : Line { delay, 0.0 },
                            uppermost > loudest ? line (delayAt (uppermost), shape (uppermost).lag, 25.0) : Line { delay, 0.0 } };
    auto worst = [&] (double d) { return std::max ({ lines[0].at (d), lines[1].at (d), lines[2].at (d) }); };
    double best = delay;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
        {
            const double weights = lines[i].slope + lines[j].slope;
            if (weights > 0.0)
            {
                const double crossing = (lines[i].slope * lines[i].delay + lines[j].slope * lines[j].delay) / weights;
                if (worst (crossing) < worst (best))
                    best = crossing;
            }
        }
    const double most = delay * 0.0028922; // 5 cents
    return (float) (std::clamp (best, delay - most, delay + most) + extra);
}
