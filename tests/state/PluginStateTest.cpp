/*
 * Drives the processor's state block through save and restore. Helpers build blocks from the
 * processor itself, from an XmlElement, or from raw text inside the same header, and fill every
 * kind of side-state key. The tests check the block's byte layout and the round trip into a reused
 * and a fresh instance. They also check that unreadable blocks are refused without touching values
 * or the undo stacks, that missing or non-finite values take their defaults, and that a lone
 * comb-1 disperser migrates to another comb. Two threading cases have a host thread restoring
 * while the message thread edits.
 */
#include "StateTestHelpers.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace qctest;

namespace
{
// Returns a new block filled by getStateInformation, so each call snapshots the state at that
// moment.
juce::MemoryBlock saveState (QuorvelCombProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Passes the block's whole size, cast to int, so an empty block reaches setStateInformation as a
// zero size.
void restoreState (QuorvelCombProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Uses the framework's own XML-to-binary wrapper, so tests can hand-build states with any root tag
// and any PARAM children.
juce::MemoryBlock blockFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// A block with the right header around any text.
juce::MemoryBlock blockFromText (const char* text)
{
    // Same layout the first test checks: a four-byte magic, a four-byte little-endian length of
    // the text without its terminator, the text, then one zero byte. For "abc" that gives a
    // 12-byte block with length 3.
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) std::strlen (text));
    out.write (text, std::strlen (text));
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Value is stored as text, so tests can hand the parser strings such as "nan" or "1e999".
juce::XmlElement* addParam (juce::XmlElement& root, const juce::String& id, const juce::String& value)
{
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", id);
    child->setAttribute ("value", value);
    return child;
}

// Fills the side state with one value for every kind of key.
void writeSideState (QuorvelCombProcessor& p)
{
    auto ui = p.getUiState();
    ui.setProperty ("lfoShape_2", "0,0.2,0;0.4,1,0.3;1,0,0", nullptr);
    VoicingCurve curve = makeFlatVoicingCurve();
    // Only point 3 differs from flat, which the restore tests read back as getVoicing (2)[3].
    curve[3] = 0.25f;
    p.setVoicing (2, curve);
    p.setModBipolar (1, "output", true);
    ui.setProperty ("envBip_damping", true, nullptr);
    // A locked freq_3 and comb 2 selected are both non-default, since a fresh state has nothing
    // locked and comb 0 selected.
    p.setLocked ("freq_3", true);
    p.setSelectedComb (2);
    p.setPresetName ("SOMETHING");
    ui.setProperty ("genCount", 41, nullptr);
    ui.setProperty ("uiScale", 1.25, nullptr);
    ui.setProperty ("modPage", 1, nullptr);
}

// Leaves one step on each stack.
void makeUndoAndRedoSteps (QuorvelCombProcessor& p)
{
    // Two locks make two steps. Undoing the second leaves "drift" on the undo stack and "damping"
    // on the redo stack, which the unreadable-block test replays.
    p.setLocked ("drift", true);
    p.setLocked ("damping", true);
    ASSERT_TRUE (p.undo());
    ASSERT_TRUE (p.canUndo());
    ASSERT_TRUE (p.canRedo());
}
} // namespace

TEST (PluginState, BlockIsMagicLengthXmlAndZero)
{
    QuorvelCombProcessor p;
    const auto block = saveState (p);
    // Nine bytes are header plus trailing zero, so a larger block holds at least one byte of XML.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field counts only the text: a 1000-byte block carries 991 here, leaving out the 8
    // header bytes and the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text runs from offset 8 up to, but not including, the final zero byte.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) block.getSize() - 9);
    // The XML must be written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuorvelComb");
    EXPECT_EQ (xml->getNumChildElements(), 163);  // 162 PARAM elements and "UI"
    ASSERT_NE (xml->getChildByName ("UI"), nullptr);
    // A default instance saves the preset name INIT in the UI child.
    EXPECT_EQ (xml->getChildByName ("UI")->getStringAttribute ("presetName"), "INIT");
}

TEST (PluginState, SaveThenRestoreGivesBackEveryParameterAndSideStateKey)
{
    QuorvelCombProcessor source;
    scrambleParameters (source, 7);
    writeSideState (source);
    const auto savedValues = parameterValues (source);
    const auto savedUi = uiProperties (source);
    // 162 matches the PARAM count in the layout test.
    ASSERT_EQ (savedValues.size(), 162u);
    const auto block = saveState (source);

    // Into the same instance after changing everything, and into a fresh one.
    scrambleParameters (source, 99);
    // Clearing the tree and adding "stray" lets the UI comparison show that restore replaces the
    // side state wholesale rather than merging into it.
    source.getUiState().removeAllProperties (nullptr);
    source.getUiState().setProperty ("stray", 1, nullptr);
    QuorvelCombProcessor fresh;

    // The same block goes into the changed source and into an untouched instance; both must end
    // identical.
    for (auto* p : { &source, &fresh })
    {
        const int versionBefore = p->lfoTableVersion.load();
        restoreState (*p, block);
        EXPECT_EQ (parameterValues (*p), savedValues);
        EXPECT_EQ (uiProperties (*p), savedUi);
        // Each restore bumps the LFO table version by exactly three; the unreadable-block test
        // expects the same bump.
        EXPECT_EQ (p->lfoTableVersion.load(), versionBefore + 3);
        EXPECT_EQ (p->getVoicing (2)[3], 0.25f);
        EXPECT_EQ (p->getSelectedComb(), 2);
        EXPECT_TRUE (p->isModBipolar (1, "output"));
        // A restore leaves nothing to undo, in both instances.
        EXPECT_FALSE (p->canUndo());
    }
}

// A block that restores nothing leaves the musician's undo and redo steps as they were.
TEST (PluginState, UnreadableBlocksChangeNothingAndKeepTheUndoHistory)
{
    // The root tag is not the one saveState writes, so this well-formed XML must still be refused.
    juce::XmlElement wrongRoot ("SomethingElse");
    addParam (wrongRoot, "freq", "440");

    const auto good = [] { QuorvelCombProcessor p; return saveState (p); }();
    // Only the 8 header bytes, with no text and no trailing zero.
    juce::MemoryBlock tooShort (good.getData(), 8);
    juce::MemoryBlock wrongMagic (good);
    // Changing one byte of the magic is enough to refuse the block.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock zeroLength (good);
    // Sets the length field, the second 32-bit word, to zero; zero reads the same in either byte
    // order.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "too short", tooShort },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "not xml", blockFromText ("<<<<not xml at all") },
        { "cut off", blockFromText ("<QuorvelComb><PARAM id=\"freq\" value=\"440\"") },
        { "wrong root", blockFromXml (wrongRoot) },
    };

