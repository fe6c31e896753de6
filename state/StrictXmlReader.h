#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qc
{

// The one door for XML that comes from outside: host state blocks, preset and comb
// files. A document is read whole or not at all: it must be well-formed UTF-8 with no
// document type declaration, and stay inside the limits below. The element tree is built
// from the checked text only, so the framework's own parser never sees bytes from outside,
// and only a document that passed whole has its names turned into framework identifiers
// (each one goes into a global sorted pool, one at a time, so a flood of distinct names
// would cost seconds).
//
// What this program writes, at most: a state is 164 elements (the root, 162 "PARAM" with
// two attributes each, "UI") three levels deep, and "UI" holds about 230 keys (three LFO
// shapes and voicing curves, 54 bipolar flags, a lock for each of the 162 parameters and
// five more); a preset is one element of 80 attributes, a comb file one of 73. The largest
// text is an LFO shape of 4096 points, well under a megabyte with all three combs. The
// limits leave several times that room.
struct StrictXmlLimits
{
    static constexpr std::size_t maxBytes = 4u << 20;
    static constexpr int maxDepth = 8;
    static constexpr int maxElements = 4096;
    static constexpr int maxAttributesPerElement = 1024;
    static constexpr int maxAttributes = 8192; // in the whole document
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
