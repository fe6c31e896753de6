#pragma once

#include "engine/DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// 48 band levels (0..1) over 20 Hz .. 20 kHz on a logarithmic axis; band k sits
// at 20 * 1000^(k / 47) Hz.
constexpr int voicingBandCount = 48;

using VoicingCurve = std::array<float, voicingBandCount>;

constexpr VoicingCurve makeFlatVoicingCurve() noexcept
{
    VoicingCurve curve {};
    for (auto& level : curve)
        level = 1.0f;
    return curve;
}

// The curve's level at `frequency`: its place on the band axis, read linearly
// between the two neighbouring bands. The comb bank turns it into a voice gain,
// the curve display draws it as it is.
inline float voicingLevel (const VoicingCurve& curve, float frequency) noexcept
{
    // The axis spans three decades: ln (20000 / 20) = -ln (0.001).
    const float e = std::log (std::max (frequency, 20.0f) / 20.0f) / (float) -lnOneThousandth;
    const float pos = e > 1.0f ? 47.0f : 47.0f * std::max (e, 0.0f);
    const int band = std::min ((int) pos, 46);
    return curve[(size_t) band] + (curve[(size_t) band + 1] - curve[(size_t) band]) * (pos - (float) band);
}
