/*
 * Drives the editor's save, replace and error dialogs, preset stepping, undo keys and popup menus
 * through the editor's own calls. Access::pendingDialog exposes the one dialog the editor holds.
 * answer() closes that dialog with a result (0 for cancel, 1 for OK) and pumps messages so its
 * asynchronous callback runs before the next check. Saved files go to the processor's presets
 * folder, which TearDown deletes.
 */
#include "EditorTestSupport.h"

using namespace qceditortest;

namespace
{
struct MenusAndDialogs : EditorFixture
{
    juce::File presetFolder() const { return processor->getPresetsFolder(); }

    // presetFolder() asks the processor for the path, so it runs before the base TearDown.
    void TearDown() override
    {
        presetFolder().deleteRecursively();
        EditorFixture::TearDown();
    }

    static void answer (juce::AlertWindow* dialog, int result)
    {
        // An ASSERT in a void helper returns only from the helper; the test itself goes on.
        ASSERT_NE (dialog, nullptr);
        dialog->exitModalState (result);
        runMessages();
    }
};

TEST_F (MenusAndDialogs, SaveWithCancelWritesNothingAndSaveWrites)
{
    open();
    auto& e = *editor;
    e.askSaveName();
    auto* dialog = Access::pendingDialog (e);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "SAVE PRESET");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "INIT");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    answer (dialog, 0);
    EXPECT_EQ (Access::pendingDialog (e), nullptr);
    // Cancel leaves no file and does not even create the presets folder.
    EXPECT_TRUE (processor->getUserPresetFiles().isEmpty());
    EXPECT_FALSE (presetFolder().exists());

    e.askSaveName();
    Access::pendingDialog (e)->getTextEditor ("name")->setText ("night swell");
    answer (Access::pendingDialog (e), 1);
    EXPECT_EQ (Access::pendingDialog (e), nullptr);
    ASSERT_EQ (processor->getUserPresetFiles().size(), 1);
    // The name is stored in capitals: "night swell" becomes NIGHT SWELL.
    EXPECT_EQ (processor->getPresetName(), "NIGHT SWELL");
}

// A save that fails says why in a dialog of its own; the name dialog does not just close.
TEST_F (MenusAndDialogs, AFailedSaveShowsWhy)
{
    open();
    auto& e = *editor;
    // A folder sitting where the file would go makes the write fail.
    ASSERT_TRUE (presetFolder().getChildFile ("NIGHT SWELL.qcomb").createDirectory());
    ASSERT_TRUE (processor->getCombsFolder().getChildFile ("ROOM.comb").createDirectory());

    struct Case { bool comb; const char* typed; const char* description; };
    // The first two names collide with the folders made above, and "?:*" cleans to an empty file
    // name.
    const Case cases[] = {
        { false, "night swell", "PRESET NOT SAVED. A folder named \"NIGHT SWELL.qcomb\" is where the file would go." },
        { true, "room", "COMB NOT SAVED. A folder named \"ROOM.comb\" is where the file would go." },
        { false, "?:*", "PRESET NOT SAVED. The name is empty, or holds only characters a file name cannot hold." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        c.comb ? e.askSaveCombName() : e.askSaveName();
        Access::pendingDialog (e)->getTextEditor ("name")->setText (c.typed);
        answer (Access::pendingDialog (e), 1);

        auto* message = Access::pendingDialog (e);
        ASSERT_NE (message, nullptr);
        EXPECT_TRUE (message->isCurrentlyModal());
        EXPECT_EQ (message->getDescription(), c.description);
        // The error is a plain message with one button and no name field.
        EXPECT_EQ (message->getNumButtons(), 1);
        EXPECT_EQ (message->getTextEditor ("name"), nullptr);
        answer (message, 0);
        EXPECT_EQ (Access::pendingDialog (e), nullptr);
    }
    EXPECT_EQ (processor->getPresetName(), "INIT");
    // The failed saves changed neither the preset name nor the folder in the way.
    EXPECT_TRUE (presetFolder().getChildFile ("NIGHT SWELL.qcomb").isDirectory());
}

// Another name that cleans to the same file name: the musician is asked, CANCEL keeps the
// file, REPLACE writes it.
TEST_F (MenusAndDialogs, AnotherNameWithTheSameFileNameAsksBeforeReplacing)
{
    open();
    auto& e = *editor;
    ASSERT_TRUE (processor->savePreset ("f drone"));
    const auto file = presetFolder().getChildFile ("F DRONE.qcomb");
    const auto old = file.loadFileAsString();
    // Changing a parameter makes a new save differ from the file on disk.
    setPlain (*processor, "freq", 321.0f);

    for (const int replace : { 0, 1 })
    {
        SCOPED_TRACE (replace);
        e.askSaveName();
        // "F# DRONE" cleans to the file name F DRONE, the same as the preset saved above.
        Access::pendingDialog (e)->getTextEditor ("name")->setText ("F# DRONE");
        answer (Access::pendingDialog (e), 1);

        auto* question = Access::pendingDialog (e);
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getDescription(), "SAVE PRESET. A preset saved as F DRONE has the same file name. Replace it?");
        EXPECT_EQ (question->getNumButtons(), 2);
        // The question comes before any write, so the file is untouched here in both rounds. The
        // first round answers CANCEL and the second REPLACE.
        EXPECT_EQ (file.loadFileAsString(), old);
        answer (question, replace);
        EXPECT_EQ (Access::pendingDialog (e), nullptr);
    }
    EXPECT_NE (file.loadFileAsString(), old);
    EXPECT_EQ (processor->getPresetName(), "F DRONE");
    // Replacing keeps a single file, and the preset name becomes F DRONE, not F# DRONE.
    EXPECT_EQ (processor->getUserPresetFiles().size(), 1);
}

