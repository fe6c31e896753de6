/*
 * Editor methods behind the preset and comb menus, preset stepping, the save dialogs and the undo
 * keys. Menu answers read their item IDs against file lists captured when the menu opened, then
 * ask the processor to load, save or reveal a folder. Each dialog lives in pendingDialog and is
 * opened through openDialog, which bumps dialogSerial; its answer carries the serial it was opened
 * with. A save may chain into a replace question or a failure notice, each opened the same way.
 */
#include "editor/PresetMenus.h"
#include "editor/QuorvelCombEditor.h"
#include "editor/SaveMessages.h"
#include "editor/UndoKeys.h"

// Menus and dialogs answer later, on their own: every answer first checks that this editor
// still exists (a closed window's menu answers into nothing).

void QuorvelCombEditor::showPresetMenu()
{
    // Captured into the callback so the item ID is read against the list this menu was built from,
    // even if the folder changes while the menu is open.
    const auto files = processorRef.getUserPresetFiles();
    auto menu = PresetMenus::buildPresetMenu (processorRef.getFactoryPresetNames(), files,
                                                    processorRef.getPresetName());
    menu.showMenuAsync (PresetMenus::menuOptions (lcd),
                        [safe = juce::Component::SafePointer<QuorvelCombEditor> (this), files] (int itemId)
                        {
                            if (safe != nullptr)
                                safe->presetMenuChosen (itemId, files);
                        });
}

void QuorvelCombEditor::presetMenuChosen (int itemId, const juce::Array<juce::File>& files)
{
    const auto choice = PresetMenus::presetChoice (itemId, files);
    switch (choice.kind)
    {
        case PresetMenus::PresetChoice::saveAs:
            askSaveName();
            break;
        case PresetMenus::PresetChoice::showFolder:
        {
            const auto folder = processorRef.getPresetsFolder();
            // Created first so there is a folder to reveal even before anything has been saved.
            folder.createDirectory();
            folder.revealToUser();
            break;
        }
        case PresetMenus::PresetChoice::factory:
            processorRef.loadFactoryPreset (choice.factoryIndex);
            break;
        case PresetMenus::PresetChoice::userFile:
            processorRef.loadPresetFile (choice.file);
            break;
        case PresetMenus::PresetChoice::nothing:
            break;
    }
}

void QuorvelCombEditor::stepPreset (int direction)
{
    const auto factory = processorRef.getFactoryPresetNames();
    const auto files = processorRef.getUserPresetFiles();
    // Factory names first, then user files, the same order the indices below assume: with 3
    // factory presets and 2 files, target 4 loads files[1].
    auto names = factory;
    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());

    const int target = PresetMenus::stepTarget (names, processorRef.getPresetName(), direction);
    if (target < 0)
        return;
    if (target < factory.size())
        processorRef.loadFactoryPreset (target);
    else
        processorRef.loadPresetFile (files[target - factory.size()]);
}

// Callers add their buttons to the returned dialog, then call enterDialog, which reads
// pendingDialog and the serial set here.
juce::AlertWindow& QuorvelCombEditor::openDialog (const juce::String& title, const juce::String& message)
{
    // Replacing a dialog deletes it; its late answer carries the old serial and is ignored.
    ++dialogSerial;
    pendingDialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this);
    return *pendingDialog;
}

void QuorvelCombEditor::enterDialog (std::function<void (int)> answer)
{
    const auto callback = [safe = juce::Component::SafePointer<QuorvelCombEditor> (this), serial = dialogSerial,
                           answer = std::move (answer)] (int result)
    {
        if (safe == nullptr || serial != safe->dialogSerial || safe->pendingDialog == nullptr)
            return;
        // Reset before the answer runs: the answer may open the next dialog (a save's replace
        // question), and resetting afterwards would delete that one.
        safe->pendingDialog.reset();
        answer (result);
    };
    // The last argument keeps the window from deleting itself when dismissed, since pendingDialog
    // owns it.
    pendingDialog->enterModalState (true, juce::ModalCallbackFunction::create (callback), false);
}

