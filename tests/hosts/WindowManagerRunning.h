#pragma once

// Whether a window manager runs on the display: one that keeps to the desktop conventions
// names its check window on the root window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

inline bool windowManagerRunning (Display* display)
{
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                           &type, &format, &items, &after, &data) == Success
                       && items == 1;
    if (data != nullptr)
        XFree (data);
    return named;
}