TEST_F (MenusAndDialogs, TypingGoesStraightIntoTheNameField)
{
    open();
    auto& e = *editor;
    // The editor goes on the desktop so the field can take keyboard focus, which arrives through
    // the message loop.
    e.addToDesktop (0);
    e.setVisible (true);
    for (const bool comb : { false, true })
    {
        SCOPED_TRACE (comb ? "SAVE COMB" : "SAVE");
        comb ? e.askSaveCombName() : e.askSaveName();
        auto* dialog = Access::pendingDialog (e);
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (runMessagesUntil ([field] { return field->hasKeyboardFocus (false); }));
        // The proposal is selected, so typing a name replaces it.
        EXPECT_EQ (field->getHighlightedText(), field->getText());
        answer (dialog, 0);
    }
    e.removeFromDesktop();
}

TEST_F (MenusAndDialogs, SaveCombProposesTheNameAndKeepsTheCombItOpenedFor)
{
    setPlain (*processor, "freq_2", 333.0f);
    open();
    auto& e = *editor;
    // Comb indices start at 0 and titles at 1: index 1 gives SAVE COMB 2 and proposes INIT 2,
    // while comb 0's proposal has no number.
    Access::combPanel (e).onSelectComb (1);
    e.askSaveCombName();
    auto* dialog = Access::pendingDialog (e);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "SAVE COMB 2");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "INIT 2");

    Access::combPanel (e).onSelectComb (2); // the comb shown changes under the open dialog
    answer (dialog, 1);
    const auto files = processor->getCombFiles();
    ASSERT_EQ (files.size(), 1);
    // Loading the file into comb 0 brings comb 2's 333 Hz FREQ, so the dialog saved the comb it
    // was opened for.
    processor->loadCombFile (0, files[0]);
    EXPECT_NEAR (processor->parameters.getRawParameterValue ("freq")->load(), 333.0f, 0.5f);

    Access::combPanel (e).onSelectComb (0);
    e.askSaveCombName();
    EXPECT_EQ (Access::pendingDialog (e)->getName(), "SAVE COMB 1");
    EXPECT_EQ (Access::pendingDialog (e)->getTextEditorContents ("name"), "INIT");
    answer (Access::pendingDialog (e), 0);
}

TEST_F (MenusAndDialogs, AReplacedDialogsLateAnswerLeavesItsSuccessorAlone)
{
    open();
    auto& e = *editor;
    e.askSaveName();
    e.askSaveCombName(); // replaces (and deletes) the first; its cancellation arrives later
    auto* second = Access::pendingDialog (e);
    runMessages();
    // Pumping messages delivers the first dialog's late cancellation, which must neither clear nor
    // close the second.
    EXPECT_EQ (Access::pendingDialog (e), second);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isCurrentlyModal());
    answer (second, 0);
    EXPECT_EQ (Access::pendingDialog (e), nullptr);
}

TEST_F (MenusAndDialogs, StepPresetLoadsNeighboursAndWraps)
{
    open();
    auto& e = *editor;
    const auto factory = processor->getFactoryPresetNames();
    // Stepping walks this list of 18 by index and wraps at both ends, between 0 and 17.
    ASSERT_EQ (factory.size(), 18);

    e.stepPreset (+1); // "INIT" is in no list: forward goes to the first
    EXPECT_EQ (processor->getPresetName(), factory[0]);
    e.stepPreset (-1); // back from the first wraps to the last
    EXPECT_EQ (processor->getPresetName(), factory[17]);
    e.stepPreset (+1);
    EXPECT_EQ (processor->getPresetName(), factory[0]);
    e.stepPreset (+1);
    EXPECT_EQ (processor->getPresetName(), factory[1]);
}

TEST_F (MenusAndDialogs, UndoKeysAreConsumedEvenWithNothingToUndo)
{
    open();
    auto& e = *editor;
    processor->clearUndoHistory();
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

    // The command-Z key returns true even with an empty history; a plain z returns false.
    EXPECT_TRUE (e.keyPressed (undoKey));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('z', 0, 0)));

    // This is one undoable change: undo turns comb 1 off again and redo turns it back on.
    processor->setCombOn (1, true);
    EXPECT_TRUE (e.keyPressed (undoKey));
    EXPECT_FALSE (processor->isCombOn (1));
    EXPECT_TRUE (e.keyPressed (redoKey));
    EXPECT_TRUE (processor->isCombOn (1));
}

TEST_F (MenusAndDialogs, MenusOpenAndIgnoreAClosedEditor)
{
    open();
    editor->showPresetMenu();
    // A true result shows that a menu was really open.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessages();

    // A menu still open when the window closes answers into nothing.
    editor->showPresetMenu();
    editor->showCombMenu();
    editor.reset();
    runMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    runMessages();
    // Dismissing the menus after the editor is gone must not change the preset, which stays INIT.
    EXPECT_EQ (processor->getPresetName(), "INIT");
}
} // namespace
