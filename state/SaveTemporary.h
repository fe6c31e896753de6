#pragma once

#include <juce_core/juce_core.h>

// The temporary file a save writes before it renames it over the real one. It is hidden,
// ends in ".tmp" (so no listing takes it for a preset), and says whose it is: a save that
// was killed halfway leaves it behind, and a later listing removes it once it is old.
namespace qc
{
// ".NAME.qcomb.XXXXXX.tmp" for the file "NAME.qcomb", with six random letters or digits. A
// long NAME is shortened, so the temporary fits wherever the file itself fits.
juce::String saveTemporaryName (const juce::String& fileName, juce::Random& random);

// Whether a file name is one that saveTemporaryName gives for one of the extensions.
bool isSaveTemporaryName (const juce::String& fileName, const juce::StringArray& extensions);

// A temporary older than this was left by a save that never finished.
constexpr juce::int64 staleTemporaryAgeMs = 24 * 60 * 60 * 1000;

// Removes the file when it is a plain file (not a link) last changed more than a day before
// now. True when it was removed.
bool removeIfStaleTemporary (const juce::File& file, juce::Time now);
} // namespace qc
