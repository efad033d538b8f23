// tabwindow.h — windows of their own for tabs dragged out of a tab area: panels, and module views.
#pragma once

#include "kivelements/wholeexposewindow.h"

#include "kivelements/panelgeometry.h"

class PoolGroup;

// Content starts below the 4-pixel bar; only tab areas with the same area id take it back.
class TabWindow : public WholeExposeWindow, public DetachedPanelWindow {
public:
    TabWindow(int x, int y, int w, int h, const char* label, int areaId);
    ~TabWindow() override;

    int WindowValue() const override { return areaId; }

    int areaId;
};

// Holds one module view; closes only when the view allows it.
class PoolWindow : public TabWindow {
public:
    PoolWindow(int x, int y, int w, int h);
    ~PoolWindow() override;

    int handle(int event) override;
    // The first view set stays; the title follows the view.
    void SetView(PoolGroup* newView);
    // Asks the view (ask 1 shows the save question, ask 0 takes the answer), and closes the
    // window when it allows.
    bool CloseIfAllowed(int ask = 1, int answer = 0);

    // Escape releases to ignore: a view that closed its own dialog with Escape sets 1.
    int escapeReleasesToIgnore = 0;
    PoolGroup* view = nullptr;
};

// The window callback of a PoolWindow: only the window manager's close request acts.
void PoolWindowCloseCallback(Fl_Widget* window, void* data);
