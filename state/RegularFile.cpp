/*
 * Reads user files without blocking on special files. On Windows it relies on existsAsFile and a
 * size check. Elsewhere the file is opened non-blocking and the opened descriptor is checked, so
 * the check and the read refer to the same object.
 */
#include "state/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace qc
{
#if JUCE_WINDOWS

bool isRegularFile (const juce::File& file)
{
    return file.existsAsFile();
}

bool readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    bytes.reset();
    // Asking for one byte more than is allowed lets an oversized file fail the size check below.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    return bytes.getSize() <= maxBytes;
}

#else

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    const juce::ScopeGuard closeFile { [fd] { ::close (fd); } };

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (std::size_t) info.st_size > maxBytes)
        return false;

    // Read to the end rather than trusting the size: the file may grow meanwhile.
    bytes.setSize ((size_t) info.st_size + 1);
    std::size_t total = 0;
    for (;;)
    {
        // The buffer starts one byte past the stated size, so filling it means the file grew. It
        // then doubles, up to maxBytes + 1. With maxBytes 100, a file that grows past 10 bytes
        // takes the buffer to 22, 44, 88 and then 101, and it fails once 101 bytes have arrived.
        if (total == bytes.getSize())
        {
            if (total > maxBytes)
                return false;
            bytes.setSize (juce::jmin (total * 2, maxBytes + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += (std::size_t) n;
    }

    if (total > maxBytes)
        return false;
    bytes.setSize (total);
    return true;
}

#endif
} // namespace qc
