// panelgeometry.cpp — the place and state of a main-window panel, as the settings file stores it.
#include "kivelements/panelgeometry.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

void GetWindowGeometry(const Fl_Widget* panel, WindowGeometry& record, bool mayBeDetached)
{
    const Fl_Group* parent = panel->parent();
    const auto* detached = mayBeDetached ? dynamic_cast<const DetachedPanelWindow*>(parent) : nullptr;
    if (detached != nullptr) {
        record = {0, 1, parent->x(), parent->y(), panel->w(), panel->h(), detached->WindowValue()};
        return;
    }
    record = {panel->visible() ? 0 : 1, 0, panel->x(), panel->y(), panel->w(), panel->h(), 0};
}
