#include "state/PresetFileRules.h"

#include "engine/LeadingNumber.h"
#include "state/RegularFile.h"
#include "state/XmlText.h"

#include <cmath>
#include <limits>

namespace qc
{
namespace
{
// ext4 and most other file systems allow 255 bytes per name. A save writes through a sibling
// temporary file whose name adds "_temp" and up to eight hex digits, so the final name keeps
// that much room free.
constexpr int maxNameBytes = 255;
constexpr int temporaryNameReserve = 16;
} // namespace

juce::String makeSaveName (const juce::String& typed, const juce::String& extension)
{
    return holdToSaveNameLength (juce::File::createLegalFileName (removeNonXmlCharacters (typed).trim()).toUpperCase(),
                                 extension);
}

juce::String holdToSaveNameLength (const juce::String& name, const juce::String& extension)
{
    const auto limit = (size_t) (maxNameBytes - temporaryNameReserve - (int) extension.getNumBytesAsUTF8());

    // One pass over the characters: a name from a state may be megabytes long.
    auto start = name.getCharPointer();
    auto end = start;
    size_t bytes = 0;
    while (! end.isEmpty())
    {
        const auto next = bytes + juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        if (next > limit)
            return juce::String (start, end);
        bytes = next;
        ++end;
    }
    return name;
}

double readNumberText (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return readLeadingNumber (utf8, utf8 + text.getNumBytesAsUTF8());
}

juce::File fileInFolder (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    // getChildFile would treat a leading "~" as the home folder and a leading "../" as the
    // parent; joining the path by hand keeps every name inside the folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + extension);
}

juce::Array<juce::File> listFilesInFolder (const juce::File& folder, const juce::String& wildcard)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, wildcard);
    files.removeIf ([] (const juce::File& f) { return ! isRegularFile (f); });

    struct IgnoringCase
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto& pa = a.getFullPathName();
            const auto& pb = b.getFullPathName();
            if (const int c = pa.compareIgnoreCase (pb); c != 0)
                return c;
            return pa.compare (pb);
        }
    } comparator;

    files.sort (comparator);
    return files;
}

bool hasRootTag (const juce::XmlElement& root, const juce::String& tag)
{
    return root.getTagName().equalsIgnoreCase (tag);
}

float readPlainValue (const juce::XmlElement& element, const juce::String& name, float fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const double value = readNumberText (element.getStringAttribute (name));
    if (! std::isfinite (value))
        return fallback;

    constexpr double largest = std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, value);
}
} // namespace qc
