/*
 * Tests the processor's preset features against the presets folder the fixture supplies along with
 * the processor p and file-writing helpers. They cover where the folder lies, which factory
 * presets exist and what loading one changes, and saving with name cleaning and the check for a
 * different stored name in the target file. They also cover the saved file's attribute layout,
 * loading it back, defaults and clamping for odd values, refusal of unreadable files, and
 * migration of an old file's single disperser. Undo is checked throughout: a completed load or
 * save leaves a step, a refusal leaves none.
 */
#include "ProcessorFolderTest.h"

#include "state/FactoryPresets.h"
#include "state/PresetFileRules.h"

using namespace qctest;

namespace
{
// A fresh, empty presets folder for each test.
struct PresetsTest : ProcessorFolderTest<&QuorvelCombProcessor::getPresetsFolder>
{
};
} // namespace

TEST_F (PresetsTest, FolderLiesInTheUserApplicationDataFolder)
{
    // Preset files go in a fixed sub-path under the user's application data folder, with comb
    // files in its "Combs" child.
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("ZUBO/Quorvel Comb/Presets");
    EXPECT_EQ (folder, expected);
    EXPECT_EQ (p.getCombsFolder(), expected.getChildFile ("Combs"));
    EXPECT_TRUE (p.getUserPresetFiles().isEmpty());
    EXPECT_FALSE (folder.exists());  // listing does not create it
}

TEST_F (PresetsTest, FactoryNamesAndValues)
{
    // Eighteen names; loadFactoryPreset takes a 0-based index into this list.
    const juce::StringArray expected { "SILO 47", "METAL PIPE", "HOLLOW SQUARE", "FLANGER GHOST", "BELL SWARM",
                                       "TENTACLE CHOIR", "FALLOUT DRONE", "DEAD RADIO", "SILO ECHOES",
                                       "BIOHAZARD BELL", "MUTANT SWOOP", "BARBER SILO", "RUSTED BLOOM",
                                       "BUNKER HUM", "SONAR WARP", "LASER LEECH", "BROKEN BEACON", "CHROME GULLET" };
    EXPECT_EQ (p.getFactoryPresetNames(), expected);

    // Things a factory preset must leave alone, and things it must reset.
    setPlain (p, "on_2", 1.0f);
    setPlain (p, "on_3", 1.0f);
    setPlain (p, "dispAmount", 0.6f);
    setPlain (p, "lfoRate", 3.0f);
    setPlain (p, "envAttack", 50.0f);
    setPlain (p, "freq_2", 777.0f);
    // Every comb gets a drawn curve, so the load can be seen to clear all three voicing
    // properties.
    VoicingCurve curve = makeFlatVoicingCurve();
    curve[10] = 0.1f;
    for (int comb = 0; comb < 3; ++comb)
        p.setVoicing (comb, curve);
    // These changes are undo steps, so the load's own step can be checked against this state.
    ASSERT_TRUE (p.canUndo());
    const auto before = parameterValues (p);

    p.loadFactoryPreset (14);  // "SONAR WARP"

    // Values for comb 1's 19 main controls in SONAR WARP. The tolerance scales with size, so
    // genome 94631 may differ by about 9.5.
    const std::pair<const char*, float> values[] = {
        { "freq", 29.4179f }, { "feedback", 0.6866f }, { "damping", 0.3364f }, { "density", 1.0f },
        { "spread", 0.2289f }, { "stereo", 0.0f }, { "drift", 0.1423f }, { "mix", 1.0f },
        { "genome", 94631.0f }, { "stretch", 15.7583f }, { "coupling", 0.4287f }, { "drive", 0.0f },
        { "disperse", 0.0f }, { "loopHp", 0.8885f }, { "bend", -0.5571f }, { "shift", 0.0f },
        { "crush", 0.0f }, { "duck", 0.6712f }, { "tilt", 0.0f },
    };
    for (const auto& [id, value] : values)
        EXPECT_NEAR (plain (p, id), value, 1e-4f * std::max (1.0f, std::abs (value))) << id;

    // The preset turns comb 1 on and combs 2 and 3 off, but leaves the disperser, LFO, envelope
    // and comb 2's frequency as they were.
    EXPECT_EQ (plain (p, "on"), 1.0f);
    EXPECT_EQ (plain (p, "on_2"), 0.0f);
    EXPECT_EQ (plain (p, "on_3"), 0.0f);
    EXPECT_NEAR (plain (p, "dispAmount"), 0.6f, 1e-6f);
    EXPECT_NEAR (plain (p, "lfoRate"), 3.0f, 1e-4f);
    EXPECT_NEAR (plain (p, "envAttack"), 50.0f, 1e-3f);
    EXPECT_NEAR (plain (p, "freq_2"), 777.0f, 0.01f);
    for (int comb = 0; comb < 3; ++comb)
        EXPECT_FALSE (p.getUiState().hasProperty (perCombParameterId (comb, "voicing")));
    EXPECT_EQ (p.getPresetName(), "SONAR WARP");

    // One step: undo gives back the state before the load.
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (parameterValues (p), before);
    // The drawn curve comes back too, though it lives in the side state rather than in a
    // parameter.
    EXPECT_EQ (p.getVoicing (1)[10], 0.1f);
}

