#pragma once

#include <juce_core/juce_core.h>

namespace qc
{
// What became of a save of a preset or comb file, so that the editor can tell the musician.
enum class SaveOutcome
{
    saved,
    emptyName,          // nothing a file name can hold is left of the typed name
    anotherNameInFile,  // a preset saved under another name has the same file name: ask first
    folderInTheWay,     // a folder stands where the file would go
    readOnlyFile,       // the file that would be replaced was made read-only
    readOnlyFolder,     // the folder, or its disk, takes no new file
    diskFull,
    nameTooLong,        // too long for the file system of the folder
    nameNotAllowed,     // the file system refuses the name
    writeFailed         // any other refusal of the system
};

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::writeFailed;
    juce::String name;        // the cleaned name the file has (or would have)
    juce::String storedName;  // anotherNameInFile: the name the existing file holds

    explicit operator bool() const noexcept { return outcome == SaveOutcome::saved; }
};

// Whether a save that finds another name in its file replaces that file or asks first.
enum class AnotherNameInFile { ask, replace };

// The outcome a system error number stands for.
SaveOutcome saveOutcomeForError (int error) noexcept;
} // namespace qc
