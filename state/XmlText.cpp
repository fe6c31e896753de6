#include "state/XmlText.h"

namespace qc
{
bool isXmlCharacter (juce::juce_wchar c) noexcept
{
    const auto u = (juce::uint32) c;
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r';
    return u <= 0xd7ff || (u >= 0xe000 && u <= 0xfffd) || (u >= 0x10000 && u <= 0x10ffff);
}

juce::String removeNonXmlCharacters (const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isXmlCharacter (c))
            result += c;
    return result;
}
} // namespace qc
