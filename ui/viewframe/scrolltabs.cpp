// scrolltabs.cpp — a tab group whose tabs shrink to share the strip and scroll when they do not fit, optionally stacked.
#include "ui/viewframe/scrolltabs.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/treeselection.h"
#include "ui/viewframe/viewpool.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace {

// Shows child widgets as tabs on a strip, or as stacked panels with draggable dividers. Layout
// starts in tab_positions, which drawing and hit testing call first because all later coordinates
// come from its stored strip, tab width and scroll offset. A mouse release runs through which and
// the two mark tests to HandleRelease, which closes a tab, opens the module overview or selects
// through value. In mode 0 the tabs are groups that hold views; in the other modes a tab may be a
// view itself, and CloseTab treats the two differently.
constexpr int kArrowWidth = 20;
constexpr int kMinPanelHeight = 35;
constexpr int kDividerGrab = 5;

// "S5 M12" names segment 5, "M12" the own segment.
void ModuleOfLabel(const char* label, int& segment, int& module)
{
    const std::string text = label != nullptr ? label : "";
    segment = text.starts_with('S') ? std::atoi(text.c_str() + 1) : 0;
    // The last M counts, and atoi stops at the first character that is not a digit: "S5 M12" gives
    // segment 5 and module 12, a label without M gives module 0.
    const auto m = text.rfind('M');
    module = m == std::string::npos ? 0 : std::atoi(text.c_str() + m + 1);
}

void SelectInProjectTree(Fl_Widget* child)
{
    // A view knows its address; a tab group of mode 1 has just its label to tell the module.
    if (auto* view = dynamic_cast<PoolGroup*>(child)) {
        SelectModuleInTree(view->segment, view->module);
    } else if (auto* group = dynamic_cast<Fl_Scroll_Tabs*>(child); group != nullptr && group->mode() == 1) {
        int segment = 0;
        int module = 0;
        ModuleOfLabel(group->label(), segment, module);
        SelectModuleInTree(segment, module);
    }
}

}  // namespace

Fl_Scroll_Tabs::Fl_Scroll_Tabs(int x, int y, int w, int h, int mode, int stacked, const char* label)
    : Fl_Group(x, y, w, h, label), stripX_(x), stripY_(y), stripW_(w), stacked_(stacked), mode_(mode),
      tabWidth_(std::min(w, 200))
{
    box(FL_THIN_UP_BOX);
}

Fl_Scroll_Tabs::~Fl_Scroll_Tabs() = default;

// A group nested in another tab group leaves the first row to the outer strip and puts its own
// into the second.
int Fl_Scroll_Tabs::StripTop() const
{
    return y() + (dynamic_cast<const Fl_Scroll_Tabs*>(parent()) != nullptr ? kTabStripHeight : 0);
}

