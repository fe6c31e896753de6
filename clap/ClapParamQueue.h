#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qclap
{

// A change made on the plug-in's side that the host has to hear about.
struct ParamChange
{
    enum class Kind : uint8_t { value, gestureBegin, gestureEnd };

    Kind kind = Kind::value;
    int index = 0;            // parameter index in the processor's order
    float normalised = 0.0f;  // new value, for Kind::value
};

// Bounded multi-producer, single-consumer queue: fixed storage allocated once, no locks.
// Producers are whatever threads change parameters (normally the message thread); the consumer
// is process() or params.flush(), which the host never runs at the same time.
// When full, a push fails and the queue remembers it so that the consumer can resend all values.
class ParamQueue
{
public:
    explicit ParamQueue (size_t capacityPowerOfTwo)
        : mask (capacityPowerOfTwo - 1),
          cells (new Cell[capacityPowerOfTwo])
    {
        for (size_t i = 0; i < capacityPowerOfTwo; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const ParamChange& change) noexcept
    {
        size_t pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[pos & mask];
            const size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = (std::ptrdiff_t) seq - (std::ptrdiff_t) pos;

            if (diff == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.change = change;
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                overflowed.store (true, std::memory_order_release);
                return false;
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (ParamChange& out) noexcept
    {
        Cell& cell = cells[dequeuePos & mask];
        const size_t seq = cell.sequence.load (std::memory_order_acquire);

        if ((std::ptrdiff_t) seq - (std::ptrdiff_t) (dequeuePos + 1) < 0)
            return false;

        out = cell.change;
        cell.sequence.store (dequeuePos + mask + 1, std::memory_order_release);
        ++dequeuePos;
        return true;
    }

    // True once after a push was refused for lack of room.
    bool takeOverflow() noexcept { return overflowed.exchange (false, std::memory_order_acq_rel); }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        ParamChange change;
    };

    const size_t mask;
    std::unique_ptr<Cell[]> cells;
    alignas (64) std::atomic<size_t> enqueuePos { 0 };
    alignas (64) size_t dequeuePos = 0;
    std::atomic<bool> overflowed { false };
};

} // namespace qclap
