// dragtabs.cpp — tab groups whose tabs are dragged onto another group of the same area or out onto the desktop.
#include "ui/viewframe/dragtabs.h"

#include <cstdio>

#include "common/templatetreeitems.h"
#include "kivelements/dragloop.h"
#include "ui/viewframe/poolgroup.h"
#include "kivelements/screenplace.h"
#include "ui/viewframe/tabwindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace {

// Drags a tab from its group to a new place. FL_DRAG in the source group leads to HandleDrag,
// which notes the tab and its group in two statics shared by the groups and runs the drag loop
// with a small label window. The group under the mouse gets the drop events, and HandleDropRelease
// hands the tab to move_tab. Clearing _dragged_widget is the signal between both ends: if it is
// still set after the loop, no group took the tab and DropOutside gives it a window. One pair of
// statics means one drag at a time.
constexpr char kDragText[] = "Fl_Drag_Tabs\r\n";
constexpr int kPanelWindowHeight = 450;

Fl_Callback* panelWindowCallback = nullptr;

Fl_Window* MakeDefaultTabWindow(int x, int y, int w, int h, int areaId)
{
    auto* window = new TabWindow(x, y, w, h, nullptr, areaId);
    window->show();
    return window;
}

void DeleteWindowNow(void* data)
{
    // Runs from the zero timeout set in move_tab, so the window outlives the drop event that
    // emptied it.
    auto* window = static_cast<Fl_Window*>(data);
    window->hide();
    Fl::delete_widget(window);
}

}  // namespace

Fl_Widget* Fl_Drag_Tabs::_dragged_widget = nullptr;
Fl_Drag_Tabs* Fl_Drag_Tabs::_drag_source = nullptr;

void SetPanelWindowCallback(Fl_Callback* callback) { panelWindowCallback = callback; }
bool PanelWindowCallbackInstalled() { return panelWindowCallback != nullptr; }

Fl_Drag_Tabs::Fl_Drag_Tabs(int x, int y, int w, int h, int mode, int stacked, const char* label)
    : Fl_Scroll_Tabs(x, y, w, h, mode, stacked, label), makeWindow(MakeDefaultTabWindow)
{
}

int Fl_Drag_Tabs::handle(int event)
{
    switch (event) {
    case FL_DRAG: {
        // The drag carries the tab pressed first, not the one the mouse has reached since.
        Fl_Widget* pressed = push_;
        const int base = Fl_Scroll_Tabs::handle(event);
        if (base == 2)
            return base;
        if (pressed != nullptr)
            push_ = pressed;
        return HandleDrag() != 0 ? 1 : base;
    }
    // The pasted text is not read: the tab travels in _dragged_widget, so accepting the event is
    // enough.
    case FL_PASTE:
        return 1;
    case FL_DND_ENTER:
    case FL_DND_DRAG: {
        if (Fl_Scroll_Tabs::handle(event) != 0)
            return 1;
        if (_dragged_widget == nullptr)
            return 1;   // a drag of another kind
        return _drag_source != nullptr && _drag_source->areaId == areaId ? 1 : 0;
    }
    case FL_DND_RELEASE:
        if (Fl_Scroll_Tabs::handle(event) != 0)
            return 1;
        return HandleDropRelease();
    default:
        return Fl_Scroll_Tabs::handle(event);
    }
}

