// Saves keep what the musician has, on real files: a replaced file keeps its mode, a read-only
// one is not replaced, links stay links, a folder in the way is left alone, a save killed
// halfway leaves the old file and no preset of its own, and every refusal says why.

#include "StateTestHelpers.h"

#include "state/FileReplacement.h"
#include "state/PresetFileRules.h"
#include "state/SaveTemporary.h"

#include <cerrno>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/time.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

using namespace qctest;
using qc::SaveOutcome;

// Each errno maps to the outcome a refused save reports, and zero maps to saved. Two errors can
// share an outcome: a full disk and a file-size limit both read as diskFull, and three permission
// errors all read as readOnlyFolder.
TEST (SaveOutcomes, SystemErrorsSayWhy)
{
    const std::pair<int, SaveOutcome> cases[] = {
        { 0, SaveOutcome::saved },
        { ENOSPC, SaveOutcome::diskFull },
        { EFBIG, SaveOutcome::diskFull },
        { EACCES, SaveOutcome::readOnlyFolder },
        { EPERM, SaveOutcome::readOnlyFolder },
        { EROFS, SaveOutcome::readOnlyFolder },
        { ENAMETOOLONG, SaveOutcome::nameTooLong },
        { EINVAL, SaveOutcome::nameNotAllowed },
        { EILSEQ, SaveOutcome::nameNotAllowed },
        { EISDIR, SaveOutcome::folderInTheWay },
        { EIO, SaveOutcome::writeFailed },
    };
    for (const auto& [error, outcome] : cases)
    {
        // The errno value is printed with any failure, so a wrong mapping names its code.
        SCOPED_TRACE (error);
        EXPECT_EQ (qc::saveOutcomeForError (error), outcome);
    }
}

// Temporary names must be hidden and end in .tmp. They must never end in a preset or comb
// extension, and isSaveTemporaryName must recognise them, so listings can skip them and later
// remove them.
TEST (SaveTemporaries, AreHiddenNeverEndInOurExtensionsAndAreKnownByName)
{
    // A fixed seed makes the random suffix the same on every run, so a failure can be reproduced.
    juce::Random random (5);
    const juce::StringArray ours { ".qcomb", ".comb" };
    // The third name has 110 repeats of a multi-byte sequence before its extension, far past 72
    // bytes, so its temporary cannot simply carry the whole target name.
    for (const auto& fileName : { juce::String ("NAME.qcomb"), juce::String ("PAD.comb"),
                                  juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 110) + ".qcomb" })
    {
        const auto name = qc::saveTemporaryName (fileName, random);
        SCOPED_TRACE (name);
        EXPECT_TRUE (name.startsWithChar ('.'));
        EXPECT_TRUE (name.endsWith (".tmp"));
        // The 72-byte bound must hold even for the long name, so the temporary stays short
        // whatever the target's length.
        EXPECT_LE (name.getNumBytesAsUTF8(), 72u);
        EXPECT_TRUE (qc::isSaveTemporaryName (name, ours));
        // The wildcard check ignores case, so a temporary ending in .QCOMB would fail here as
        // well.
        EXPECT_FALSE (name.matchesWildcard ("*.qcomb", true) || name.matchesWildcard ("*.comb", true));
    }
    // Each ? matches one character, so the temporary is a dot, the target name, a suffix of
    // exactly six characters and .tmp.
    EXPECT_TRUE (qc::saveTemporaryName ("NAME.qcomb", random).matchesWildcard (".NAME.qcomb.??????.tmp", false));

    // These near misses are all rejected: no leading dot, a three-character suffix, another
    // extension, no base name, a dash in the suffix, and a missing .tmp.
    for (auto* other : { "NAME.qcomb", ".NAME.qcomb.abc.tmp", ".NAME.txt.abcdef.tmp", ".qcomb.abcdef.tmp",
                         ".NAME.qcomb.abc-ef.tmp", "NAME.qcomb.abcdef.tmp", ".NAME.qcomb.abcdef" })
        EXPECT_FALSE (qc::isSaveTemporaryName (other, ours)) << other;
}