juce::AlertWindow& QuorvelCombEditor::openNameDialog (const juce::String& title, const juce::String& message,
                                                      const juce::String& proposal)
{
    openDialog (title, message);
    pendingDialog->addTextEditor ("name", proposal, {}, false);
    // Return answers 1 and Escape 0; the close handlers save only on 1.
    pendingDialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    pendingDialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return *pendingDialog;
}

namespace
{
// Puts the focus in the name field until the dialog's window has the system's focus with the
// field focused inside it, for two seconds at most.
void keepFocusOnNameField (juce::Component::SafePointer<juce::AlertWindow> dialog, int triesLeft)
{
    // Stops once the dialog is gone or has no name field.
    auto* field = dialog != nullptr ? dialog->getTextEditor ("name") : nullptr;
    if (field == nullptr)
        return;
    if (field->isShowing())
    {
        auto* peer = dialog->getPeer();
        if (field->hasKeyboardFocus (false) && peer != nullptr && peer->isFocused())
            return;
        field->grabKeyboardFocus();
    }
    // Waits 50 ms and tries again even while the field is not yet showing, so a dialog still
    // opening is waited for.
    if (triesLeft > 0)
        juce::Timer::callAfterDelay (50, [dialog, triesLeft] { keepFocusOnNameField (dialog, triesLeft - 1); });
}
} // namespace

// 40 tries, 50 ms apart, give the two-second limit.
void QuorvelCombEditor::focusNameField()
{
    // The dialog's own window is not focused yet when it opens, so its focus request is lost
    // and typing would go nowhere; and when the window manager then gives the window the
    // focus, the framework focuses the dialog itself, not its field. So the field asks again
    // until both hold. Its text is then selected, so typing replaces the proposal.
    keepFocusOnNameField (juce::Component::SafePointer<juce::AlertWindow> (pendingDialog.get()), 40);
}

void QuorvelCombEditor::askSaveName()
{
    auto& dialog = openNameDialog ("SAVE PRESET", "Name of the preset (the three combs):", processorRef.getPresetName());
    // forComponent hands the handler a null editor if the editor has been deleted; the serial at
    // opening rides along to be checked on close.
    dialog.enterModalState (true, juce::ModalCallbackFunction::forComponent (nameDialogClosed, this, dialogSerial), false);
    focusNameField();
}

void QuorvelCombEditor::nameDialogClosed (int result, QuorvelCombEditor* editor, int serial)
{
    if (editor != nullptr)
        editor->saveNameEntered (result, serial);
}

void QuorvelCombEditor::saveNameEntered (int result, int serial)
{
    // Only the dialog this serial belongs to is read; a replaced one has already been deleted.
    if (serial != dialogSerial || pendingDialog == nullptr)
        return;
    const auto typed = pendingDialog->getTextEditorContents ("name");
    const auto title = pendingDialog->getName();
    // Text and title are read first, because the reset deletes the dialog; the title is carried on
    // to any replace question.
    pendingDialog.reset();
    if (result == 1)
        saveAndTell (-1, typed, title, qc::AnotherNameInFile::ask);
}

void QuorvelCombEditor::askSaveCombName()
{
    // c counts from 0 and is shown from 1: for comb index 2 of a preset named Deep, the title is
    // SAVE COMB 3 and the proposal Deep 3; the first comb proposes the bare name.
    const int c = shownCombIndex();
    auto proposal = processorRef.getPresetName();
    if (c > 0)
        proposal << " " << (c + 1);
    auto& dialog = openNameDialog ("SAVE COMB " + juce::String (c + 1),
                                   "Name of this comb (saved on its own, with its LFO and ENV):", proposal);
    // The Point carries the serial in x and the comb in y, as the single extra value forComponent
    // passes.
    dialog.enterModalState (true,
                            juce::ModalCallbackFunction::forComponent (combNameDialogClosed, this,
                                                                       juce::Point<int> (dialogSerial, c)),
                            false);
    focusNameField();
}

void QuorvelCombEditor::combNameDialogClosed (int result, QuorvelCombEditor* editor, juce::Point<int> serialAndComb)
{
    if (editor != nullptr)
        editor->saveCombNameEntered (result, serialAndComb.x, serialAndComb.y);
}

