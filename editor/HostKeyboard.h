#pragma once

#include "editor/HostWindowKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Shares the keyboard with the host when the panel sits inside a host's window. A press on the
// panel makes the framework take the keyboard focus, and the keys the panel declines would
// then go nowhere: the host's transport (space, Return) and its other keys stop working. So,
// inside a host's window, the panel's window takes no keys but its shortcuts, which arrive
// while the pointer is over it; and once a press or drag ends, the focus goes back to the
// host's window. While a menu or dialog of the panel is open, the panel's window takes its keys
// as the framework set it up and keeps whatever focus it has, so the menu or dialog answers
// its own keys. A window of its own (the standalone application's) is left as the framework
// has it, and so is every platform but X11.
class HostKeyboard final : private juce::MouseListener,
                           private juce::ComponentListener,
                           private juce::FocusChangeListener,
                           private juce::AsyncUpdater,
                           private juce::Timer
{
public:
    // `shortcuts` gets the panel's own keys (Ctrl+Z, Ctrl+Shift+Z).
    HostKeyboard (juce::Component& panel, std::function<void (const juce::KeyPress&)> shortcuts);
    ~HostKeyboard() override;

private:
    void mouseEnter (const juce::MouseEvent&) override { follow(); }
    void mouseUp (const juce::MouseEvent&) override;
    void componentParentHierarchyChanged (juce::Component&) override { follow(); }
    // A dialog closing hands the framework's focus on: the panel's keys go back to the host
    // at once, not at the next look.
    void globalFocusChanged (juce::Component*) override { update(); }
    void handleAsyncUpdate() override { update(); }
    void timerCallback() override { update(); }

    void follow();
    void update();
    void leaveKeysToHost (bool leave);
    void stopSharing();
    static bool menuOrDialogOpen();

    juce::Component& panel;
    std::function<void (const juce::KeyPress&)> shortcuts;
    void* seenWindow = nullptr;          // the panel's window as last looked at
    void* window = nullptr;              // the same, when it sits inside a host's
    std::unique_ptr<hostkeys::ShortcutGrab> shortcutGrab; // while the keys are left to the host
    bool handBackFocus = false;          // a press ended; the focus goes back once nothing is open
};
