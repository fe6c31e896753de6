/*
 * Carries out replaceFileContent by writing first and renaming after. The bytes go to a uniquely
 * named temporary file in the target's folder, and only a fully written temporary takes the
 * target's place. On Windows the checks use framework calls and the swap is File::replaceFileIn.
 * Elsewhere the work uses POSIX calls: links are resolved by hand so the file they lead to is the
 * one replaced, and each failure is an errno value mapped by saveOutcomeForError. On either path,
 * any failure after the temporary exists deletes it.
 */
#include "state/FileReplacement.h"

#include "state/SaveTemporary.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #include <string>
#endif

namespace qc
{
namespace
{
constexpr int temporaryAttempts = 100;

#if JUCE_WINDOWS

// A full path longer than this is refused as nameTooLong before anything is touched.
constexpr int maxPathLength = 259;

SaveOutcome writeTemporary (const juce::File& temporary, const void* data, std::size_t size)
{
    {
        // The stream lives in this inner scope, so it is closed before the size check below reads
        // the file.
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
            return SaveOutcome::readOnlyFolder;
        if (! out.write (data, size))
            return SaveOutcome::diskFull;
        out.flush();
        if (out.getStatus().failed())
            return SaveOutcome::diskFull;
    }
    // A write that reported success but left fewer bytes on disk still counts as diskFull.
    return temporary.getSize() == (juce::int64) size ? SaveOutcome::saved : SaveOutcome::diskFull;
}

SaveOutcome replace (const juce::File& target, const void* data, std::size_t size)
{
    if (target.getFullPathName().length() > maxPathLength)
        return SaveOutcome::nameTooLong;
    if (target.isDirectory())
        return SaveOutcome::folderInTheWay;
    if (target.existsAsFile() && ! target.hasWriteAccess())
        return SaveOutcome::readOnlyFile;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return SaveOutcome::readOnlyFolder;

    juce::Random random;
    juce::File temporary;
    // Draws names until one does not exist. A default File means no name has been drawn yet.
    for (int i = 0; i < temporaryAttempts && (temporary == juce::File() || temporary.exists()); ++i)
        temporary = juce::File (folder.getFullPathName() + juce::File::getSeparatorString()
                                + saveTemporaryName (target.getFileName(), random));

    const auto written = writeTemporary (temporary, data, size);
    if (written != SaveOutcome::saved || ! temporary.replaceFileIn (target))
    {
        temporary.deleteFile();
        // A failed write keeps its own outcome. A write that succeeded but could not take the
        // target's place becomes writeFailed.
        return written != SaveOutcome::saved ? written : SaveOutcome::writeFailed;
    }
    return SaveOutcome::saved;
}

#else

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    // For example, "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
    return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// The folder and the missing folders above it; an error number, or 0.
int makeFolders (const std::string& path)
{
    // Recursion happens only on ENOENT and goes one level up per call. It stops at "/" or ".",
    // where folderOf returns the path itself. An existing non-folder gives ENOTDIR.
    if (::mkdir (path.c_str(), 0777) == 0)
        return 0;
    if (errno == EEXIST)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT || folderOf (path) == path)
        return errno;
    if (const int error = makeFolders (folderOf (path)))
        return error;
    // EEXIST is accepted here because another process may create the folder between the two mkdir
    // calls.
    return ::mkdir (path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

// The path with its links followed, as far as they lead (a link may lead to a file not yet
// made); an error number, or 0.
int followLinks (std::string& path)
{
    // Follows at most 40 hops; a longer chain or a loop gives ELOOP. A missing path ends the walk
    // with 0, so the save can create that file.
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (! S_ISLNK (info.st_mode))
            return 0;

        std::string link (4096, '\0');
        const auto n = ::readlink (path.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        // readlink does not report truncation, so a result that fills the whole buffer is treated
        // as too long.
        if ((size_t) n >= link.size())
            return ENAMETOOLONG;
        link.resize ((size_t) n);
        // A relative link is resolved against the folder holding the link, not the current
        // directory.
        path = link.front() == '/' ? link : folderOf (path) + "/" + link;
    }
    return ELOOP;
}

int writeAll (int fd, const void* data, std::size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto n = ::write (fd, bytes, size);
        // A write interrupted by a signal is retried. A short write advances past the bytes
        // written and loops for the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        bytes += n;
        size -= (std::size_t) n;
    }
    return 0;
}

// A new file that no one else can have opened: made here, never through a link.
int createTemporary (const std::string& folder, const std::string& fileName, std::string& path)
{
    juce::Random random;
    for (int i = 0; i < temporaryAttempts; ++i)
    {
        path = folder + "/" + saveTemporaryName (juce::String::fromUTF8 (fileName.c_str()), random).toStdString();
        // O_EXCL with O_NOFOLLOW makes open fail rather than reuse an existing file or link under
        // that name. Only EEXIST leads to trying another name.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes, gives the temporary the replaced file's owner and mode, syncs and closes.
int fillTemporary (int fd, const void* data, std::size_t size, const struct stat* replaced)
{
    int error = writeAll (fd, data, size);
    if (error == 0 && replaced != nullptr)
    {
        // Owner first: a change of owner may clear the mode's set-id bits. Where the system
        // does not allow the owner (or the group), the file becomes ours, as a new one would.
        if (::fchown (fd, replaced->st_uid, replaced->st_gid) != 0)
            (void) ::fchown (fd, (uid_t) -1, replaced->st_gid);
        // The mask 07777 keeps the permission, set-id and sticky bits and drops the file-type bits
        // of st_mode.
        if (::fchmod (fd, replaced->st_mode & 07777) != 0)
            error = errno;
    }
    // Syncing before the rename means the rename only ever publishes content that has reached the
    // disk.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno;
    return error;
}

SaveOutcome replace (const juce::File& target, const void* data, std::size_t size)
{
    std::string path (target.getFullPathName().toRawUTF8());
    if (const int error = makeFolders (folderOf (path)))
        return saveOutcomeForError (error);
    if (const int error = followLinks (path))
        return saveOutcomeForError (error);

    struct stat replaced {};
    const bool exists = ::stat (path.c_str(), &replaced) == 0;
    if (! exists && errno != ENOENT)
        return saveOutcomeForError (errno);
    if (exists && S_ISDIR (replaced.st_mode))
        return SaveOutcome::folderInTheWay;

    const bool regular = exists && S_ISREG (replaced.st_mode);
    // A file with no write bit at all is refused outright. Otherwise access decides, and only
    // EACCES refuses, so other access errors go on to the write.
    if (regular && ((replaced.st_mode & 0222) == 0 || (::access (path.c_str(), W_OK) != 0 && errno == EACCES)))
        return SaveOutcome::readOnlyFile;

    std::string temporary;
    // The temporary sits in the resolved file's folder, so the rename stays within one file
    // system.
    const int fd = createTemporary (folderOf (path), nameOf (path), temporary);
    if (fd < 0)
        return saveOutcomeForError (errno);

    // Only an existing regular file passes on its owner and mode. A new file keeps those it was
    // created with.
    int error = fillTemporary (fd, data, size, regular ? &replaced : nullptr);
    if (error == 0 && ::rename (temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink (temporary.c_str());
    return saveOutcomeForError (error);
}

#endif
} // namespace

SaveOutcome replaceFileContent (const juce::File& target, const void* data, std::size_t size)
{
    return replace (target, data, size);
}

SaveOutcome replaceFileWithXml (const juce::File& target, const juce::XmlElement& xml)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text);
    return replaceFileContent (target, text.getData(), text.getDataSize());
}
} // namespace qc
