// dragtabs.h — tab groups whose tabs are dragged onto another group of the same area or out onto the desktop.
#pragma once

#include "ui/viewframe/scrolltabs.h"

class Fl_Window;

// Builds the window a panel dragged onto the desktop lands in.
using MakeTabWindow = Fl_Window* (*)(int x, int y, int w, int h, int areaId);

class Fl_Drag_Tabs : public Fl_Scroll_Tabs {
public:
    Fl_Drag_Tabs(int x, int y, int w, int h, int mode, int stacked, const char* label = nullptr);

    // Appends a tab.
    virtual void add_tab(Fl_Widget* tab) = 0;

    int handle(int event) override;
    // Moves the dragged tab from the source group into this one before `before` (null: at the end).
    void move_tab(Fl_Widget* before, Fl_Drag_Tabs* source);
    // The dragged tab landed on no group: a view gets a window of its own, a panel one from the
    // make-window callback. Screen coordinates.
    virtual void DropOutside(int screenX, int screenY);

    int areaId = 0;
    MakeTabWindow makeWindow;
    signed char sourceArea = 0;

    // The tab being dragged; null while no drag runs.
    static Fl_Widget* _dragged_widget;
    // The group the running drag started in; groups of another area refuse the drop.
    static Fl_Drag_Tabs* _drag_source;

protected:
    int HandleDrag();
    int HandleDropRelease();

};

// The main window's check of its panels' visibility; the window of a detached panel calls it.
void SetPanelWindowCallback(Fl_Callback* callback);
bool PanelWindowCallbackInstalled();
