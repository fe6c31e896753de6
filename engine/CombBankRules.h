#pragma once

// Rules of the comb bank that the curve display evaluates too, so that what is
// drawn matches what sounds. Plain functions of their inputs.

#include "engine/DspMath.h"
#include "engine/VoicingCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>

constexpr int combVoiceCount = 16;

// Per-genome random draws of the 16 voices.
struct VoiceRandomTable
{
    std::array<float, combVoiceCount> detune {};      // -0.5..0.5
    std::array<float, combVoiceCount> side {};        // stereo side; odd voices mirror the even one before
    std::array<float, combVoiceCount> driftRate {};   // 0.05..0.45
    std::array<float, combVoiceCount> driftPhase {};  // 0..2pi
};

inline VoiceRandomTable makeVoiceRandomTable (int genome) noexcept
{
    uint32_t x = (uint32_t) genome * 0x9E3779B1u + 0x9E3779B9u;

    auto draw = [&x]
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (float) (x & 0xFFFFFFu) / 16777215.0f;
    };

    VoiceRandomTable table;

    // Always four draws per voice, so a voice's values never depend on how the
    // ones before it used theirs.
    for (int i = 0; i < combVoiceCount; ++i)
    {
        const float a = draw();
        const float b = draw();
        const float c = draw();
        const float d = draw();

        table.detune[(size_t) i] = a - 0.5f;
        table.side[(size_t) i] = (i % 2 == 0) ? -(0.35f + 0.65f * b) : -table.side[(size_t) i - 1];
        table.driftRate[(size_t) i] = 0.05f + 0.4f * c;
        table.driftPhase[(size_t) i] = (float) twoPi * d;
    }

    return table;
}

// Frequency of voice `voice` (0..15): unison at spread 0, harmonics at 0.5,
// stretched and mistuned partials towards 1.
inline float voiceFrequency (int voice, float freq, float spread, float detune, double sampleRate) noexcept
{
    const auto k = (float) (voice + 1);
    float ratio, jitter;

    if (spread <= 0.5f)
    {
        ratio = std::pow (k, 2.0f * spread);
        jitter = 0.003f * detune;
    }
    else
    {
        const float u = 2.0f * (spread - 0.5f);
        ratio = k * std::pow (k, 0.18f * u);
        jitter = 0.9f * u * detune;
    }

    const float f = freq * (1.0f + jitter) * ratio;
    const auto fmax = (float) (0.45 * sampleRate);
    return f > fmax ? fmax : std::max (f, 20.0f);
}

// Gain of a voice at `frequency` from the voicing curve: 0 dB at level 1,
// about -41 dB at 0.02, silent below (a level that is not a number mutes too).
inline float voicingGain (const VoicingCurve& curve, float frequency) noexcept
{
    const float level = voicingLevel (curve, frequency);

    if (! (level >= 0.02f))
        return 0.0f;

    return std::pow (10.0f, (1.0f - level) * -42.0f / 20.0f);
}

// Loop length in samples of a voice at `frequency` without the loop filters'
// share (see resonantLoopDelaySamples for the length the bank runs).
inline float loopDelaySamples (float stretch, float frequency, double sampleRate) noexcept
{
    return (float) ((double) std::max (stretch, 1.0f) * (sampleRate / (double) frequency));
}

// The loop filters' one-pole step (1 - e^(-2 pi fc / fs)).
inline float loopFilterCoefficient (double cutoffHz, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-twoPi * cutoffHz / sampleRate));
}

inline double dampingCutoffHz (float damping, double sampleRate) noexcept
{
    return std::min (0.45 * sampleRate, 20000.0 * std::pow (0.02, (double) damping));
}

inline double thinCutoffHz (float loopHp) noexcept
{
    return 20.0 * std::pow (100.0, (double) loopHp);
}

// Feedback of voice `voice` with Tilt: the low voices ring longer than the high
// ones for positive tilt (or the reverse), held to -0.995..0.995.
inline float tiltedFeedback (int voice, float feedback, int density, float tilt) noexcept
{
    if (feedback == 0.0f || density < 2 || tilt == 0.0f)
        return feedback;

    const float position = (float) voice / (float) (density - 1) - 0.5f;
    const float g = std::clamp (1.0f - 0.5f * tilt * position, 0.3f, 1.2f) * feedback;
    return std::clamp (g, -0.995f, 0.995f);
}

inline float driftRateHz (float driftRate, float drift) noexcept
{
    return driftRate * (0.3f + 2.2f * drift);
}

// The phase's nearest whole number of turns, for one phase or a vector of them.
inline float nearestTurn (float turns) noexcept { return (float) (int32_t) (turns + 0.5f); }

template <typename Vector>
inline Vector nearestTurn (Vector turns) noexcept
{
    typedef int32_t Ints __attribute__ ((vector_size (sizeof (Vector))));
    return __builtin_convertvector (__builtin_convertvector (turns + 0.5f, Ints), Vector);
}

// The drift oscillator's sine for a phase of 0 and up (one, or a vector of
// phases with the same bits lane by lane): the phase brought to [-pi/2, pi/2]
// and the sine's series to the 11th power (within about 2e-7, far below what
// the multiplier's float keeps of it). Plain arithmetic that runs on several
// voices at once, where a call to sin cannot.
template <typename F>
inline F driftSine (F phase) noexcept
{
    constexpr float pi = 3.14159265f, halfPi = 1.57079633f, fullTurn = 6.28318531f;
    F x = phase - nearestTurn (phase * (1.0f / fullTurn)) * fullTurn; // -pi .. pi
    x = x > halfPi ? pi - x : x;
    x = x < -halfPi ? -pi - x : x;
    const F x2 = x * x;
    const F series = 1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f)))));
    return x * series;
}

// Delay multiplier of a voice whose drift oscillator stands at `phase` (0 and up),
// or of several voices at once.
template <typename F>
inline F driftMultiplier (F phase, float drift) noexcept
{
    return 1.0f + driftSine (phase) * 0.025f * drift * drift;
}

