// mainwindowgroup.cpp — the main window's body: borders between its columns dragged with the mouse, and the laptop zoom.
#include "kivelements/mainwindowgroup.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "common/settingsinifile.h"

namespace {

// Lets the mouse drag the borders between the children and widens the column under it while a
// hotkey is held. A press or a move marks the child edges near the mouse in two vectors indexed
// like the children. Each drag step shifts the marked edges together by the distance since the
// previous step, and takes the shift back if a child became too small. Dragging and zooming both
// end in init_sizes, so the group takes the new layout as its base for later resizing.
constexpr int kEdgeReach = 5;
constexpr int kInsideMargin = 6;
constexpr int kMinColumnWidth = 200;
constexpr int kMinSearchPanelHeight = 67;
constexpr int kGroupMinPanelHeight = 150;
// An index into the children, so it depends on the order in which they are added; Zoom uses the
// literals 1 and 2 for the same stacked pair.
constexpr int kSearchPanel = 2;
constexpr int kZoomedColumns = 4;
// Key values from this one on are modifier masks, below it key codes.
constexpr int kFirstModifierMask = FL_SHIFT;

}  // namespace

MainWindowGroup::MainWindowGroup(int x, int y, int w, int h) : Fl_Group(x, y, w, h)
{
    align(FL_ALIGN_INSIDE);
    box(FL_EMBOSSED_BOX);
    labelcolor(49);
}

// One scan along an axis: a child whose near or far edge lies at the mouse position is grabbed
// when the mouse lies across it (or another child has been grabbed already); the first grab scans
// again from the second child, so every child along that border is found.
bool MainWindowGroup::GrabEdges(bool vertical, int mx, int my)
{
    const int gap = vertical ? gapX : gapY;
    const int along = vertical ? mx : my;
    bool any = false;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        const int start = vertical ? c->x() : c->y();
        const int size = vertical ? c->w() : c->h();
        // Distance is measured from the middle of the gap: with gap 2, a left edge at 300 is near
        // for mouse x 292 to 306.
        const bool nearStart = std::abs(start - gap / 2 - along) <= gap + kEdgeReach;
        const bool nearEnd = std::abs(start + size + gap / 2 - along) <= gap + kEdgeReach;
        if (!nearStart && !nearEnd)
            continue;
        const bool across = vertical ? my >= c->y() && my < c->y() + c->h() && my >= y() + kEdgeReach
                                     : mx >= c->x() && mx < c->x() + c->w();
        if (!any && !across)
            continue;
        grabbed[static_cast<std::size_t>(i)] = c;
        // When both edges of a child are near, the far one wins.
        grabbedEdge[static_cast<std::size_t>(i)] = vertical ? (nearEnd ? 'r' : 'l') : (nearEnd ? 'b' : 't');
        if (!any) {
            any = true;
            cursorReset_ = false;
            // The loop's increment turns this into child 1; since any is now set, the scan cannot
            // restart again.
            i = 0;
        }
    }
    return any;
}

int MainWindowGroup::FindEdges(int mx, int my)
{
    // Marks are rebuilt from scratch on each call, sized to the current children. Vertical borders
    // are tried first, so where both kinds meet the columns are dragged.
    grabbed.assign(static_cast<std::size_t>(children()), nullptr);
    grabbedEdge.assign(static_cast<std::size_t>(children()), '0');
    if (mx > x() + kInsideMargin && mx < x() + w() - kInsideMargin && GrabEdges(true, mx, my))
        return 1;
    if (my > y() + kInsideMargin && my < y() + h() - kInsideMargin && GrabEdges(false, mx, my))
        return 2;
    return 0;
}

void MainWindowGroup::MoveEdge(int index, int dx, int dy)
{
    Fl_Widget* c = child(index);
    switch (grabbedEdge[static_cast<std::size_t>(index)]) {
    case 'l':
        // The opposite edge stays put: x 300, w 400 and dx 10 give x 310, w 390, while a left
        // neighbour marked 'r' grows by 10 and the border stays closed.
        c->resize(c->x() + dx, c->y(), c->w() - dx, c->h());
        break;
    case 'r':
        c->resize(c->x(), c->y(), c->w() + dx, c->h());
        break;
    case 't':
        c->resize(c->x(), c->y() + dy, c->w(), c->h() - dy);
        break;
    case 'b':
        c->resize(c->x(), c->y(), c->w(), c->h() + dy);
        break;
    default:
        break;
    }
    init_sizes();
}