// Recomputes the layout and returns true when the tabs overflow and the scroll arrows are needed.
bool Fl_Scroll_Tabs::tab_positions()
{
    const int n = children();
    if (n > 0) {
        int wanted = 0;
        for (int i = 0; i < n; ++i) {
            const Fl_Widget* c = child(i);
            // fl_width measures with the current font, so each tab's font is set first.
            fl_font(c->labelfont(), c->labelsize());
            int width = c->label() != nullptr ? static_cast<int>(fl_width(c->label())) : 0;
            if (c->image() != nullptr)
                width += c->image()->w();
            // All tabs share the width of the widest label with its image, plus room for the close
            // and home marks.
            wanted = std::max(wanted, width + 2 * markSize_);
        }
        wantedWidth_ = wanted;
    }
    const int dx = Fl::box_dx(box());
    stripX_ = x() + dx;
    stripY_ = StripTop();
    stripW_ = w() - dx;
    if (stacked_ == 1) {
        // The panels are divided evenly again only when their number or the total height changes.
        // Doing it on each call would undo the heights the user dragged.
        if (n > 0 && (n != laidOutCount_ || h() != laidOutHeight_)) {
            tabWidth_ = std::min(stripW_, maxTabWidth);
            firstTab_ = 0;
            panelHeight_ = h() / n - kTabStripHeight;
            for (int i = 0; i < std::min(n, kMaxStackedPanels); ++i)
                panels_[i] = {y() + kTabStripHeight + i * (panelHeight_ + kTabStripHeight), panelHeight_};
            laidOutCount_ = n;
            laidOutHeight_ = h();
        }
        for (int i = 0; i < std::min(n, kMaxStackedPanels); ++i)
            if (child(i)->y() != panels_[i][0] || child(i)->h() != panels_[i][1] || child(i)->x() != x() ||
                child(i)->w() != w())
                child(i)->resize(x(), panels_[i][0], w(), panels_[i][1]);
        return false;
    }
    // Example with dx 1 and w 601: four tabs wanting 120 need 481, so they fit and spread to 150
    // each, or to maxTabWidth if that is less.
    if (dx + n * wantedWidth_ < w()) {
        tabWidth_ = std::min(maxTabWidth, n > 0 ? stripW_ / n : stripW_);
        firstTab_ = lastFirstTab_ = 0;
        return false;
    }
    tabWidth_ = wantedWidth_;
    stripX_ += kArrowWidth;
    // An arrow takes room at each end. With dx 1, w 401 and five tabs wanting 120, 360 remain,
    // three tabs fit and the last possible first tab is 2.
    stripW_ = w() - dx - 2 * kArrowWidth;
    if (stripW_ < tabWidth_)
        tabWidth_ = std::max(1, stripW_);
    lastFirstTab_ = std::max(0, n - stripW_ / tabWidth_);
    // After tabs were closed the old scroll offset may lie past the end.
    firstTab_ = std::clamp(firstTab_, 0, lastFirstTab_);
    return true;
}

// Returns the shown tab and repairs visibility on the way: outside stacked layout the first
// visible child wins and the others are hidden. If none is visible, the last child is shown; null
// means there are no children.
Fl_Widget* Fl_Scroll_Tabs::value()
{
    Fl_Widget* shown = nullptr;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (shown != nullptr) {
            if (stacked_ != 1)
                c->hide();
        } else if (c->visible()) {
            shown = c;
        }
    }
    if (shown == nullptr && children() > 0) {
        shown = child(children() - 1);
        shown->show();
    }
    return shown;
}

// Selects the tab, in the project tree as well, and scrolls it into view. Returns 1 if it was
// hidden before, otherwise 0.
int Fl_Scroll_Tabs::value(Fl_Widget* tab)
{
    int wasHidden = 0;
    int index = -1;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (c == tab) {
            index = i;
            wasHidden = c->visible() ? 0 : 1;
            c->show();
        } else if (stacked_ != 1) {
            c->hide();
        }
    }
    if (index < 0)
        return 0;
    SelectInProjectTree(tab);
    tab_positions();
    // Scrolls no further than needed: with three tabs visible from 0, selecting index 4 makes 2
    // the first tab.
    const int visibleCount = std::max(1, stripW_ / std::max(1, tabWidth_));
    if (index < firstTab_)
        firstTab_ = index;
    else if (index >= firstTab_ + visibleCount)
        firstTab_ = index - visibleCount + 1;
    redraw();
    return wasHidden;
}

void Fl_Scroll_Tabs::content_box(int& cx, int& cy, int& cw, int& ch)
{
    cx = x();
    cy = ContentTop();
    cw = w();
    ch = h() - (ContentTop() - y());
}

void Fl_Scroll_Tabs::client_area(int& rx, int& ry, int& rw, int& rh)
{
    if (children() > 0) {
        // Mode 0 reserves one strip row, mode 1 two, the upper one for the outer group's tabs.
        const int strip = kTabStripHeight * (mode_ + 1);
        rx = x();
        ry = y() + strip;
        rw = w();
        rh = h() - strip;
        return;
    }
    fl_font(labelfont(), labelsize());
    const int line = fl_height() + 9;
    rx = x();
    ry = y() + line;
    rw = w();
    rh = h() - line;
}

