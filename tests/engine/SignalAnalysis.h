#pragma once

// Small signal helpers shared by the engine tests.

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
