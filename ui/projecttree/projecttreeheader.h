// projecttreeheader.h — the bar above the project tree: its column titles, sorting, border drags and expand or collapse all.
#pragma once

#include <FL/Fl_Button.H>

class ProjectTree;

class ProjectTreeHeader : public Fl_Button {
public:
    ProjectTreeHeader(int x, int y, int w, int h, ProjectTree& tree);

    void draw() override;
    int handle(int event) override;

    // Opens every segment when none is open, else closes them all; the tree is built anew.
    void ExpandCollapseAll();

    bool hover = false;
    bool dragging = false;
    int dragStartX = 0;
    int dragColumn = -1;
    int dragStartWidth = 0;

private:
    void EndDrag();
    void SortByColumnUnderMouse();

    ProjectTree& tree_;
};
