// viewdialogscope.h — a window a view opens and waits for belongs to the view: when the view goes, the window closes with it.
#pragma once

#include <FL/Fl.H>

class Fl_Widget;
class PoolGroup;

// Lives on the stack of view code that opens a modal window and waits for it. Should the view be
// closed meanwhile (the project closes, the module's views close), every modal window opened
// since the scope began closes with it, so the wait ends; the code then asks ViewLives() before
// it touches the view again.
class ViewDialogScope {
public:
    explicit ViewDialogScope(PoolGroup& view);
    ~ViewDialogScope();
    ViewDialogScope(const ViewDialogScope&) = delete;
    ViewDialogScope& operator=(const ViewDialogScope&) = delete;

    bool ViewLives() const { return !tracker_.deleted(); }
    // After a dialog ended with Escape: that Escape must not close the view's window as well.
    // Nothing once the view is gone.
    void IgnoreNextEscape();

private:
    PoolGroup& view_;
    mutable Fl_Widget_Tracker tracker_;   // its deleted() is not const
    Fl_Widget* closer_;   // a child of the view while the view lives
};
