#pragma once

#include <array>
#include <cstddef>

namespace qc
{
// One factory sound for comb 1. Values are plain parameter values.
struct FactoryPreset
{
    const char* name;
    float freq, feedback, damping;
    int density;
    float spread, stereo, drift, mix;
    int genome;
    // In mutation order: stretch, coupling, drive, disperse, loopHp, bend, shift, crush, duck, tilt.
    std::array<float, 10> mutations;
};

constexpr int numFactoryPresets = 18;

// The built-in sounds in menu order; a preset's index is its position here.
const std::array<FactoryPreset, numFactoryPresets>& getFactoryPresets();

// The 19 comb-1 parameter IDs a factory preset writes, in write order.
const std::array<const char*, 19>& getFactoryPresetParameterIds();

// The record's 19 values in the order of getFactoryPresetParameterIds().
std::array<float, 19> getFactoryPresetValues (const FactoryPreset&);
} // namespace qc
