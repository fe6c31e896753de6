/*
 * Loads the embedded monospaced faces and turns them into fonts. loadTypeface checks the
 * resource's table directory before passing the bytes to the framework, and wraps the result so it
 * reports the family and style the file itself names when the framework's names differ.
 * getTypeface loads each weight once into a function-local static, and getFont builds a font from
 * it, falling back to the default monospaced font when loading failed.
 */
#include "widgets/Fonts.h"
#include "widgets/NamedTypeface.h"

#include "BinaryData.h"

#include <cstdint>

namespace qcui
{
namespace
{
// The framework's font loader dereferences a face that FreeType refused, so
// only bytes with a sound TrueType/OpenType table directory go to it.
bool isReadableFontFile (const char* data, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    // Fewer than 12 bytes cannot hold the offset table header of version tag, table count and
    // search fields.
    if (data == nullptr || size < 12)
        return false;
    const auto tag = readFontNumber (p, 4);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4f54544fu /* OTTO */)
        return false;
    const auto numTables = (std::int64_t) readFontNumber (p + 4, 2);
    // Each 16-byte table record follows the 12-byte header, so 3 tables need 60 bytes; the 64-bit
    // counts keep the sums from overflowing.
    if (numTables == 0 || 12 + 16 * numTables > size)
        return false;
    for (std::int64_t i = 0; i < numTables; ++i)
    {
        const auto* record = p + 12 + 16 * i;
        const auto offset = (std::int64_t) readFontNumber (record + 8, 4);
        const auto length = (std::int64_t) readFontNumber (record + 12, 4);
        // Every table must lie wholly inside the buffer.
        if (offset + length > size)
            return false;
    }
    return true;
}
} // namespace

juce::Typeface::Ptr loadTypeface (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    if (! isReadableFontFile (data, size))
        return nullptr;

    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    // An unnamed typeface is rejected as well as a null one.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    // Fonts pick their typeface by family and style: keep the ones the file gives.
    const auto names = readFontFileNames (data, (size_t) size);
    if (names.family.isNotEmpty() && (typeface->getName() != names.family || typeface->getStyle() != names.style))
        return new NamedTypeface (typeface, names);
    return typeface;
}

const juce::Typeface::Ptr& getTypeface (bool bold)
{
    if (bold)
    {
        // Each weight is loaded on first use only; a failed load stays null for the rest of the
        // run.
        static const juce::Typeface::Ptr boldFace = loadTypeface ("JetBrainsMonoBold_ttf");
        return boldFace;
    }
    static const juce::Typeface::Ptr mediumFace = loadTypeface ("JetBrainsMonoMedium_ttf");
    return mediumFace;
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, bool bold)
{
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height,
                       bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font getFont (float height, bool bold)
{
    return makeFont (getTypeface (bold), height, bold);
}
} // namespace qcui
