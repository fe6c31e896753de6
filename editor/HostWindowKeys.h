#pragma once

#include <functional>
#include <memory>

// The window-system side of sharing the keyboard with a host whose window holds the panel's.
// Only X11 needs it: there the framework takes the keyboard focus on every press, and keys
// the panel declines are lost instead of reaching the host. Elsewhere these do nothing.
namespace hostkeys
{
// True when the native window is a child of another program's window (a plug-in's window
// inside its host's), rather than a window of its own on the desktop.
bool isInsideHostWindow (void* nativeWindow);

// With `leave`, the window takes no keys: they travel on to the host's window as if the
// panel were not there. Without, it takes them as the framework set it up.
void leaveKeysToHost (void* nativeWindow, bool leave);

// True when the keyboard focus is on the window.
bool holdsKeyboardFocus (void* nativeWindow);

// Gives the keyboard focus to the host's top-level window around the native window.
void giveFocusToHost (void* nativeWindow);

// Ctrl+Z and Ctrl+Shift+Z (Caps Lock and Num Lock aside) while the pointer is over the window
// and the focus is on it or on a window around it, taken before the host sees them. They come
// through an X connection of this object's own, with the modifiers the key had when pressed.
class ShortcutGrab
{
public:
    ShortcutGrab (void* nativeWindow, std::function<void (bool redo)> pressed);
    ~ShortcutGrab();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace hostkeys
