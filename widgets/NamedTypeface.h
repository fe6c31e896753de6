#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace qcui
{
// The family and style a font file names itself by: the typographic names where the file has
// them, else the legacy ones; empty when the file has no readable name table.
struct FontFileNames
{
    juce::String family, style;
};
FontFileNames readFontFileNames (const void* data, size_t size);

// A big-endian unsigned number of 1 to 4 bytes, as font file tables store them.
std::uint32_t readFontNumber (const unsigned char* p, int bytes);

// A platform typeface under the family and style its file names. Some platform loaders name a
// face from memory by its full name with no style ("JetBrains Mono Bold", ""), and fonts choose
// their typeface by family and style; the glyphs and metrics stay the platform loader's.
class NamedTypeface : public juce::Typeface
{
public:
    NamedTypeface (juce::Typeface::Ptr loaded, const FontFileNames& names);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;

private:
    juce::Typeface::Ptr typeface;
};
} // namespace qcui
