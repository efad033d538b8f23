// kivlayout.cpp — a group that places registered children in a grid of rows and columns and fits itself around them.
#include "kivlayout.h"

#include <algorithm>

#include <FL/Fl.H>

void KIVLayout::Add(Fl_Widget* widget, int row, int column, int flags)
{
    cells_.push_back({widget, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), flags});
}

void KIVLayout::DoLayout()
{
    std::vector<int> heights;
    std::vector<int> widths;
    for (const Cell& c : cells_) {
        if (!c.widget->visible())
            continue;
        if (static_cast<std::size_t>(c.row) >= heights.size())
            heights.resize(static_cast<std::size_t>(c.row) + 1, 0);
        if (static_cast<std::size_t>(c.column) >= widths.size())
            widths.resize(static_cast<std::size_t>(c.column) + 1, 0);
        heights[static_cast<std::size_t>(c.row)] = std::max(heights[static_cast<std::size_t>(c.row)], c.widget->h());
        widths[static_cast<std::size_t>(c.column)] = std::max(widths[static_cast<std::size_t>(c.column)], c.widget->w());
    }
    int right = x();
    int bottom = y();
    for (const Cell& c : cells_) {
        Fl_Widget* wd = c.widget;
        if (!wd->visible())
            continue;
        int cellX = x() + marginX;
        for (int i = 0; i < c.column; ++i)
            cellX += widths[static_cast<std::size_t>(i)] + columnGap;
        int cellY = y() + marginY;
        for (int i = 0; i < c.row; ++i)
            cellY += heights[static_cast<std::size_t>(i)] + rowGap;
        const int cellW = widths[static_cast<std::size_t>(c.column)];
        const int cellH = heights[static_cast<std::size_t>(c.row)];
        int wx = cellX, wy = cellY, ww = wd->w(), wh = wd->h();
        if (c.flags & kFillWidth)
            ww = cellW;
        if (c.flags & kFillHeight)
            wh = cellH;
        if (c.flags & kAlignRight)
            wx += (c.flags & kCentreHorizontally) ? cellW / 2 - ww / 2 : cellW - ww;
        if (c.flags & kAlignBottom)
            wy += (c.flags & kCentreVertically) ? cellH / 2 - wh / 2 : cellH - wh;
        wd->resize(wx, wy, ww, wh);
        right = std::max(right, wx + ww);
        bottom = std::max(bottom, wy + wh);
    }
    // Measured from the group's own corner, so a layout away from its parent's origin fits too.
    Fl_Widget::resize(x(), y(), right - x() + marginX, bottom - y() + marginY);
    init_sizes();
}

void KIVLayout::Clear()
{
    for (const Cell& c : cells_)
        Fl::delete_widget(c.widget);
    cells_.clear();
}
