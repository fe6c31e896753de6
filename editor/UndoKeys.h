#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Ctrl+Z undoes and Ctrl+Shift+Z redoes; any other key is left to the host.
enum class UndoKeyAction
{
    notOurs,
    undo,
    redo
};

inline UndoKeyAction undoKeyAction (const juce::KeyPress& key)
{
    const bool isZ = (key.getKeyCode() | 0x20) == 'z';
    if (! isZ || ! key.getModifiers().isCommandDown())
        return UndoKeyAction::notOurs;
    return key.getModifiers().isShiftDown() ? UndoKeyAction::redo : UndoKeyAction::undo;
}