int Fl_Drag_Tabs::HandleDrag()
{
    // The first test stops a second drag from starting while the drag loop is still handling
    // events.
    if (_dragged_widget != nullptr || mode_ == 0 || push_ == nullptr)
        return 0;
    // A drag begins only once the mouse has left the pressed tab, so a click with a slight
    // movement stays a click.
    if (which(Fl::event_x(), Fl::event_y()) == push_)
        return 0;
    sourceArea = static_cast<signed char>(areaId);
    _drag_source = this;
    _dragged_widget = push_;
    push_ = nullptr;
    if (_dragged_widget->parent() == nullptr) {
        std::fputs("_dragged_widget no Parent\n", stderr);
        // Both statics are cleared before this early return; a tab left here would block every
        // later drag at the first test.
        _dragged_widget = nullptr;
        _drag_source = nullptr;
        return 1;
    }
    // The length leaves out the terminating zero: 14 of the array's 15 bytes are copied.
    Fl::copy(kDragText, sizeof(kDragText) - 1, 0, Fl::clipboard_plain_text);
    fl_font(_dragged_widget->labelfont(), _dragged_widget->labelsize());
    // A width of 0 tells fl_measure not to wrap. A label measured as 60 by 14 gets a window of 70
    // by 24.
    int lw = 0;
    int lh = 0;
    fl_measure(_dragged_widget->label() != nullptr ? _dragged_widget->label() : "", lw, lh);
    Fl_Group* current = Fl_Group::current();
    // With no current group, the new window becomes a top-level one instead of a child of whatever
    // group is being built.
    Fl_Group::current(nullptr);
    auto* dragWindow = new Fl_Window(lw + 10, lh + 10);
    dragWindow->border(0);
    auto* box = new Fl_Box(FL_UP_BOX, 0, 0, lw + 10, lh + 10, nullptr);
    box->copy_label(_dragged_widget->label());
    dragWindow->end();
    Fl_Group::current(current);
    dragWindow->show();
    RunDragLoop(dragWindow);
    dragWindow->hide();
    delete dragWindow;
    // A group that took the tab has set _dragged_widget to null during the loop. Without
    // makeWindow neither views nor panels are detached.
    if (_dragged_widget != nullptr && makeWindow != nullptr)
        DropOutside(Fl::event_x_root(), Fl::event_y_root());
    _dragged_widget = nullptr;
    _drag_source = nullptr;
    return 1;
}

void Fl_Drag_Tabs::DropOutside(int screenX, int screenY)
{
    Fl_Widget* tab = _dragged_widget;
    _dragged_widget = nullptr;
    // A tab that is itself a tab group is not detached; it stays where it is.
    if (tab == nullptr || dynamic_cast<Fl_Drag_Tabs*>(tab) != nullptr)
        return;
    // Taken before anything moves: source below may be this very group, and once removed from its
    // parent it has no window to ask for.
    Fl_Window* own = window();
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    if (auto* view = dynamic_cast<PoolGroup*>(tab)) {
        Fl_Group* source = view->parent();
        auto* window = new PoolWindow(screenX, screenY, view->w(), view->h());
        if (source != nullptr)
            source->remove(view);
        view->show();
        window->SetView(view);
        view->position(0, 0);
        KeepOnScreen(*window);
        window->show();
        window->redraw();
        if (source != nullptr && source->children() == 0) {
            if (source->parent() != nullptr)
                source->parent()->remove(source);
            redraw();
            // delete_widget puts the deletion off until the event loop runs, which matters because
            // source may be the group whose handler is still active.
            Fl::delete_widget(source);
        } else if (source != nullptr) {
            if (auto* group = dynamic_cast<Fl_Scroll_Tabs*>(source))
                group->value();
            source->redraw();
        }
    } else {
        Fl_Window* window = makeWindow(screenX, screenY, tab->w(), kPanelWindowHeight, areaId);
        // The title is copied before the next line takes it from the tab. TogglePanel and
        // SyncPanelMark copy it back to the panel later.
        window->copy_label(tab->label());
        tab->label(nullptr);
        if (tab->parent() != nullptr)
            tab->parent()->remove(tab);
        // The top 4 pixels stay free for the window's top bar, which leaves the panel 450 - 4 =
        // 446.
        tab->resize(0, 4, tab->w(), kPanelWindowHeight - 4);
        window->add(tab);
        window->resizable(tab);
        tab->show();
        if (panelWindowCallback != nullptr)
            window->callback(panelWindowCallback);
        KeepOnScreen(*window);
        window->redraw();
        value();
    }
    Fl_Group::current(current);
    // The remaining tabs move into the room the tab left: their window is drawn again whole, not
    // only where the tab's label was. (The newest window is the one just made, not theirs.)
    if (own != nullptr)
        own->redraw();
}

