// windowstate.cpp — reads and sets the maximised state through the window manager's state hints.
#include "ui/kit/windowstate.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {

// Reads and requests the maximised state through the _NET_WM_STATE atoms of X11. IsWindowMaximized
// looks at the window's own property, while MaximizeWindow only sends a request and does not wait,
// so a read right after it may still give the old state. Both need a shown window, as only that
// has an X window id.
Atom StateAtom(const char* name) { return XInternAtom(fl_display, name, False); }

}  // namespace

bool IsWindowMaximized(Fl_Window* window)
{
    if (window == nullptr || !window->shown() || fl_display == nullptr)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(fl_display, fl_xid(window), StateAtom("_NET_WM_STATE"), 0, 64, False,
                                          XA_ATOM, &type, &format, &count, &remaining, &data);
    if (status != Success || data == nullptr)
        return false;
    const Atom vertical = StateAtom("_NET_WM_STATE_MAXIMIZED_VERT");
    const Atom horizontal = StateAtom("_NET_WM_STATE_MAXIMIZED_HORZ");
    bool hasVertical = false;
    bool hasHorizontal = false;
    // Xlib delivers format 32 data as an array of C longs, the size of an Atom, whatever the width
    // of a long. Any other format skips the loop and gives false.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; format == 32 && i < count; ++i) {
        hasVertical = hasVertical || atoms[i] == vertical;
        hasHorizontal = hasHorizontal || atoms[i] == horizontal;
    }
    XFree(data);
    return hasVertical && hasHorizontal;
}

void MaximizeWindow(Fl_Window* window)
{
    if (window == nullptr || !window->shown() || fl_display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(window);
    event.xclient.message_type = StateAtom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(StateAtom("_NET_WM_STATE_MAXIMIZED_VERT"));
    event.xclient.data.l[2] = static_cast<long>(StateAtom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    event.xclient.data.l[3] = 1;  // a normal application
    // The request goes to the root window with these two masks because that is where the window
    // manager listens for it.
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(fl_display);
}