// Finds the child whose tab lies under the point, or null.
Fl_Widget* Fl_Scroll_Tabs::which(int ex, int ey)
{
    tab_positions();
    const int n = children();
    if (stacked_ == 1) {
        if (ex < x() || ex >= x() + w() || n == 0)
            return nullptr;
        if (n == 1)
            return child(0);
        for (int i = 0; i < std::min(n, kMaxStackedPanels); ++i) {
            const int top = panels_[i][0];
            // While delivering_ is set, a panel's whole area including its header counts;
            // otherwise just the header does.
            if (delivering_ ? (ey >= top - kTabStripHeight && ey < top + panels_[i][1])
                            : (ey > top - kTabStripHeight && ey < top))
                return child(i);
        }
        return nullptr;
    }
    // Points on the strip hit tabs, points in the content area do not.
    if (ey < y() || ey >= stripY_ + kTabStripHeight)
        return nullptr;
    if (ey < stripY_) {
        // The upper row belongs to the outer group, so the result can be a tab that is not a child
        // of this group.
        auto* outer = dynamic_cast<Fl_Scroll_Tabs*>(parent());
        return outer != nullptr ? outer->which(ex, ey) : nullptr;
    }
    if (ex < stripX_ || ex >= stripX_ + stripW_)
        return nullptr;
    // With the strip at 21, tabs 120 wide and first tab 1, x 150 falls into slot 1 and therefore
    // hits child 2. The free strip behind the last tab gives null.
    const int index = (ex - stripX_) / tabWidth_ + firstTab_;
    return index < n ? child(index) : nullptr;
}

// The close mark begins 23 pixels before the tab's right edge and the home mark one mark size
// further left. Drawing and hit testing share this, so they agree.
int Fl_Scroll_Tabs::MarkX(int tabIndex, bool home) const
{
    const int tabX = stacked_ == 1 ? stripX_ : stripX_ + (tabIndex - firstTab_) * tabWidth_;
    return tabX + tabWidth_ - 23 - (home ? markSize_ : 0);
}

// Returns the index of the child whose close mark is hit, or -1.
int Fl_Scroll_Tabs::close_mark_at(int ex, int ey)
{
    Fl_Widget* tab = which(ex, ey);
    if (tab == nullptr)
        return -1;
    const int index = find(tab);
    const int mx = MarkX(index, false);
    const int my = (stacked_ == 1 ? panels_[index][0] - kTabStripHeight : stripY_) + 3;
    const int rightEdge = stacked_ == 1 ? x() + w() : stripX_ + stripW_;
    // A mark that does not fit completely before the right edge cannot be hit.
    if (mx + markSize_ > rightEdge)
        return -1;
    // A tab of the outer row, which is no child here, fails the vertical test because its row lies
    // above stripY_.
    return ex > mx && ex < mx + markSize_ && ey > my && ey < my + markSize_ ? index : -1;
}

int Fl_Scroll_Tabs::home_mark_at(int ex, int ey)
{
    Fl_Widget* tab = which(ex, ey);
    if (tab == nullptr || stacked_ == 1)
        return -1;
    const int index = find(tab);
    const int mx = MarkX(index, true);
    const int my = stripY_ + 3;
    if (mx + markSize_ > stripX_ + stripW_)
        return -1;
    return ex > mx && ex < mx + markSize_ && ey > my && ey < my + markSize_ ? index : -1;
}

// One view of kind 0 or 2 among the children is enough to rule the home mark out.
bool Fl_Scroll_Tabs::home_allowed()
{
    for (int i = 0; i < children(); ++i)
        if (auto* view = dynamic_cast<PoolGroup*>(child(i)); view != nullptr && (view->kind == 0 || view->kind == 2))
            return false;
    return true;
}

int Fl_Scroll_Tabs::push(Fl_Widget* tab)
{
    if (push_ == tab)
        return 0;
    // draw_tab gives the pressed look to hidden tabs alone, so a change between tabs that are both
    // shown needs no redraw.
    if ((push_ != nullptr && !push_->visible()) || (tab != nullptr && !tab->visible()))
        damage(FL_DAMAGE_EXPOSE, x(), y(), w(), kTabStripHeight * (mode_ + 1));
    push_ = tab;
    return 1;
}

void Fl_Scroll_Tabs::redraw_tabs()
{
    damage(FL_DAMAGE_ALL, x(), y(), w(), kTabStripHeight * (std::max(mode_, 0) + 1));
    redraw();
}

