#include "state/XmlText.h"

#include <vector>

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
    // A name from a hand-made file may be megabytes long: appending one character at a time
    // would copy the string for each one, so the kept characters are gathered first.
    std::vector<juce::juce_wchar> kept;
    kept.reserve ((size_t) text.length() + 1);
    bool dropped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isXmlCharacter (c))
            kept.push_back (c);
        else
            dropped = true;
    }
    if (! dropped)
        return text;
    kept.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<juce::CharPointer_UTF32::CharType*> (kept.data())));
}
} // namespace qc