#if ! JUCE_WINDOWS
namespace
{
// Each test gets an emptied presets folder and a fresh "synced" folder outside it, which serves as
// the target for links.
struct SafeSaves : ::testing::Test
{
    void SetUp() override
    {
        // The check runs before the recursive delete, so the delete is aimed only at the temporary
        // home.
        expectInsideTemporaryHome (presets());
        presets().deleteRecursively();
        elsewhere().deleteRecursively();
        ASSERT_TRUE (elsewhere().createDirectory());
    }

    juce::File presets() const { return p.getPresetsFolder(); }
    // A save of "kept" lands in KEPT.qcomb, which is why tests pass upper-case names here.
    juce::File preset (const char* name) const { return presets().getChildFile (juce::String (name) + ".qcomb"); }
    static juce::File elsewhere() { return homeFolder().getChildFile ("synced"); }

    static mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        EXPECT_EQ (::stat (f.getFullPathName().toRawUTF8(), &info), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, so modes compare directly with values such as 0640.
        return info.st_mode & 07777;
    }

    // An ASSERT inside a helper returns only from the helper; the test is marked failed but goes
    // on.
    static void setMode (const juce::File& f, mode_t mode) { ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), mode), 0); }

    static bool isLink (const juce::File& f)
    {
        struct stat info {};
        // lstat looks at the link itself, not its target, so a link is seen even when it dangles.
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    static void link (const juce::String& to, const juce::File& at)
    {
        // symlink stores the text as given, so a relative target is resolved from the link's own
        // folder.
        ASSERT_EQ (::symlink (to.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    // Every name in the folder, hidden ones included.
    static juce::StringArray allNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // Sorting makes the order independent of the order the directory returns its entries in,
        // so whole arrays can be compared.
        names.sort (false);
        return names;
    }

    // A save whose content differs from the last: the freq it holds.
    qc::SaveResult saveWithFreq (const char* name, float freq)
    {
        setPlain (p, "freq", freq);
        return p.savePreset (name);
    }

    float freqIn (const juce::File& f)
    {
        // Loading into a fresh processor keeps p's own state from hiding what the file really
        // holds.
        QuorvelCombProcessor other;
        EXPECT_TRUE (other.loadPresetFile (f)) << f.getFullPathName();
        return plain (other, "freq");
    }

    QuorvelCombProcessor p;
};
} // namespace

TEST_F (SafeSaves, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    // The mode 0200 is write-only for the owner, so the save must replace a file it cannot read
    // and still keep that mode.
    for (const mode_t mode : std::initializer_list<mode_t> { 0600, 0640, 0604, 0664, 0200 })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (saveWithFreq ("kept", 100.0f));
        setMode (preset ("KEPT"), mode);
        ASSERT_TRUE (saveWithFreq ("kept", 200.0f));
        // The replaced file carries the mode that was set on it, not the one the umask would give
        // a new file.
        EXPECT_EQ (modeOf (preset ("KEPT")), mode);
        // The mode is set back to readable here, because freqIn could not load a 0200 file.
        setMode (preset ("KEPT"), 0600);
        EXPECT_NEAR (freqIn (preset ("KEPT")), 200.0f, 0.01f);
    }

    // Owner and group carry over where the system allows it (as root, any owner).
    if (::geteuid() == 0)
    {
        // Only root may give a file an arbitrary owner and group; the next save must carry both
        // ids over to the replacement.
        ASSERT_EQ (::chown (preset ("KEPT").getFullPathName().toRawUTF8(), 4321, 8765), 0);
        ASSERT_TRUE (saveWithFreq ("kept", 300.0f));
        struct stat info {};
        ASSERT_EQ (::stat (preset ("KEPT").getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_uid, 4321u);
        EXPECT_EQ (info.st_gid, 8765u);
    }

    for (const mode_t mask : std::initializer_list<mode_t> { 022, 077 })
    {
        // The umask is set just around the save and restored before any ASSERT could return early
        // and leave it changed.
        const auto previous = ::umask (mask);
        // juce::String writes the mask in decimal, so the two names are "new 18" and "new 63", and
        // each round makes a new file.
        const auto result = p.saveCombFile (0, "new " + juce::String (mask));
        ::umask (previous);
        ASSERT_TRUE (result);
        // A new file gets 0666 minus the umask: 022 gives 0644, and 077 gives 0600.
        EXPECT_EQ (modeOf (p.getCombsFolder().getChildFile (result.name + ".comb")), 0666 & ~mask);
    }
}

TEST_F (SafeSaves, AReadOnlyFileIsNotReplacedAndTheSaveSaysSo)
{
    for (const mode_t mode : std::initializer_list<mode_t> { 0444, 0400, 0555 })
    {
        SCOPED_TRACE (mode);
        // The whole tree, Combs included, is removed each round, because the comb file from the
        // last round is left read-only.
        presets().deleteRecursively();
        ASSERT_TRUE (saveWithFreq ("locked", 100.0f));
        ASSERT_TRUE (p.saveCombFile (1, "locked"));
        const auto comb = p.getCombsFolder().getChildFile ("LOCKED.comb");
        const auto oldPreset = preset ("LOCKED").loadFileAsString();
        const auto oldComb = comb.loadFileAsString();
        setMode (preset ("LOCKED"), mode);
        setMode (comb, mode);
        // A refused save must not rename the current preset, so the name is set beforehand to
        // check that.
        p.setPresetName ("BEFORE");

        setPlain (p, "freq", 300.0f);
        EXPECT_EQ (p.savePreset ("locked").outcome, SaveOutcome::readOnlyFile);
        EXPECT_EQ (p.saveCombFile (1, "locked").outcome, SaveOutcome::readOnlyFile);

        EXPECT_EQ (preset ("LOCKED").loadFileAsString(), oldPreset);
        EXPECT_EQ (comb.loadFileAsString(), oldComb);
        EXPECT_EQ (modeOf (preset ("LOCKED")), mode);
        EXPECT_EQ (p.getPresetName(), "BEFORE");
        // Only the folder and the file remain, so the refusal happened before any temporary was
        // made.
        EXPECT_EQ (allNames (presets()), (juce::StringArray { "Combs", "LOCKED.qcomb" }));
        EXPECT_EQ (allNames (p.getCombsFolder()), juce::StringArray { "LOCKED.comb" });
        setMode (preset ("LOCKED"), 0644);
    }
}

TEST_F (SafeSaves, LinksStayLinksAndTheirTargetsTakeTheNewContent)
{
    ASSERT_TRUE (presets().createDirectory());
    const auto absoluteTarget = elsewhere().getChildFile ("absolute.qcomb");
    const auto relativeTarget = elsewhere().getChildFile ("relative.qcomb");
    const auto danglingTarget = elsewhere().getChildFile ("not yet.qcomb");
    ASSERT_TRUE (absoluteTarget.replaceWithText ("old"));
    ASSERT_TRUE (relativeTarget.replaceWithText ("old"));
    // The target's mode is set so the test can check later that replacing through a link keeps the
    // target's mode.
    setMode (absoluteTarget, 0600);
    link (absoluteTarget.getFullPathName(), preset ("ABSOLUTE"));
    // The link text climbs four levels from the presets folder to the home folder and then goes
    // into synced; the ASSERT below checks that it reaches the real file.
    link ("../../../../synced/relative.qcomb", preset ("RELATIVE"));
    // The dangling link's target does not exist yet, so the save has to create it through the
    // link.
    link (danglingTarget.getFullPathName(), preset ("DANGLING"));
    // A link to a link: both stay, the last target takes the content. (Saved under another
    // name, it holds "ABSOLUTE" by then: the save asks first.)
    link ("ABSOLUTE.qcomb", preset ("CHAIN"));
    ASSERT_TRUE (relativeTarget.isAChildOf (homeFolder()) && preset ("RELATIVE").existsAsFile());

    for (const auto* name : { "ABSOLUTE", "RELATIVE", "DANGLING", "CHAIN" })
    {
        SCOPED_TRACE (name);
        // CHAIN leads to the absolute target, so that target ends up holding 444 even though
        // ABSOLUTE was saved with 222 first.
        const float freq = name[0] == 'C' ? 444.0f : 222.0f;
        setPlain (p, "freq", freq);
        if (name[0] == 'C')
        {
            EXPECT_EQ (p.savePreset (name).outcome, SaveOutcome::anotherNameInFile);
        }
        ASSERT_TRUE (p.savePreset (name, qc::AnotherNameInFile::replace));
        EXPECT_TRUE (isLink (preset (name)));
        EXPECT_NEAR (freqIn (preset (name)), freq, 0.01f);
    }
    EXPECT_NEAR (freqIn (absoluteTarget), 444.0f, 0.01f);
    EXPECT_NEAR (freqIn (relativeTarget), 222.0f, 0.01f);
    EXPECT_NEAR (freqIn (danglingTarget), 222.0f, 0.01f);
    // The target keeps the 0600 mode set before the save went through the link.
    EXPECT_EQ (modeOf (absoluteTarget), 0600u);
    EXPECT_TRUE (isLink (preset ("ABSOLUTE")));

    // No temporary left beside the links or their targets.
    EXPECT_EQ (allNames (presets()),
               (juce::StringArray { "ABSOLUTE.qcomb", "CHAIN.qcomb", "DANGLING.qcomb", "RELATIVE.qcomb" }));
    // No temporary file is left beside the targets either.
    EXPECT_EQ (allNames (elsewhere()), (juce::StringArray { "absolute.qcomb", "not yet.qcomb", "relative.qcomb" }));

    // Links that go round in a circle lead nowhere: refused, nothing made.
    link ("LOOP B.qcomb", preset ("LOOP A"));
    link ("LOOP A.qcomb", preset ("LOOP B"));
    // Two links pointing at each other never reach a file, and the save reports writeFailed.
    EXPECT_EQ (saveWithFreq ("loop a", 1.0f).outcome, SaveOutcome::writeFailed);
    EXPECT_TRUE (isLink (preset ("LOOP A")) && isLink (preset ("LOOP B")));
    // Six entries means the four earlier links plus the two loop links, so the refused save
    // created nothing.
    EXPECT_EQ (allNames (presets()).size(), 6);
}

TEST_F (SafeSaves, APresetsFolderThatIsALinkWorks)
{
    // A link can only be made inside an existing folder, so the presets folder's parent is created
    // first.
    ASSERT_TRUE (presets().getParentDirectory().createDirectory());
    link (elsewhere().getFullPathName(), presets());
    ASSERT_TRUE (saveWithFreq ("through", 321.0f));
    ASSERT_TRUE (p.saveCombFile (0, "through"));
    EXPECT_TRUE (isLink (presets()));
    EXPECT_NEAR (freqIn (elsewhere().getChildFile ("THROUGH.qcomb")), 321.0f, 0.01f);
    // The Combs subfolder is created inside the link's target, and the presets link is kept as a
    // link.
    EXPECT_TRUE (elsewhere().getChildFile ("Combs/THROUGH.comb").existsAsFile());
    EXPECT_EQ (p.getUserPresetFiles().size(), 1);
}

TEST_F (SafeSaves, AFolderWhereTheFileWouldGoIsRefusedAtOnceAndKept)
{
    // A non-empty folder, an empty one and a link to a folder each sit where a file would go. All
    // three must be refused and left in place.
    ASSERT_TRUE (presets().getChildFile ("FULL.qcomb").createDirectory());
    ASSERT_TRUE (presets().getChildFile ("FULL.qcomb/inside.txt").replaceWithText ("keep me"));
    ASSERT_TRUE (presets().getChildFile ("EMPTY.qcomb").createDirectory());
    ASSERT_TRUE (p.getCombsFolder().getChildFile ("EMPTY.comb").createDirectory());
    link (presets().getChildFile ("FULL.qcomb").getFullPathName(), preset ("TO FOLDER"));
    p.setPresetName ("BEFORE");

    // The elapsed time is measured across all four refusals together.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (p.savePreset ("full").outcome, SaveOutcome::folderInTheWay);
    EXPECT_EQ (p.savePreset ("empty").outcome, SaveOutcome::folderInTheWay);
    EXPECT_EQ (p.savePreset ("to folder").outcome, SaveOutcome::folderInTheWay);
    EXPECT_EQ (p.saveCombFile (0, "empty").outcome, SaveOutcome::folderInTheWay);
    // No waiting for a folder to go away (loosely: a machine under load is slow too).
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);

    EXPECT_TRUE (presets().getChildFile ("EMPTY.qcomb").isDirectory());
    EXPECT_TRUE (p.getCombsFolder().getChildFile ("EMPTY.comb").isDirectory());
    EXPECT_EQ (presets().getChildFile ("FULL.qcomb/inside.txt").loadFileAsString(), "keep me");
    EXPECT_TRUE (isLink (preset ("TO FOLDER")));
    EXPECT_EQ (allNames (presets()), (juce::StringArray { "Combs", "EMPTY.qcomb", "FULL.qcomb", "TO FOLDER.qcomb" }));
    EXPECT_EQ (p.getPresetName(), "BEFORE");
}

