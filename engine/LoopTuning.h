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

    // Complex products and squared magnitudes spelled out. The operands are
    // always finite, so std::complex's guards against infinities (and its
    // magnitude's guard against overflow) cost time for nothing.
    inline Complex times (Complex x, Complex y) noexcept
    {
        return { x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real() };
    }

    inline double squared (Complex x) noexcept { return x.real() * x.real() + x.imag() * x.imag(); }

    // -j x.
    inline Complex turnedBack (Complex x) noexcept { return { x.imag(), -x.real() }; }

    // The loop filters at the frequency where one sample turns by `younger` (e^jw).
    inline Slope loopFilters (Complex younger, const FilterSteps& steps) noexcept
    {
        // b / (1 - m e^-jw) with m = 1 - b, and its slope -j m e^-jw b / (1 - m e^-jw)^2.
        auto onePole = [&] (double b)
        {
            const double m = 1.0 - b;
            const Complex den (1.0 - m * younger.real(), m * younger.imag());
            const double size = squared (den);
            const Complex value = (b / size) * std::conj (den);
            const Complex slope = (m / size) * times (times (value, std::conj (younger)), std::conj (den));
            return Slope { value, turnedBack (slope) };
        };

        Slope h = onePole (steps.low);
        if (steps.thinOn)
        {
            const Slope low = onePole (steps.thin);
            const Complex high = 1.0 - low.value;
            h = { times (h.value, high), times (h.slope, high) - times (h.value, low.slope) };
        }
        return h;
    }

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

    // Slope in w of ln |output DC blocker|^2 (pole p = 0.9995), halved, at
    // the frequency where one sample turns by `younger` (e^jw): the zero at 1
    // and the pole at p each add r sin w / (1 - 2 r cos w + r^2), the pole
    // taking away.
    inline double dcBlockerTilt (Complex younger) noexcept
    {
        constexpr double p = 0.9995;
        const double c = younger.real(), s = younger.imag();
        return s / (2.0 - 2.0 * c) - p * s / (1.0 + p * p - 2.0 * p * c);
    }

    // Half the slope in w of the heard level ln (|DC|^2 / |1 - g H R|^2) at
    // one frequency w against the read delay d: 0 on a peak or a dip. The
    // bank's four-tap cubic read R has its taps at ages c + 1, c, c - 1, c - 2
    // with c = ceil (d), weighted at t = c - d: R = e^-jw(c + 1) S with S the
    // weights' sum turned by e^0, e^jw, e^2jw, e^3jw, and its slope
    // -j e^-jw(c + 1) ((c + 1) S - M) with M the same sum weighted by 0..3.
    // The loop's turn at the oldest tap is worked out again only when c moves.
    class LoopLevel
    {
    public:
        LoopLevel (double radians, Complex younger, double gain, const Slope& filters, double dcTilt) noexcept
            : w (radians), turns (tapTurns (younger)), loop { gain * filters.value, gain * filters.slope }, tilt (dcTilt)
        {
        }

        double slopeAt (double d) noexcept
        {
            const double c = std::ceil (d), t = c - d;
            if (c != whole)
            {
                whole = c;
                const Complex oldest = std::polar (1.0, -w * (c + 1.0));
                atOldest = { times (loop.value, oldest), times (loop.slope, oldest) };
            }
            const double t2 = t * t, t3 = t2 * t;
            const double k0 = -0.5 * t3 + t2 - 0.5 * t, k1 = 1.5 * t3 - 2.5 * t2 + 1.0;
            const double k2 = -1.5 * t3 + 2.0 * t2 + 0.5 * t, k3 = 0.5 * t3 - 0.5 * t2;
            const Complex sum = k0 + k1 * turns.one + k2 * turns.two + k3 * turns.three;
            const Complex moment = k1 * turns.one + 2.0 * k2 * turns.two + 3.0 * k3 * turns.three;
            const Complex around = times (atOldest.value, sum);
            const Complex aroundSlope = times (atOldest.slope, sum) + turnedBack (times (atOldest.value, (c + 1.0) * sum - moment));
            const Complex gap = 1.0 - around;
            return tilt + (gap.real() * aroundSlope.real() + gap.imag() * aroundSlope.imag()) / squared (gap);
        }

    private:
        double w;
        TapTurns turns;
        Slope loop, atOldest {};
        double tilt, whole = -1.0;
    };

    // Read delay whose cubic read has, at w, the phase of an exact delay of
    // `wanted` samples (the read lags or leads a little at high frequencies).
    // Against an exact delay of d the read turns by e^(-jw (1 + t)) times
    // its weights on e^0, e^jw, e^2jw, e^3jw (t = ceil (d) - d).
    inline double readDelayFor (double wanted, double w, Complex younger, int passes) noexcept
    {
        const auto turns = tapTurns (younger);
        double d = wanted;
        for (int pass = 0; pass < passes; ++pass)
        {
            const auto taps = cubicTaps (d);
            const auto& k = taps.weights;
            const double t = taps.oldest - 1.0 - d;
            double lead = std::arg (k[0] + k[1] * turns.one + k[2] * turns.two + k[3] * turns.three) - w * (1.0 + t);
            lead += lead < -0.5 * twoPi ? twoPi : 0.0; // w (1 + t) stays below two turns
            lead += lead < -0.5 * twoPi ? twoPi : 0.0;
            d = wanted - std::clamp (-lead / w, -0.5, 0.5);
        }
        return d;
    }

    inline double readDelayFor (double wanted, double w) noexcept { return readDelayFor (wanted, w, std::polar (1.0, w), 3); }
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

    // A frequency in radians per sample with its cosine.
    struct Angle
    {
        double w, c;

        Angle (double radians, double cosine) noexcept : w (radians), c (cosine) {}
    };

    // The damping low-pass and Thin's high-pass together, in real arithmetic
    // of c = cos w and their poles a (low-pass) and h (high-pass):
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

        double gain (const Angle& x) const noexcept
        {
            return std::sqrt (n * (1.0 - x.c) / ((1.0 + a * a - 2.0 * a * x.c) * (1.0 + h * h - 2.0 * h * x.c)));
        }

        // Cosines of the radians per sample either side of the widest point
        // where the gain is `gain`: the roots in c of n (1 - c) = gain^2
        // (...)(...), lower frequency (larger c) first; the whole band when it
        // never falls so low.
        std::pair<double, double> edgeCosines (double gain) const noexcept
        {
            const double g2 = gain * gain, low = 1.0 + a * a, high = 1.0 + h * h;
            const double qa = 4.0 * a * h * g2, qb = n - 2.0 * g2 * (a * high + h * low), qc = g2 * low * high - n;
            const double root = std::sqrt (std::max (qb * qb - 4.0 * qa * qc, 0.0));
            const double upper = (-qb + root) / (2.0 * qa), lower = (-qb - root) / (2.0 * qa);
            return { std::clamp (upper, -1.0, 1.0), std::clamp (lower, -1.0, 1.0) };
        }

        // Phase where one sample turns by `back` (e^-jw): that of
        // (1 - e^-jw) / ((1 - a e^-jw) (1 - h e^-jw)).
        double phase (Complex back) const noexcept
        {
            return std::arg ((1.0 - back) * std::conj ((1.0 - a * back) * (1.0 - h * back)));
        }

        // Group delay in samples, the slope of the phase turned round: 1/2
        // for the zero and (p c - p^2) / (1 - 2pc + p^2) for each pole.
        double lag (const Angle& x) const noexcept
        {
            return 0.5 + (a * x.c - a * a) / (1.0 - 2.0 * a * x.c + a * a) + (h * x.c - h * h) / (1.0 - 2.0 * h * x.c + h * h);
        }
    };

    // |output DC blocker| (pole 0.9995).
    inline double dcBlockerGain (const Angle& x) noexcept
    {
        constexpr double p = 0.9995;
        return std::sqrt ((2.0 - 2.0 * x.c) / (1.0 + p * p - 2.0 * p * x.c));
    }

    // Read delay that puts the peak of the loop's resonance at `hz` (a member
    // of its series), as heard through the output DC blocker. Starts where the
    // loop filters' phase lines up there and takes a few secant steps to where
    // the level peaks: where the loop's gain falls with frequency the peak
    // lies below the phase-aligned frequency. Where no peak stands there (the
    // feedback is too weak to shape one) the phase-aligned delay is kept.
    // `younger`: e^jw at w = 2 pi hz / sampleRate.
    inline double peakDelay (double period, double hz, Complex younger, double sampleRate, const FilterSteps& steps, float feedback) noexcept
    {
        const double w = twoPi * hz / sampleRate;
        const auto filters = loopFilters (younger, steps);

        // Phase aligned (the cubic read's own phase taken back too): whole
        // turns at w, or, for negative feedback, a half more.
        const double aligned = period + std::arg (filters.value) / w;
        auto phaseAligned = [&] { return readDelayFor (aligned, w, younger, 3); };
        if (std::abs (feedback) < 0.05f)
            return phaseAligned();

        LoopLevel level (w, younger, (double) feedback, filters, dcBlockerTilt (younger));
        auto slopeAt = [&] (double d) { return level.slopeAt (d); };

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

    inline double peakDelay (double period, double hz, double sampleRate, const FilterSteps& steps, float feedback) noexcept
    {
        return peakDelay (period, hz, std::polar (1.0, twoPi * hz / sampleRate), sampleRate, steps, feedback);
    }

    // Loop gain x at which a peak stands 3 dB over the dips beside it:
    // (1 + x) / (1 - x) = sqrt 2.
    constexpr double standingLoopGain = 0.17157288;
}

