#include "engine/LineMemory.h"

#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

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
    if (newFloats == floats)
        return;

    release();
    if (newFloats == 0)
        return;

    bytes = newFloats * sizeof (float);
#if defined(__linux__)
    // Asking the kernel to map every page at once costs a small fraction of
    // touching them one fault at a time (no zeroing pass of our own either).
    void* const pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED)
    {
        block = static_cast<float*> (pages);
        floats = newFloats;
        mapped = true;
        if (madvise (pages, bytes, MADV_POPULATE_WRITE) != 0)
            std::memset (block, 0, bytes); // older kernels: touch every page here
        return;
    }
#endif

    // Writing every page once maps it in now rather than on the audio thread.
    block = new float[newFloats];
    floats = newFloats;
    std::memset (block, 0, bytes);
}