// Moves the divider below panel draggedDivider_ by dy. One panel gains what the other loses:
// heights 200 and 100 with dy 30 become 230 and 70, while dy 70 would leave 30, under the minimum,
// and ends the drag.
int Fl_Scroll_Tabs::DragDivider(int dy)
{
    const int i = draggedDivider_;
    if (i < 0 || i + 1 >= std::min(children(), kMaxStackedPanels))
        return 0;
    const int upper = panels_[i][1] + dy;
    const int lower = panels_[i + 1][1] - dy;
    if (upper < kMinPanelHeight || lower < kMinPanelHeight) {
        draggedDivider_ = -1;   // the last valid heights stay
    } else {
        panels_[i][1] = upper;
        panels_[i + 1][0] += dy;
        panels_[i + 1][1] = lower;
        child(i)->resize(x(), panels_[i][0], w(), upper);
        child(i + 1)->resize(x(), panels_[i + 1][0], w(), lower);
    }
    if (window() != nullptr)
        window()->redraw();
    return 2;
}

// Closes the tab if its views agree and returns whether it went. Ask and answer are passed on to
// QuerySave for each view asked.
bool Fl_Scroll_Tabs::CloseTab(Fl_Widget* tab, int ask, int answer)
{
    if (tab == nullptr)
        return false;
    // Hidden up front, so that the final value() picks another tab; a refused close shows it
    // again.
    tab->hide();
    bool closed = false;
    if (mode_ != 0) {
        if (auto* view = dynamic_cast<PoolGroup*>(tab)) {
            if (view->QuerySave(ask, answer)) {
                view->Unpool();
                closed = true;
            }
        } else {
            closed = true;
        }
    } else if (auto* group = dynamic_cast<Fl_Group*>(tab)) {
        // Runs backwards because removing a child shifts the indices behind it. Views closed
        // before a refusal stay closed.
        for (int i = group->children() - 1; i >= 0; --i) {
            Fl_Widget* c = group->child(i);
            auto* view = dynamic_cast<PoolGroup*>(c);
            if (view == nullptr) {
                group->remove(c);
            } else if (view->QuerySave(ask, answer)) {
                view->Unpool();
                group->remove(view);
                Fl::delete_widget(view);
            } else {
                break;  // a view that stays stops the close: its siblings are not asked
            }
        }
        closed = group->children() == 0;
    } else {
        closed = true;
    }
    if (!closed) {
        value(tab);  // the tab that stays is the one shown, not a neighbour
        redraw();
        return false;
    }
    if (tab->parent() == this) {
        // The callback runs after the removal but before the deletion, so the receiver sees the
        // remaining children and can still read the tab.
        remove(tab);
        do_callback(tab, const_cast<char*>(tab->label()));
        if (window() != nullptr)
            window()->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
        if (mode_ != 0 && children() == 0 && removeWhenEmpty && parent() != nullptr)
            parent()->remove(this);
        // An emptied group deletes itself too, unless it is to be kept or is the module area.
        if (!keepWhenEmpty && children() == 0 && !IsModuleArea(this))
            Fl::delete_widget(this);
    }
    // Deletion is deferred to the event loop, which is why this group may still be used below even
    // when its own deletion was requested.
    Fl::delete_widget(tab);
    value();
    redraw();
    return true;
}

// Stretches the nearest neighbour of equal top and height over the given gap. At the window's
// right edge the left neighbour grows: a gap at 600, 300 wide, turns one at 200 with width 400
// into width 700. Elsewhere the right neighbour grows leftwards, and without a match nothing
// changes.
void Fl_Scroll_Tabs::fill_gap(Fl_Group* win, int gx, int gy, int gw, int gh)
{
    Fl_Widget* best = nullptr;
    const bool atRightEdge = gx + gw == win->w();
    for (int i = 0; i < win->children(); ++i) {
        Fl_Widget* c = win->child(i);
        if (c == this || c == parent() || c->y() != gy || c->h() != gh)
            continue;
        if (atRightEdge) {
            if (c->x() + c->w() <= gx && (best == nullptr || c->x() + c->w() > best->x() + best->w()))
                best = c;
        } else if (c->x() >= gx && (best == nullptr || c->x() < best->x())) {
            best = c;
        }
    }
    if (best == nullptr)
        return;
    if (atRightEdge)
        best->resize(best->x(), best->y(), gx + gw - best->x(), best->h());
    else
        best->resize(gx, best->y(), best->x() + best->w() - gx, best->h());
}

