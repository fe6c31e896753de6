// A save either writes the whole file or leaves the old one exactly as it was: on a full
// disk the system writes part of a file without reporting an error, and a save that counted
// that as done destroyed the file it replaced.
//
// FullDisk runs on a small tmpfs that tests/state/full-disk.sh mounts in a private mount
// namespace (it needs root; elsewhere it is skipped), and on a read-only one beside it.
// SaveReplacement makes the same short writes with a file-size limit, which needs no
// privileges.

#include "StateTestHelpers.h"

#include "engine/LfoShape.h"

#include <cstdlib>
#include <functional>
#include <map>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <fcntl.h>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

using namespace qctest;

#if ! JUCE_WINDOWS
namespace
{
// A comb whose file is far larger than the default one: about 14 KB with this shape, below
// the framework's 16 KB write buffer, whose short writes went unnoticed.
void makeCombFileLarge (QuorvelCombProcessor& p, int comb)
{
    qc::LfoShape shape;
    shape.points.clear();
    for (int i = 0; i < 600; ++i)
        shape.points.push_back ({ (float) i / 599.0f, (float) (i % 9) / 8.0f, 0.1f });
    p.setLfoShape (comb, shape);
}

std::map<juce::String, juce::MemoryBlock> folderContents (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        contents[f.getFileName()] = bytes;
    }
    return contents;
}

// Saves small files, then tries to replace them with large ones while the disk (or the
// process) takes only part of them; fillDisk leaves that little room, freeDisk gives it back.
void expectFailedSavesKeepTheOldFiles (QuorvelCombProcessor& p, const std::function<void()>& fillDisk,
                                       const std::function<void()>& freeDisk)
{
    ASSERT_TRUE (p.saveCombFile (1, "keep"));
    ASSERT_TRUE (p.savePreset ("keep"));
    const auto combFile = p.getCombsFolder().getChildFile ("KEEP.comb");
    const auto oldComb = folderContents (p.getCombsFolder());
    const auto oldPresets = folderContents (p.getPresetsFolder());
    ASSERT_LT (combFile.getSize(), 4000);

    makeCombFileLarge (p, 1);
    p.setPresetName ("BEFORE");
    p.clearUndoHistory();

    fillDisk();
    EXPECT_EQ (p.saveCombFile (1, "keep").outcome, qc::SaveOutcome::diskFull);
    EXPECT_EQ (p.saveCombFile (1, "new").outcome, qc::SaveOutcome::diskFull);
    p.savePreset ("keep"); // would write the same bytes again
    for (int i = 0; i < 40; ++i) // a preset is small: fill whatever room is left
        p.savePreset ("filler " + juce::String (i));
    freeDisk();

    // Old files byte for byte, no temporary file left, nothing new half-written.
    EXPECT_EQ (folderContents (p.getCombsFolder()), oldComb);
    for (const auto& [name, bytes] : folderContents (p.getPresetsFolder()))
    {
        SCOPED_TRACE (name);
        if (oldPresets.count (name) != 0)
            EXPECT_EQ (bytes, oldPresets.at (name));
        else
            EXPECT_TRUE (p.loadPresetFile (p.getPresetsFolder().getChildFile (name)));
    }
    EXPECT_TRUE (p.loadCombFile (0, combFile));

    // With room again the large file is written whole and loads.
    ASSERT_TRUE (p.saveCombFile (1, "keep"));
    EXPECT_GT (combFile.getSize(), 10000);
    EXPECT_LT (combFile.getSize(), 16384);
    QuorvelCombProcessor other;
    ASSERT_TRUE (other.loadCombFile (2, combFile));
    EXPECT_EQ (other.getLfoShape (2).toString(), p.getLfoShape (1).toString());
}
} // namespace

TEST (SaveReplacement, AShortWriteFailsAndKeepsTheOldFiles)
{
    QuorvelCombProcessor p;
    expectInsideTemporaryHome (p.getPresetsFolder());
    p.getPresetsFolder().deleteRecursively();

    // Past the limit, write() takes what fits and then fails with EFBIG (the signal that
    // would end the process is ignored meanwhile).
    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    const auto limitFileSize = [&]
    {
        rlimit small = saved;
        small.rlim_cur = 6000;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    };
    const auto unlimit = [&]
    {
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &saved), 0);
    };
    expectFailedSavesKeepTheOldFiles (p, limitFileSize, unlimit);
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);
}

TEST (FullDisk, AFailedSaveKeepsTheOldFiles)
{
    const char* mount = std::getenv ("QC_FULL_DISK_FOLDER");
    if (mount == nullptr || *mount == 0)
        GTEST_SKIP() << "no small file system mounted (tests/state/full-disk.sh does it as root)";

    // The presets folder lies on the small file system.
    const juce::File disk (juce::String::fromUTF8 (mount));
    const auto home = homeFolder();
    ASSERT_EQ (::setenv ("HOME", mount, 1), 0);
    const juce::ScopeGuard restoreHome { [&] { ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); } };

    QuorvelCombProcessor p;
    ASSERT_TRUE (p.getPresetsFolder().isAChildOf (disk));

    const auto filler = disk.getChildFile ("filler").getFullPathName();
    const auto fillDisk = [&]
    {
        // Everything, then 8 KB free again: the large comb file gets about half of its bytes.
        const int fd = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0);
        const std::vector<char> block (4096, 'x');
        off_t total = 0;
        for (ssize_t n; (n = ::write (fd, block.data(), block.size())) > 0;)
            total += n;
        EXPECT_EQ (::ftruncate (fd, juce::jmax<off_t> (0, total - 8192)), 0);
        ::close (fd);
    };
    const auto freeDisk = [&] { ASSERT_EQ (::unlink (filler.toRawUTF8()), 0); };
    expectFailedSavesKeepTheOldFiles (p, fillDisk, freeDisk);
}

TEST (FullDisk, ASaveOnAReadOnlyDiskSaysSo)
{
    const char* mount = std::getenv ("QC_READ_ONLY_FOLDER");
    if (mount == nullptr || *mount == 0)
        GTEST_SKIP() << "no read-only file system mounted (tests/state/full-disk.sh does it as root)";

    const auto home = homeFolder();
    ASSERT_EQ (::setenv ("HOME", mount, 1), 0);
    const juce::ScopeGuard restoreHome { [&] { ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); } };

    QuorvelCombProcessor p;
    p.setPresetName ("BEFORE");
    EXPECT_EQ (p.savePreset ("any").outcome, qc::SaveOutcome::readOnlyFolder);
    EXPECT_EQ (p.saveCombFile (0, "any").outcome, qc::SaveOutcome::readOnlyFolder);
    EXPECT_EQ (p.getPresetName(), "BEFORE");
    EXPECT_FALSE (p.getPresetsFolder().exists());
}
#endif