int Fl_Drag_Tabs::HandleDropRelease()
{
    if (_dragged_widget == nullptr)
        return 1;
    // Refusing leaves _dragged_widget set, so the tab is still free to go to DropOutside after the
    // loop.
    if (_drag_source == nullptr || _drag_source->areaId != areaId)
        return 0;
    Fl_Drag_Tabs* source = _drag_source;
    if (stacked_ == 1) {
        delivering_ = true;
        Fl_Widget* panel = which(Fl::event_x(), Fl::event_y());
        delivering_ = false;
        // No panel under the mouse gives null, which move_tab takes as the end.
        move_tab(panel, source);
    } else {
        int cx = 0;
        int cy = 0;
        int cw = 0;
        int ch = 0;
        client_area(cx, cy, cw, ch);
        // Neither this return nor the next clears _dragged_widget: a tab released over the page
        // area, or beside the tabs of a filled group, is treated by HandleDrag as landed on no
        // group.
        if (Fl::event_inside(cx, cy, cw, ch))
            return 1;
        Fl_Widget* tab = which(Fl::event_x(), Fl::event_y());
        if (tab == nullptr && children() > 0)
            return 1;
        move_tab(tab, source);
    }
    // Also reached when move_tab found the tab already in place, so dropping a tab on itself does
    // not detach it.
    _dragged_widget = nullptr;
    return 1;
}

void Fl_Drag_Tabs::move_tab(Fl_Widget* before, Fl_Drag_Tabs* source)
{
    Fl_Widget* tab = _dragged_widget;
    // Nothing to do when the tab would go before itself or is already last. This must be settled
    // before the removal below, which would take away the child that insert needs as its anchor.
    if (tab == nullptr || before == tab || (before == nullptr && children() > 0 && child(children() - 1) == tab))
        return;
    if (source != nullptr) {
        if (source->value() == tab)
            tab->hide();
        source->remove(tab);
        if (source->children() == 0 && source->removeWhenEmpty &&
            dynamic_cast<Fl_Drag_Tabs*>(source->parent()) == nullptr && source->window() != nullptr &&
            source->window() != window()) {
            // The source sits alone in a window of its own: that window goes after this event.
            Fl::add_timeout(0.0, DeleteWindowNow, source->window());
        } else {
            if (source->window() != nullptr)
                source->window()->damage(FL_DAMAGE_ALL, source->x(), source->y(), source->w(), source->h());
            // The test against this keeps a group from removing itself while its own tab is
            // briefly out.
            if (source->children() == 0 && source->removeWhenEmpty && source != this) {
                if (Fl_Group* parent = source->parent()) {
                    // The place is read before the removal, since fill_gap needs the room the
                    // source took up. Inside another tab group no gap is filled.
                    const int gx = source->x();
                    const int gy = source->y();
                    const int gw = source->w();
                    const int gh = source->h();
                    parent->remove(source);
                    if (dynamic_cast<Fl_Drag_Tabs*>(parent) == nullptr)
                        source->fill_gap(parent, gx, gy, gw, gh);
                }
            } else {
                source->value();
            }
        }
    }
    // The anchor is a widget, not an index, so a move within one group needs no correction: with
    // A, B, C, dragging A onto C removes A and inserts it before C, giving B, A, C.
    if (before != nullptr)
        insert(*tab, before);
    else
        add_tab(tab);
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    client_area(cx, cy, cw, ch);
    tab->position(cx, cy);
    if (children() == 1)
        resizable(tab);
    value(tab);
    if (window() != nullptr)
        window()->redraw();
}