TEST_F (SafeSaves, ANameTooLongForTheFileSystemFailsAndSaysSo)
{
    // ext4 and tmpfs take 255 bytes per name.
    ASSERT_TRUE (presets().createDirectory());
    // The name is 300 bytes plus the extension, beyond the 255-byte limit per name.
    const auto tooLong = presets().getChildFile (juce::String::repeatedString ("A", 300) + ".qcomb");
    // replaceFileContent is called directly, because a save through the processor never makes a
    // name this long.
    EXPECT_EQ (qc::replaceFileContent (tooLong, "x", 1), SaveOutcome::nameTooLong);
    // A folder part that is too long also gives nameTooLong, even though the file name itself is
    // short.
    const auto inTooLongFolder = presets().getChildFile (juce::String::repeatedString ("B", 300)).getChildFile ("X.qcomb");
    EXPECT_EQ (qc::replaceFileContent (inTooLongFolder, "x", 1), SaveOutcome::nameTooLong);
    // The too-long folder was not created on the way.
    EXPECT_TRUE (allNames (presets()).isEmpty());

    // Nothing on the way from listing to loading stumbles over such a name.
    EXPECT_FALSE (p.loadPresetFile (tooLong));
    EXPECT_FALSE (p.loadCombFile (0, tooLong));
    EXPECT_TRUE (p.getUserPresetFiles().isEmpty());

    // The longest name a save makes fits, and so does its temporary.
    const auto longest = p.savePreset (juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 200));
    ASSERT_TRUE (longest);
    EXPECT_EQ (p.getUserPresetFiles().size(), 1);
}

