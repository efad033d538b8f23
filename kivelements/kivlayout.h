// kivlayout.h — a group that places registered children in a grid of rows and columns and fits itself around them.
#pragma once

#include <cstdint>
#include <vector>

#include <FL/Fl_Group.H>

enum KIVLayoutFlags : int {
    kFillHeight = 0x01,
    kFillWidth = 0x02,
    kCentreHorizontally = 0x04,   // with kAlignRight
    kAlignRight = 0x08,
    kCentreVertically = 0x10,     // with kAlignBottom
    kAlignBottom = 0x20,
};

class KIVLayout : public Fl_Group {
public:
    using Fl_Group::Fl_Group;

    // Registers a child of the group in a cell of one row and one column unless spans are given.
    void Add(Fl_Widget* widget, int row, int column, int flags, int rowSpan = 1, int columnSpan = 1);
    // Every row as high as its tallest visible widget, every column as wide as its widest; a
    // widget spanning several widens them only when they are too small for it together.
    // Places the visible widgets and sizes the group to its content plus the margins.
    void DoLayout();
    // Takes every registered widget out of the group, deletes it (deferred) and forgets the cells.
    virtual void Clear();

    std::int16_t rowGap = 7;
    std::int16_t columnGap = 3;
    std::int16_t marginX = 3;
    std::int16_t marginY = 3;

private:
    struct Cell {
        Fl_Widget* widget;
        std::int16_t row;
        std::int16_t column;
        std::int16_t rowSpan;
        std::int16_t columnSpan;
        int flags;
    };
    std::vector<Cell> cells_;
};
