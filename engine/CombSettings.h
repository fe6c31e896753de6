#pragma once

#include "engine/CombCount.h"
#include "engine/VoicingCurve.h"

#include <array>
#include <cstdint>
#include <type_traits>

// Everything one comb needs for one sub-block, with modulation already applied.
// The curve display compares snapshots byte for byte, so the record must hold no
// uninitialised padding: the explicit `padding` bytes fill the gap after the flags
// and are always zero.
struct CombSettings
{
    float freq = 110.0f;      // Hz, 20..20000, keytracking and modulation applied
    float feedback = 0.85f;   // -0.99..0.99
    float damping = 0.3f;     // 0..1
    int32_t density = 6;      // voices, 1..16
    float spread = 0.5f;
    float stereo = 0.5f;
    float drift = 0.1f;
    float mix = 0.5f;
    int32_t genome = 1;       // 1..99999
    float stretch = 1.0f;     // Echo, 1..32
    float coupling = 0.0f;    // Diffuse
    float drive = 0.0f;       // Grit
    float disperse = 0.0f;    // Disperse
    float loopHp = 0.0f;      // Thin
    float bend = 0.0f;        // Bend
    float shift = 0.0f;       // Spiral
    float crush = 0.0f;       // Rust
    float duck = 0.0f;        // Bloom
    float tilt = 0.0f;        // Tilt
    bool fastParams = false;  // an envelope reaches a knob other than freq: smooth over 4 ms
    bool fastDelay = false;   // an envelope reaches freq: glide the delays over 4 ms
    uint8_t padding[2] {};    // always zero; keeps the byte-wise comparison exact
    VoicingCurve voicing = makeFlatVoicingCurve();
};

static_assert (sizeof (CombSettings) == 19 * 4 + 4 + voicingBandCount * 4,
               "CombSettings must have no hidden padding");
static_assert (std::is_trivially_copyable_v<CombSettings>);

// One comb's disperser, as set on the panel (not modulated).
struct DisperserSettings
{
    float amount = 0.0f;   // 0..1
    float freq = 1500.0f;  // Hz, centre of the band
    float spread = 0.4f;   // 0..1
    float zap = 0.0f;      // 0..1
    bool post = false;     // behind the comb instead of in front of it
};

// The whole engine's settings for one audio sub-block.
struct BlockParameters
{
    std::array<CombSettings, combCount> combs {};
    std::array<bool, combCount> on { true, false, false };
    float output = 0.0f;      // dB, modulated
    int32_t clip = 0;         // 0 OFF, 1 SOFT, 2 MID, 3 HARD
    bool autogain = false;
    std::array<DisperserSettings, combCount> dispersers {};
    float tail = 0.0f;        // seconds; 0 = off
};
