// projecttreeheader.cpp — the header bar's drawing and mouse handling over the project tree's columns.
#include "ui/projecttree/projecttreeheader.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "ui/projecttree/projecttree.h"

namespace {

// Draws the bar over the tree and turns mouse events on it into sorting, column resizing or
// opening and closing all segments. The column geometry, widths and sort order belong to the tree,
// so the bar asks it what lies under the mouse and writes new widths back to it. A drag keeps its
// state from the first border it meets until the release, which then decides between toggling,
// sorting and simply ending the drag. The bar and the tree are redrawn together after a change
// that shows in both.
constexpr Fl_Color kHeaderLightFill = 0xF5F5F500;
constexpr Fl_Color kHeaderDarkFill = 0x53535300;
constexpr int kToggleAllWidth = 20;
constexpr int kHeaderMinColumnWidth = 10;
// Upper bound for a resizable column index, checked together with the actual size of columnWidths.
constexpr int kHeaderWidthSlots = 7;

void ExpandCollapseAllCallback(Fl_Widget* widget, void*)
{
    static_cast<ProjectTreeHeader*>(widget)->ExpandCollapseAll();
}

// Segments without children do not count, even if marked open. With no root or nothing open the
// answer is false, so the next toggle expands.
bool HeaderAnySegmentOpen(ProjectTree& tree)
{
    Fl_Tree_Item* root = tree.root();
    if (root == nullptr)
        return false;
    for (int i = 0; i < root->children(); ++i)
        if (root->child(i)->has_children() && root->child(i)->is_open())
            return true;
    return false;
}

}  // namespace

ProjectTreeHeader::ProjectTreeHeader(int x, int y, int w, int h, ProjectTree& tree)
    : Fl_Button(x, y, w, h), tree_(tree)
{
    // draw() paints the whole background itself, so the button needs no box of its own.
    box(FL_NO_BOX);
    callback(ExpandCollapseAllCallback);
    tree.headerBar = this;
}

void ProjectTreeHeader::draw()
{
    const Fl_Color fill = LightThemeFlag == kDarkTheme ? kHeaderDarkFill : kHeaderLightFill;
    fl_rectf(x(), y(), w(), h(), fill);
    // The weight belongs to the fill, so the upper line is one third fill and two thirds black: a
    // light fill of 245 gives about 80.
    fl_color(fl_color_average(fill, FL_BLACK, 0.33f));
    fl_xyline(x(), y(), x() + w() - 1);
    fl_color(fl_color_average(fill, FL_WHITE, 0.33f));
    fl_xyline(x(), y() + 1, x() + w() - 1);
    // The first title stands after the expand-all button, not under it.
    tree_.DrawHeaderRow(x() + kToggleAllWidth, y(), w() - kToggleAllWidth, h(), hover);
    // The icon shows what a click will do, so one open segment is enough for the collapse icon.
    if (Fl_Image* icon = GetThemedIcon(HeaderAnySegmentOpen(tree_) ? kIconCollapseAll : kIconExpandAll))
        icon->draw(x() + 1, y() + 3);
}

void ProjectTreeHeader::EndDrag()
{
    dragging = false;
    dragColumn = -1;
    dragStartX = 0;
    dragStartWidth = 0;
}

void ProjectTreeHeader::SortByColumnUnderMouse()
{
    const int column = tree_.ColumnAtMouse();
    tree_.SetSortColumn(column == 3 ? 0 : column);
    tree_.redraw();
    Fl::focus(nullptr);
    redraw();
}

int ProjectTreeHeader::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        // The bar carries the tree's header row, so its menu of view modes opens here.
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
            tree_.menuRow = tree_.root();
            tree_.ShowRootMenu(Fl::event_x(), Fl::event_y());
            tree_.menuRow = nullptr;
        }
        // Accepting the push makes FLTK send the drag and release events here. Fl_Button never
        // sees it, so its own press handling does not start.
        return 1;
    case FL_ENTER:
        hover = true;
        return 1;
    case FL_LEAVE:
        hover = false;
        redraw();
        return 1;
    case FL_MOVE: {
        const bool onBorder = tree_.ColumnBorderAtMouse() >= 0;
        tree_.SetMouseCursor(onBorder ? FL_CURSOR_WE : FL_CURSOR_DEFAULT);
        redraw();
        return onBorder ? 1 : 0;
    }
    case FL_DRAG: {
        const int border = tree_.ColumnBorderAtMouse();
        // The border is fixed by the first drag event that lies on one, and stays fixed when the
        // pointer leaves it.
        if (!dragging && border >= 0) {
            dragging = true;
            dragColumn = border;
            dragStartX = Fl::event_x();
            dragStartWidth = border < static_cast<int>(tree_.columnWidths.size())
                                 ? tree_.columnWidths[static_cast<std::size_t>(border)]
                                 : 0;
        }
        // A border outside the width table starts with width 0 above but is never written, because
        // this check stops it.
        if (dragging && dragColumn >= 0 && dragColumn < kHeaderWidthSlots &&
            dragColumn < static_cast<int>(tree_.columnWidths.size())) {
            // Measured from the start of the drag rather than step by step, so clamping loses
            // nothing. A width of 120 dragged from x 300 to 280 becomes 100, and at x 150 the
            // result of -30 is raised to 10.
            tree_.columnWidths[static_cast<std::size_t>(dragColumn)] =
                std::max(dragStartWidth + Fl::event_x() - dragStartX, kHeaderMinColumnWidth);
            tree_.recalc_tree();
            tree_.redraw();
            redraw();
        }
        return 1;
    }
    case FL_RELEASE:
        if (Fl::event_x() - x() < kToggleAllWidth)
            do_callback();
        else if (tree_.ColumnBorderAtMouse() < 0 && !dragging)
            SortByColumnUnderMouse();
        // Must follow the tests above, which read `dragging` to keep the end of a resize from
        // sorting.
        EndDrag();
        return 1;
    default:
        return Fl_Button::handle(event);
    }
}

void ProjectTreeHeader::ExpandCollapseAll()
{
    Fl_Tree_Item* root = tree_.root();
    if (root == nullptr)
        return;
    // Decided once before the loop, since opening the first segment would turn the answer round
    // for the rest.
    const bool expand = !HeaderAnySegmentOpen(tree_);
    // The rows stay: only which of them show changes, so only the open marks, the segments'
    // icons and the stripes follow; building every row anew held the window on a large project.
    for (int i = 0; i < root->children(); ++i) {
        Fl_Tree_Item* child = root->child(i);
        if (!child->has_children())
            continue;
        // The 0 suppresses the tree's callback, so ProjectTreeCallback does not renew icon and
        // stripes for each row.
        if (expand)
            tree_.open(child, 0);
        else
            tree_.close(child, 0);
        tree_.ShowSegmentIcon(child);
    }
    tree_.keepOpen = expand;
    tree_.StripeShownRows();
    tree_.redraw();
    redraw();
}
