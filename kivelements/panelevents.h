// panelevents.h — what a panel of the main window's right-hand area does with an event before its children see it, and the drag over a place without drops.
#pragma once

class Fl_Widget;

// Pushes and moves above edgeBottom and left of edgeX + the body's splitter gap + 5 belong to
// the enclosing body group, which drags the column border: 0. A drag over the panel shows the
// no-entry cursor and is taken (1); leaving or dropping brings the normal cursor back and the
// drop is refused (0). -1 for every other event: the panel's children see it.
int PanelEdgeAndDragEvent(const Fl_Widget& panel, int event, int edgeBottom, int edgeX);

// A drag over a place that takes no drop, as the trees and the panels show it: the no-entry
// cursor while over it (1); leaving or dropping brings the normal cursor back and the drop is
// refused (0). -1 for every other event.
int RefuseDragEvent(int event);
