#include "state/FileReplacement.h"

namespace qc
{
namespace
{
// A fresh sibling of target. The path is joined by hand: the framework's child lookup would
// read a name starting with "~" as the home folder.
juce::File temporarySibling (const juce::File& target)
{
    const auto stem = target.getParentDirectory().getFullPathName() + juce::File::getSeparatorString()
                    + target.getFileNameWithoutExtension() + "_temp";
    for (;;)
    {
        const juce::File candidate (stem + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                    + target.getFileExtension());
        if (! candidate.exists())
            return candidate;
    }
}
} // namespace

bool replaceFileContent (const juce::File& target, const void* data, std::size_t size)
{
    const juce::TemporaryFile temporary (target, temporarySibling (target));

    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        // The stream reports a failed write only when the system call fails outright; a
        // short write on a nearly full disk is caught by the size check below.
        if (! out.write (data, size))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& xml)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text);
    return replaceFileContent (target, text.getData(), text.getDataSize());
}
} // namespace qc
