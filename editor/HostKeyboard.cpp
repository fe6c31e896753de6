#include "editor/HostKeyboard.h"

HostKeyboard::HostKeyboard (juce::Component& panelIn, std::function<void (const juce::KeyPress&)> shortcutsIn)
    : panel (panelIn), shortcuts (std::move (shortcutsIn))
{
    panel.addMouseListener (this, true);
    panel.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    follow();
}

HostKeyboard::~HostKeyboard()
{
    stopSharing();
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    panel.removeComponentListener (this);
    panel.removeMouseListener (this);
}

// The panel's window, once it is inside a host's: set up when it first appears.
void HostKeyboard::follow()
{
    auto* peer = panel.getPeer();
    void* const handle = peer != nullptr ? peer->getNativeHandle() : nullptr;
    if (handle == seenWindow)
        return;
    stopSharing();
    seenWindow = handle;

    // A window of its own on the desktop (the standalone application's) shows on the taskbar.
    if (handle == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar) != 0
        || ! hostkeys::isInsideHostWindow (handle))
        return;

    window = handle;
    leaveKeysToHost (! menuOrDialogOpen());
    startTimer (50);
}

void HostKeyboard::leaveKeysToHost (bool leave)
{
    hostkeys::leaveKeysToHost (window, leave);
    if (! leave)
    {
        shortcutGrab.reset();
        return;
    }
    shortcutGrab = std::make_unique<hostkeys::ShortcutGrab> (window, [this] (bool redo)
    {
        const int mods = juce::ModifierKeys::commandModifier | (redo ? juce::ModifierKeys::shiftModifier : 0);
        if (shortcuts != nullptr)
            shortcuts (juce::KeyPress ('z', juce::ModifierKeys (mods), 0));
    });
}

void HostKeyboard::stopSharing()
{
    stopTimer();
    shortcutGrab.reset();
    window = nullptr;
    handBackFocus = false;
}

void HostKeyboard::mouseUp (const juce::MouseEvent&)
{
    if (window == nullptr)
        return;
    // After the click's own work, which may open a menu or a dialog.
    handBackFocus = true;
    triggerAsyncUpdate();
}

bool HostKeyboard::menuOrDialogOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

// Follows the panel's menus and dialogs, and hands the focus back once a press has ended and
// none is open.
void HostKeyboard::update()
{
    if (window == nullptr)
        return;

    const bool open = menuOrDialogOpen();
    if (open == (shortcutGrab != nullptr))
    {
        leaveKeysToHost (! open);
        handBackFocus = handBackFocus || ! open;
    }

    // The buttons as the panel's own events left them: asking the window system instead would
    // leave the framework's idea of them stale.
    if (! handBackFocus || open || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    handBackFocus = false;
    if (hostkeys::holdsKeyboardFocus (window))
        hostkeys::giveFocusToHost (window);
}