// Read delays in samples (before the bank's clamp) that put a comb's voices'
// resonances on their series (k f for positive feedback, the odd multiples of
// f / 2 for negative), as heard. The loop filters are worked out once for all
// the voices. Echo adds whole periods of the voice frequency.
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
class LoopTuner
{
public:
    LoopTuner (double sampleRate, float damping, float loopHp) noexcept
        : rate (sampleRate), steps (looptuning::filterSteps (sampleRate, damping, loopHp)), band (steps),
          widest (steps.thinOn ? band.widest() : 0.0)
    {
    }

    float delay (float stretch, float frequency, float feedback) const noexcept
    {
        const double period = rate / (double) frequency;
        const double extra = (double) (std::max (stretch, 1.0f) - 1.0f) * period;
        const auto series = looptuning::resonanceSeries (frequency, feedback);
        if (! steps.thinOn)
            return (float) (looptuning::peakDelay (period, series.first, rate, steps, feedback) + extra);

        return (float) (seriesDelay (period, series, feedback) + extra);
    }

private:
    double seriesDelay (double period, const looptuning::Series& series, float feedback) const noexcept
    {
        using looptuning::Angle;
        using looptuning::Complex;
        const double toHz = rate / twoPi, gain = std::abs ((double) feedback);
        const double highest = std::max (std::floor (series.index (0.45 * rate)), 0.0);

        // A member's turn e^jw; the one beside it is that turned by the
        // series' step, which costs far less than a cosine and a sine.
        struct Member
        {
            double n;
            Angle angle;
            Complex turn;
        };
        const Complex step = std::polar (1.0, twoPi * series.first * series.step / rate);
        auto at = [&] (double n)
        {
            const double w = twoPi * series.hz (n) / rate;
            const Complex turn = std::polar (1.0, w);
            return Member { n, Angle (w, turn.real()), turn };
        };
        auto beside = [&] (const Member& m, double out)
        {
            const Complex turn = looptuning::times (m.turn, out > 0.0 ? step : std::conj (step));
            return Member { m.n + out, Angle (twoPi * series.hz (m.n + out) / rate, turn.real()), turn };
        };

        // The loudest member: of the two either side of where the filters
        // pass the most, the one they pass more.
        const double below = std::clamp (std::floor (series.index (widest * toHz)), 0.0, highest);
        const Member low = at (below), high = below < highest ? beside (low, 1.0) : low;
        const double lowGain = band.gain (low.angle), highGain = band.gain (high.angle);
        const Member& top = highGain > lowGain ? high : low;
        const double loudest = top.n;
        // The peak's search comes last where the band's ends need working
        // out: they do not depend on it, and their work overlaps with it.
        auto peak = [&] { return looptuning::peakDelay (period, series.hz (loudest), top.turn, rate, steps, feedback); };

        // The members at the ends of the band that matters: peaks that stand
        // and reach within 3 dB of the loudest (heights |DC| / (1 - loop gain)
        // when their phase lines up).
        const double topLoop = gain * std::max (lowGain, highGain);
        if (topLoop < looptuning::standingLoopGain)
            return peak();
        const double least = 0.70710678 * looptuning::dcBlockerGain (top.angle) / (1.0 - topLoop);
        auto counts = [&] (const Member& m)
        {
            const double loop = gain * band.gain (m.angle);
            return loop >= looptuning::standingLoopGain && looptuning::dcBlockerGain (m.angle) >= least * (1.0 - loop);
        };

        // Member by member out from the loudest (most bands end within a
        // member or two); a wider band from where the filters' gain allows
        // its end, checked member by member there.
        auto bandEnd = [&] (double out, double last)
        {
            Member end = top;
            for (int near = 0; near < 2; ++near)
            {
                if (end.n == last)
                    return end;
                const Member next = beside (end, out);
                if (! counts (next))
                    return end;
                end = next;
            }
            const double edgeGain = std::max (1.0 - 1.41421356 * (1.0 - topLoop), looptuning::standingLoopGain) / gain;
            const auto [lowEdge, highEdge] = band.edgeCosines (edgeGain);
            const double edge = series.index (std::acos (out > 0.0 ? highEdge : lowEdge) * toHz);
            double n = out > 0.0 ? std::clamp (std::floor (edge), end.n, last) : std::clamp (std::ceil (edge), last, end.n);
            while (n != last && counts (at (n + out)))
                n += out;
            while (n != end.n && ! counts (at (n)))
                n -= out;
            return n == end.n ? end : at (n);
        };
        const Member lowest = bandEnd (-1.0, 0.0), uppermost = bandEnd (1.0, highest);
        if (lowest.n == loudest && uppermost.n == loudest)
            return peak();

        // A peak moves with the delay in proportion to its frequency over the
        // loop's length there (the delay and the filters' group delay). Each
        // member's mistuning, weighted by the listener's tolerance, is then a
        // line through the delay that lines its phase up; the loop takes the
        // length where the weighted worst of the three is least, where two of
        // them cross. (At the ends of the band the filters' gain hardly moves
        // a peak off its lined-up phase, so no search there.)
        struct Line
        {
            double delay, slope;
            double at (double d) const noexcept { return std::abs (d - delay) * slope; }
        };
        auto line = [&] (double lined, const Angle& x, double tolerance) { return Line { lined, 1.0 / ((lined + band.lag (x)) * tolerance) }; };
        auto edge = [&] (const Member& m)
        {
            const double w = m.angle.w;
            return line (looptuning::readDelayFor (period + band.phase (std::conj (m.turn)) / w, w, m.turn, 1), m.angle, 25.0);
        };
        const Line lowLine = lowest.n < loudest ? edge (lowest) : Line {}, highLine = uppermost.n > loudest ? edge (uppermost) : Line {};
        // A side with no end of its own keeps a flat line, which weighs nothing.
        const double delay = peak();
        const Line lines[3] = { line (delay, top.angle, 5.0), lowLine, highLine };
        auto worst = [&] (double d) { return std::max ({ lines[0].at (d), lines[1].at (d), lines[2].at (d) }); };
        double best = delay, bestWorst = worst (delay);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
            {
                const double weights = lines[i].slope + lines[j].slope;
                const double crossing = weights > 0.0 ? (lines[i].slope * lines[i].delay + lines[j].slope * lines[j].delay) / weights : delay;
                const double crossingWorst = worst (crossing);
                if (crossingWorst < bestWorst)
                {
                    best = crossing;
                    bestWorst = crossingWorst;
                }
            }
        const double most = delay * 0.0028922; // 5 cents
        return std::clamp (best, delay - most, delay + most);
    }

    double rate;
    looptuning::FilterSteps steps;
    looptuning::PassBand band;
    double widest; // radians per sample where the filters pass the most
};

// One voice's read delay (see LoopTuner).
inline float resonantLoopDelaySamples (float stretch, float frequency, double sampleRate,
                                       float damping, float loopHp, float feedback) noexcept
{
    return LoopTuner (sampleRate, damping, loopHp).delay (stretch, frequency, feedback);
}
