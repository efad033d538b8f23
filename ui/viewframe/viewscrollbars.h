// viewscrollbars.h — the scroll bars of one module's tab area: a view keeps its design size and scrolls when it is taller or wider than the area.
#pragma once

#include <FL/Fl_Scrollbar.H>

class Fl_Group;

// A bar its area draws itself.
class ViewBar : public Fl_Scrollbar {
public:
    using Fl_Scrollbar::Fl_Scrollbar;
    using Fl_Scrollbar::draw;
};

// The bars belong to no group, so the tab area's children stay its tabs; the area draws them and
// hands them its mouse events.
class ViewScrollbars {
public:
    // Made while no group is being built, or the bars would become tabs.
    explicit ViewScrollbars(Fl_Group& area);

    // Fits the bars to the content box for the shown view and moves the view to its scrolled place;
    // another view than the last starts at its top left.
    void Fit(int cx, int cy, int cw, int ch, Fl_Widget* view);
    // The part of the content box the view is seen through: without the bars.
    void ViewArea(int& vx, int& vy, int& vw, int& vh) const;
    // A press, drag or release on a bar, or the mouse wheel: true when the bars took it.
    bool Handle(int event);
    void Draw();
    Fl_Scrollbar& Bar(bool vertical) { return vertical ? vertical_ : horizontal_; }

private:
    static void cb_scrolled(Fl_Widget* bar, void* data);
    void Place();

    Fl_Group& area_;
    ViewBar vertical_;
    ViewBar horizontal_;
    ViewBar* pushed_ = nullptr;
    Fl_Widget* view_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int areaX_ = 0;
    int areaY_ = 0;
    int areaW_ = 0;
    int areaH_ = 0;
};
