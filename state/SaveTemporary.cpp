/*
 * Names, recognises and clears the hidden temporary files a save writes before renaming them over
 * the real file. saveTemporaryName builds the name from the target's stem, its extension and six
 * random characters. isSaveTemporaryName checks a name against that shape for the given
 * extensions. removeIfStaleTemporary deletes a regular file once it is more than a day old.
 */
#include "state/SaveTemporary.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace qc
{
namespace
{
constexpr int randomLength = 6;
constexpr size_t maxStemBytes = 48;
const juce::String suffix (".tmp");

// Keeps whole characters while their UTF-8 byte total stays within maxBytes, so the cut never
// splits a multi-byte character: "ab" followed by a 3-byte character, with maxBytes 4, keeps "ab".
juce::String leadingBytes (const juce::String& text, size_t maxBytes)
{
    auto end = text.getCharPointer();
    size_t bytes = 0;
    while (! end.isEmpty() && bytes + juce::CharPointer_UTF8::getBytesRequiredFor (*end) <= maxBytes)
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*end++);
    return juce::String (text.getCharPointer(), end);
}

bool isRandomPart (const juce::String& text)
{
    return text.length() == randomLength && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

juce::String saveTemporaryName (const juce::String& fileName, juce::Random& random)
{
    // sizeof minus one leaves out the terminating zero, so nextInt picks among the 62 letters and
    // digits.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    juce::String randomPart;
    for (int i = 0; i < randomLength; ++i)
        randomPart << letters[random.nextInt ((int) sizeof (letters) - 1)];

    const auto dot = fileName.lastIndexOfChar ('.');
    // A dot at index 0, as in ".hidden", counts as no extension, so the whole name becomes the
    // stem.
    const auto stem = dot > 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = dot > 0 ? fileName.substring (dot) : juce::String();
    return "." + leadingBytes (stem, maxStemBytes) + extension + "." + randomPart + suffix;
}

bool isSaveTemporaryName (const juce::String& fileName, const juce::StringArray& extensions)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (suffix))
        return false;

    const auto rest = fileName.dropLastCharacters (suffix.length());
    const auto dot = rest.lastIndexOfChar ('.');
    // dot < 1 refuses a name whose only dot-separated part after the leading dot is the random
    // part.
    if (dot < 1 || ! isRandomPart (rest.substring (dot + 1)))
        return false;

    const auto named = rest.substring (0, dot);
    for (const auto& extension : extensions)
        if (named.length() > extension.length() + 1 && named.endsWith (extension))
            return true;
    return false;
}

bool removeIfStaleTemporary (const juce::File& file, juce::Time now)
{
#if JUCE_WINDOWS
    if (! file.existsAsFile() || file.isSymbolicLink())
        return false;
    if ((now - file.getLastModificationTime()).inMilliseconds() <= staleTemporaryAgeMs)
        return false;
    return file.deleteFile();
#else
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    // lstat does not follow links, so a link or anything that is not a regular file stays.
    // st_mtime is in whole seconds and is scaled to milliseconds.
    if (::lstat (path, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    if (now.toMilliseconds() - (juce::int64) info.st_mtime * 1000 <= staleTemporaryAgeMs)
        return false;
    return ::unlink (path) == 0;
#endif
}
} // namespace qc
