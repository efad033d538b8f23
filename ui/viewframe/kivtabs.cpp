// kivtabs.cpp — the program's tab areas: the module area with one view group per module, and the stacked panel area.
#include "ui/viewframe/kivtabs.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "database/allmoduledata.h"
#include "database/modelflags.h"
#include "database/segmentdata.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/previewview.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewscrollbars.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

// Runs nested tab areas: in the module area an outer KIVTabs holds an inner one of mode 1 for each
// module, and that holds the module's PoolGroup views. AddView finds the module's tab by its label
// or creates it, then AddToInnerTab files, places and selects the view. Only mode 1 creates
// scrollbars_, so a null pointer there marks the other modes. FitShownView brings view and bars in
// line before drawing, after a move and before ViewArea answers. Detached windows return through
// DockWindow.
constexpr std::size_t kTabLabelBytes = 44;
constexpr Fl_Font kPreviewFont = 3;   // bold italic
constexpr int kDockInset = 10;
constexpr int kDockZoneHeight = 50;

bool Matches(int wanted, int value) { return wanted == -1 || wanted == value; }

// Looks at the first child only, since AddView files views by module label and one tab thus stands
// for one module. An empty tab matches nothing; a first child that is not a PoolGroup matches any
// address.
bool GroupMatches(Fl_Group* group, int segment, int module)
{
    if (group->children() == 0)
        return false;
    auto* first = dynamic_cast<PoolGroup*>(group->child(0));
    return first == nullptr || (Matches(segment, first->segment) && Matches(module, first->module));
}

// The module part of a label; a single-segment installation (placeholder coupler in segment 5)
// names its modules without the segment only when the segment flag allows it.
std::string LabelFor(int segment, int module, bool honourPlaceholder)
{
    const int segments = GetSegmentIdsLocked(LiveModel(), 0);
    if (honourPlaceholder && segment == kFirstSegmentId && segments > 0 &&
        QuerySegmentFlags(segment, SegmentFlag::kPlaceholderCoupler) != 0)
        return fmt::format("M{}", module);
    // With two segments, module 12 of segment 6 reads "S6 M12"; with a single one it reads "M12".
    if (segments > 1)
        return fmt::format("S{} M{}", segment, module);
    return fmt::format("M{}", module);
}

}  // namespace

KIVTabs::KIVTabs(int x, int y, int w, int h, int mode, int stacked, const char* label)
    : Fl_Drag_Tabs(x, y, w, h, mode, stacked, label)
{
    selection_color(fl_rgb_color(255, 217, 0));
    maxTabWidth = 100;
    if (mode <= 0)
        WatchForDocking(this, true);
    if (mode == 1) {
        // The FLTK group constructor has made this area the current group, so widgets created now
        // would become its children and show up as tabs. Building without a current group keeps
        // the bars out.
        Fl_Group* building = Fl_Group::current();
        Fl_Group::current(nullptr);
        scrollbars_ = std::make_unique<ViewScrollbars>(*this);
        Fl_Group::current(building);
    }
}

KIVTabs::~KIVTabs() { WatchForDocking(this, false); }

void KIVTabs::draw()
{
    // Fitted before the base draws, so the shown view is painted at its scrolled place rather than
    // where it last stood.
    FitShownView();
    Fl_Drag_Tabs::draw();
    if (scrollbars_ != nullptr)
        scrollbars_->Draw();
    DrawDockHint();
}

void KIVTabs::FitShownView()
{
    if (scrollbars_ == nullptr)
        return;
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    client_area(cx, cy, cw, ch);
    scrollbars_->Fit(cx, cy, cw, ch, children() > 0 ? value() : nullptr);
}

void KIVTabs::ViewArea(int& vx, int& vy, int& vw, int& vh)
{
    if (scrollbars_ == nullptr) {
        client_area(vx, vy, vw, vh);
        return;
    }
    FitShownView();
    scrollbars_->ViewArea(vx, vy, vw, vh);
}

Fl_Scrollbar* KIVTabs::ViewScrollbar(bool vertical)
{
    if (scrollbars_ == nullptr)
        return nullptr;
    // A bar's range and visibility depend on the shown view and the present size, so both are
    // brought up to date before the bar is handed out.
    FitShownView();
    return &scrollbars_->Bar(vertical);
}

void KIVTabs::content_box(int& cx, int& cy, int& cw, int& ch)
{
    if (scrollbars_ != nullptr)
        scrollbars_->ViewArea(cx, cy, cw, ch);
    else
        Fl_Drag_Tabs::content_box(cx, cy, cw, ch);
}

std::string KIVTabs::ModuleTabLabel(int segment, int module) { return LabelFor(segment, module, true); }

// The limit counts characters, not bytes: count rises once per character, so 44 two-byte
// characters keep all 88 bytes. The star is added after the cut and is therefore never lost to a
// long title.
std::string KIVTabs::ViewTabLabel(const std::string& title, bool changed)
{
    std::size_t end = 0;
    std::size_t count = 0;
    // Whole UTF-8 characters only, so a cut never leaves half a character behind.
    while (end < title.size() && count < kTabLabelBytes) {
        std::size_t next = end + 1;
        // Bytes of the form 10xxxxxx continue a character. For "ü", 0xC3 0xBC, the second byte
        // masked with 0xC0 gives 0x80, so next moves from 1 to 2 and both bytes count once.
        while (next < title.size() && (static_cast<unsigned char>(title[next]) & 0xC0) == 0x80)
            ++next;
        end = next;
        ++count;
    }
    return title.substr(0, end) + (changed ? "*" : "");
}