// A host killed while it saves: the child process is stopped by the file-size signal in the
// middle of writing its temporary file.
TEST_F (SafeSaves, ASaveKilledHalfwayLeavesTheOldFileAndATemporaryNoListingShows)
{
    ASSERT_TRUE (saveWithFreq ("killed", 100.0f));
    const auto old = preset ("KILLED").loadFileAsString();
    ASSERT_EQ (p.getUserPresetFiles().size(), 1);

    // The child process saves under a file-size limit; the parent then inspects the folder the
    // child left behind.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // The 1000-byte limit is hit while the temporary file is written. The core limit keeps the
        // killed child from writing a core file.
        const rlimit small { 1000, 1000 }, noCore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        ::setrlimit (RLIMIT_FSIZE, &small);
        // With the default action, going over the file-size limit ends the process instead of
        // making the write fail.
        std::signal (SIGXFSZ, SIG_DFL);
        setPlain (p, "freq", 200.0f);
        p.savePreset ("killed");
        ::_exit (0); // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // The child must have been ended by SIGXFSZ, not have returned from the save.
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGXFSZ);

    EXPECT_EQ (preset ("KILLED").loadFileAsString(), old);
    const auto names = allNames (presets());
    // Two names means the old preset and the temporary file left by the killed save.
    ASSERT_EQ (names.size(), 2) << names.joinIntoString ("|");
    // A dot sorts before letters, so the hidden temporary is names[0].
    const auto temporary = presets().getChildFile (names[0]);
    EXPECT_TRUE (qc::isSaveTemporaryName (temporary.getFileName(), { ".qcomb" })) << names[0];

    // Listed (and so kept) while it is young; removed by a listing once it is a day old.
    for (const int hoursOld : { 1, 23, 25 })
    {
        SCOPED_TRACE (hoursOld);
        // utimes sets both access and modification time, here to the given number of hours ago.
        const auto then = ::time (nullptr) - hoursOld * 3600;
        const timeval times[2] { { then, 0 }, { then, 0 } };
        ASSERT_EQ (::utimes (temporary.getFullPathName().toRawUTF8(), times), 0);
        const auto listed = p.getUserPresetFiles();
        ASSERT_EQ (listed.size(), 1);
        EXPECT_EQ (listed[0], preset ("KILLED"));
        // A temporary one or 23 hours old is kept, while one 25 hours old is removed by the
        // listing.
        EXPECT_EQ (temporary.exists(), hoursOld < 24);
    }

    // A listing read afresh (the folder changed) removes old ones too; other hidden files and
    // a link named like a temporary are not ours to remove.
    const auto stale = presets().getChildFile (".KILLED.qcomb.abcdef.tmp");
    const auto notOurs = presets().getChildFile (".notes.txt");
    // The suffix "linked" has six characters, so this link matches the temporary pattern and is
    // spared only because it is a link.
    const auto linkLikeATemporary = presets().getChildFile (".X.qcomb.linked.tmp");
    for (const auto& f : { stale, notOurs })
        ASSERT_TRUE (f.replaceWithText ("x"));
    link (notOurs.getFullPathName(), linkLikeATemporary);
    const auto then = ::time (nullptr) - 48 * 3600;
    const timeval times[2] { { then, 0 }, { then, 0 } };
    for (const auto& f : { stale, notOurs })
        ASSERT_EQ (::utimes (f.getFullPathName().toRawUTF8(), times), 0);
    // lutimes dates the link itself, not its target, so the link also looks 48 hours old.
    ASSERT_EQ (::lutimes (linkLikeATemporary.getFullPathName().toRawUTF8(), times), 0);
    EXPECT_EQ (p.getUserPresetFiles().size(), 1);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (notOurs.existsAsFile());
    // The hidden file that is not ours and the link named like a temporary both survive, while the
    // stale temporary is removed.
    EXPECT_TRUE (isLink (linkLikeATemporary));
}

