/*
 * Reads a font file's own family and style names from its OpenType name table. It also wraps a
 * loaded typeface so that it is registered under those names, while every metric and glyph request
 * passes straight to the wrapped face. Anything lying outside the buffer yields empty names.
 */
#include "widgets/NamedTypeface.h"

#include <cstdint>
#include <cstring>

namespace qcui
{
std::uint32_t readFontNumber (const unsigned char* p, int bytes)
{
    // Bytes are shifted in most significant first: {0x01, 0x02} read as 2 bytes gives 0x0102,
    // which is 258.
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

namespace
{
juce::String readUtf16BigEndian (const unsigned char* p, size_t length)
{
    juce::String text;
    // Two bytes per character, high byte first; a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < length; i += 2)
        text += (juce::juce_wchar) readFontNumber (p + i, 2);
    return text;
}
} // namespace

FontFileNames readFontFileNames (const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*> (data);
    if (p == nullptr || size < 12)
        return {};

    // Table records are 16 bytes each and start at byte 12, with the offset at +8 and the length
    // at +12. A later name record replaces an earlier one.
    const auto numTables = (size_t) readFontNumber (p + 4, 2);
    size_t table = 0, tableLength = 0;
    for (size_t i = 0; i < numTables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto* record = p + 12 + 16 * i;
        if (std::memcmp (record, "name", 4) == 0)
        {
            table = readFontNumber (record + 8, 4);
            tableLength = readFontNumber (record + 12, 4);
        }
    }
    // An offset of 0 means no name table was found; the name table header needs 6 bytes.
    if (table == 0 || table > size || tableLength > size - table || tableLength < 6)
        return {};

    const auto* names = p + table;
    const auto count = (size_t) readFontNumber (names + 2, 2);
    // Each 12-byte record gives platform, encoding, language, name ID, length and an offset
    // counted from this string storage start.
    const auto strings = (size_t) readFontNumber (names + 4, 2);

    // Windows, Unicode, US English: UTF-16 big-endian.
    juce::String found[18];
    for (size_t i = 0; i < count && 6 + 12 * (i + 1) <= tableLength; ++i)
    {
        const auto* record = names + 6 + 12 * i;
        const auto nameId = readFontNumber (record + 6, 2);
        if (readFontNumber (record, 2) != 3 || readFontNumber (record + 2, 2) != 1
            || readFontNumber (record + 4, 2) != 0x409 || nameId >= 18)
            continue;
        const auto length = (size_t) readFontNumber (record + 8, 2);
        const auto offset = strings + (size_t) readFontNumber (record + 10, 2);
        if (offset <= tableLength && length <= tableLength - offset)
            found[nameId] = readUtf16BigEndian (names + offset, length);
    }

    FontFileNames result;
    // Name IDs 16 and 17 are the typographic family and subfamily; 1 and 2 are the legacy ones,
    // used when those are absent.
    result.family = found[16].isNotEmpty() ? found[16] : found[1];
    result.style = found[17].isNotEmpty() ? found[17] : found[2];
    return result;
}

NamedTypeface::NamedTypeface (juce::Typeface::Ptr loaded, const FontFileNames& names)
    : juce::Typeface (names.family, names.style), typeface (std::move (loaded))
{
}

float NamedTypeface::getAscent() const { return typeface->getAscent(); }
float NamedTypeface::getDescent() const { return typeface->getDescent(); }
float NamedTypeface::getHeightToPointsFactor() const { return typeface->getHeightToPointsFactor(); }
float NamedTypeface::getStringWidth (const juce::String& text) { return typeface->getStringWidth (text); }

void NamedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    typeface->getGlyphPositions (text, glyphs, xOffsets);
}

bool NamedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return typeface->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* NamedTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                      float fontHeight)
{
    return typeface->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

bool NamedTypeface::isHinted() const { return typeface->isHinted(); }
} // namespace qcui