    for (const auto& [label, block] : cases)
    {
        SCOPED_TRACE (label);
        QuorvelCombProcessor p;
        // Each case starts from its own instance with scrambled values, side state, and one step
        // on each stack.
        scrambleParameters (p, 3);
        writeSideState (p);
        makeUndoAndRedoSteps (p);
        const auto values = parameterValues (p);
        const auto ui = uiProperties (p);
        const int versionBefore = p.lfoTableVersion.load();

        restoreState (p, block);

        EXPECT_EQ (parameterValues (p), values);
        EXPECT_EQ (uiProperties (p), ui);
        // The version still rises by three even though nothing was restored, just as in a
        // successful round trip.
        EXPECT_EQ (p.lfoTableVersion.load(), versionBefore + 3);

        // The steps are the ones made before: redo locks "damping" again, two undos unlock both.
        ASSERT_TRUE (p.canUndo());
        ASSERT_TRUE (p.redo());
        EXPECT_TRUE (p.isLocked ("damping"));
        ASSERT_TRUE (p.undo());
        ASSERT_TRUE (p.undo());
        EXPECT_FALSE (p.isLocked ("drift"));
        EXPECT_FALSE (p.isLocked ("damping"));
    }
}

TEST (PluginState, MissingAndNonFiniteValuesTakeTheirDefaults)
{
    QuorvelCombProcessor p;
    scrambleParameters (p, 11);

    juce::XmlElement root ("QuorvelComb");
    // Having dispAmount_2 marks the state as already holding comb 2's disperser, so no migration
    // moves comb-1 values in this test.
    addParam (root, "dispAmount_2", "0");
    addParam (root, "freq", "440");
    addParam (root, "feedback", "nan");
    addParam (root, "damping", "inf");
    addParam (root, "spread", "-inf");
    // 1e999 is beyond the number range and must end at the default, like the infinities.
    addParam (root, "stereo", "1e999");
    root.createNewChildElement ("PARAM")->setAttribute ("id", "drift");  // no value at all
    restoreState (p, blockFromXml (root));

    EXPECT_NEAR (plain (p, "freq"), 440.0f, 0.01f);
    // These ids are absent or unreadable in the block; each must return to its default rather than
    // keep its value from seed 11.
    for (auto* id : { "feedback", "damping", "spread", "stereo", "drift", "mix", "on", "on_2", "wildness",
                      "genome_3", "dispFreq_3", "lfoDiv_2", "envRelease" })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (plain (p, id), defaultPlain (p, id));
    }

    // getValue is the normalised value; none may be NaN or infinite after a restore.
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST (PluginState, StateWithoutUiLeavesNoSideState)
{
    QuorvelCombProcessor p;
    writeSideState (p);

    juce::XmlElement root ("QuorvelComb");
    // As above, dispAmount_2 keeps migration out of the way; the block has no UI child at all.
    addParam (root, "dispAmount_2", "0");
    restoreState (p, blockFromXml (root));

    // Without a UI child every side-state key is back at its default: name INIT, nothing locked, a
    // flat curve, comb 0, unipolar.
    EXPECT_EQ (p.getPresetName(), "INIT");
    EXPECT_FALSE (p.isLocked ("mix"));
    EXPECT_FALSE (p.isLocked ("freq_3"));
    EXPECT_EQ (p.getVoicing (2), makeFlatVoicingCurve());
    EXPECT_EQ (p.getSelectedComb(), 0);
    EXPECT_FALSE (p.isModBipolar (1, "output"));
}

