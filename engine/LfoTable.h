#pragma once

#include "engine/AtomicDoubleBuffer.h"
#include "engine/LfoShape.h"

namespace qc
{

// Entry i holds the waveform at x = i / 512, so both ends of the cycle are present.
constexpr size_t lfoTableSize = 513;

using LfoTable = AtomicDoubleBuffer<lfoTableSize>;

// The waveform sampled for the table; every entry finite.
std::array<float, lfoTableSize> sampleLfoShape (const LfoShape& shape);

// Audio thread: one index load, two reads, one interpolation. The phase wraps
// into 0..1; a phase that is not a finite number reads as 0.
float lookupLfoTable (const LfoTable& table, float phase) noexcept;

} // namespace qc