// The listing kept between calls against a full reading of the folder, after each kind of change.
TEST_F (SafeSaves, TheKeptListingFollowsEveryChangeOfTheFolder)
{
    const auto folder = presets();
    // The listing is asked for twice after each change, so the answer computed afresh and the kept
    // one must both match a full reading.
    const auto expectSameAsFullListing = [&] (const char* step)
    {
        SCOPED_TRACE (step);
        const auto full = qc::listFilesInFolder (folder, "*.qcomb");
        EXPECT_EQ (p.getUserPresetFiles(), full);
        EXPECT_EQ (p.getUserPresetFiles(), full);
    };

    // With no folder yet, both the full reading and the kept listing must be empty.
    expectSameAsFullListing ("no folder");
    ASSERT_TRUE (p.savePreset ("one"));
    expectSameAsFullListing ("first save");
    ASSERT_TRUE (p.savePreset ("two"));
    expectSameAsFullListing ("second save");
    ASSERT_TRUE (p.savePreset ("two"));
    // Saving an existing name again changes the file but not the set of names, and the listing
    // must agree.
    expectSameAsFullListing ("the same file saved again");
    ASSERT_TRUE (folder.getChildFile ("outside.qcomb").replaceWithText ("<QuorvelCombPreset/>"));
    expectSameAsFullListing ("a file made by someone else");
    ASSERT_TRUE (folder.getChildFile ("outside.qcomb").moveFileTo (folder.getChildFile ("renamed.qcomb")));
    expectSameAsFullListing ("renamed");
    ASSERT_TRUE (preset ("ONE").deleteFile());
    expectSameAsFullListing ("deleted");
    // A FIFO named like a preset is not a regular file, so the kept listing and the full reading
    // must agree about leaving it out or including it.
    ASSERT_EQ (::mkfifo (preset ("FIFO").getFullPathName().toRawUTF8(), 0644), 0);
    expectSameAsFullListing ("a FIFO");
    ASSERT_TRUE (folder.deleteRecursively());
    // Once the folder is deleted, the kept listing must drop every entry.
    expectSameAsFullListing ("folder gone");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("BACK.qcomb").replaceWithText ("x"));
    expectSameAsFullListing ("folder made again");
}
#endif
