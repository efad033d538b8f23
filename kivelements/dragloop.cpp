// dragloop.cpp — carries a drag window with the mouse and delivers the drop events to the window under it.
#include "kivelements/dragloop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

// While the loop runs, events from the window system only end it at the button release; the
// drop events the loop sends itself pass through.
bool released = false;
bool sendingOwn = false;

int WatchForRelease(int event, Fl_Window* window)
{
    if (sendingOwn)
        return Fl::handle_(event, window);
    if (event == FL_RELEASE)
        released = true;
    return 1;
}

// The first top-level window (other than the drag window) that holds the screen point strictly.
Fl_Window* WindowAt(int x, int y, const Fl_Window* dragWindow)
{
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w != dragWindow && w->parent() == nullptr && w->visible() && x > w->x() && x < w->x() + w->w() &&
            y > w->y() && y < w->y() + w->h())
            return w;
    return nullptr;
}

int Send(int event, Fl_Window* target, int rootX, int rootY)
{
    Fl::e_x_root = rootX;
    Fl::e_y_root = rootY;
    Fl::e_x = rootX - target->x();
    Fl::e_y = rootY - target->y();
    sendingOwn = true;
    const int result = Fl::handle(event, target);
    sendingOwn = false;
    return result;
}

}  // namespace

void RunDragLoop(Fl_Window* dragWindow)
{
    Fl_Window* source = Fl::first_window();
    Fl_Event_Dispatch previous = Fl::event_dispatch();
    released = false;
    Fl::event_dispatch(WatchForRelease);
    Fl_Window* target = nullptr;
    bool accepted = false;
    int mx = 0;
    int my = 0;
    while (!released && Fl::first_window() != nullptr) {
        Fl::get_mouse(mx, my);
        // Never under the mouse, or the window under it would be the drag window itself.
        if (dragWindow->x() != mx + 5 || dragWindow->y() != my + 5)
            dragWindow->position(mx + 5, my + 5);
        Fl_Window* now = WindowAt(mx, my, dragWindow);
        if (now != target) {
            if (target != nullptr && !accepted)
                Send(FL_DND_LEAVE, target, mx, my);
            target = now;
            accepted = target != nullptr && Send(FL_DND_ENTER, target, mx, my) != 0;
        }
        if (target != nullptr)
            Send(FL_DND_DRAG, target, mx, my);
        Fl::wait(0.05);
    }
    Fl::pushed(nullptr);
    // The label goes before the drop is carried out: a drop that asks or refuses with a message
    // would otherwise leave it painted over the window below for as long as the message waits.
    dragWindow->hide();
    if (target != nullptr && accepted)
        Send(FL_DND_RELEASE, target, mx, my);
    Fl::event_dispatch(previous);
    if (source != nullptr)
        source->cursor(FL_CURSOR_DEFAULT);
}
