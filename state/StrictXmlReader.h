#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qc
{

// The one door for XML that comes from outside: host state blocks, preset and comb
// files. A document is read whole or not at all: it must be well-formed UTF-8 with no
// document type declaration, and stay inside the limits below, which are far above
// anything this program writes (a state is three levels deep and a few hundred
// kilobytes at most). The element tree is built from the checked text only, so the
// framework's own parser never sees bytes from outside.
struct StrictXmlLimits
{
    static constexpr std::size_t maxBytes = 4u << 20;
    static constexpr int maxDepth = 8;
    static constexpr int maxElements = 4096;
    static constexpr int maxAttributesPerElement = 1024;
};

// Null on any fault. Text between elements is dropped: none of our formats has any.
std::unique_ptr<juce::XmlElement> readStrictXml (const void* data, std::size_t size);

// Plain files only, of at most maxBytes: a FIFO, a device or an endless file is refused.
std::unique_ptr<juce::XmlElement> readStrictXmlFile (const juce::File& file);

// The framework's state block: magic "VC2!", the text's length, the text, a zero byte.
// Only a block above 8 bytes with the magic and a length above 0 holds a document; the
// text ends at the length, the block's end or its first zero byte, whichever comes first.
std::unique_ptr<juce::XmlElement> readStrictXmlBlock (const void* data, int sizeInBytes);

} // namespace qc
