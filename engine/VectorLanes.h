#pragma once

// Small helpers for the engine's vector loops, on the compiler's generic
// vector types. Always inlined into the kernel that uses them. (Broadcasts are
// spelt out inside each kernel: built in a helper of the default instruction
// set, a wide broadcast comes out as one insert per lane.)

#include <cstring>

#define QC_ALWAYS_INLINE inline __attribute__ ((always_inline))

namespace lanes
{
    template <typename V, typename T>
    QC_ALWAYS_INLINE V load (const T* p) noexcept
    {
        V v;
        std::memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename T, typename V>
    QC_ALWAYS_INLINE void store (T* p, V v) noexcept
    {
        std::memcpy (p, &v, sizeof (V));
    }

    // Whether any lane of a comparison result is set.
    template <typename I>
    QC_ALWAYS_INLINE bool anyLane (I mask) noexcept
    {
        constexpr auto words = sizeof (I) / sizeof (unsigned long long);
        unsigned long long w[words];
        std::memcpy (w, &mask, sizeof (I));
        unsigned long long any = 0;
        for (unsigned k = 0; k < words; ++k)
            any |= w[k];
        return any != 0;
    }

    // Sum of the lanes of an integer vector.
    template <typename I>
    QC_ALWAYS_INLINE int laneSum (I v) noexcept
    {
        constexpr auto count = sizeof (I) / sizeof (v[0]);
        if constexpr (count == 16)
        {
            const auto half = __builtin_shufflevector (v, v, 0, 1, 2, 3, 4, 5, 6, 7) + __builtin_shufflevector (v, v, 8, 9, 10, 11, 12, 13, 14, 15);
            return laneSum (half);
        }
        else if constexpr (count == 8)
        {
            const auto half = __builtin_shufflevector (v, v, 0, 1, 2, 3) + __builtin_shufflevector (v, v, 4, 5, 6, 7);
            return laneSum (half);
        }
        else
        {
            return (int) ((v[0] + v[2]) + (v[1] + v[3]));
        }
    }
}
