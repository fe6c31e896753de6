#pragma once

// Vector instruction sets that the engine's hot loops are built for. Every
// level gives the same output bit for bit; wider ones only run faster.
enum class SimdLevel
{
    sse2,   // four float lanes: every x86-64 processor
    avx2,   // eight
    avx512  // sixteen
};

// The widest level this processor runs.
SimdLevel widestSimdLevel() noexcept;

bool isSimdLevelSupported (SimdLevel level) noexcept;