// The tab under the pointer at release decides, not the one first pressed. Marks are tested before
// selection, so closing a tab does not select it first.
int Fl_Scroll_Tabs::HandleRelease()
{
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();
    Fl_Widget* tab = which(ex, ey);
    const int closeMark = close_mark_at(ex, ey);
    push(nullptr);
    if (closeMark >= 0 || (tab != nullptr && Fl::event_button() == FL_MIDDLE_MOUSE)) {
        CloseTab(closeMark >= 0 ? child(closeMark) : tab, 1, 0);
        return 1;
    }
    if (mode_ == 1 && children() > 0 && home_mark_at(ex, ey) >= 0) {
        if (home_allowed())
            if (auto* first = dynamic_cast<PoolGroup*>(child(0)))
                OpenAllocPoolGroup(first->segment, first->module, 1, 0, 0, nullptr, 0);
        return 1;
    }
    if (tab == nullptr)
        return 1;
    if (Fl::visible_focus() && !contains(Fl::focus())) {
        Fl::focus(this);
        redraw_tabs();
    }
    value(tab);
    tab->handle(FL_FOCUS);
    set_changed();
    // The callback may delete the tab, so the tracker is asked before its tooltip is read.
    Fl_Widget_Tracker watch(tab);
    do_callback(tab, const_cast<char*>(tab->label()));
    if (!watch.deleted())
        tooltip(tab->tooltip());
    return 1;
}

int Fl_Scroll_Tabs::handle(int event)
{
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();
    switch (event) {
    case FL_PUSH: {
        const bool overflow = tab_positions();
        if (stacked_ != 1) {
            if (ey > stripY_ + kTabStripHeight)
                return Fl_Group::handle(event);
            // Each arrow click moves the strip by one tab and stops at the end of the range.
            if (overflow && ex < stripX_) {
                firstTab_ = std::max(0, firstTab_ - 1);
                redraw_tabs();
                return 1;
            }
            if (overflow && ex >= stripX_ + stripW_) {
                firstTab_ = std::min(lastFirstTab_, firstTab_ + 1);
                redraw_tabs();
                return 1;
            }
        } else if (draggedDivider_ >= 0) {
            // The preceding mouse move has already picked the divider, so the press just records
            // where the drag starts.
            lastMouseX_ = ex;
            lastMouseY_ = ey;
            return 1;
        } else {
            if (ex < stripX_ || ex >= stripX_ + tabWidth_)
                return Fl_Group::handle(event);
            // In the header column a press inside a panel still belongs to that panel's content.
            for (int i = 0; i < std::min(children(), kMaxStackedPanels); ++i)
                if (ey >= panels_[i][0] && ey < panels_[i][0] + panels_[i][1])
                    return Fl_Group::handle(event);
        }
        push(which(ex, ey));
        // FLTK sends the following drag and release to the widget that accepted the press.
        return 1;
    }
    case FL_DRAG:
    case FL_RELEASE:
        if (draggedDivider_ >= 0) {
            // The movement is counted from the previous event, and the release applies its last
            // step before it ends the drag.
            const int moved = DragDivider(ey - lastMouseY_);
            lastMouseY_ = ey;
            lastMouseX_ = ex;
            if (event == FL_RELEASE)
                draggedDivider_ = -1;
            return moved;
        }
        if (event == FL_DRAG) {
            push(which(ex, ey));
            return 1;
        }
        return HandleRelease();
    case FL_ENTER:
    case FL_MOVE:
        // The outermost pixels count as outside, which clears the hover mark.
        if (ex > x() && ex < x() + w() - 1 && ey > y() && ey < y() + h() - 1) {
            tab_positions();
            if (stacked_ != 1) {
                Fl_Widget* tab = ey > stripY_ && ey < stripY_ + kTabStripHeight ? which(ex, ey) : nullptr;
                hoveredTab_ = tab != nullptr ? find(tab) : -1;
                overClose_ = close_mark_at(ex, ey) >= 0;
                overHome_ = home_mark_at(ex, ey) >= 0;
            } else {
                hoveredTab_ = -1;
                draggedDivider_ = -1;
                const int n = std::min(children(), kMaxStackedPanels);
                for (int i = 0; i < n; ++i) {
                    const int top = panels_[i][0];
                    if (ex > stripX_ && ex < stripX_ + tabWidth_ && ey > top - kTabStripHeight && ey < top)
                        hoveredTab_ = i;
                    const int border = top + panels_[i][1];
                    // A divider is grabbed right of the header, within five pixels of the panel's
                    // lower border. The last panel has no divider because nothing lies below it.
                    if (i + 1 < n && ex >= stripX_ + tabWidth_ && std::abs(ey - border) <= kDividerGrab)
                        draggedDivider_ = i;
                }
                if (window() != nullptr)
                    window()->cursor(draggedDivider_ >= 0 ? FL_CURSOR_NS : FL_CURSOR_DEFAULT);
            }
            // The children see the move as well, but their answer is dropped: this group claims it
            // either way.
            Fl_Group::handle(event);
            if (ey <= y() + kTabStripHeight) {
                Fl_Widget* tab = which(ex, ey);
                tooltip(tab != nullptr ? tab->tooltip() : nullptr);
            }
            return 1;
        }
        hoveredTab_ = -1;
        redraw();
        return 0;
    case FL_LEAVE:
        hoveredTab_ = -1;
        redraw();
        return Fl_Group::handle(event);
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!Fl::visible_focus())
            return Fl_Group::handle(event);
        redraw_tabs();
        return event == FL_FOCUS ? Fl_Group::handle(event) : 0;
    case FL_KEYBOARD: {
        Fl_Widget* shown = value();
        const int index = shown != nullptr ? find(shown) : -1;
        if (Fl::event_key() == FL_Left || Fl::event_key() == FL_Right) {
            // The arrow keys stop at the first and last tab instead of wrapping round.
            const int next = index + (Fl::event_key() == FL_Left ? -1 : 1);
            if (index < 0 || next < 0 || next >= children())
                return 0;
            value(child(next));
            set_changed();
            do_callback();
            return 1;
        }
        if (Fl::event_key() == FL_Down) {
            redraw();
            // The Down key passes the focus from the strip to the children.
            return Fl_Group::handle(FL_FOCUS);
        }
        return Fl_Group::handle(event);
    }
    case FL_SHOW:
        // Settles on one visible child before the show event is passed on.
        value();
        return Fl_Group::handle(event);
    default:
        return Fl_Group::handle(event);
    }
}

