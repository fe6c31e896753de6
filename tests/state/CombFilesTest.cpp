/*
 * Tests per-comb unit files: saving one comb's parameters and side-state into a named XML file in
 * the fixture's folder, loading it into another comb, and how flags, missing keys, bad names and
 * bad files are handled. The fixture is parameterised on the processor's comb-folder getter, so
 * `folder` is where saveCombFile writes and getCombFiles lists. Parameter and side-state ids carry
 * a per-comb suffix: comb index 0 uses the bare id, and index 2 uses "_3". A successful load is
 * undone in one step, while saving and refused loads add no undo step.
 */
#include "ProcessorFolderTest.h"

#include "state/CombFiles.h"

using namespace qctest;

namespace
{
struct CombFilesTest : ProcessorFolderTest<&QuorvelCombProcessor::getCombsFolder>
{
};

// A sample of per-comb base ids spread across the parameter list, compared between combs after a
// load.
const char* const someCombIds[] = { "freq", "density", "genome", "stretch", "tilt", "keytrack", "lfoRate", "lfoDiv",
                                    "mod_mix", "mod_output", "envAttack", "envSustain", "env_freq", "env_output",
                                    "dispFreq", "dispPost" };
} // namespace

TEST_F (CombFilesTest, SavedFromComb2LoadsIntoComb3)
{
    scrambleParameters (p, 31);
    setPlain (p, "on_3", 0.0f);
    // ValueTree copies share one underlying tree, so `ui` keeps showing what later loads write.
    auto ui = p.getUiState();
    ui.setProperty ("lfoShape_2", "0,0.2,0;1,1,0.5", nullptr);
    ui.setProperty ("voicing_2", "0.5", nullptr);  // not 48 values: stored and carried as it is
    ui.setProperty ("modBip_mix_2", true, nullptr);
    ui.setProperty ("envBip_freq_2", false, nullptr);
    ui.setProperty ("modBip_feedback_3", true, nullptr);  // comb 3's own flag; the file has none
    // A lock on comb 3's freq. Locks are not written to the file and must survive the load, as
    // checked further down.
    ui.setProperty ("lock_freq_3", true, nullptr);
    // Normalised value of every parameter by id, used both to compare comb 2 with comb 3 and to
    // check that the undo restores everything.
    const auto before = parameterValues (p);

    // Comb index 1 is comb 2. The name is stored upper-cased with the colon dropped, giving "BASS
    // 1" and the file "BASS 1.comb". Saving changes no parameter, so no undo step appears.
    ASSERT_TRUE (p.saveCombFile (1, "bass: 1"));
    EXPECT_FALSE (p.canUndo());
    const auto file = folder.getChildFile ("BASS 1.comb");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (p.getCombFiles(), juce::Array<juce::File> { file });

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuorvelCombUnit");
    EXPECT_EQ (xml->getStringAttribute ("name"), "BASS 1");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    // Two header attributes (name, version), then the 51 per-comb parameters under unsuffixed ids,
    // then one ui_ attribute for each of comb 2's four side-state keys. Comb 3's flag and lock are
    // not written.
    ASSERT_EQ (xml->getNumAttributes(), 2 + 51 + 4);
    EXPECT_FALSE (xml->hasAttribute ("on"));
    EXPECT_FALSE (xml->hasAttribute ("freq_2"));
    // Attribute order is fixed: parameters run from index 2 to index 52, and side-state follows.
    EXPECT_EQ (xml->getAttributeName (2), "freq");
    EXPECT_EQ (xml->getAttributeName (52), "dispPost");
    EXPECT_EQ (xml->getAttributeName (53), "ui_lfoShape");
    EXPECT_EQ (xml->getStringAttribute ("ui_voicing"), "0.5");
    // Booleans are written as "1" and "0".
    EXPECT_EQ (xml->getStringAttribute ("ui_modBip_mix"), "1");
    EXPECT_EQ (xml->getStringAttribute ("ui_envBip_freq"), "0");

    // Index 2 targets comb 3: its parameters take the file's values, and its side-state keys are
    // replaced.
    ASSERT_TRUE (p.loadCombFile (2, file));

    for (auto* id : someCombIds)
        EXPECT_EQ (param (p, perCombParameterId (2, id)).getValue(), before.at (perCombParameterId (1, id))) << id;
    // on_3 was 0 before saving and the file has no "on", yet it reads 1: a load switches the
    // target comb on.
    EXPECT_EQ (plain (p, "on_3"), 1.0f);
    EXPECT_EQ (ui.getProperty ("lfoShape_3").toString(), "0,0.2,0;1,1,0.5");
    EXPECT_EQ (ui.getProperty ("voicing_3").toString(), "0.5");
    // The "0.5" text is carried into voicing_3 as it stands, but read back as a voicing it gives
    // the flat curve.
    EXPECT_EQ (p.getVoicing (2), makeFlatVoicingCurve());
    EXPECT_TRUE (p.isModBipolar (2, "mix"));
    // The file has no modBip_feedback key, so comb 3's own true flag is cleared rather than kept.
    EXPECT_FALSE (p.isModBipolar (2, "feedback"));
    // A false flag in the file is still written as a key, unlike a missing one.
    EXPECT_TRUE (ui.hasProperty ("envBip_freq_3"));
    EXPECT_FALSE ((bool) ui.getProperty ("envBip_freq_3"));

    // Locks, globals and the other combs stay as they were.
    EXPECT_TRUE (p.isLocked ("freq_3"));
    for (const auto& [id, value] : before)
        if (! id.endsWith ("_3"))
        {
            EXPECT_EQ (param (p, id).getValue(), value) << id;
        }

    // One step.
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_FALSE (p.canUndo());
}