TEST_F (PresetsTest, FactoryIndexOutOfRangeDoesNothing)
{
    // 18 is one past the last index; an index out of range must change nothing and leave no undo
    // step.
    for (int index : { 18, -1, 1000 })
    {
        const auto values = parameterValues (p);
        const auto ui = uiProperties (p);
        p.loadFactoryPreset (index);
        EXPECT_EQ (parameterValues (p), values);
        EXPECT_EQ (uiProperties (p), ui);
        EXPECT_FALSE (p.canUndo());
    }
}

TEST_F (PresetsTest, SaveCleansTheNameAndWritesInsideTheFolder)
{
    // 150 three-byte characters make 450 bytes, far past the limit.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x96\x88"), 150);

    struct Case { juce::String typed; bool saved; juce::String name; };
    // Names that clean to empty are refused; the rest write a file and become the preset name.
    const Case cases[] = {
        { " my/preset: 1 ", true, "MYPRESET 1" },
        { "~", true, "~" },
        { "~/outside", true, "~OUTSIDE" },
        { "..", true, ".." },
        { "../../up", true, "....UP" },
        { "   ", false, {} },
        { "", false, {} },
        { "?:*", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        p.setPresetName ("BEFORE");
        const int filesBefore = p.getUserPresetFiles().size();

        EXPECT_EQ ((bool) p.savePreset (c.typed), c.saved);

        if (c.saved)
        {
            // Building the path by hand, as folder plus "/" plus name, checks the file sits
            // directly in the folder.
            EXPECT_TRUE (juce::File (folder.getFullPathName() + "/" + c.name + ".qcomb").existsAsFile());
            EXPECT_EQ (p.getPresetName(), c.name);
        }
        else
        {
            // A refused save writes no file and keeps the old name.
            EXPECT_EQ (p.getUserPresetFiles().size(), filesBefore);
            EXPECT_EQ (p.getPresetName(), "BEFORE");
        }
    }

    // Nothing escaped the folder: every file written lies directly inside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 5);
    // Five is the number of saved cases; "~/outside" and "../../up" must not have reached home or
    // the parent folder.
    EXPECT_FALSE (homeFolder().getChildFile ("OUTSIDE.qcomb").exists());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("UP.qcomb").exists());

    // A long name of three-byte characters is shortened to fit and still saves.
    EXPECT_TRUE (p.savePreset (longName));
    const auto saved = p.getPresetName();
    // With ".qcomb", at most 233 bytes remain for the name, so at most 77 of these characters are
    // kept.
    EXPECT_TRUE (longName.startsWith (saved));
    EXPECT_LT (saved.length(), 128);
    EXPECT_TRUE (juce::File (folder.getFullPathName() + "/" + saved + ".qcomb").existsAsFile());
}

