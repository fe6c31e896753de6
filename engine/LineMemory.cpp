#include "engine/LineMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{
    // The smallest page size of the systems we build for; touching every 4 KiB
    // reaches every page of a larger size too.
    constexpr size_t pageBytes = 4096;

#if defined(__linux__)
    constexpr size_t hugePageBytes = size_t { 2 } << 20;

    // A mapping of `bytes` whose start sits on a huge page, so that the kernel
    // may back it with huge pages: a few faults for the whole block instead
    // of one per 4 KiB page. Null when the system refuses.
    void* mapAligned (size_t bytes) noexcept
    {
        const size_t length = (bytes + pageBytes - 1) / pageBytes * pageBytes;
        const size_t span = length + hugePageBytes;
        void* const raw = mmap (nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;

        auto* const first = static_cast<char*> (raw);
        auto* const start = reinterpret_cast<char*> ((reinterpret_cast<uintptr_t> (first) + hugePageBytes - 1) & ~(uintptr_t) (hugePageBytes - 1));
        if (start > first)
            munmap (first, (size_t) (start - first));
        if (first + span > start + length)
            munmap (start + length, (size_t) (first + span - (start + length)));
        return start;
    }
#endif
}

LineMemory::~LineMemory()
{
    release();
}

void LineMemory::release() noexcept
{
#if defined(__linux__)
    if (mapped)
        munmap (block, bytes);
    else
#endif
        delete[] block;

    block = nullptr;
    floats = bytes = 0;
    mapped = false;
}

void LineMemory::resize (size_t newFloats)
{
    if (newFloats != floats)
    {
        release();
        if (newFloats == 0)
            return;
        allocate (newFloats);
    }

    // Also when the block stays: whatever the system did with its pages since,
    // the audio thread finds every one of them in place.
    touchEveryPage();
}

void LineMemory::allocate (size_t newFloats)
{
    bytes = newFloats * sizeof (float);
    floats = newFloats;

#if defined(__linux__)
    if (void* const pages = mapAligned (bytes))
    {
        block = static_cast<float*> (pages);
        mapped = true;
        // Advice only: the writes below map every page all the same. Asking
        // the kernel to populate the block as well was measured: prepare took
        // as long and the first block after it longer.
        madvise (pages, bytes, MADV_HUGEPAGE);
        return;
    }
#endif

    block = new float[newFloats](); // zeros: written through once
}

void LineMemory::touchEveryPage() noexcept
{
    // Writes back the byte each page holds, so the contents stay. Only a write
    // is sure to leave the page ready: on a virtual machine a page the kernel
    // has mapped can still trap to the host on its first write.
    auto* const bytesOfBlock = reinterpret_cast<volatile unsigned char*> (block);
    for (size_t at = 0; at < bytes; at += pageBytes)
        bytesOfBlock[at] = bytesOfBlock[at];
    if (bytes > 0)
        bytesOfBlock[bytes - 1] = bytesOfBlock[bytes - 1];
}
