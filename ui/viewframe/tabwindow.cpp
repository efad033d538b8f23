// tabwindow.cpp — windows of their own for tabs dragged out of a tab area: panels, and module views.
#include "ui/viewframe/tabwindow.h"

#include "common/utf8text.h"
#include "ui/viewframe/poolgroup.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

namespace {
constexpr int kBarHeight = 4;
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 150;
}  // namespace

TabWindow::TabWindow(int x, int y, int w, int h, const char* label, int areaId)
    : WholeExposeWindow(x, y, w, h, label), areaId(areaId)
{
    // FLTK reads the non-modal flag when the window is first shown, so it is set here in the
    // constructor.
    set_non_modal();
    // The window is still the current group, so the box becomes its child without add(); end()
    // below stops later widgets from landing here too.
    auto* bar = new Fl_Box(FL_FLAT_BOX, 0, 0, w, kBarHeight, nullptr);
    bar->color(fl_rgb_color(255, 217, 0));
    size_range(kMinWidth, kMinHeight, 0, 0, 0, 0, 0);
    end();
}

TabWindow::~TabWindow() = default;

PoolWindow::PoolWindow(int x, int y, int w, int h) : TabWindow(x, y, w, h, nullptr, 0)
{
    callback(PoolWindowCloseCallback);
}

PoolWindow::~PoolWindow() = default;

void PoolWindow::SetView(PoolGroup* newView)
{
    // Only the first view is adopted; a later call, even with null, just refreshes the title from
    // the view already held.
    if (view == nullptr && newView != nullptr) {
        view = newView;
        add(newView);
    }
    if (view != nullptr)
        copy_label(Utf8Prefix(view->GetTitle(), 99).c_str());
}

bool PoolWindow::CloseIfAllowed(int ask, int answer)
{
    if (view != nullptr) {
        // The view is asked before anything changes, so a refusal leaves window and view as they
        // were.
        if (!view->QuerySave(ask, answer))
            return false;
        view->Unpool();
    }
    hide();
    // Deletion waits for the event loop, because handle() or the window callback may still be
    // running on this object.
    Fl::delete_widget(this);
    return true;
}

int PoolWindow::handle(int event)
{
    if (event == FL_KEYUP && Fl::event_key() == FL_Escape) {
        // With the counter at 1, the first release only lowers it to 0 and the second asks to
        // close.
        if (escapeReleasesToIgnore > 0)
            --escapeReleasesToIgnore;
        else
            CloseIfAllowed();
        return 1;
    }
    return TabWindow::handle(event);
}

void PoolWindowCloseCallback(Fl_Widget* window, void*)
{
    if (Fl::event() != FL_CLOSE)
        return;
    if (auto* poolWindow = dynamic_cast<PoolWindow*>(window))
        poolWindow->CloseIfAllowed();
}
