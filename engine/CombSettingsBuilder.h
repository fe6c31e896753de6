#pragma once

#include <cstdint>

// How a knob's value, the LFO and the envelope combine, as plain functions shared
// by the audio snapshots and the editor's modulation markers.
namespace qc
{
// Voices of a comb: nearest whole number (halves away from zero), held to 1..16.
int32_t roundedDensity (float value) noexcept;

// The LFO's contribution factor: 0..1, or -1..1 when the depth acts both ways.
float lfoTerm (float lfoValue, bool bipolar) noexcept;

// Normalised position of a modulated knob, held to 0..1. The envelope always acts
// one way: its value (0..1) times its depth.
float modulatedNormalisedValue (float normalised, float lfoDepth, float lfoValue, bool bipolar,
                                float envDepth, float envValue) noexcept;

// Comb frequency after keytracking, held to 20 Hz .. 20 kHz.
float keytrackedFrequency (float freq, float keytrackRatio) noexcept;

// Tail choice (0 OFF, 1 LONG, 2 SHORT) to seconds.
float tailSeconds (float tailChoice) noexcept;
} // namespace qc
