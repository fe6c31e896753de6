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
// ext4 and most other file systems allow 255 bytes per name. Saved names keep 16 bytes free
// of that, as they always did: the names of files already saved follow this rule.
constexpr int maxNameBytes = 255;
constexpr int reservedNameBytes = 16;
// The framework's legal file names are at most this many characters long.
constexpr int maxLegalNameLength = 128;

// Windows opens a device for these names, whatever extension follows.
bool isReservedDeviceName (const juce::String& base)
{
    static const juce::StringArray reserved = []
    {
        juce::StringArray names { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
        for (auto* port : { "COM", "LPT" })
            for (auto* digit : { "1", "2", "3", "4", "5", "6", "7", "8", "9", "\xc2\xb9", "\xc2\xb2", "\xc2\xb3" })
                names.add (port + juce::String::fromUTF8 (digit));
        return names;
    }();
    return reserved.contains (base, true);
}

// The typed text with every control character dropped (a tab or line break cannot be part
// of a file name everywhere) and what XML cannot carry, trimmed.
juce::String withoutControlCharacters (const juce::String& typed)
{
    juce::String kept;
    for (auto c = typed.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c >= 0x20 && ! (*c >= 0x7f && *c <= 0x9f))
            kept << *c;
    return removeNonXmlCharacters (kept).trim();
}

juce::String finishName (const juce::String& name, const juce::String& extension)
{
    return holdToSaveNameLength (avoidReservedDeviceNames (name.toUpperCase()), extension);
}
} // namespace

juce::String avoidReservedDeviceNames (const juce::String& name)
{
    const int dot = name.indexOfChar ('.');
    const auto base = (dot < 0 ? name : name.substring (0, dot)).trimEnd();
    return isReservedDeviceName (base) ? name.substring (0, base.length()) + "_" + name.substring (base.length()) : name;
}

juce::String makeSaveName (const juce::String& typed, const juce::String& extension)
{
    return finishName (juce::File::createLegalFileName (withoutControlCharacters (typed)), extension);
}

juce::String nameAsTyped (const juce::String& typed, const juce::String& extension)
{
    return finishName (withoutControlCharacters (typed).substring (0, maxLegalNameLength), extension);
}

juce::String holdToSaveNameLength (const juce::String& name, const juce::String& extension)
{
    const auto limit = (size_t) (maxNameBytes - reservedNameBytes - (int) extension.getNumBytesAsUTF8());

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

    ListingOrder order;
    files.sort (order);
    return files;
}

int ListingOrder::compareElements (const juce::File& a, const juce::File& b)
{
    const auto& pa = a.getFullPathName();
    const auto& pb = b.getFullPathName();
    if (const int c = pa.compareIgnoreCase (pb); c != 0)
        return c;
    return pa.compare (pb);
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