TEST (PluginState, SingleDisperserMovesToTheCombWhereItStood)
{
    // Each case gives an old state's comb-1 disperser values and switches, plus the comb index its
    // disperser should land on, where 1 is the comb whose ids end in "_2".
    struct Case
    {
        const char* label;
        float amount;
        bool post, on1, on2, on3;
        bool hasComb2Disperser;
        int destination;  // -1: nothing moves
    };

    // With POST the disperser goes to the last comb that is on, and stays put if that is comb 1 or
    // no comb is on. With PRE it goes to the first comb on. An amount of 0, or an existing
    // dispAmount_2, moves nothing. For "POST, all on", dispAmount_3 through dispPost_3 get 0.3,
    // 3000, 0.7, 0.2 and 1.
    const Case cases[] = {
        { "POST, combs 1 and 2 on", 0.3f, true, true, true, false, false, 1 },
        { "POST, all on", 0.3f, true, true, true, true, false, 2 },
        { "POST, only comb 3 on", 0.3f, true, false, false, true, false, 2 },
        { "POST, only comb 1 on", 0.3f, true, true, false, false, false, -1 },
        { "POST, none on", 0.3f, true, false, false, false, false, -1 },
        { "PRE, comb 1 on", 0.3f, false, true, true, true, false, -1 },
        { "PRE, comb 1 off, comb 2 on", 0.3f, false, false, true, true, false, 1 },
        { "PRE, only comb 3 on", 0.3f, false, false, false, true, false, 2 },
        { "PRE, none on", 0.3f, false, false, false, false, false, -1 },
        { "amount 0", 0.0f, true, true, true, false, false, -1 },
        { "state has comb 2's disperser", 0.3f, true, true, true, false, true, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        QuorvelCombProcessor p;

        juce::XmlElement root ("QuorvelComb");
        addParam (root, "dispAmount", juce::String (c.amount));
        addParam (root, "dispFreq", "3000");
        addParam (root, "dispSpread", "0.7");
        addParam (root, "dispZap", "0.2");
        addParam (root, "dispPost", c.post ? "1" : "0");
        addParam (root, "on", c.on1 ? "1" : "0");
        addParam (root, "on_2", c.on2 ? "1" : "0");
        addParam (root, "on_3", c.on3 ? "1" : "0");
        // dispAmount_2 being present, even at 0, marks the state as new.
        if (c.hasComb2Disperser)
            addParam (root, "dispAmount_2", "0");
        restoreState (p, blockFromXml (root));

        // Listed in the same order as ids, so oldValues[i] belongs to ids[i].
        const float oldValues[] = { c.amount, 3000.0f, 0.7f, 0.2f, c.post ? 1.0f : 0.0f };
        const char* ids[] = { "dispAmount", "dispFreq", "dispSpread", "dispZap", "dispPost" };

        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (ids[i]);
            for (int comb = 1; comb < 3; ++comb)
            {
                const auto id = perCombParameterId (comb, ids[i]);
                // Only the destination comb carries the old values; the other of the two later
                // combs stays at its default.
                const float expected = comb == c.destination ? oldValues[i] : defaultPlain (p, id);
                EXPECT_NEAR (plain (p, id), expected, 0.01f);
            }
            // Comb 1 keeps its values only when nothing moves; otherwise it is reset to its
            // defaults.
            const float comb1Expected = c.destination < 0 ? oldValues[i] : defaultPlain (p, ids[i]);
            EXPECT_NEAR (plain (p, ids[i]), comb1Expected, 0.01f);
        }
    }
}