TEST_F (CombFilesTest, FlagsMissingKeysAndMissingValues)
{
    struct Case { const char* text; bool flag; };
    // Only "1" and "true" in any letter case read as true. Anything else, including a leading
    // space, other numbers and "yes", reads false.
    const Case cases[] = { { "1", true }, { "true", true }, { "TRUE", true }, { "True", true }, { "yes", false },
                           { "0", false }, { "", false }, { "2", false }, { " 1", false }, { "false", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (readCombFileFlag (c.text), c.flag);

        // The flag is first set to the opposite value, so a pass proves the load wrote it.
        p.getUiState().setProperty ("modBip_mix_2", ! c.flag, nullptr);
        // A file holding nothing but the flag still loads; index 1 targets comb 2's modBip_mix_2.
        ASSERT_TRUE (p.loadCombFile (1, writeFile ("flag.comb", juce::String ("<QuorvelCombUnit ui_modBip_mix=\"")
                                                                    + c.text + "\"/>")));
        EXPECT_EQ (p.isModBipolar (1, "mix"), c.flag);
    }

    // A file without side-state attributes removes the comb's keys; missing or non-finite
    // values load the defaults.
    scrambleParameters (p, 2);
    // Comb index 0 uses unsuffixed keys, so these are comb 1's side-state.
    auto ui = p.getUiState();
    ui.setProperty ("voicing", "0.5,0.5", nullptr);
    ui.setProperty ("lfoShape", "0,1,0;1,0,0", nullptr);
    ui.setProperty ("modBip_mix", true, nullptr);
    // The lower-case tag is still accepted. "nan" and "-inf" load like absent values, and every
    // other parameter of comb 1 is absent as well.
    ASSERT_TRUE (p.loadCombFile (0, writeFile ("bare.comb", "<quorvelcombunit freq=\"nan\" mix=\"-inf\"/>")));

    EXPECT_FALSE (ui.hasProperty ("voicing"));
    EXPECT_FALSE (ui.hasProperty ("lfoShape"));
    EXPECT_FALSE (ui.hasProperty ("modBip_mix"));
    EXPECT_FALSE (p.isModBipolar (0, "mix"));
    // For comb 0 the base id is the full id, so plain (p, id) reads comb 1 directly.
    for (auto* id : someCombIds)
        EXPECT_EQ (plain (p, id), defaultPlain (p, id)) << id;
    EXPECT_EQ (plain (p, "freq"), defaultPlain (p, "freq"));
    EXPECT_EQ (plain (p, "mix"), defaultPlain (p, "mix"));
}

TEST_F (CombFilesTest, SavingWithoutSideStateAndBadNamesAndBadFiles)
{
    // With no side-state keys present, the file carries only the header and the parameters.
    p.getUiState().removeAllProperties (nullptr);
    ASSERT_TRUE (p.saveCombFile (7, "plain"));  // comb index held to comb 3
    const auto xml = juce::parseXML (folder.getChildFile ("PLAIN.comb"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 2 + 51);
    // The file stores plain values, so freq matches comb 3's plain frequency.
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("freq"), plain (p, "freq_3"));

    // Names with nothing usable are refused and write nothing, so the folder still lists only
    // PLAIN.comb.
    EXPECT_FALSE (p.saveCombFile (0, "   "));
    EXPECT_FALSE (p.saveCombFile (0, "/:"));
    EXPECT_EQ (p.getCombFiles().size(), 1);

    const auto values = parameterValues (p);
    const auto ui = uiProperties (p);
    // A preset root tag, an unterminated attribute and a missing file are all refused, and none
    // may touch parameters, side-state or the undo stack.
    EXPECT_FALSE (p.loadCombFile (0, writeFile ("preset.comb", "<QuorvelCombPreset freq=\"900\"/>")));
    EXPECT_FALSE (p.loadCombFile (0, writeFile ("broken.comb", "<QuorvelCombUnit freq=\"900/>")));
    EXPECT_FALSE (p.loadCombFile (0, folder.getChildFile ("missing.comb")));
    EXPECT_EQ (parameterValues (p), values);
    EXPECT_EQ (uiProperties (p), ui);
    EXPECT_FALSE (p.canUndo());
}

TEST (CombUiKeys, TwentyKeysInOrder)
{
    const auto keys = getCombUiKeys();
    // The side-state keys are lfoShape and voicing, then a modBip/envBip pair for each modulation
    // target from freq to output: 2 + 9 × 2 = 20.
    ASSERT_EQ (keys.size(), 20);
    EXPECT_EQ (keys[0], "lfoShape");
    EXPECT_EQ (keys[1], "voicing");
    EXPECT_EQ (keys[2], "modBip_freq");
    EXPECT_EQ (keys[3], "envBip_freq");
    EXPECT_EQ (keys[18], "modBip_output");
    EXPECT_EQ (keys[19], "envBip_output");
}
