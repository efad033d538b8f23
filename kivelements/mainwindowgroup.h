// mainwindowgroup.h — the main window's body: borders between its columns dragged with the mouse, and the laptop zoom.
#pragma once

#include <vector>

#include <FL/Fl_Group.H>

// Children in order: the project tree column, the module area, the search panel below it and
// the right-hand panel area.
class MainWindowGroup : public Fl_Group {
public:
    MainWindowGroup(int x, int y, int w, int h);

    int handle(int event) override;

    // Marks the children whose edge lies at the mouse: 1 a vertical border, 2 a horizontal
    // one, 0 none.
    int FindEdges(int mx, int my);
    // Moves the marked edge of the child by dx or dy.
    void MoveEdge(int child, int dx, int dy);
    // Widens the column under the mouse to the laptop strength and shares the rest.
    void Zoom();

    int gapX = 2;
    int gapY = 0;
    std::vector<Fl_Widget*> grabbed;   // per child: its edge is dragged
    std::vector<char> grabbedEdge;     // per child: '0' none, 'l', 'r', 't', 'b'
    int lastX = 0;
    int lastY = 0;

private:
    bool GrabEdges(bool vertical, int mx, int my);
    bool HotkeyHeld() const;
    bool DragStep();

    bool cursorReset_ = false;
    int lastZoomed_ = -1;
};