void QuorvelCombEditor::saveCombNameEntered (int result, int serial, int comb)
{
    if (serial != dialogSerial || pendingDialog == nullptr)
        return;
    const auto typed = pendingDialog->getTextEditorContents ("name");
    const auto title = pendingDialog->getName();
    // Same order as for a preset: read, then delete, then save into the comb fixed when the dialog
    // opened.
    pendingDialog.reset();
    if (result == 1)
        saveAndTell (comb, typed, title, qc::AnotherNameInFile::ask);
}

void QuorvelCombEditor::saveAndTell (int comb, const juce::String& typed, const juce::String& dialogTitle,
                                     qc::AnotherNameInFile whenAnotherName)
{
    // A comb below 0 saves the whole preset. A name clash leads to the replace question, other
    // failures lead to a notice, and success shows nothing.
    const auto result = comb < 0 ? processorRef.savePreset (typed, whenAnotherName)
                                 : processorRef.saveCombFile (comb, typed, whenAnotherName);
    if (result.outcome == qc::SaveOutcome::anotherNameInFile)
        askReplace (result, comb, typed, dialogTitle);
    else if (! result)
        showSaveFailure (result, comb);
}

void QuorvelCombEditor::askReplace (const qc::SaveResult& result, int comb, const juce::String& typed,
                                    const juce::String& dialogTitle)
{
    const auto kind = comb < 0 ? SaveMessages::Kind::preset : SaveMessages::Kind::comb;
    auto& dialog = openDialog (dialogTitle, SaveMessages::replaceQuestion (result, kind));
    dialog.addButton ("REPLACE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Capturing this directly is covered by enterDialog, which runs the answer only while the
    // editor exists; REPLACE repeats the same save with replace.
    enterDialog ([this, comb, typed, dialogTitle] (int answer)
                 {
                     if (answer == 1)
                         saveAndTell (comb, typed, dialogTitle, qc::AnotherNameInFile::replace);
                 });
}

void QuorvelCombEditor::showSaveFailure (const qc::SaveResult& result, int comb)
{
    const auto kind = comb < 0 ? SaveMessages::Kind::preset : SaveMessages::Kind::comb;
    auto& dialog = openDialog (SaveMessages::failureTitle (kind), SaveMessages::failureText (result, kind));
    dialog.addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    // The answer does nothing, but going through enterDialog still frees pendingDialog when the
    // dialog is dismissed.
    enterDialog ([] (int) {});
}

void QuorvelCombEditor::showCombMenu()
{
    const int c = shownCombIndex();
    const auto files = processorRef.getCombFiles();
    auto menu = PresetMenus::buildCombMenu (files, c);
    // c is captured at opening, so the file loads into the comb shown then, even if another comb
    // is shown by the time the answer comes.
    menu.showMenuAsync (
        PresetMenus::menuOptions (loadCombButton),
        [safe = juce::Component::SafePointer<QuorvelCombEditor> (this), files, c] (int itemId)
        {
            if (safe != nullptr)
                safe->combMenuChosen (itemId, files, c);
        });
}

void QuorvelCombEditor::combMenuChosen (int itemId, const juce::Array<juce::File>& files, int comb)
{
    const auto choice = PresetMenus::combChoice (itemId, files);
    if (choice.kind == PresetMenus::CombChoice::showFolder)
    {
        const auto folder = processorRef.getCombsFolder();
        folder.createDirectory();
        folder.revealToUser();
    }
    else if (choice.kind == PresetMenus::CombChoice::load)
    {
        processorRef.loadCombFile (comb, choice.file);
    }
}

void QuorvelCombEditor::undoRedo (bool redo)
{
    // With nothing to undo or redo, the screen stays as it is; otherwise the LFO shape and the
    // curve are reloaded from the processor's new state.
    if (! (redo ? processorRef.redo() : processorRef.undo()))
        return;
    lfoScreen.reloadShape();
    curveDisplay.setSettings (processorRef.getCombSettings (shownComb), curveSampleRate());
    content.repaint();
}

bool QuorvelCombEditor::keyPressed (const juce::KeyPress& key)
{
    const auto action = undoKeyAction (key);
    // Other keys return false so the framework passes them on.
    if (action == UndoKeyAction::notOurs)
        return false;
    undoRedo (action == UndoKeyAction::redo);
    return true;
}
