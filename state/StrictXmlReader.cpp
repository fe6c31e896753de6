#include "state/StrictXmlReader.h"

#include "state/RegularFile.h"
#include "state/XmlText.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace qc
{
namespace
{
constexpr juce::uint32 stateBlockMagic = 0x21324356; // "VC2!"

// One element as the parser reported it, its names kept as plain bytes until the whole
// document has passed (values are strings already: only names are pooled).
struct PlainElement
{
    std::string name;
    std::vector<std::pair<std::string, juce::String>> attributes;
    std::vector<std::size_t> children;
};

// Collects the parser's events; any limit crossed stops the parse.
struct TreeCollector
{
    XML_Parser parser = nullptr;
    std::vector<PlainElement> elements;
    std::vector<std::size_t> open;
    int attributeCount = 0;
    bool failed = false;

    void fail()
    {
        failed = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TreeCollector*> (userData);
        if (self.failed)
            return;

        if ((int) self.open.size() >= StrictXmlLimits::maxDepth
            || (int) self.elements.size() >= StrictXmlLimits::maxElements)
            return self.fail();

        int count = 0;
        while (attributes[2 * count] != nullptr)
            if (++count > StrictXmlLimits::maxAttributesPerElement)
                return self.fail();

        self.attributeCount += count;
        if (self.attributeCount > StrictXmlLimits::maxAttributes)
            return self.fail();

        const auto index = self.elements.size();
        if (! self.open.empty())
            self.elements[self.open.back()].children.push_back (index);

        auto& element = self.elements.emplace_back();
        element.name = name;
        element.attributes.reserve ((std::size_t) count);
        for (int i = 0; i < count; ++i)
            element.attributes.emplace_back (attributes[2 * i], juce::String::fromUTF8 (attributes[2 * i + 1]));
        self.open.push_back (index);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = *static_cast<TreeCollector*> (userData);
        if (! self.failed && ! self.open.empty())
            self.open.pop_back();
    }

    // No format of ours has one, and a declaration could define entities.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeCollector*> (userData)->fail();
    }

    std::unique_ptr<juce::XmlElement> build (std::size_t index) const
    {
        const auto& plain = elements[index];
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (plain.name.data(), (int) plain.name.size()));

        for (const auto& [name, value] : plain.attributes)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size())), value);

        // Adding at the end walks the whole list each time; adding in front does not.
        for (auto child = plain.children.rbegin(); child != plain.children.rend(); ++child)
            element->prependChildElement (build (*child).release());
        return element;
    }
};

// Characters XML does not allow, and the Unicode non-characters (XML allows U+FDD0 and
// U+1FFFE, but no name of ours means one).
bool isForbiddenCodePoint (juce::uint64 c)
{
    return c > 0x10FFFF || ! isXmlCharacter ((juce::juce_wchar) c) || (c >= 0xFDD0 && c <= 0xFDEF)
           || (c & 0xFFFE) == 0xFFFE;
}

// A character reference "&#123;" or "&#x7B;" starting at text[i]: the code point it names
// (saturated far above U+10FFFF) and the index of its ";". False when no reference starts there.
bool readCharacterReference (const char* text, std::size_t size, std::size_t i, juce::uint64& value, std::size_t& end)
{
    if (i + 3 >= size || text[i] != '&' || text[i + 1] != '#')
        return false;

    const bool hex = text[i + 2] == 'x';
    std::size_t j = i + (hex ? 3 : 2);
    const auto first = j;
    value = 0;

    for (; j < size; ++j)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[j]);
        if (digit < 0 || (! hex && digit > 9))
            break;
        value = juce::jmin<juce::uint64> (value * (hex ? 16 : 10) + (juce::uint64) digit, 0x7FFFFFFF);
    }

    end = j;
    return j > first && j < size && text[j] == ';';
}

// The framework's writer puts every character that is not plain ASCII as a decimal reference,
// also those XML forbids: a control character ("&#1;"), a lone surrogate, U+FFFE or U+FFFF, a
// code point above U+10FFFF (a preset name may hold any of them). Such a reference reads as
// U+FFFD, so the rest of a state we wrote ourselves still loads. Returns false when the text
// holds none.
bool replaceForbiddenReferences (const char* text, std::size_t size, std::string& out)
{
    std::size_t copied = 0;
    bool replaced = false;

    for (std::size_t i = 0; i + 3 < size; ++i)
    {
        juce::uint64 value = 0;
        std::size_t end = 0;
        if (text[i] != '&' || ! readCharacterReference (text, size, i, value, end) || ! isForbiddenCodePoint (value))
            continue;

        if (! replaced)
            out.reserve (size + 64);
        out.append (text + copied, i - copied);
        out += "&#65533;";
        copied = end + 1;
        i = end;
        replaced = true;
    }

    if (replaced)
        out.append (text + copied, size - copied);
    return replaced;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStrictXml (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size > StrictXmlLimits::maxBytes)
        return {};

    const auto* text = static_cast<const char*> (data);
    std::string replaced;
    if (replaceForbiddenReferences (text, size, replaced))
    {
        text = replaced.data();
        size = replaced.size();
    }

    // The encoding is fixed: a declaration naming another one is not followed.
    XML_Parser parser = XML_ParserCreate ("UTF-8");
    if (parser == nullptr)
        return {};

    TreeCollector collector;
    collector.parser = parser;
    XML_SetUserData (parser, &collector);
    XML_SetElementHandler (parser, TreeCollector::startElement, TreeCollector::endElement);
    XML_SetStartDoctypeDeclHandler (parser, TreeCollector::startDoctype);

    const bool parsed = XML_Parse (parser, text, (int) size, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree (parser);

    if (! parsed || collector.failed || ! collector.open.empty() || collector.elements.empty())
        return {};
    return collector.build (0);
}

std::unique_ptr<juce::XmlElement> readStrictXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, StrictXmlLimits::maxBytes, bytes))
        return {};
    return readStrictXml (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> readStrictXmlBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlockMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    auto textSize = (std::size_t) juce::jmin (sizeInBytes - 8, length);
    if (const auto* zero = std::memchr (bytes + 8, 0, textSize))
        textSize = (std::size_t) (static_cast<const char*> (zero) - (bytes + 8));

    return readStrictXml (bytes + 8, textSize);
}

} // namespace qc