TEST (PluginState, MigrationReadsDefaultSwitchesForSwitchesTheStateLacks)
{
    // The instance has comb 2 on; the old state does not mention the switches, so they
    // take their defaults (only comb 1 on) and a POST disperser stays where it is.
    QuorvelCombProcessor p;
    setPlain (p, "on_2", 1.0f);
    setPlain (p, "on_3", 1.0f);

    juce::XmlElement root ("QuorvelComb");
    addParam (root, "dispAmount", "0.5");
    addParam (root, "dispPost", "1");
    restoreState (p, blockFromXml (root));

    EXPECT_EQ (plain (p, "on_2"), 0.0f);
    EXPECT_EQ (plain (p, "on_3"), 0.0f);
    // Amount 0.5 is still on comb 1 and comb 2's amount is 0: the migration read 0 for both
    // switches even though the instance had 1.
    EXPECT_NEAR (plain (p, "dispAmount"), 0.5f, 1e-6f);
    EXPECT_EQ (plain (p, "dispAmount_2"), 0.0f);
}

TEST (PluginState, SaveAndRestoreFromAHostThreadWhileTheMessageThreadEditsSideState)
{
    QuorvelCombProcessor p;
    writeSideState (p);
    const auto block = saveState (p);

    std::atomic<bool> done { false };
    // The host thread alternates saving and restoring 200 times, while the loop below keeps
    // editing locks, the preset name and LFO shapes until it finishes.
    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            juce::MemoryBlock b;
            p.getStateInformation (b);
            p.setStateInformation (block.getData(), (int) block.getSize());
        }
        done = true;
    });

    int edits = 0;
    while (! done)
    {
        // The lock flips between odd and even counts, so every edit changes something.
        p.setLocked ("freq", (edits & 1) != 0);
        p.setPresetName ("EDIT " + juce::String (edits));
        juce::ignoreUnused (p.getPresetName(), p.getLfoShape (edits % 3));
        ++edits;
    }
    host.join();

    // A last restore after both threads stop must still give "SOMETHING", the name writeSideState
    // saved.
    restoreState (p, block);
    EXPECT_EQ (p.getPresetName(), "SOMETHING");
}

// A restore on a host thread writes parameters (taking each one's listener lock) while
// holding the undo lock; a knob gesture on the message thread arrives holding that
// listener lock. Neither may wait for the other, or the host hangs.
TEST (PluginState, RestoreFromAHostThreadDuringKnobGesturesNeverHangs)
{
    QuorvelCombProcessor p;
    const auto block = saveState (p);
    auto* knob = p.parameters.getParameter ("feedback");

    std::mutex m;
    std::condition_variable finished;
    bool allDone = false;
    // The watchdog ends the whole process after 60 seconds without allDone. A deadlocked join
    // below would never return, and the test would hang instead of failing.
    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (m);
        if (! finished.wait_for (lock, std::chrono::seconds (60), [&] { return allDone; }))
        {
            std::fputs ("restore and gestures deadlocked\n", stderr);
            // std::_Exit ends at once, without destructors or exit handlers that a hung thread
            // could block.
            std::_Exit (1);
        }
    });

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        // 300 restores in a row give the gesture loop many chances to meet a restore holding its
        // lock.
        for (int i = 0; i < 300; ++i)
            p.setStateInformation (block.getData(), (int) block.getSize());
        done = true;
    });

    for (int i = 0; ! done; ++i)
    {
        knob->beginChangeGesture();
        // Alternating 0.25 and 0.75 makes every call a real change, so each gesture notifies.
        knob->setValueNotifyingHost ((i & 1) != 0 ? 0.25f : 0.75f);
        knob->endChangeGesture();
    }
    host.join();

    {
        // allDone is set under the mutex, so the watchdog's predicate cannot miss it between its
        // check and its wait.
        const std::lock_guard<std::mutex> lock (m);
        allDone = true;
    }
    finished.notify_one();
    watchdog.join();

    // Gestures after the restores still make their steps.
    p.clearUndoHistory();
    auto* other = p.parameters.getParameter ("damping");
    other->beginChangeGesture();
    other->setValueNotifyingHost (0.9f);
    other->endChangeGesture();
    EXPECT_TRUE (p.canUndo());
}
