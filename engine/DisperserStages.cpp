#include "engine/DisperserStages.h"

#define QC_INLINE inline __attribute__ ((always_inline))

// Every vector helper here is inlined into a kernel built for its own
// instruction set, so no vector ever crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    template <int W>
    struct Lanes
    {
        typedef float F __attribute__ ((vector_size (4 * W)));
        typedef int32_t I __attribute__ ((vector_size (4 * W)));
        typedef double D __attribute__ ((vector_size (8 * W)));
        typedef int64_t L __attribute__ ((vector_size (8 * W)));
    };

    // Every lane set to `value`, as one broadcast.
    template <typename V, typename T>
    QC_INLINE V splat (T value) noexcept
    {
        const V first = { value };
        constexpr auto lanes = sizeof (V) / sizeof (T);
        if constexpr (lanes == 2)
            return __builtin_shufflevector (first, first, 0, 0);
        else if constexpr (lanes == 4)
            return __builtin_shufflevector (first, first, 0, 0, 0, 0);
        else if constexpr (lanes == 8)
            return __builtin_shufflevector (first, first, 0, 0, 0, 0, 0, 0, 0, 0);
        else
            return __builtin_shufflevector (first, first, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }

    template <typename V>
    QC_INLINE V load (const void* p) noexcept
    {
        V v;
        __builtin_memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V>
    QC_INLINE void store (void* p, V v) noexcept
    {
        __builtin_memcpy (p, &v, sizeof (V));
    }

    // Lane 0 takes the new sample, lane k the output of lane k - 1.
    template <int W>
    QC_INLINE typename Lanes<W>::F shiftIn (typename Lanes<W>::F previous, float sample) noexcept
    {
        using F = typename Lanes<W>::F;
        const F s = splat<F> (sample);
        if constexpr (W == 4)
            return __builtin_shufflevector (previous, s, 4, 0, 1, 2);
        else if constexpr (W == 8)
            return __builtin_shufflevector (previous, s, 8, 0, 1, 2, 3, 4, 5, 6);
        else
            return __builtin_shufflevector (previous, s, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    }

    template <int W>
    struct StageCoefficients
    {
        typename Lanes<W>::F a1, a2, inGain, twoK, twoG;
    };

    // One stage of one channel on every lane; stages that do not run keep
    // their states and pass their input on.
    template <int W>
    QC_INLINE typename Lanes<W>::F stageStep (typename Lanes<W>::F x, typename Lanes<W>::F& s1, typename Lanes<W>::F& s2,
                                              const StageCoefficients<W>& c, typename Lanes<W>::F weight,
                                              typename Lanes<W>::I run) noexcept
    {
        using F = typename Lanes<W>::F;
        using I = typename Lanes<W>::I;
        const I magnitude = splat<I> ((int32_t) 0x7fffffff);
        const F tiny = splat<F> (1.0e-15f);
        const F one = splat<F> (1.0f);

        // bp = a1 ic1 + a2 (x - ic2), split so that the output waits on x only
        // through one multiply and one subtraction.
        const F partial = c.a1 * s1 - c.a2 * s2;
        const F bp = partial + c.a2 * x;
        F n1 = bp + bp - s1;
        F n2 = s2 + c.twoG * bp; // 2 lp - ic2, with lp = ic2 + g bp
        // The chain's own guard against denormals: states below 1e-15 become 0 (a NaN stays).
        n1 = (F) ((I) n1 & ~((F) ((I) n1 & magnitude) < tiny));
        n2 = (F) ((I) n2 & ~((F) ((I) n2 & magnitude) < tiny));

        F y = c.inGain * x - c.twoK * partial; // x - 2k bp
        y = weight < one ? x + weight * (y - x) : y;

        s1 = run ? n1 : s1;
        s2 = run ? n2 : s2;
        return run ? y : x;
    }

    template <int W>
    QC_INLINE void runStages (const DisperserBlockPlan& p) noexcept
    {
        using F = typename Lanes<W>::F;
        using I = typename Lanes<W>::I;

        const int n = p.numSamples;
        F laneIndex;
        for (int k = 0; k < W; ++k)
            laneIndex[k] = (float) k;
        const F zero = splat<F> (0.0f), one = splat<F> (1.0f);

        const int groups = (p.stagesToRun + W - 1) / W;
        for (int g = 0; g < groups; ++g)
        {
            const int base = g * W;
            const F stage = laneIndex + splat<F> ((float) base);
            F s1L = load<F> (p.ic1 + base), s2L = load<F> (p.ic2 + base);
            F s1R = load<F> (p.ic1 + disperserStages + base), s2R = load<F> (p.ic2 + disperserStages + base);
            F yL = zero, yR = zero;

            for (int tau = 0; tau < n + W - 1; ++tau)
            {
                const float inL = tau < n ? p.left[tau] : 0.0f;
                const float inR = tau < n ? p.right[tau] : 0.0f;
                const F xL = shiftIn<W> (yL, inL);
                const F xR = shiftIn<W> (yR, inR);

                const int at = DisperserBlockPlan::pad + n - 1 - tau;
                const F amount = load<F> (p.amountRev + at) - stage;
                const F weight = amount < zero ? zero : (one < amount ? one : amount);
                const I run = stage < load<F> (p.runRev + at);

                // Lanes whose sample lies in the newest coefficient set of this
                // window take it, the others the set before (a window of W <= 16
                // samples meets at most two sets, which change every 16 samples).
                const int newest = tau < n ? tau : n - 1;
                const auto& hi = p.sets[p.setOf[newest]];
                const auto& lo = p.sets[p.prevSetOf[newest]];
                const I newer = laneIndex <= splat<F> ((float) (tau - p.startOf[newest]));
                StageCoefficients<W> c;
                c.a1 = newer ? load<F> (hi.a1 + base) : load<F> (lo.a1 + base);
                c.a2 = newer ? load<F> (hi.a2 + base) : load<F> (lo.a2 + base);
                c.inGain = newer ? load<F> (hi.inGain + base) : load<F> (lo.inGain + base);
                c.twoK = newer ? load<F> (hi.twoK + base) : load<F> (lo.twoK + base);
                c.twoG = newer ? load<F> (hi.twoG + base) : load<F> (lo.twoG + base);

                yL = stageStep<W> (xL, s1L, s2L, c, weight, run);
                yR = stageStep<W> (xR, s1R, s2R, c, weight, run);

                if (tau >= W - 1)
                {
                    p.left[tau - (W - 1)] = yL[W - 1];
                    p.right[tau - (W - 1)] = yR[W - 1];
                }
            }

            store (p.ic1 + base, s1L);
            store (p.ic2 + base, s2L);
            store (p.ic1 + disperserStages + base, s1R);
            store (p.ic2 + disperserStages + base, s2R);
        }
    }

    // tan on 0..0.49 pi: reduced by pi/2 above pi/4 (tan x = -1 / tan (x - pi/2)),
    // then a rational approximation good to double precision.
    template <int WD>
    QC_INLINE void tangents (const double* x, double* out, int count) noexcept
    {
        using D = typename Lanes<WD>::D;
        using L = typename Lanes<WD>::L;
        for (int i = 0; i < count; i += WD)
        {
            const D v = load<D> (x + i);
            const L big = v * splat<D> (1.27323954473516) >= splat<D> (1.0);
            const D y = big ? splat<D> (2.0) : splat<D> (0.0);
            const D z = ((v - y * 7.853981554508209228515625e-1) - y * 7.94662735614792836714e-9) - y * 3.06161699786838294307e-17;
            const D zz = z * z;
            const D num = (splat<D> (-1.30936939181383777646e4) * zz + 1.15351664838587416140e6) * zz - 1.79565251976484877988e7;
            const D den = (((zz + 1.36812963470692954678e4) * zz - 1.32089234440210967447e6) * zz + 2.50083801823357915839e7) * zz
                        - 5.38695755929454629881e7;
            const D r = zz > splat<D> (1.0e-14) ? z + z * (zz * num / den) : z;
            store (out + i, big ? splat<D> (-1.0) / r : r);
        }
    }

    void runStagesSse2 (const DisperserBlockPlan& p) noexcept { runStages<4> (p); }
    void tangentsSse2 (const double* x, double* out, int count) noexcept { tangents<2> (x, out, count); }

#if defined(__x86_64__) || defined(__i386__)
    __attribute__ ((target ("avx2"))) void runStagesAvx2 (const DisperserBlockPlan& p) noexcept { runStages<8> (p); }
    __attribute__ ((target ("avx2"))) void tangentsAvx2 (const double* x, double* out, int count) noexcept { tangents<4> (x, out, count); }
    __attribute__ ((target ("avx512f"))) void runStagesAvx512 (const DisperserBlockPlan& p) noexcept { runStages<16> (p); }
    __attribute__ ((target ("avx512f"))) void tangentsAvx512 (const double* x, double* out, int count) noexcept { tangents<8> (x, out, count); }
#endif
}

DisperserStageKernel disperserStageKernel (SimdLevel level) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == SimdLevel::avx512)
        return runStagesAvx512;
    if (level == SimdLevel::avx2)
        return runStagesAvx2;
#endif
    (void) level;
    return runStagesSse2;
}

TangentKernel tangentKernel (SimdLevel level) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == SimdLevel::avx512)
        return tangentsAvx512;
    if (level == SimdLevel::avx2)
        return tangentsAvx2;
#endif
    (void) level;
    return tangentsSse2;
}
