#pragma once

// Small signal helpers shared by the engine tests.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace testsignal
{
    // Deterministic white noise in -amplitude..amplitude.
    class Noise
    {
    public:
        explicit Noise (uint32_t seed = 12345u) : state (seed) {}

        float next (float amplitude = 1.0f) noexcept
        {
            state = state * 1664525u + 1013904223u;
            return amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
        }

        uint32_t nextInt() noexcept
        {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        }

        float uniform (float lo, float hi) noexcept
        {
            return lo + (hi - lo) * (float) (nextInt() & 0xFFFFFF) / 16777215.0f;
        }

    private:
        uint32_t state;
    };

    // Complex spectrum value of x at frequency f (Hz).
    inline std::complex<double> dft (const std::vector<float>& x, double f, double sampleRate, size_t begin = 0)
    {
        std::complex<double> sum {};
        const double w = -2.0 * 3.141592653589793 * f / sampleRate;
        for (size_t n = begin; n < x.size(); ++n)
            sum += (double) x[n] * std::polar (1.0, w * (double) (n - begin));
        return sum;
    }

    // Power of x's spectrum at frequency f (Hz), the sum of the whole signal.
    // A turning phasor, renormalised now and then, in place of a sine per sample.
    inline double power (const std::vector<float>& x, double f, double sampleRate)
    {
        const std::complex<double> turn = std::polar (1.0, -2.0 * 3.141592653589793 * f / sampleRate);
        std::complex<double> phasor (1.0, 0.0), sum {};
        for (size_t n = 0; n < x.size(); ++n)
        {
            sum += (double) x[n] * phasor;
            phasor *= turn;
            if ((n & 1023) == 1023)
                phasor /= std::abs (phasor);
        }
        return std::norm (sum);
    }

    // Frequency (Hz) of the highest point of x's spectrum within `spanCents`
    // of `guess`: a scan in 5-cent steps, then a golden-section search around
    // the best step. Returns NaN when the highest point is at an edge of the
    // span (no peak there).
    inline double spectralPeak (const std::vector<float>& x, double guess, double sampleRate, double spanCents = 100.0)
    {
        auto at = [&] (double cents) { return power (x, guess * std::exp2 (cents / 1200.0), sampleRate); };
        double best = -spanCents, bestPower = -1.0;
        for (double c = -spanCents; c <= spanCents + 1.0e-9; c += 5.0)
        {
            const double p = at (c);
            if (p > bestPower)
            {
                bestPower = p;
                best = c;
            }
        }
        if (best <= -spanCents + 1.0e-9 || best >= spanCents - 1.0e-9)
            return std::nan ("");

        const double ratio = 0.6180339887498949;
        double lo = best - 5.0, hi = best + 5.0;
        double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        double pa = at (a), pb = at (b);
        while (hi - lo > 0.01)
        {
            if (pa > pb)
            {
                hi = b;
                b = a;
                pb = pa;
                a = hi - ratio * (hi - lo);
                pa = at (a);
            }
            else
            {
                lo = a;
                a = b;
                pa = pb;
                b = lo + ratio * (hi - lo);
                pb = at (b);
            }
        }
        return guess * std::exp2 (0.5 * (lo + hi) / 1200.0);
    }

    // In-place radix-2 FFT; the size must be a power of two.
    inline void fft (std::vector<std::complex<double>>& x)
    {
        const size_t n = x.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (x[i], x[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const auto step = std::polar (1.0, -2.0 * 3.141592653589793 / (double) len);
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> w (1.0);
                for (size_t k = 0; k < len / 2; ++k, w *= step)
                {
                    const auto a = x[i + k], b = x[i + k + len / 2] * w;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
    }

    struct SpectralPeak
    {
        double hz, db;
    };

    // The standing peaks of x's spectrum below `highestHz`: local maxima that
    // rise at least 3 dB over the lowest point within `spacingHz` on either
    // side, placed by a parabola through the decibels of three bins. The
    // signal is padded with zeros to at least twice its length.
    inline std::vector<SpectralPeak> standingPeaks (const std::vector<float>& x, double sampleRate, double spacingHz, double highestHz)
    {
        size_t n = 1;
        while (n < 2 * x.size())
            n *= 2;
        std::vector<std::complex<double>> bins (n);
        std::copy (x.begin(), x.end(), bins.begin());
        fft (bins);

        const double binHz = sampleRate / (double) n;
        const auto last = std::min ((size_t) (highestHz / binHz), n / 2 - 2);
        const auto reach = (size_t) (spacingHz / binHz);
        std::vector<double> db (last + 2);
        for (size_t k = 0; k < db.size(); ++k)
            db[k] = 20.0 * std::log10 (std::abs (bins[k]) + 1.0e-300);

        std::vector<SpectralPeak> peaks;
        for (size_t k = 1; k <= last; ++k)
        {
            if (! (db[k] > db[k - 1] && db[k] >= db[k + 1]))
                continue;
            const auto lowest = [&] (size_t from, size_t to) { return *std::min_element (db.begin() + (long) from, db.begin() + (long) to + 1); };
            const double below = lowest (k > reach ? k - reach : 0, k), above = lowest (k, std::min (k + reach, db.size() - 1));
            if (db[k] - std::max (below, above) < 3.0)
                continue;
            const double a = db[k - 1], b = db[k], c = db[k + 1];
            const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
            peaks.push_back ({ ((double) k + offset) * binHz, b - 0.25 * (a - c) * offset });
        }
        return peaks;
    }

    inline double rms (const std::vector<float>& x, size_t begin, size_t end)
    {
        double sum = 0.0;
        for (size_t n = begin; n < end; ++n)
            sum += (double) x[n] * x[n];
        return std::sqrt (sum / (double) (end - begin));
    }

    inline float peak (const std::vector<float>& x, size_t begin, size_t end)
    {
        float m = 0.0f;
        for (size_t n = begin; n < end; ++n)
            m = std::max (m, std::abs (x[n]));
        return m;
    }
}
