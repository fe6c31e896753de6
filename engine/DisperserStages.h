#pragma once

// The disperser's inner loops, built once per vector instruction set. The
// chain's stages run as a wavefront: stage s works on sample t - s, so the
// stages of one step are independent and fill the vector lanes side by side.

#include "engine/SimdLevel.h"

#include <cstdint>

constexpr int disperserStages = 48;

// Coefficients of every stage for one band, ready for the stage step:
// inGain = 1 - 2k a2, ka1 = 2k a1, ka2 = 2k a2 for the output; for the
// states c11 = 2 a1 - 1, c1x = 2 a2 (= 2g a1) and e2 = 2g a2.
struct DisperserStageSet
{
    alignas (64) float inGain[disperserStages];
    alignas (64) float ka1[disperserStages];
    alignas (64) float ka2[disperserStages];
    alignas (64) float c11[disperserStages];
    alignas (64) float c1x[disperserStages];
    alignas (64) float e2[disperserStages];
};

// Everything the stage kernel needs for one sub-block. Per-sample arrays
// marked "reversed" hold the value of sample t at index pad + n - 1 - t, with
// `pad` zeros on either side, so one contiguous load gives lane k the value of
// sample tau - k.
struct DisperserBlockPlan
{
    static constexpr int pad = 16;
    static constexpr int maxBlock = 64;

    int numSamples = 0;
    int stagesToRun = 0;          // highest number of running stages in the block
    int fullStages = 0;           // stages at full weight on every sample of the block
    float* left = nullptr;        // in place
    float* right = nullptr;
    const float* amountRev = nullptr; // stage amount S = 48 x amount, reversed
    const float* runRev = nullptr;    // number of running stages, reversed
    const int32_t* setOf = nullptr;     // coefficient set of each sample
    const int32_t* prevSetOf = nullptr; // the set before it
    const int32_t* startOf = nullptr;   // first sample of the set in this block (0 when it began earlier)
    const DisperserStageSet* sets = nullptr;
    float* ic1 = nullptr; // integrator states, 48 left then 48 right
    float* ic2 = nullptr;
};

using DisperserStageKernel = void (*) (const DisperserBlockPlan&) noexcept;

// tan of `count` arguments in 0..0.49 pi (count a multiple of 8), in double;
// rounds to the same float as std::tan.
using TangentKernel = void (*) (const double* x, double* out, int count) noexcept;

// One band of stages: stage i sits at centre x ratio[i], kept within 5 Hz
// and fmax; its tangent's argument is radiansPerHz x that frequency.
struct DisperserBandPlan
{
    const float* ratio = nullptr; // one per stage
    float centre = 0.0f;
    float fmax = 0.0f;
    float damping = 0.0f; // 1 / Q
    double radiansPerHz = 0.0;
};

// Works out the coefficients of stages from..to (and perhaps a few on either
// side, of the same band) into `set`.
using StageCoefficientKernel = void (*) (const DisperserBandPlan& band, DisperserStageSet& set, int from, int to) noexcept;

// The disperser's kernels for one vector instruction set (the same output on each).
struct DisperserKernels
{
    DisperserStageKernel runStages;
    TangentKernel tangents;
    StageCoefficientKernel stageCoefficients;
};
DisperserKernels disperserKernels (SimdLevel level) noexcept;