// One drag step; false when a child would fall below its minimum, after undoing the step.
bool MainWindowGroup::DragStep()
{
    const int dx = Fl::event_x() - lastX;
    const int dy = Fl::event_y() - lastY;
    const int n = std::min(children(), static_cast<int>(grabbed.size()));
    for (int i = 0; i < n; ++i)
        if (grabbed[static_cast<std::size_t>(i)] != nullptr)
            MoveEdge(i, dx, dy);
    bool tooSmall = false;
    for (int i = 0; i < n && !tooSmall; ++i) {
        const Fl_Widget* c = grabbed[static_cast<std::size_t>(i)];
        if (c == nullptr)
            continue;
        const char edge = grabbedEdge[static_cast<std::size_t>(i)];
        const int minHeight = i == kSearchPanel ? kMinSearchPanelHeight : kGroupMinPanelHeight;
        // Only a step that shrinks the child counts, so one that is already below its minimum can
        // still be enlarged.
        tooSmall = (c->w() < kMinColumnWidth && ((edge == 'l' && dx > 0) || (edge == 'r' && dx < 0))) ||
                   (c->h() < minHeight && ((edge == 't' && dy > 0) || (edge == 'b' && dy < 0)));
    }
    // Every marked child goes back, not just the small one, or the edges sharing the border would
    // drift apart.
    if (tooSmall)
        for (int i = 0; i < n; ++i)
            if (grabbed[static_cast<std::size_t>(i)] != nullptr)
                MoveEdge(i, -dx, -dy);
    if (Fl_Window* win = window())
        win->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
    redraw();
    lastX = Fl::event_x();
    lastY = Fl::event_y();
    return !tooSmall;
}

bool MainWindowGroup::HotkeyHeld() const
{
    const int key = Settings().laptopModeHotkey;
    // A modifier is looked up in the event state, another key by its code; 0 or less never counts
    // as held.
    if (key >= kFirstModifierMask)
        return (Fl::event_state() & key) != 0;
    return key > 0 && Fl::get_key(key) != 0;
}

void MainWindowGroup::Zoom()
{
    const int n = std::min(children(), kZoomedColumns);
    int hovered = -1;
    for (int i = 0; i < children(); ++i)
        if (child(i)->visible() && Fl::event_inside(child(i)))
            hovered = i;
    // Further moves inside the same column change nothing, so the layout is not recomputed on each
    // of them.
    if (hovered < 0 || hovered == lastZoomed_)
        return;
    lastZoomed_ = hovered;
    const int percent = Settings().laptopModeStrength;
    std::array<int, kZoomedColumns> widths{};
    // Others get half of the rest each, as three columns stand side by side: w 1000 at 60 percent
    // gives 600, 200 and 200.
    for (int i = 0; i < n; ++i)
        widths[static_cast<std::size_t>(i)] = i == hovered ? w() * percent / 100 : (100 - percent) * w() / 200;
    // The module area and the search panel stand one above the other: one width for both.
    widths[1] = widths[2] = std::max(widths[1], widths[2]);
    int running = x();
    int secondStart = running;
    for (int i = 0; i < n; ++i) {
        Fl_Widget* c = child(i);
        const int left = i == 2 ? secondStart : running;
        const int times = c->as_group() != nullptr ? 2 : 1;
        for (int t = 0; t < times; ++t)
            c->resize(gapX + left, c->y(), widths[static_cast<std::size_t>(i)] - gapX, c->h());
        // Must be taken before running advances: child 2 starts at the same x as child 1, and
        // their shared width is added only once.
        if (i == 1)
            secondStart = running;
        if (i != 2)
            running += widths[static_cast<std::size_t>(i)];
    }
    init_sizes();
    redraw();
}

int MainWindowGroup::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        if (FindEdges(Fl::event_x(), Fl::event_y()) != 0) {
            lastX = Fl::event_x();
            lastY = Fl::event_y();
            // Makes the toolkit send the following drag and release events here; the children do
            // not see this press.
            Fl::pushed(this);
            return 1;
        }
        break;
    case FL_DRAG:
    case FL_RELEASE:
        if (Fl::pushed() == this && !grabbed.empty()) {
            // Giving up the pushed state ends the drag at the minimum size, because the check
            // above then fails.
            if (!DragStep())
                Fl::pushed(nullptr);
            if (event == FL_RELEASE)
                grabbed.assign(grabbed.size(), nullptr);
            return 1;
        }
        break;
    case FL_FOCUS:
        return 1;
    case FL_MOVE: {
        const int found = FindEdges(Fl::event_x(), Fl::event_y());
        // The default cursor is set once after the mouse leaves a border, then left alone until
        // GrabEdges marks an edge again, so later moves do not override a cursor set elsewhere.
        if (!cursorReset_ && window() != nullptr) {
            window()->cursor(found == 1 ? FL_CURSOR_WE : found == 2 ? FL_CURSOR_NS : FL_CURSOR_DEFAULT);
            if (found == 0)
                cursorReset_ = true;
        }
        if (Settings().laptopModeActive && HotkeyHeld())
            Zoom();
        break;
    }
    case FL_DND_RELEASE:
        if (window() != nullptr)
            window()->cursor(FL_CURSOR_DEFAULT);
        break;
    default:
        break;
    }
    return Fl_Group::handle(event);
}
