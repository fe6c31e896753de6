#pragma once

#include <cstddef>

// One block of floats for delay lines. Every page of it is written once when
// it is made (and again on every resize), on the caller's thread, so that the
// audio thread never waits for the system to supply a page: on a virtual
// machine even a page the kernel has mapped traps on its first write. What it
// holds at first is unspecified: users never read what they did not write.
// A new size gives the old block back to the system first.
class LineMemory
{
public:
    LineMemory() = default;
    ~LineMemory();
    LineMemory (const LineMemory&) = delete;
    LineMemory& operator= (const LineMemory&) = delete;

    // Off the audio thread only. Keeps the block (and its contents) when the
    // size stays the same.
    void resize (size_t newFloats);

    float* data() const noexcept { return block; }
    size_t size() const noexcept { return floats; }

private:
    void allocate (size_t newFloats);
    void touchEveryPage() noexcept;
    void release() noexcept;

    float* block = nullptr;
    size_t floats = 0;
    size_t bytes = 0;
    bool mapped = false;
};
