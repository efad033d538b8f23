// windowdocking.cpp — a detached tab window moved with the mouse and released over its tab area docks back into it.
// X11 shows no presses on a window's title bar, so the move itself starts the watch and the
// button's release ends it.
#include "common/languagetext.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewframetexts.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

// Docking works by polling. A window move reaches the program as a ConfigureNotify event, so the
// system handler takes one that comes with a mouse button held, remembers the window and starts a
// timeout. The timeout re-arms itself until the button is up, then offers the window and the
// pointer position to the registered tab areas. The handler, the timeout and the hint drawing
// share the window pointer and its tracker.
constexpr double kWatchStep = 0.05;

std::vector<KIVTabs*> areas;
TabWindow* dockingWindow = nullptr;
// Tells whether the window was deleted while the watch runs; the raw pointer alone could not show
// that.
std::unique_ptr<Fl_Widget_Tracker> dockingTracker;

bool ButtonHeld()
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(fl_display, DefaultRootWindow(fl_display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

void RedrawAreas()
{
    for (KIVTabs* area : areas)
        area->redraw();
}

void EndDocking()
{
    dockingWindow = nullptr;
    dockingTracker.reset();
    RedrawAreas();
}

void WatchRelease(void*)
{
    if (dockingWindow == nullptr || dockingTracker == nullptr || dockingTracker->deleted()) {
        EndDocking();
        return;
    }
    if (ButtonHeld()) {
        Fl::repeat_timeout(kWatchStep, WatchRelease);
        return;
    }
    int mx = 0;
    int my = 0;
    Fl::get_mouse(mx, my);
    TabWindow* window = dockingWindow;
    // Cleared before the areas are asked, so a hint drawn during DockWindow finds no window on the
    // move.
    dockingWindow = nullptr;
    // The first area to accept ends the search, in order of registration.
    for (KIVTabs* area : areas)
        if (area->DockWindow(window, mx, my))
            break;
    EndDocking();
}

int DockWindowHandler(void* event, void*)
{
    const auto* xevent = static_cast<const XEvent*>(event);
    // One drag sends many of these events; those after the first are ignored, so a single timeout
    // runs.
    if (xevent->type != ConfigureNotify || dockingWindow != nullptr)
        return 0;
    auto* window = dynamic_cast<TabWindow*>(fl_find(xevent->xconfigure.window));
    // A move keeps the size; a resize by the frame's border is no docking.
    if (window == nullptr || xevent->xconfigure.width != window->w() || xevent->xconfigure.height != window->h() ||
        !ButtonHeld())
        return 0;
    dockingWindow = window;
    dockingTracker = std::make_unique<Fl_Widget_Tracker>(window);
    RedrawAreas();
    Fl::add_timeout(kWatchStep, WatchRelease);
    // Zero passes the event on, so FLTK still handles the move itself.
    return 0;
}

}  // namespace

void WatchForDocking(KIVTabs* area, bool watch)
{
    const auto it = std::find(areas.begin(), areas.end(), area);
    if (watch && it == areas.end()) {
        // The handler lives from the first registered area to the removal of the last.
        if (areas.empty())
            Fl::add_system_handler(DockWindowHandler, nullptr);
        areas.push_back(area);
    } else if (!watch && it != areas.end()) {
        areas.erase(it);
        if (areas.empty())
            Fl::remove_system_handler(DockWindowHandler);
    }
}

void KIVTabs::DrawDockHint()
{
    // The pointer is read just below, so a deleted window must be dropped first.
    if (dockingTracker != nullptr && dockingTracker->deleted())
        EndDocking();
    if (dockingWindow == nullptr || dockingWindow->areaId != areaId || mode_ > 0)
        return;
    fl_rectf(x() + 10, y() + 10, w() - 20, 50, fl_rgb_color(120, 120, 120));
    fl_color(FL_WHITE);
    fl_font(labelfont(), labelsize());
    fl_draw(LangText(Text::kDockHere).c_str(), x() + 10, y() + 10, w() - 20, 50, FL_ALIGN_CENTER);
}