// Two names that clean to one file name are two presets: the second save asks before it
// replaces the first. The same name (in any letter case) replaces without asking.
TEST_F (PresetsTest, AnotherNameWithTheSameFileNameIsReplacedOnlyWhenAllowed)
{
    // asks says whether the second save must be confirmed; fileName is the cleaned file name both
    // names map to.
    struct Case { const char* first; const char* second; bool asks; const char* fileName; };
    const Case cases[] = {
        { "F DRONE", "F# DRONE", true, "F DRONE" },
        { "F# DRONE", "f drone", false, "F DRONE" },  // the file holds the name "F DRONE"
        { "PAD 12", "Pad 1/2", true, "PAD 12" },
        { "con", "c:on", true, "CON_" },
        { "night", " Night ", false, "NIGHT" },
        { "con", "CON", false, "CON_" },
        { "tab\there", "tabhere", false, "TABHERE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + c.second);
        // Deleting the presets folder clears its Combs child too, so each case starts with no
        // files.
        folder.deleteRecursively();
        setPlain (p, "freq", 100.0f);
        ASSERT_TRUE (p.savePreset (c.first));
        ASSERT_TRUE (p.saveCombFile (0, c.first));
        const auto presetFile = folder.getChildFile (juce::String (c.fileName) + ".qcomb");
        const auto combFile = p.getCombsFolder().getChildFile (juce::String (c.fileName) + ".comb");
        const auto oldPreset = presetFile.loadFileAsString();
        const auto oldComb = combFile.loadFileAsString();
        const auto storedName = p.getPresetName();
        // Cleared so that canUndo can show a refused save left no step.
        p.clearUndoHistory();
        // A new freq makes the second write show in the file contents.
        setPlain (p, "freq", 200.0f);

        const auto preset = p.savePreset (c.second);
        const auto comb = p.saveCombFile (0, c.second);
        if (c.asks)
        {
            EXPECT_EQ (preset.outcome, qc::SaveOutcome::anotherNameInFile);
            EXPECT_EQ (comb.outcome, qc::SaveOutcome::anotherNameInFile);
            // The refusal reports the name stored in the existing file, here the cleaned first
            // name.
            EXPECT_EQ (preset.storedName, storedName);
            EXPECT_EQ (presetFile.loadFileAsString(), oldPreset);
            EXPECT_EQ (combFile.loadFileAsString(), oldComb);
            EXPECT_EQ (p.getPresetName(), storedName);
            EXPECT_FALSE (p.canUndo());

            // Passing replace overwrites the file despite the different stored name.
            EXPECT_TRUE (p.savePreset (c.second, qc::AnotherNameInFile::replace));
            EXPECT_TRUE (p.saveCombFile (0, c.second, qc::AnotherNameInFile::replace));
        }
        else
        {
            EXPECT_TRUE (preset);
            EXPECT_TRUE (comb);
        }
        EXPECT_NE (presetFile.loadFileAsString(), oldPreset);
        EXPECT_NE (combFile.loadFileAsString(), oldComb);
        // The preset name ends as the cleaned second name, which equals fileName in every case.
        EXPECT_EQ (p.getPresetName(), c.fileName);
        EXPECT_EQ (p.getUserPresetFiles().size(), 1);
        // Each save replaced the one file rather than adding a second.
        EXPECT_EQ (p.getCombFiles().size(), 1);
    }
}

TEST_F (PresetsTest, SavedFileHoldsNameVersionTheSeventyFiveValuesAndDrawnVoicings)
{
    scrambleParameters (p, 5);
    VoicingCurve curve = makeFlatVoicingCurve();
    curve[0] = 0.5f;
    p.setVoicing (1, curve);
    ASSERT_TRUE (p.savePreset ("Drone"));

    const auto xml = juce::parseXML (folder.getChildFile ("DRONE.qcomb"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuorvelCombPreset");
    // 2 for name and version, 75 for 25 values on each of 3 combs, and 1 for the single drawn
    // voicing.
    ASSERT_EQ (xml->getNumAttributes(), 2 + 75 + 1);
    EXPECT_EQ (xml->getAttributeName (0), "name");
    EXPECT_EQ (xml->getStringAttribute ("name"), "DRONE");
    EXPECT_EQ (xml->getAttributeName (1), "version");
    EXPECT_EQ (xml->getIntAttribute ("version"), 3);

    const char* firstIds[] = { "on", "freq", "feedback", "damping", "density", "spread", "stereo", "drift", "mix",
                               "genome", "stretch", "coupling", "drive", "disperse", "loopHp", "bend", "shift",
                               "crush", "duck", "tilt", "dispAmount", "dispFreq", "dispSpread", "dispZap", "dispPost" };
    for (int comb = 0; comb < 3; ++comb)
        for (int i = 0; i < 25; ++i)
        {
            const auto id = perCombParameterId (comb, firstIds[i]);
            // Attributes are grouped by comb: comb index 1's freq sits at 2 + 25 + 1 = 28.
            EXPECT_EQ (xml->getAttributeName (2 + comb * 25 + i), id);
            EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute (id), plain (p, id));
        }
    // Only comb index 1 has a drawn curve, so only voicing_2 is written; undrawn combs get no
    // attribute.
    EXPECT_EQ (xml->getAttributeName (77), "voicing_2");
    // Curve points are written with three decimals, starting with the 0.5 set above.
    EXPECT_TRUE (xml->getStringAttribute ("voicing_2").startsWith ("0.500,1.000,"));

    EXPECT_EQ (p.getPresetName(), "DRONE");
    ASSERT_TRUE (p.undo());  // the name change is its own step
    EXPECT_NE (p.getPresetName(), "DRONE");

    // A second save under the same name replaces the file.
    ASSERT_TRUE (p.savePreset ("drone"));
    // "drone" cleans to DRONE, so the same file is replaced and the count stays at one.
    EXPECT_EQ (p.getUserPresetFiles().size(), 1);
}

TEST_F (PresetsTest, SaveThenLoadGivesBackThePresetValues)
{
    scrambleParameters (p, 21);
    VoicingCurve curve = makeFlatVoicingCurve();
    curve[47] = 0.125f;
    p.setVoicing (2, curve);
    ASSERT_TRUE (p.savePreset ("round trip"));
    const auto saved = parameterValues (p);

    scrambleParameters (p, 22);
    // A "voicing" property the file does not hold must be removed by the load.
    p.getUiState().setProperty ("voicing", "0.5", nullptr);
    p.setPresetName ("OTHER");
    ASSERT_TRUE (p.loadPresetFile (folder.getChildFile ("ROUND TRIP.qcomb")));

    for (int comb = 0; comb < 3; ++comb)
        for (auto* base : { "on", "freq", "density", "genome", "tilt", "dispFreq", "dispPost" })
        {
            const auto id = perCombParameterId (comb, base);
            // Normalised values must match exactly after the trip through the file.
            EXPECT_EQ (param (p, id).getValue(), saved.at (id)) << id;
        }
    EXPECT_NE (param (p, "lfoRate").getValue(), saved.at ("lfoRate"));  // not part of a preset
    EXPECT_FALSE (p.getUiState().hasProperty ("voicing"));
    EXPECT_EQ (p.getVoicing (2)[47], 0.125f);
    // The loaded name comes from the file, already upper-cased when it was saved.
    EXPECT_EQ (p.getPresetName(), "ROUND TRIP");
}

TEST_F (PresetsTest, MinimalFileLoadsDefaults)
{
    scrambleParameters (p, 8);
    for (int comb = 0; comb < 3; ++comb)
        p.getUiState().setProperty (perCombParameterId (comb, "voicing"), "0.5", nullptr);

    // The file gives only a name and four values: two non-finite, one far too large and one below
    // range.
    const auto file = writeFile ("minimal.qcomb", "<QuorvelCombPreset name=\"quiet one\" freq_2=\"nan\" genome=\"inf\""
                                                       " feedback_3=\"1e300\" mix_3=\"-7\"/>");
    ASSERT_TRUE (p.loadPresetFile (file));

    for (int comb = 0; comb < 3; ++comb)
    {
        for (auto* base : { "on", "freq", "feedback", "density", "mix", "genome", "stretch", "tilt",
                            "dispAmount", "dispFreq", "dispPost" })
        {
            const auto id = perCombParameterId (comb, base);
            // feedback_3 and mix_3 are checked separately below; every other listed id is absent
            // or non-finite and must hold its default.
            if (id != "feedback_3" && id != "mix_3")
            {
                EXPECT_EQ (plain (p, id), defaultPlain (p, id)) << id;
            }
        }
        EXPECT_FALSE (p.getUiState().hasProperty (perCombParameterId (comb, "voicing")));
    }
    EXPECT_EQ (p.getPresetName(), "QUIET ONE");
    // A successful load is one undo step.
    EXPECT_TRUE (p.canUndo());

    // Values beyond a parameter's range land on its nearest end.
    EXPECT_NEAR (plain (p, "feedback_3"), 0.99f, 1e-6f);
    EXPECT_EQ (plain (p, "mix_3"), 0.0f);

    // Without a name the file's name is used.
    ASSERT_TRUE (p.loadPresetFile (writeFile ("Drone.qcomb", "<QuorvelCombPreset version=\"3\"/>")));
    // The file stem "Drone" is upper-cased like a typed name.
    EXPECT_EQ (p.getPresetName(), "DRONE");

    // The root tag is compared ignoring case.
    ASSERT_TRUE (p.loadPresetFile (writeFile ("case.qcomb", "<quorvelcombPRESET name=\"lower\"/>")));
    EXPECT_EQ (p.getPresetName(), "LOWER");

    // A hand-made name of a megabyte is held to what a save could write, and that saves again.
    const juce::String huge = juce::String::repeatedString ("n", 1 << 20);
    ASSERT_TRUE (p.loadPresetFile (writeFile ("huge.qcomb", "<QuorvelCombPreset name=\"" + huge + "\"/>")));
    // The name is upper-cased and cut to save length the same way a typed name is, which leaves it
    // well under 256 bytes.
    EXPECT_EQ (p.getPresetName(), qc::holdToSaveNameLength (huge.toUpperCase(), ".qcomb"));
    EXPECT_LT (p.getPresetName().getNumBytesAsUTF8(), 256u);
    // The held name saves without being refused.
    EXPECT_TRUE (p.savePreset (p.getPresetName()));
}

TEST_F (PresetsTest, UnreadableFilesChangeNothing)
{
    // Cases are a wrong root tag, an unclosed quote, a mismatched tag, plain text and an empty
    // file.
    const std::pair<const char*, const char*> files[] = {
        { "root.qcomb", "<QuorvelCombUnit name=\"X\" freq=\"500\"/>" },
        { "quotes.qcomb", "<QuorvelCombPreset name=\"X\" freq=\"500/>" },
        { "tags.qcomb", "<QuorvelCombPreset name=\"X\" freq=\"500\"><a></QuorvelCombPreset>" },
        { "text.qcomb", "just some text" },
        { "empty.qcomb", "" },
    };

    scrambleParameters (p, 4);
    const auto values = parameterValues (p);
    const auto ui = uiProperties (p);

    for (const auto& [name, text] : files)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (p.loadPresetFile (writeFile (name, text)));
        EXPECT_EQ (parameterValues (p), values);
        EXPECT_EQ (uiProperties (p), ui);
        // A refused load leaves no undo step.
        EXPECT_FALSE (p.canUndo());
    }
    // A missing file is refused the same way.
    EXPECT_FALSE (p.loadPresetFile (folder.getChildFile ("missing.qcomb")));
}

TEST_F (PresetsTest, OldFilesMoveTheSingleDisperser)
{
    // Comb 1 holds a POST disperser with amount 0.3, while combs 1 and 2 are on and comb 3 is off.
    const juce::String body = " on=\"1\" on_2=\"1\" on_3=\"0\" dispAmount=\"0.3\" dispFreq=\"3000\" dispPost=\"1\"/>";

    // No version: version 1, migrated to comb 2, the last comb on.
    ASSERT_TRUE (p.loadPresetFile (writeFile ("old.qcomb", "<QuorvelCombPreset" + body)));
    // With POST the last comb on is comb 2, so its disperser takes the values.
    EXPECT_NEAR (plain (p, "dispAmount_2"), 0.3f, 1e-6f);
    EXPECT_NEAR (plain (p, "dispFreq_2"), 3000.0f, 0.1f);
    EXPECT_EQ (plain (p, "dispPost_2"), 1.0f);
    // Comb 1's disperser is cleared: amount 0 and frequency 1500.
    EXPECT_EQ (plain (p, "dispAmount"), 0.0f);
    EXPECT_NEAR (plain (p, "dispFreq"), 1500.0f, 0.1f);

    // Version 3 keeps comb 1's disperser where it is.
    ASSERT_TRUE (p.loadPresetFile (writeFile ("new.qcomb", "<QuorvelCombPreset version=\"3\"" + body)));
    EXPECT_NEAR (plain (p, "dispAmount"), 0.3f, 1e-6f);
    // dispAmount_2 is absent from the file and falls to 0, as absent values do.
    EXPECT_EQ (plain (p, "dispAmount_2"), 0.0f);
}
