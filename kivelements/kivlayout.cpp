// kivlayout.cpp — a group that places registered children in a grid of rows and columns and fits itself around them.
#include "kivelements/kivlayout.h"

#include <algorithm>
#include <numeric>

#include <FL/Fl.H>

namespace {

std::size_t Index(int n) { return static_cast<std::size_t>(n); }

// Where line n starts: every line before it with the gap that follows it.
int LineStart(const std::vector<int>& sizes, int n, int gap)
{
    return std::accumulate(sizes.begin(), sizes.begin() + n, 0) + n * gap;
}

// The size of `span` lines from `first` with the gaps between them.
int SpanSize(const std::vector<int>& sizes, int first, int span, int gap)
{
    return std::accumulate(sizes.begin() + first, sizes.begin() + first + span, 0) + (span - 1) * gap;
}

// A widget larger than the lines it spans shares the shortfall out among them; the last gets
// the remainder.
void WidenSpan(std::vector<int>& sizes, int first, int span, int gap, int needed)
{
    const int shortfall = needed - SpanSize(sizes, first, span, gap);
    if (shortfall <= 0)
        return;
    for (int i = 0; i < span; ++i)
        sizes[Index(first + i)] += shortfall / span;
    sizes[Index(first + span - 1)] += shortfall % span;
}

}  // namespace

void KIVLayout::Add(Fl_Widget* widget, int row, int column, int flags, int rowSpan, int columnSpan)
{
    cells_.push_back({widget, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column),
                      static_cast<std::int16_t>(std::max(rowSpan, 1)),
                      static_cast<std::int16_t>(std::max(columnSpan, 1)), flags});
}

void KIVLayout::DoLayout()
{
    std::vector<int> heights;
    std::vector<int> widths;
    for (const Cell& c : cells_) {
        if (!c.widget->visible())
            continue;
        heights.resize(std::max(heights.size(), Index(c.row + c.rowSpan)), 0);
        widths.resize(std::max(widths.size(), Index(c.column + c.columnSpan)), 0);
        if (c.rowSpan == 1)
            heights[Index(c.row)] = std::max(heights[Index(c.row)], c.widget->h());
        if (c.columnSpan == 1)
            widths[Index(c.column)] = std::max(widths[Index(c.column)], c.widget->w());
    }
    // Spanning cells come second, so they only widen what the single cells leave too small.
    for (const Cell& c : cells_) {
        if (!c.widget->visible())
            continue;
        if (c.rowSpan > 1)
            WidenSpan(heights, c.row, c.rowSpan, rowGap, c.widget->h());
        if (c.columnSpan > 1)
            WidenSpan(widths, c.column, c.columnSpan, columnGap, c.widget->w());
    }
    int right = x();
    int bottom = y();
    for (const Cell& c : cells_) {
        Fl_Widget* wd = c.widget;
        if (!wd->visible())
            continue;
        const int cellX = x() + marginX + LineStart(widths, c.column, columnGap);
        const int cellY = y() + marginY + LineStart(heights, c.row, rowGap);
        const int cellW = SpanSize(widths, c.column, c.columnSpan, columnGap);
        const int cellH = SpanSize(heights, c.row, c.rowSpan, rowGap);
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
    for (const Cell& c : cells_) {
        remove(c.widget);   // a group closed before the deferred deletion must not delete it again
        Fl::delete_widget(c.widget);
    }
    cells_.clear();
}
