/*
 * Checks the preset-file rules on their own: how a typed name becomes a file name, and that the
 * result lands inside a given folder. Cleaning covers punctuation, upper case, reserved device
 * names, control characters and byte-length limits. Other tests cover how a folder is listed and
 * how root tags and numeric attributes are read. Tests that touch disk work in scratch folders
 * under the user's home directory, each recreated empty per test.
 */
#include <gtest/gtest.h>

#include "state/PresetFileRules.h"

#include <limits>

namespace
{
juce::File makeScratchFolder (const char* name)
{
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto folder = home.getChildFile ("rules").getChildFile (name);
    // Deleting and recreating gives each test an empty folder, so the file counts below count only
    // its own files.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::String repeated (const char* utf8, int count)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count);
}
} // namespace

TEST (PresetFileRules, SaveNamesAreCleanedAndStayInsideTheFolder)
{
    const auto folder = makeScratchFolder ("names");
    ASSERT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    struct Case { juce::String typed, expected; };
    // Slashes, colons and the other listed punctuation are removed, letters are upper-cased and
    // the ends trimmed, while "~" and dots stay. "../../up" loses its slashes and becomes the
    // ordinary name "....UP".
    const Case cases[] = {
        { " my/preset: 1 ", "MYPRESET 1" },
        { "bass: 1", "BASS 1" },
        { "drone", "DRONE" },
        { "~", "~" },
        { "~/escape", "~ESCAPE" },
        { "~root", "~ROOT" },
        { "..", ".." },
        { "../../up", "....UP" },
        { ".", "." },
        { "a\\b|c?d*e\"f<g>h#i@j,k;l^m", "ABCDEFGHIJKLM" },
        { "   ", "" },
        { "", "" },
        { "/:?", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto name = qc::makeSaveName (c.typed, ".qcomb");
        EXPECT_EQ (name, c.expected);

        // An empty cleaned name has no file to write.
        if (name.isEmpty())
            continue;

        // With the extension appended, "." and ".." become "..qcomb" and "...qcomb", plain file
        // names inside the folder.
        const auto file = qc::fileInFolder (folder, name, ".qcomb");
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_EQ (file.getFileName(), name + ".qcomb");
        ASSERT_TRUE (file.replaceWithText ("x"));
        EXPECT_TRUE (file.existsAsFile());
    }

    // Every name above landed as its own file in the folder, nowhere else.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 10);
    // The count of ten is the thirteen cases minus the three that clean to empty. An ESCAPE.qcomb
    // in home would mean "~/escape" was taken as a path.
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ESCAPE.qcomb").exists());
}

// Names legal on every platform we ship: Windows opens a device for its reserved names
// whatever extension follows, and no file name holds control characters there.
TEST (PresetFileRules, ReservedDeviceNamesGetASuffixAndControlCharactersGo)
{
    struct Case { juce::String typed, expected; };
    // Reserved stems get "_" right after the stem, before any extension or space: "Con.txt" gives
    // "CON_.TXT". The check runs on the cleaned name, so "c:on" becomes "CON_". Only a whole stem
    // counts, so "com0", "com10", "console" and "my con" stay as typed, upper-cased. The
    // superscript one after "com" counts like a digit.
    const Case cases[] = {
        { "con", "CON_" },
        { "Con.txt", "CON_.TXT" },
        { "nul ", "NUL_" },
        { "aux .b", "AUX_ .B" },
        { "prn", "PRN_" },
        { "com1", "COM1_" },
        { "LPT9.x.y", "LPT9_.X.Y" },
        { "c:on", "CON_" },
        { "conin$", "CONIN$_" },
        { juce::String::fromUTF8 ("com\xc2\xb9"), juce::String::fromUTF8 ("COM\xc2\xb9_") },
        { "com0", "COM0" },
        { "com10", "COM10" },
        { "console", "CONSOLE" },
        { "icon", "ICON" },
        { "my con", "MY CON" },
        { "tab\there", "TABHERE" },
        { "line\nbreak\r", "LINEBREAK" },
        { juce::String::fromUTF8 ("del\x7f c1\xc2\x85"), "DEL C1" },
        { "\t\t", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (qc::makeSaveName (c.typed, ".qcomb"), c.expected);
        // Both extensions the program uses give the same name.
        EXPECT_EQ (qc::makeSaveName (c.typed, ".comb"), c.expected);
    }
}

TEST (PresetFileRules, LongMultibyteNamesAreShortenedToFitTheFileSystem)
{
    const auto folder = makeScratchFolder ("long");

    // The inputs are 400, 360, 400 and 400 bytes long, all beyond the limit.
    const juce::String typed[] = {
        repeated ("\xd0\xb6", 200),          // two bytes each
        repeated ("\xe2\x82\xac", 120),      // three bytes each
        repeated ("\xf0\x9f\x94\x94", 100),  // four bytes each
        juce::String::repeatedString ("a", 400),
    };

    for (const auto& t : typed)
    {
        const auto name = qc::makeSaveName (t, ".comb");
        ASSERT_TRUE (name.isNotEmpty());
        // With ".comb" the name may use at most 234 bytes. The four-byte case therefore keeps at
        // most 58 characters and the two-byte case at most 117, while the "a" case hits the
        // 128-character cap first.
        EXPECT_LE ((int) (name + ".comb").getNumBytesAsUTF8(), 239);
        EXPECT_LE (name.length(), 128);
        // Being a prefix of the upper-cased input shows the cut falls between whole characters.
        EXPECT_TRUE (t.toUpperCase().startsWith (name));

        juce::XmlElement xml ("QuorvelCombUnit");
        xml.setAttribute ("name", name);
        const auto file = qc::fileInFolder (folder, name, ".comb");
        // Writing a real file confirms the file system accepts the shortened name.
        EXPECT_TRUE (xml.writeTo (file));
        EXPECT_TRUE (file.existsAsFile());
    }
}

TEST (PresetFileRules, ListingHoldsOnlyMatchingFilesSortedIgnoringCase)
{
    const auto folder = makeScratchFolder ("listing");
    for (auto name : { "b.qcomb", "A.qcomb", "a2.qcomb", "C.qcomb", "notes.txt", "upper.QCOMB" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    // A directory whose name matches the pattern must not be listed.
    ASSERT_TRUE (folder.getChildFile ("dir.qcomb").createDirectory());

    const auto files = qc::listFilesInFolder (folder, "*.qcomb");
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());

    // The wildcard itself ignores case, as the framework matches it.
    EXPECT_EQ (names.joinIntoString (","), "A.qcomb,a2.qcomb,b.qcomb,C.qcomb,upper.QCOMB");
    // A missing folder lists as empty rather than failing.
    EXPECT_TRUE (qc::listFilesInFolder (folder.getChildFile ("missing"), "*.qcomb").isEmpty());
}

TEST (PresetFileRules, RootTagsIgnoreCaseAndAttributesMustBeFinite)
{
    juce::XmlElement xml ("quorvelCOMBpreset");
    EXPECT_TRUE (qc::hasRootTag (xml, "QuorvelCombPreset"));
    EXPECT_FALSE (qc::hasRootTag (xml, "QuorvelCombUnit"));

    constexpr float largest = std::numeric_limits<float>::max();
    struct Case { const char* text; float expected; };
    // Non-finite text and 1e999 give the fallback 7. Text with no leading number gives 0 and
    // "3abc" gives 3, since only the leading number is read. Finite values beyond float range
    // clamp to the largest float.
    const Case cases[] = {
        { "0.25", 0.25f }, { "nan", 7.0f }, { "NaN", 7.0f }, { "inf", 7.0f }, { "-inf", 7.0f },
        { "1e999", 7.0f }, { "abc", 0.0f }, { "3abc", 3.0f }, { "-2", -2.0f },
        { "1e300", largest }, { "-1e300", -largest },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        xml.setAttribute ("v", c.text);
        EXPECT_EQ (qc::readPlainValue (xml, "v", 7.0f), c.expected);
    }
    // A missing attribute gives the fallback.
    EXPECT_EQ (qc::readPlainValue (xml, "missing", 7.0f), 7.0f);
}
