// A bare virtual display has no window manager, so the window-manager atoms that the
// framework looks up (without creating them) do not exist yet, and its first desktop
// window then sets a property named by atom 0, which ends the program. Creating the atoms
// before the framework opens the display gives the tests' windows, dialogs and menus a
// display like any desktop's. The connection stays open for the life of the program: a
// virtual display forgets its atoms when its last client leaves.
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
struct VirtualDisplayAtoms
{
    VirtualDisplayAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        if (open != nullptr && intern != nullptr)
        {
            if (void* display = open (nullptr))
            {
                for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
                                          "_NET_WM_WINDOW_TYPE_COMBO" })
                    intern (display, name, 0);
            }
        }
    }
};

const VirtualDisplayAtoms atomsBeforeTheFrameworkStarts;
} // namespace
