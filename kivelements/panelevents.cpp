// panelevents.cpp — the column-border and drag handling the right-hand panels share, and the refused drag.
#include "kivelements/panelevents.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "kivelements/iconset.h"
#include "kivelements/mainwindowgroup.h"

// Sorts a panel's events before its children see them: presses and moves beside the column border
// are left to the enclosing body, and other kinds of event go through the refused-drag handling,
// which can also be called by itself.
int PanelEdgeAndDragEvent(const Fl_Widget& panel, int event, int edgeBottom, int edgeX)
{
    switch (event) {
    case FL_PUSH:
    case FL_MOVE: {
        const Fl_Group* area = panel.parent();
        const auto* body = area != nullptr ? dynamic_cast<const MainWindowGroup*>(area->parent()) : nullptr;
        // Without a body two levels up the gap counts as 0. With gap 2 and edgeX 300, the strip
        // reaches x 307.
        const int gap = body != nullptr ? body->gapX : 0;
        if (Fl::event_y() < edgeBottom && Fl::event_x() <= edgeX + gap + 5)
            return 0;
        return -1;
    }
    default:
        return RefuseDragEvent(event);
    }
}

int RefuseDragEvent(int event)
{
    switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
        if (Fl_Window* first = Fl::first_window(); first != nullptr && NoEntryCursorImage() != nullptr)
            first->cursor(NoEntryCursorImage(), 8, 8);
        return 1;
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
        if (Fl_Window* first = Fl::first_window())
            first->cursor(FL_CURSOR_DEFAULT);
        return 0;
    default:
        return -1;
    }
}