// Climbs while the direct parent is a KIVTabs; called on the outer area itself, it returns that
// area. Methods that scan module tabs start here, so they also work when called on an inner area.
KIVTabs* KIVTabs::Outermost()
{
    KIVTabs* outer = this;
    while (auto* up = dynamic_cast<KIVTabs*>(outer->parent()))
        outer = up;
    return outer;
}

int KIVTabs::handle(int event)
{
    if (scrollbars_ != nullptr) {
        // The bars lie over the view's edge: they answer first, the wheel only what the view leaves.
        if (event != FL_MOUSEWHEEL && scrollbars_->Handle(event))
            return 1;
        if (event == FL_MOUSEWHEEL)
            return Fl_Drag_Tabs::handle(event) != 0 || scrollbars_->Handle(event) ? 1 : 0;
    }
    if (event == FL_DND_RELEASE)
        if (Fl_Window* first = Fl::first_window())
            first->cursor(FL_CURSOR_DEFAULT);
    return Fl_Drag_Tabs::handle(event);
}

void KIVTabs::resize(int nx, int ny, int nw, int nh)
{
    // Mode 0 and the stacked area let FLTK resize their children along with them.
    if (mode_ <= 0) {
        Fl_Group::resize(nx, ny, nw, nh);
        return;
    }
    if (mode_ != 1)
        return;
    // A module's views keep their size: they are moved, never stretched.
    Fl_Widget::resize(nx, ny, nw, nh);
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    client_area(cx, cy, cw, ch);
    // Hidden views are moved too, so they stand right when their tab is chosen. The loop puts the
    // shown view at the unscrolled corner, which is why FitShownView has to come last.
    for (int i = 0; i < children(); ++i)
        child(i)->position(cx, cy);
    FitShownView();
}

void KIVTabs::add_tab(Fl_Widget* tab)
{
    add(tab);
    if (window() != nullptr)
        window()->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
}

void KIVTabs::AddView(PoolGroup* view, int preview)
{
    const std::string label = ModuleTabLabel(view->segment, view->module);
    if (children() == 0) {
        clear();
        resizable(this);
    }
    // A module that already has a tab gets the view added there, and the method returns before
    // preview is looked at: only a newly made module tab can become the preview.
    for (int i = 0; i < children(); ++i)
        if (child(i)->label() != nullptr && label == child(i)->label()) {
            AddToInnerTab(i, view->title, view);
            return;
        }
    Fl_Group* current = Fl_Group::current();
    // Keeps the new area from being added to whatever group is being built; add below files it
    // explicitly, and the former current group is restored at the end.
    Fl_Group::current(nullptr);
    auto* group = new KIVTabs(x(), y(), w(), h(), 1, 0);
    group->end();
    group->copy_label(label.c_str());
    group->box(FL_BORDER_BOX);
    group->maxTabWidth = 200;
    add(group);
    value(group);
    // find gives the index only once the group has been added, so add has to come first.
    AddToInnerTab(find(group), view->title, view);
    if (preview != 0) {
        // The old preview has to be fetched before SetPreviewView replaces it. Its tab is closed
        // only if it holds nothing else, and with the ask argument set to 1.
        if (PoolGroup* old = PreviewView(); old != nullptr && old != view) {
            auto* oldGroup = dynamic_cast<KIVTabs*>(old->parent());
            if (oldGroup != nullptr && oldGroup->children() == 1)
                oldGroup->CloseTab(old, 1, 0);
        }
        SetPreviewView(view);
        // Set after AddToInnerTab, which resets font and label type to normal and would wipe out
        // the preview look.
        group->labelfont(kPreviewFont);
        group->labeltype(FL_SHADOW_LABEL);
    }
    Fl_Group::current(current);
}

// The index is that of a module tab in this area, not of a view. A child that is not a KIVTabs is
// left alone and the view is not filed.
void KIVTabs::AddToInnerTab(int index, const std::string& title, PoolGroup* view)
{
    auto* group = dynamic_cast<KIVTabs*>(child(index));
    if (group == nullptr)
        return;
    view->copy_label(ViewTabLabel(title, view->changed).c_str());
    group->add(view);
    // A module tab stops looking like a preview as soon as a view is filed under it again.
    group->labelfont(FL_HELVETICA);
    group->labeltype(FL_NORMAL_LABEL);
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    group->client_area(cx, cy, cw, ch);
    // Only the position is set, so the view keeps the size it was built with; FitShownView below
    // then deals with one larger than the area.
    view->position(cx, cy);
    value(group);
    group->value(view);
    group->FitShownView();
    // Sent straight to the view, this makes it the current view and selects its module in the
    // tree, as PoolGroup::handle does for a focus event, without waiting for a click.
    view->handle(FL_FOCUS);
    if (window() != nullptr)
        window()->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
}

