// viewdialogscope.cpp — a window a view opens and waits for belongs to the view: when the view goes, the window closes with it.
#include "ui/viewframe/viewdialogscope.h"

#include <algorithm>
#include <vector>

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include "ui/viewframe/poolgroup.h"

namespace {

std::vector<Fl_Window*> ShownModalWindows()
{
    std::vector<Fl_Window*> windows;
    for (Fl_Window* window = Fl::first_window(); window != nullptr; window = Fl::next_window(window))
        if (window->modal())
            windows.push_back(window);
    return windows;
}

// An invisible child of the view; the view deletes it with its other children, and then it
// closes the modal windows that were opened after it.
class DialogCloser : public Fl_Widget {
public:
    DialogCloser() : Fl_Widget(0, 0, 0, 0), before_(ShownModalWindows()) { hide(); }
    ~DialogCloser() override
    {
        if (!armed)
            return;
        for (Fl_Window* window : ShownModalWindows())
            if (std::find(before_.begin(), before_.end(), window) == before_.end())
                window->hide();
    }
    void draw() override {}

    bool armed = true;   // false once the wait ended with the view alive

private:
    std::vector<Fl_Window*> before_;
};

}  // namespace

ViewDialogScope::ViewDialogScope(PoolGroup& view) : view_(view), tracker_(&view), closer_(new DialogCloser)
{
    view.add(closer_);
}

ViewDialogScope::~ViewDialogScope()
{
    if (!ViewLives())
        return;
    static_cast<DialogCloser*>(closer_)->armed = false;
    view_.remove(closer_);
    delete closer_;
}

void ViewDialogScope::IgnoreNextEscape()
{
    if (ViewLives())
        view_.IgnoreNextEscape();
}