void Fl_Scroll_Tabs::draw_mark(int tabIndex, int mx, int my, bool home, bool shown, bool hovered)
{
    (void)tabIndex;
    if (hovered)
        fl_draw_box(FL_UP_FRAME, mx, my, markSize_, markSize_, selection_color());
    // The dark member on the dark theme's unselected tabs, the light member everywhere else.
    const int pair = home ? kIconHouse : kIconClose;
    const bool light = LightThemeFlag != 0 || shown;
    // The icon table holds pairs, the dark member at the even index and the light one after it; a
    // missing icon leaves the mark blank.
    if (Fl_Image* icon = ThemedIconTable()[2 * pair + (light ? 1 : 0)])
        icon->draw(mx + 1, my + 1, markSize_ - 2, markSize_ - 2);
}

void Fl_Scroll_Tabs::draw_tab(int tabIndex, Fl_Widget* tab, int tx, int ty, int tw, bool shown)
{
    const int right = stripX_ + stripW_;
    if (tx >= right)
        return;
    // A tab that is cut off by the strip's right end is clipped there, so it does not paint over
    // the arrow.
    fl_push_clip(tx, ty, std::min(tw, right - tx), kTabStripHeight);
    const Fl_Boxtype type = tab == push_ && !shown ? fl_down(box()) : box();
    // The shown tab starts two pixels higher than the others, which makes it stand out.
    if (shown)
        fl_draw_box(type, tx, ty, tw, 35, selection_color());
    else
        fl_draw_box(type, tx, ty + 2, tw, Fl::box_dy(box()) + 23, color());
    Fl_Color labelColour = tab->labelcolor();
    if (shown)
        labelColour = tab->labeltype() == FL_SHADOW_LABEL ? FL_FOREGROUND_COLOR : fl_rgb_color(1, 0, 0);
    const Fl_Color old = tab->labelcolor();
    // draw_label takes the colour from the widget, so it is swapped for this one call and
    // restored.
    tab->labelcolor(labelColour);
    tab->draw_label(tx + Fl::box_dx(box()) + 3, ty + 1, tw - 6, kTabStripHeight - 2,
                    FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_IMAGE_NEXT_TO_TEXT);
    tab->labelcolor(old);
    fl_pop_clip();
    if (tabIndex == hoveredTab_) {
        draw_mark(tabIndex, MarkX(tabIndex, false), stripY_ + 3, false, shown, overClose_);
        if (mode_ != 0 && home_allowed())
            draw_mark(tabIndex, MarkX(tabIndex, true), stripY_ + 3, true, shown, overHome_);
    }
}

