#pragma once

#include <cmath>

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
