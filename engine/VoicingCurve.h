#pragma once

#include <array>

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
