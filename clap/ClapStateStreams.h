#pragma once

#include <juce_core/juce_core.h>

#include "clap/ClapAbi.h"

namespace qclap
{

// Writes the whole block, looping over the host's partial writes. False on an error or a
// stream that stops taking bytes.
bool writeWholeBlock (const clap_ostream& stream, const void* data, size_t size);

// Reads until the end of the stream. False on a read error, or once more than maxBytes
// arrived: a stream that never ends must not fill the memory.
bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& out, size_t maxBytes);

} // namespace qclap
