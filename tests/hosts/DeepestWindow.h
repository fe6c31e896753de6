#pragma once

// How a host test finds the plug-in's own window on the X server: the deepest window below
// the host's (the host's window holds the embedding window, which holds the plug-in's).
#include <X11/Xlib.h>

struct DeepestWindow
{
    int depth = 0; // levels below the window searched from
    int width = 0, height = 0;
};

inline DeepestWindow deepestWindowBelow (Display* display, Window top, int depth = 0)
{
    DeepestWindow deepest;
    deepest.depth = depth;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, top, &attributes))
    {
        deepest.width = attributes.width;
        deepest.height = attributes.height;
    }

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, top, &root, &parent, &children, &count))
        return deepest;

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto below = deepestWindowBelow (display, children[i], depth + 1);
        if (below.depth > deepest.depth)
            deepest = below;
    }
    if (children != nullptr)
        XFree (children);
    return deepest;
}