void Fl_Scroll_Tabs::draw()
{
    // Layout and visibility are settled before anything is painted, since all coordinates below
    // depend on them.
    const bool overflow = tab_positions();
    Fl_Widget* shown = value();
    const int n = children();
    if (stacked_ == 1) {
        for (int i = 0; i < std::min(n, kMaxStackedPanels); ++i) {
            Fl_Widget* c = child(i);
            const int top = panels_[i][0];
            // A full redraw shows and paints all the panels drawn here; otherwise update_child
            // repaints just those with damage of their own.
            if (damage() & FL_DAMAGE_ALL) {
                c->show();
                fl_draw_box(box(), x(), top, w(), panels_[i][1], c->color());
                draw_child(*c);
            } else {
                update_child(*c);
            }
            fl_rectf(x(), top - 5, w(), 5, selection_color());
            fl_draw_box(box(), stripX_, top - kTabStripHeight, tabWidth_, Fl::box_dh(box()) + 20, color());
            c->draw_label(stripX_ + Fl::box_dx(box()) + 2, top - kTabStripHeight, tabWidth_ - 4, 20,
                          FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            if (i == hoveredTab_)
                draw_mark(i, MarkX(i, false), top - kTabStripHeight + 3, false, c == shown, overClose_);
        }
        return;
    }
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    content_box(cx, cy, cw, ch);
    if (damage() & FL_DAMAGE_ALL) {
        if (mode_ == 0) {
            fl_draw_box(box(), x(), ContentTop(), w(), h() - (ContentTop() - y()),
                        shown != nullptr ? shown->color() : color());
            fl_color(fl_rgb_color(120, 120, 120));
            fl_xyline(stripX_, stripY_ + kTabStripHeight, stripX_ + n * tabWidth_ - 2);
        }
        if (mode_ == 1)
            fl_rectf(x(), stripY_ + kTabStripHeight, w(), 5, selection_color());
        if (shown != nullptr) {
            // Clipping keeps a child that is larger than the content box from painting over the
            // strip.
            fl_push_clip(cx, cy, cw, ch);
            draw_child(*shown);
            fl_pop_clip();
        }
    } else if (shown != nullptr) {
        // What the shown tab redraws of itself stays inside the content box too.
        fl_push_clip(cx, cy, cw, ch);
        update_child(*shown);
        fl_pop_clip();
    }
    if (overflow) {
        const int arrowTop = stripY_;
        fl_draw_box(FL_BORDER_FRAME, x() + Fl::box_dx(box()), arrowTop, kArrowWidth, kTabStripHeight, FL_BLACK);
        fl_draw_box(FL_BORDER_FRAME, stripX_ + stripW_, arrowTop, kArrowWidth, kTabStripHeight, FL_BLACK);
        // An arrow turns grey when there is nothing left to scroll in its direction.
        fl_color(firstTab_ > 0 ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw("@<", x() + Fl::box_dx(box()), arrowTop, kArrowWidth, kTabStripHeight, FL_ALIGN_CENTER);
        fl_color(firstTab_ < lastFirstTab_ ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw("@>", stripX_ + stripW_, arrowTop, kArrowWidth, kTabStripHeight, FL_ALIGN_CENTER);
    }
    // Tabs scrolled out on the left are skipped here, those past the right end return early in
    // draw_tab. The width less 2 leaves a small gap between neighbours.
    for (int i = firstTab_; i < n; ++i)
        draw_tab(i, child(i), stripX_ + (i - firstTab_) * tabWidth_, stripY_, tabWidth_ - 2, child(i) == shown);
}
