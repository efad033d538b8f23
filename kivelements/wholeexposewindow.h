// wholeexposewindow.h — a double-buffered window that draws itself whole when part of it is exposed.
#pragma once

#include <FL/Fl_Double_Window.H>

// The kit's fields draw their labels beside their boxes. An expose (a pick list or a tooltip
// closing over the window) draws only the widgets whose boxes it reaches: one that reaches just
// a label repaints the ground there without the field that draws it, and cuts the label.
class WholeExposeWindow : public Fl_Double_Window {
public:
    using Fl_Double_Window::Fl_Double_Window;

    void flush() override;
};
