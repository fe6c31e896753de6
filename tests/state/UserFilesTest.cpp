// What the user's preset and comb folders may hold besides our own files (FIFOs, devices,
// folders, names of any kind), and names that XML cannot carry: nothing of it may hang the
// host, and whatever the product writes it must read back.

#include "HostileInputs.h"
#include "StateTestHelpers.h"

#include "state/PresetFileRules.h"
#include "state/XmlText.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace qctest;
using namespace qchostile;

namespace
{
// The fixture starts each test with no presets folder and an empty combs folder. The folder is
// checked to lie under the temporary home before the recursive delete, so nothing outside that
// home is removed.
struct UserFiles : ::testing::Test
{
    void SetUp() override
    {
        expectInsideTemporaryHome (p.getPresetsFolder());
        p.getPresetsFolder().deleteRecursively();
        ASSERT_TRUE (p.getCombsFolder().createDirectory());
    }

    // The project state the host would save now, restored in a fresh instance.
    bool stateRestoresElsewhere()
    {
        // Saves the host state and restores it into a new instance; success needs both the restore
        // call to succeed and the preset names to be equal.
        juce::MemoryBlock block;
        p.getStateInformation (block);
        QuorvelCombProcessor fresh;
        return fresh.restoreStateInformation (block.getData(), (int) block.getSize())
            && fresh.getPresetName() == p.getPresetName();
    }

    juce::StringArray names (const juce::Array<juce::File>& files)
    {
        juce::StringArray result;
        for (const auto& f : files)
            result.add (f.getFileName());
        return result;
    }

    QuorvelCombProcessor p;
};

// Builds a string from raw code points, including ones that are not valid characters; the pushed 0
// terminates the UTF-32 buffer.
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    std::vector<juce::juce_wchar> text (codePoints);
    text.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (text.data()));
}
} // namespace

TEST (XmlText, KeepsExactlyTheCharactersXmlCarries)
{
    // The cases sit on both sides of each boundary. Tab, LF and CR are the only control characters
    // kept. The surrogates U+D800 to U+DFFF, U+FFFE and U+FFFF are dropped, as is anything above
    // U+10FFFF.
    const struct
    {
        juce::juce_wchar c;
        bool kept;
    } cases[] = {
        { '\t', true },     { '\n', true },     { '\r', true },      { 0x01, false },    { 0x1f, false },
        { ' ', true },      { 0xd7ff, true },   { 0xd800, false },   { 0xdfff, false },  { 0xe000, true },
        { 0xfffd, true },   { 0xfffe, false },  { 0xffff, false },   { 0x10000, true },  { 0x10ffff, true },
        { 0x110000, false }, { 0x7fffffff, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.c).toStdString());
        EXPECT_EQ (qc::isXmlCharacter (c.c), c.kept);
    }

    // Removal drops each non-XML code point and keeps the rest in order, including U+1F600, which
    // lies outside the basic plane.
    EXPECT_EQ (qc::removeNonXmlCharacters (fromCodePoints ({ 'A', 0xfffe, 'B', 0xd800, 'C', 0x110000, 0x1f600 })),
               fromCodePoints ({ 'A', 'B', 'C', 0x1f600 }));
}

