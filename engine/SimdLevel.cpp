/*
 * Reports which vector levels the processor can run, from CPU feature flags on x86 and SSE2 alone
 * elsewhere; widestSimdLevel tries levels widest first.
 */
#include "engine/SimdLevel.h"

bool isSimdLevelSupported (SimdLevel level) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // safe to call early, e.g. from a static initialiser
    switch (level)
    {
        case SimdLevel::avx512: return __builtin_cpu_supports ("avx512f");
        case SimdLevel::avx2:   return __builtin_cpu_supports ("avx2");
        // SSE2 counts as supported without asking the CPU.
        case SimdLevel::sse2:   return true;
    }
    return false;
#else
    return level == SimdLevel::sse2;
#endif
}

SimdLevel widestSimdLevel() noexcept
{
    if (isSimdLevelSupported (SimdLevel::avx512))
        return SimdLevel::avx512;
    if (isSimdLevelSupported (SimdLevel::avx2))
        return SimdLevel::avx2;
    return SimdLevel::sse2;
}
