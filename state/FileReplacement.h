#pragma once

#include "state/SaveResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qc
{
// Writes bytes as the new content of target, or leaves target exactly as it was, and says
// which. Target's folder is created when missing. Links are followed: the bytes go to a
// hidden temporary file beside the file a link leads to, which must then hold all of them
// (written, synced to the disk, closed) before it is renamed over that file, so a link
// stays a link. The replaced file's mode (and, where allowed, owner and group) carries
// over. Refused at once, with nothing touched: a folder where the file would go, and a
// file made read-only. Any failure removes the temporary file.
SaveOutcome replaceFileContent (const juce::File& target, const void* data, std::size_t size);

// The element as the framework writes it to a file (UTF-8, with an XML declaration),
// through replaceFileContent.
SaveOutcome replaceFileWithXml (const juce::File& target, const juce::XmlElement& xml);
} // namespace qc
