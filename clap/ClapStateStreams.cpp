#include "clap/ClapStateStreams.h"

#include <vector>

namespace qclap
{

bool writeWholeBlock (const clap_ostream& stream, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    size_t written = 0;

    while (written < size)
    {
        const int64_t n = stream.write (&stream, bytes + written, (uint64_t) (size - written));
        if (n <= 0)
            return false;
        written += (size_t) n;
    }

    return true;
}

bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& out, size_t maxBytes)
{
    out.reset();
    char chunk[16384];

    // Collected where the storage grows geometrically: a memory block grown by each chunk may
    // be copied whole every time, which for a state of megabytes in small chunks adds up.
    std::vector<char> bytes;

    for (;;)
    {
        const int64_t n = stream.read (&stream, chunk, sizeof (chunk));
        if (n < 0)
            return false;
        if (n == 0)
        {
            out.append (bytes.data(), bytes.size());
            return true;
        }
        if ((uint64_t) n > sizeof (chunk) || bytes.size() + (size_t) n > maxBytes)
            return false;
        bytes.insert (bytes.end(), chunk, chunk + n);
    }
}

} // namespace qclap