TEST_F (UserFiles, NamesWithCharactersXmlCannotCarryAreSavedAndReadBack)
{
    // Typed into a save dialog: the file name and the stored name lose only those characters.
    const struct
    {
        const char* label;
        juce::String typed;
        juce::String saved;
    } cases[] = {
        { "U+FFFE", fromCodePoints ({ 'b', 'a', 0xfffe, 's', 's' }), "BASS" },
        { "U+FFFF", fromCodePoints ({ 0xffff, 'd', 'r', 'o', 'n', 'e' }), "DRONE" },
        { "a lone surrogate", fromCodePoints ({ 'p', 'a', 'd', 0xdc00, ' ', '2' }), "PAD 2" },
        { "beyond U+10FFFF", fromCodePoints ({ 'h', 'u', 'm', 0x110000 }), "HUM" },
        { "a control character", fromCodePoints ({ 'l', 0x01, 'o', 'w' }), "LOW" },
        { "only such characters", fromCodePoints ({ 0xfffe, 0xffff }), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A name left empty after stripping must fail both saves; every other name is stored
        // upper-cased, without the stripped characters.
        const bool expectSaved = c.saved.isNotEmpty();
        ASSERT_EQ ((bool) p.savePreset (c.typed), expectSaved);
        // Comb 1 is saved here, and its file is loaded into comb 2 below.
        ASSERT_EQ ((bool) p.saveCombFile (1, c.typed), expectSaved);
        if (! expectSaved)
            continue;

        const auto preset = p.getPresetsFolder().getChildFile (c.saved + ".qcomb");
        const auto comb = p.getCombsFolder().getChildFile (c.saved + ".comb");
        EXPECT_EQ (p.getPresetName(), c.saved);
        EXPECT_TRUE (p.loadPresetFile (preset));
        EXPECT_TRUE (p.loadCombFile (2, comb));
        // Loading the comb file leaves the preset name as the preset file set it.
        EXPECT_EQ (p.getPresetName(), c.saved);
        EXPECT_TRUE (stateRestoresElsewhere());
    }
}

TEST_F (UserFiles, APresetNamedByItsFileNameLosesWhatXmlCannotCarry)
{
    ASSERT_TRUE (p.savePreset ("source"));
    auto xml = juce::parseXML (p.getPresetsFolder().getChildFile ("SOURCE.qcomb"));
    ASSERT_NE (xml, nullptr);
    // Without the name attribute, the loaded preset must take its name from the file name.
    xml->removeAttribute ("name");

    // Names a file system holds happily; the UTF-8 of U+FFFE and U+FFFF is valid in them.
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        { fromCodePoints ({ 'w', 'i', 'd', 'e', 0xfffe }), "WIDE" },
        { fromCodePoints ({ 0xffff, 'r', 'i', 'n', 'g' }), "RING" },
#if ! JUCE_WINDOWS // Windows file names hold no control characters
        { fromCodePoints ({ 'o', 'd', 'd', 0x07, ' ', 'n', 'a', 'm', 'e' }), "ODD NAME" },
#endif
    };
    for (const auto& [fileName, expected] : cases)
    {
        SCOPED_TRACE (expected);
        // The file name carries characters XML cannot hold; the loaded name drops them and is
        // upper-cased.
        const auto file = qc::fileInFolder (p.getPresetsFolder(), fileName, ".qcomb");
        ASSERT_TRUE (xml->writeTo (file));
        ASSERT_TRUE (p.loadPresetFile (file));
        EXPECT_EQ (p.getPresetName(), expected);
        EXPECT_TRUE (stateRestoresElsewhere());
    }
}

TEST_F (UserFiles, OddFileNamesAreListedAndLoad)
{
    // Names with a leading tilde, dash or double dot, runs of spaces, non-ASCII UTF-8 and an
    // embedded newline.
    const std::vector<const char*> typed { "~HOME", "-dash", "..DOTS", " spaced  out ", "\xc3\xa9t\xc3\xa9",
#if ! JUCE_WINDOWS // Windows file names hold no control characters
                                           "new\nline"
#endif
    };
    for (const auto* name : typed)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (p.savePreset (juce::String::fromUTF8 (name)));
        ASSERT_TRUE (p.saveCombFile (0, juce::String::fromUTF8 (name)));
    }

    const auto presets = p.getUserPresetFiles();
    const auto combs = p.getCombFiles();
    // Each typed name must give exactly one listed file, with none lost, merged or split; the
    // joined names help to read a failure.
    ASSERT_EQ ((size_t) presets.size(), typed.size()) << names (presets).joinIntoString ("|");
    ASSERT_EQ ((size_t) combs.size(), typed.size()) << names (combs).joinIntoString ("|");
    for (const auto& f : presets)
    {
        // Each listed file sits directly in the presets folder, so no name placed its file
        // anywhere else.
        EXPECT_EQ (f.getParentDirectory(), p.getPresetsFolder()) << f.getFullPathName();
        EXPECT_TRUE (p.loadPresetFile (f)) << f.getFullPathName();
        EXPECT_TRUE (stateRestoresElsewhere());
    }
    for (const auto& f : combs)
    {
        EXPECT_EQ (f.getParentDirectory(), p.getCombsFolder()) << f.getFullPathName();
        EXPECT_TRUE (p.loadCombFile (1, f)) << f.getFullPathName();
    }
}

