#include "state/StrictXmlReader.h"

#include "state/RegularFile.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace qc
{
namespace
{
constexpr juce::uint32 stateBlockMagic = 0x21324356; // "VC2!"

// Builds the element tree from the parser's events; any limit crossed stops the parse.
struct TreeBuilder
{
    XML_Parser parser = nullptr;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    int elements = 0;
    bool failed = false;

    void fail()
    {
        failed = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TreeBuilder*> (userData);
        if (self.failed)
            return;

        if ((int) self.open.size() >= StrictXmlLimits::maxDepth || ++self.elements > StrictXmlLimits::maxElements)
            return self.fail();

        int count = 0;
        while (attributes[2 * count] != nullptr)
            ++count;
        if (count > StrictXmlLimits::maxAttributesPerElement)
            return self.fail();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; i < count; ++i)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));

        auto* raw = element.get();
        if (self.open.empty())
            self.root = std::move (element);
        else
            self.open.back()->addChildElement (element.release());
        self.open.push_back (raw);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = *static_cast<TreeBuilder*> (userData);
        if (! self.failed && ! self.open.empty())
            self.open.pop_back();
    }

    // No format of ours has one, and a declaration could define entities.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (userData)->fail();
    }
};

bool isForbiddenControlCharacter (int c)
{
    return c >= 1 && c < 32 && c != '\t' && c != '\n' && c != '\r';
}

// The framework's writer puts a control character (a preset name may hold one) as "&#1;",
// which XML forbids. Such a reference reads as U+FFFD, so the rest of a state we wrote
// ourselves still loads. Returns false when the text holds none.
bool replaceWrittenControlReferences (const char* text, std::size_t size, std::string& out)
{
    std::size_t copied = 0;
    bool replaced = false;

    for (std::size_t i = 0; i + 3 < size; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#')
            continue;

        std::size_t j = i + 2;
        int value = 0;
        while (j < size && j < i + 4 && text[j] >= '0' && text[j] <= '9')
            value = value * 10 + (text[j++] - '0');

        if (j == i + 2 || j >= size || text[j] != ';' || ! isForbiddenControlCharacter (value))
            continue;

        if (! replaced)
            out.reserve (size + 64);
        out.append (text + copied, i - copied);
        out += "&#65533;";
        copied = j + 1;
        i = j;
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
    if (replaceWrittenControlReferences (text, size, replaced))
    {
        text = replaced.data();
        size = replaced.size();
    }

    // The encoding is fixed: a declaration naming another one is not followed.
    XML_Parser parser = XML_ParserCreate ("UTF-8");
    if (parser == nullptr)
        return {};

    TreeBuilder builder;
    builder.parser = parser;
    XML_SetUserData (parser, &builder);
    XML_SetElementHandler (parser, TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetStartDoctypeDeclHandler (parser, TreeBuilder::startDoctype);

    const bool parsed = XML_Parse (parser, text, (int) size, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree (parser);

    if (! parsed || builder.failed || ! builder.open.empty())
        return {};
    return std::move (builder.root);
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
