// The framework's X connection and lock, to act on the panel's own window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/HostWindowKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

#if JUCE_LINUX || JUCE_BSD

namespace hostkeys
{
namespace
{
// Xlib's KeyPress event type: the framework's headers take the name for their key class.
constexpr int keyPressEvent = 2;

::Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window parentOf (::Display* d, ::Window w, ::Window& root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent;
}

bool hasWindowManagerState (::Display* d, ::Window w)
{
    const auto wmState = XInternAtom (d, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (d, w, wmState, 0, 2, False, AnyPropertyType, &type, &format, &items,
                                           &after, &data) == Success
                       && type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}

// The modifier that Num Lock sets, so a shortcut still counts while it is on.
unsigned int numLockMask (::Display* d)
{
    unsigned int mask = 0;
    const auto numLock = XKeysymToKeycode (d, XK_Num_Lock);
    if (auto* map = XGetModifierMapping (d))
    {
        for (int m = 0; m < 8 && numLock != 0; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == numLock)
                    mask = 1u << m;
        XFreeModifiermap (map);
    }
    return mask;
}
} // namespace

bool isInsideHostWindow (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0;
    const auto parent = parentOf (d, (::Window) (juce::pointer_sized_uint) nativeWindow, root);
    return parent != 0 && parent != root;
}

void leaveKeysToHost (void* nativeWindow, bool leave)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return;
    const auto w = (::Window) (juce::pointer_sized_uint) nativeWindow;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (d, w, &attributes) == 0)
        return;
    constexpr long keys = KeyPressMask | KeyReleaseMask;
    XSelectInput (d, w, leave ? (attributes.your_event_mask & ~keys) : (attributes.your_event_mask | keys));
    XFlush (d);
}

bool holdsKeyboardFocus (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    return focus == (::Window) (juce::pointer_sized_uint) nativeWindow;
}

void giveFocusToHost (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // The host's top-level window: the outermost one the window manager keeps (its frame is
    // the manager's own), or without a manager the one just below the root.
    ::Window root = 0, topLevel = 0, managed = 0;
    for (auto w = (::Window) (juce::pointer_sized_uint) nativeWindow; w != 0;)
    {
        const auto parent = parentOf (d, w, root);
        if (parent == 0)
            break;
        if (parent == root)
        {
            topLevel = w;
            break;
        }
        w = parent;
        if (hasWindowManagerState (d, w))
            managed = w;
    }
    const auto target = managed != 0 ? managed : topLevel;
    if (target == 0 || target == (::Window) (juce::pointer_sized_uint) nativeWindow)
        return;
    XSetInputFocus (d, target, RevertToParent, CurrentTime);
    XFlush (d);
}

// The framework would read the modifiers from the pointer when the key comes in, by which time
// a quick Ctrl+Z may be over; and a grab made on its connection would hand the key to its
// focus handling. A connection of its own gets the key press as the server saw it. One serves
// every panel of the process, so many open panels cost the display one client.
class ShortcutConnection
{
public:
    static ShortcutConnection* get (bool create)
    {
        auto& instance = slot();
        if (instance == nullptr && create)
        {
            auto* shared = display();
            auto* own = shared != nullptr ? XOpenDisplay (XDisplayString (shared)) : nullptr;
            if (own != nullptr)
                instance.reset (new ShortcutConnection (own));
        }
        return instance.get();
    }

    void grab (::Window w, std::function<void (bool)> pressed)
    {
        if (const auto z = XKeysymToKeycode (connection, XK_z); z != 0)
        {
            const unsigned int numLock = numLockMask (connection);
            const unsigned int locks[] { 0u, (unsigned int) LockMask, numLock, LockMask | numLock };
            for (const unsigned int shortcut : { (unsigned int) ControlMask, (unsigned int) (ControlMask | ShiftMask) })
                for (const unsigned int lock : locks)
                    XGrabKey (connection, z, shortcut | lock, w, False, GrabModeAsync, GrabModeAsync);
        }
        XFlush (connection);
        windows[w] = std::move (pressed);
    }

    // The last window released closes the connection.
    void release (::Window w)
    {
        XUngrabKey (connection, AnyKey, AnyModifier, w);
        XFlush (connection);
        windows.erase (w);
        if (windows.empty())
            slot().reset();
    }

    ~ShortcutConnection()
    {
        juce::LinuxEventLoop::unregisterFdCallback (XConnectionNumber (connection));
        XCloseDisplay (connection);
    }

private:
    explicit ShortcutConnection (::Display* own) : connection (own)
    {
        juce::LinuxEventLoop::registerFdCallback (XConnectionNumber (connection), [this] (int) { readEvents(); });
    }

    static std::unique_ptr<ShortcutConnection>& slot()
    {
        static std::unique_ptr<ShortcutConnection> instance;
        return instance;
    }

    void readEvents()
    {
        while (XPending (connection) > 0)
        {
            XEvent e {};
            XNextEvent (connection, &e);
            const auto it = windows.find (e.xkey.window);
            if (e.type != keyPressEvent || it == windows.end() || it->second == nullptr)
                continue;
            const auto pressed = it->second; // the answer may release its own grab
            pressed ((e.xkey.state & ShiftMask) != 0);
            if (slot().get() != this)
                return;
        }
    }

    ::Display* connection;
    std::map<::Window, std::function<void (bool)>> windows;
};

struct ShortcutGrab::Impl
{
    Impl (::Window w, std::function<void (bool)> pressed) : window (w)
    {
        if (auto* connection = ShortcutConnection::get (true))
            connection->grab (window, std::move (pressed));
    }

    ~Impl()
    {
        if (auto* connection = ShortcutConnection::get (false))
            connection->release (window);
    }

    ::Window window;
};

ShortcutGrab::ShortcutGrab (void* nativeWindow, std::function<void (bool)> pressed)
    : impl (std::make_unique<Impl> ((::Window) (juce::pointer_sized_uint) nativeWindow, std::move (pressed)))
{
}

ShortcutGrab::~ShortcutGrab() = default;
} // namespace hostkeys

#else

namespace hostkeys
{
bool isInsideHostWindow (void*) { return false; }
void leaveKeysToHost (void*, bool) {}
bool holdsKeyboardFocus (void*) { return false; }
void giveFocusToHost (void*) {}

struct ShortcutGrab::Impl
{
};

ShortcutGrab::ShortcutGrab (void*, std::function<void (bool)>) {}
ShortcutGrab::~ShortcutGrab() = default;
} // namespace hostkeys

#endif
