// panelgeometry.h — the place and state of a main-window panel, as the settings file stores it.
#pragma once

#include "common/windowgeometry.h"

class Fl_Widget;

// A window of its own that holds a panel dragged out of a tab area. It keeps the kind value it
// was made with, so the panel can be detached into the same kind of window at the next start.
class DetachedPanelWindow {
public:
    virtual ~DetachedPanelWindow() = default;
    virtual int WindowValue() const = 0;
};

// A panel in a detached window (only when it may be detached): not hidden, detached 1, the
// window's place, the panel's size and the window's value. Otherwise the panel's own state,
// place and size, detached 0 and value 0.
void GetWindowGeometry(const Fl_Widget* panel, WindowGeometry& record, bool mayBeDetached);
