#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qc
{
// Writes bytes as the new content of target, or leaves target exactly as it was. The bytes
// go to a temporary file beside target, which must then hold all of them (written, flushed
// to the disk, closed, its size read back) before it is renamed over target. A short write
// on a full disk, or any other failure, returns false and removes the temporary file.
bool replaceFileContent (const juce::File& target, const void* data, std::size_t size);

// The element as the framework writes it to a file (UTF-8, with an XML declaration),
// through replaceFileContent.
bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& xml);
} // namespace qc
