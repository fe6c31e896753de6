#pragma once

#include <cmath>

constexpr double twoPi = 6.283185307179586;

// ln (0.001): a decay by this much in natural-log units is a fall of 60 dB.
constexpr double lnOneThousandth = -6.9077554;

// Rational stand-in for tanh. The argument is held to -3..3 first, where the curve
// reaches +-1 with slope 0, so the result never exceeds +-1.
inline float rationalTanh (float x) noexcept
{
    const float t = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    const float t2 = t * t;
    return t * (t2 + 27.0f) / (9.0f * t2 + 27.0f);
}

// Coefficient of a one-pole smoother with time constant `seconds`, applied per
// sample as value += c * (target - value). Computed in double, used as float.
inline float onePoleCoefficient (double seconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}

// A value that glides toward its target by one pole per sample.
struct OnePole
{
    float value = 0.0f;

    float follow (float target, float coefficient) noexcept
    {
        value += coefficient * (target - value);
        return value;
    }
};

// First-order DC blocker: y = pole x y[-1] + (x - x[-1]).
struct DcBlocker
{
    static constexpr float pole = 0.9995f;
    float lastIn = 0.0f, lastOut = 0.0f;

    float process (float x) noexcept
    {
        const float y = pole * lastOut + (x - lastIn);
        lastOut = y;
        lastIn = x;
        return y;
    }

    void reset() noexcept { lastIn = lastOut = 0.0f; }
};
