#pragma once

// Hostile inputs built from a few lines of code: state blocks around any text, deep
// nesting, a declaration where a tag should go on.

#include "processor/QuorvelCombProcessor.h"
#include "state/VoicingText.h"

#include <string>
#include <vector>

namespace qchostile
{
// The XML text of the processor's saved state.
inline std::string stateXml (QuorvelCombProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    return std::string (bytes + 8, block.getSize() - 9);
}

// The framework's block around any bytes: magic, length, text, zero.
inline std::vector<char> stateBlock (const std::string& text)
{
    std::vector<char> block (8 + text.size() + 1, 0);
    const juce::uint32 magic = 0x21324356, length = (juce::uint32) text.size();
    for (int i = 0; i < 4; ++i)
    {
        block[(size_t) i] = (char) (magic >> (8 * i));
        block[(size_t) i + 4] = (char) (length >> (8 * i));
    }
    std::copy (text.begin(), text.end(), block.begin() + 8);
    return block;
}

inline std::string nested (const std::string& root, int depth)
{
    std::string text = "<" + root + ">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</" + root + ">";
}

// `<?xml version="1.0"?>>` written inside the first self-closing tag, between its "/" and
// its ">": the framework's own parser never returns from such a text.
inline std::string withDeclarationInsideATag (std::string text)
{
    const auto end = text.find ("/>");
    return end == std::string::npos ? text : text.insert (end + 1, "<?xml version=\"1.0\"?>>");
}

// Four letters for each number below 52^4: distinct short attribute names.
inline std::string shortName (int number)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name (4, 'a');
    for (auto& c : name)
    {
        c = letters[number % 52];
        number /= 52;
    }
    return name;
}

// 380 elements of 1000 distinct attribute names each (up to 3.4 MB), the names numbered
// from firstName on, each set to value.
inline std::string floodOfNames (const std::string& root, int firstName, const std::string& value)
{
    std::string text = "<" + root + ">";
    for (int e = 0; e < 380; ++e)
    {
        text += "<PARAM";
        for (int a = 0; a < 1000; ++a)
            text += " " + shortName (firstName + e * 1000 + a) + "=\"" + value + "\"";
        text += "/>";
    }
    return text + "</" + root + ">";
}

inline juce::String nearlyFlatVoicing()
{
    auto curve = makeFlatVoicingCurve();
    curve[7] = 0.25f;
    curve[30] = 0.5f;
    return qc::voicingToString (curve);
}
} // namespace qchostile
