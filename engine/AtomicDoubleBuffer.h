#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace qc
{

// A block of floats handed from one writer (message thread or a state restore)
// to the audio thread without a lock: the writer fills the half that the index
// does not name and then flips the index.
//
// The entries themselves are relaxed atomics. Two writes in quick succession can
// overtake a reader that still holds the older half; the reader then sees a mix
// of two complete blocks, each entry a valid value, never a torn float and never
// undefined behaviour.
template <size_t N>
class AtomicDoubleBuffer
{
public:
    static_assert (std::atomic<float>::is_always_lock_free);

    explicit AtomicDoubleBuffer (float initialValue = 0.0f) noexcept
    {
        for (auto& half : halves)
            for (auto& v : half)
                v.store (initialValue, std::memory_order_relaxed);
    }

    static constexpr size_t size() noexcept { return N; }

    // Writer only.
    void publish (const std::array<float, N>& values) noexcept
    {
        const int idle = 1 - index.load();
        for (size_t i = 0; i < N; ++i)
            halves[(size_t) idle][i].store (values[i], std::memory_order_relaxed);
        index.store (idle);
    }

    // Readers: load the index once, then read entries of that half.
    int currentHalf() const noexcept { return index.load(); }

    float get (int half, size_t i) const noexcept
    {
        return halves[(size_t) (half & 1)][i].load (std::memory_order_relaxed);
    }

    void copyTo (std::array<float, N>& dest) const noexcept
    {
        const int half = currentHalf();
        for (size_t i = 0; i < N; ++i)
            dest[i] = get (half, i);
    }

private:
    std::array<std::array<std::atomic<float>, N>, 2> halves;
    std::atomic<int> index { 0 };
};

} // namespace qc
