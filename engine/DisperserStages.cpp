/*
 * Compiles the disperser's stage kernels from one source file up to three times, at 4, 8 and 16
 * float lanes, each into a namespace named by QC_VARIANT, and picks one set at run time. The 8-
 * and 16-lane builds exist only on x86 and are compiled with their instruction set enabled just
 * for that include. disperserKernels returns the set matching the requested level.
 */
#include "engine/DisperserStages.h"

#include <algorithm>
#include <immintrin.h>

// Vector helpers are always inlined into a kernel built for their instruction
// set, so no vector ever crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "engine/VectorLanes.h"

namespace
{
    using lanes::load;
    using lanes::store;
}

#define QC_VARIANT sse2
#define QC_LANES 4
#include "engine/DisperserStagesKernel.inc"
#undef QC_VARIANT
#undef QC_LANES

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target ("avx2")
#define QC_VARIANT avx2
#define QC_LANES 8
#include "engine/DisperserStagesKernel.inc"
#undef QC_VARIANT
#undef QC_LANES
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target ("avx512f")
#define QC_VARIANT avx512
#define QC_LANES 16
#include "engine/DisperserStagesKernel.inc"
#undef QC_VARIANT
#undef QC_LANES
#pragma GCC pop_options
#endif

DisperserKernels disperserKernels (SimdLevel level) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == SimdLevel::avx512)
        return { avx512::runStages, avx512::tangents, avx512::stageCoefficients };
    if (level == SimdLevel::avx2)
        return { avx2::runStages, avx2::tangents, avx2::stageCoefficients };
#endif
    (void) level;
    // Any other level, and every level on builds that are not x86, gets the 4-lane set.
    return { sse2::runStages, sse2::tangents, sse2::stageCoefficients };
}
