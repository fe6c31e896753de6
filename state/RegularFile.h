#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Files in the user's preset and comb folders may be anything the file system holds: a
// FIFO or a device there must neither be listed nor opened in a way that waits forever.
namespace qc
{
// True for a plain file (following a link); false for folders, FIFOs, devices, sockets.
bool isRegularFile (const juce::File& file);

// The whole file into bytes when it is a plain file of at most maxBytes. The file is opened
// without waiting for a writer, and checked after opening, so a FIFO put in its place
// between the listing and the load is refused too.
bool readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes);
} // namespace qc