void KIVTabs::SelectView(PoolGroup* view)
{
    KIVTabs* outer = Outermost();
    const std::string label = LabelFor(view->segment, view->module, false);
    for (int i = 0; i < outer->children(); ++i) {
        auto* group = dynamic_cast<KIVTabs*>(outer->child(i));
        if (group == nullptr || group->children() == 0 || group->label() == nullptr || label != group->label())
            continue;
        // find returns children() for a widget it does not hold, so a tab with the right label but
        // without this view is passed over.
        if (group->find(view) == group->children())
            continue;
        if (outer->value() != group)
            outer->value(group);
        group->value(view);
        return;
    }
}

void KIVTabs::ClearPreview(PoolGroup* view)
{
    if (view == nullptr || view != PreviewView())
        return;
    // The view is filed again under its own module label, which exists already, so AddView only
    // resets the tab's look and selects the view.
    ForgetPreview();
    Outermost()->AddView(view, 0);
}

void KIVTabs::DropOutside(int screenX, int screenY)
{
    if (auto* view = dynamic_cast<PoolGroup*>(_dragged_widget))
        ClearPreview(view);
    Fl_Drag_Tabs::DropOutside(screenX, screenY);
}

void KIVTabs::CloseModuleViews(int segment, int module, bool discard, ViewKind kind)
{
    const int ask = discard ? 0 : 1;
    if (kind == kAllViewKinds) {
        // Each group is asked once; a group that refuses stays and the scan goes on past it.
        std::vector<Fl_Widget*> asked;
        // A successful CloseTab changes the child list, so the index can no longer be relied on
        // and the scan starts over. It ends after a pass that closes nothing; groups already in
        // asked are skipped, so a refusal cannot make it run forever.
        bool again = true;
        while (again) {
            again = false;
            for (int i = 0; i < children(); ++i) {
                auto* group = dynamic_cast<Fl_Group*>(child(i));
                if (group == nullptr || std::find(asked.begin(), asked.end(), group) != asked.end() ||
                    !GroupMatches(group, segment, module))
                    continue;
                asked.push_back(group);
                if (CloseTab(group, ask, discard)) {
                    again = true;
                    break;
                }
            }
        }
        return;
    }
    // Groups and views are collected before anything is closed, because closing changes the child
    // lists that these loops walk by index.
    std::vector<KIVTabs*> groups;
    for (int i = 0; i < children(); ++i)
        if (auto* group = dynamic_cast<KIVTabs*>(child(i)); group != nullptr && GroupMatches(group, segment, module))
            groups.push_back(group);
    for (KIVTabs* group : groups) {
        std::vector<PoolGroup*> views;
        for (int i = 0; i < group->children(); ++i)
            if (auto* view = dynamic_cast<PoolGroup*>(group->child(i)); view != nullptr && view->kind == kind)
                views.push_back(view);
        for (PoolGroup* view : views)
            if (view->parent() == group)
                group->CloseTab(view, ask, discard);
    }
}

void KIVTabs::refreshAllTabs(int segment, int module)
{
    KIVTabs* outer = Outermost();
    for (int i = 0; i < outer->children(); ++i) {
        auto* group = dynamic_cast<Fl_Group*>(outer->child(i));
        if (group == nullptr)
            continue;
        for (int k = 0; k < group->children(); ++k)
            if (auto* view = dynamic_cast<PoolGroup*>(group->child(k));
                view != nullptr && Matches(segment, view->segment) && Matches(module, view->module))
                RefreshViewState(view);
    }
}

bool KIVTabs::DockWindow(TabWindow* detached, int screenX, int screenY)
{
    Fl_Window* main = window();
    if (detached == nullptr || main == nullptr || detached->areaId != areaId)
        return false;
    // The zone is a strip 50 high, inset by 10 from the top and sides, in screen coordinates. With
    // the main window at 100 and the area at x 200, 800 wide, screenX must lie from 310 to 1090,
    // both ends included.
    const int left = main->x_root() + x() + kDockInset;
    const int right = main->x_root() + x() + w() - kDockInset;
    const int top = main->y_root() + y() + kDockInset;
    if (screenX < left || screenX > right || screenY < top || screenY > top + kDockZoneHeight)
        return false;
    if (auto* poolWindow = dynamic_cast<PoolWindow*>(detached)) {
        if (PoolGroup* view = poolWindow->view) {
            // An FLTK group deletes its children with itself, so the view has to leave the window
            // before that is deleted; the window's own pointer is cleared as well.
            poolWindow->remove(view);
            poolWindow->view = nullptr;
            AddView(view, 0);
        }
    } else if (detached->children() > 1) {
        Fl_Widget* content = detached->child(1);
        // A tab shows its widget's label, so the content takes over the window's title.
        content->copy_label(detached->label());
        detached->remove(content);
        add_tab(content);
        value(content);
    }
    detached->hide();
    // Deletion is put off until FLTK's event loop runs again, so a call made from the window's own
    // event handling does not return into a destroyed object.
    Fl::delete_widget(detached);
    redraw();
    return true;
}