#if ! JUCE_WINDOWS
// A FIFO nobody writes to would make a blocking open wait forever (ctest's timeout catches
// a hang). Only plain files are listed, and a load of anything else fails at once.
TEST_F (UserFiles, FifosDevicesAndFoldersAreNeitherListedNorOpened)
{
    ASSERT_TRUE (p.savePreset ("real"));
    ASSERT_TRUE (p.saveCombFile (0, "real"));
    const auto presets = p.getPresetsFolder();
    const auto combs = p.getCombsFolder();

    // A FIFO name with a leading dash, a semicolon, curly quotes and a newline.
    const char* oddFifo = "-a fifo; \xe2\x80\x9cnamed\xe2\x80\x9d\n oddly";
    for (const auto& folder : { presets, combs })
    {
        const auto ext = folder == presets ? juce::String (".qcomb") : juce::String (".comb");
        const auto path = [&] (const char* name) { return folder.getChildFile (juce::String::fromUTF8 (name) + ext).getFullPathName(); };
        // Each folder gets a plain FIFO, the oddly named FIFO, a symlink to /dev/zero, a relative
        // symlink to the FIFO and a directory. All of them carry the folder's own extension, so
        // only their kind sets them apart from preset or comb files.
        ASSERT_EQ (::mkfifo (path ("FIFO").toRawUTF8(), 0644), 0);
        ASSERT_EQ (::mkfifo (path (oddFifo).toRawUTF8(), 0644), 0);
        ASSERT_EQ (::symlink ("/dev/zero", path ("zero").toRawUTF8()), 0);
        ASSERT_EQ (::symlink (("FIFO" + ext).toRawUTF8(), path ("link to fifo").toRawUTF8()), 0);
        ASSERT_TRUE (folder.getChildFile ("folder" + ext).createDirectory());
    }

    // Only the plain files saved above are listed.
    EXPECT_EQ (names (p.getUserPresetFiles()), juce::StringArray { "REAL.qcomb" });
    EXPECT_EQ (names (p.getCombFiles()), juce::StringArray { "REAL.comb" });

    // With the history empty, canUndo below shows that no failed load recorded a step.
    p.clearUndoHistory();
    const auto before = uiProperties (p);
    for (const auto* name : { "FIFO", oddFifo, "zero", "link to fifo", "folder" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (p.loadPresetFile (presets.getChildFile (juce::String::fromUTF8 (name) + ".qcomb")));
        EXPECT_FALSE (p.loadCombFile (0, combs.getChildFile (juce::String::fromUTF8 (name) + ".comb")));
    }
    // A failed load leaves every side-state property as it was.
    EXPECT_EQ (uiProperties (p), before);
    EXPECT_FALSE (p.canUndo());

    // Saving over a FIFO replaces it with a plain file, which loads.
    ASSERT_TRUE (p.savePreset ("fifo"));
    ASSERT_TRUE (p.saveCombFile (0, "fifo"));
    EXPECT_TRUE (p.loadPresetFile (presets.getChildFile ("FIFO.qcomb")));
    EXPECT_TRUE (p.loadCombFile (0, combs.getChildFile ("FIFO.comb")));
}
#endif
