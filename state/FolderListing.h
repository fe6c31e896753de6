#pragma once

#include <juce_core/juce_core.h>

// The listing of a user folder, kept between calls: a folder of many thousand presets is
// listed again only when it changed (its modification time, or the folder itself); a save of
// ours adds its file to the listing kept, so it shows at once. A renewed listing removes the
// temporaries that saves killed halfway left there more than a day ago; those it finds
// younger it checks again on later calls until they are gone.
namespace qc
{
// The files listFilesInFolder gives for the folder and "*" + extension, without temporaries.
juce::Array<juce::File> listUserFiles (const juce::File& folder, const juce::String& extension);

// What tells that a folder changed: its identity and its modification time, as finely as
// the system gives it. A save takes it before it writes and hands it to listedFileWritten.
struct FolderStamp
{
    juce::int64 identity = -1, device = -1, seconds = -1, nanoseconds = -1;
    bool operator== (const FolderStamp& o) const;
};
FolderStamp folderStampOf (const juce::File& folder);

// After a save of ours wrote file: a listing of its folder that was current before the save
// (stamp taken then) takes the file in and stays current; any other is read again next time.
void listedFileWritten (const juce::File& file, const FolderStamp& beforeTheSave);
} // namespace qc
