/*
 * Caches the last listing of user files per folder path and extension, together with the folder
 * stamp taken when it was read, all under one mutex. listUserFiles returns the cached list while
 * the stamp is unchanged. Otherwise it sweeps leftover save temporaries and reads the folder
 * again. listedFileWritten lets a save add its own file to a cached listing without forcing a
 * reread, provided that listing was current just before the save.
 */
#include "state/FolderListing.h"

#include "state/PresetFileRules.h"
#include "state/SaveTemporary.h"

#include <map>
#include <mutex>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace qc
{
bool FolderStamp::operator== (const FolderStamp& o) const
{
    return identity == o.identity && device == o.device && seconds == o.seconds && nanoseconds == o.nanoseconds;
}

FolderStamp folderStampOf (const juce::File& folder)
{
    FolderStamp stamp;
#if JUCE_WINDOWS
    // On Windows only the modification time, in milliseconds, is recorded; identity, device and
    // nanoseconds stay -1.
    if (folder.isDirectory())
        stamp.seconds = folder.getLastModificationTime().toMilliseconds();
#else
    struct stat info {};
    // A missing path or a non-folder leaves every field at -1.
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
    {
        stamp.identity = (juce::int64) info.st_ino;
        stamp.device = (juce::int64) info.st_dev;
        stamp.seconds = (juce::int64) info.st_mtim.tv_sec;
        stamp.nanoseconds = (juce::int64) info.st_mtim.tv_nsec;
    }
#endif
    return stamp;
}

namespace
{
struct Listing
{
    FolderStamp stamp;
    juce::Array<juce::File> files;
    // Temporaries too new to remove yet; each cached call checks them again.
    juce::Array<juce::File> youngTemporaries;
};

// By folder path and extension.
using ListingKey = std::pair<juce::String, juce::String>;
std::mutex listingsLock;
std::map<ListingKey, Listing>& listings()
{
    static std::map<ListingKey, Listing> instance;
    return instance;
}

// Temporaries of files with either extension are swept, whichever extension the listing is for.
const juce::StringArray ourExtensions { ".qcomb", ".comb" };

// Removes the stale temporaries among the folder's hidden files; keeps the others to check later.
juce::Array<juce::File> sweepTemporaries (const juce::File& folder)
{
    juce::Array<juce::File> young;
    const auto now = juce::Time::getCurrentTime();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*.tmp"))
        if (isSaveTemporaryName (file.getFileName(), ourExtensions) && ! removeIfStaleTemporary (file, now))
            young.add (file);
    return young;
}

void sweepKnownTemporaries (juce::Array<juce::File>& temporaries)
{
    const auto now = juce::Time::getCurrentTime();
    // Drops entries that were removed as stale or have vanished since.
    temporaries.removeIf ([now] (const juce::File& f) { return removeIfStaleTemporary (f, now) || ! f.exists(); });
}
} // namespace

juce::Array<juce::File> listUserFiles (const juce::File& folder, const juce::String& extension)
{
    const std::lock_guard<std::mutex> lock (listingsLock);
    // operator[] creates an entry with an all -1 stamp on first use. That stamp fails the seconds
    // check below, so the first call always reads the folder.
    auto& listing = listings()[{ folder.getFullPathName(), extension }];

    // A seconds value of -1 means the folder could not be stamped, so two stamps of a missing
    // folder never count as current.
    if (const auto stamp = folderStampOf (folder); stamp == listing.stamp && stamp.seconds >= 0)
    {
        sweepKnownTemporaries (listing.youngTemporaries);
        return listing.files;
    }

    if (folder.isDirectory())
        listing.youngTemporaries = sweepTemporaries (folder);
    // Taken before reading: a change while the folder is read shows at the next call.
    listing.stamp = folderStampOf (folder);
    listing.files = listFilesInFolder (folder, "*" + extension);
    return listing.files;
}

void listedFileWritten (const juce::File& file, const FolderStamp& beforeTheSave)
{
    const auto folder = file.getParentDirectory().getFullPathName();
    // Stamped before taking the lock. Every listing of this folder is updated, whatever its
    // extension.
    const auto now = folderStampOf (file.getParentDirectory());
    const std::lock_guard<std::mutex> lock (listingsLock);
    for (auto& [key, listing] : listings())
    {
        if (key.first != folder)
            continue;
        if (! (listing.stamp == beforeTheSave) || beforeTheSave.seconds < 0)
        {
            // Resetting to the default stamp forces a reread on the next call.
            listing.stamp = {};
            continue;
        }
        if (file.getFileName().endsWithIgnoreCase (key.second) && ! listing.files.contains (file))
        {
            ListingOrder order;
            listing.files.addSorted (order, file);
        }
        listing.stamp = now;
    }
}
} // namespace qc
