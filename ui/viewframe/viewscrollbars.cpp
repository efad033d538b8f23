// viewscrollbars.cpp — the scroll bars of one module's tab area: a view keeps its design size and scrolls when it is taller or wider than the area.
#include "ui/viewframe/viewscrollbars.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

namespace {

constexpr int kWheelStep = 20;

void SetBar(Fl_Scrollbar& bar, bool needed, int position, int shown, int total)
{
    if (!needed) {
        bar.clear_visible();
        return;
    }
    bar.set_visible();
    // Position, visible length, first value and total length: the bar then runs from 0 to total
    // minus shown, and its slider is sized by shown against total.
    bar.value(position, shown, 0, total);
}

}  // namespace

ViewScrollbars::ViewScrollbars(Fl_Group& area)
    : area_(area), vertical_(0, 0, 0, 0), horizontal_(0, 0, 0, 0)
{
    for (Fl_Scrollbar* bar : {&vertical_, &horizontal_}) {
        bar->clear_visible();
        // A click on a bar leaves the keyboard with the view's field.
        bar->clear_visible_focus();
        bar->linesize(kWheelStep);
        // The bars keep this object's address for their callback, so it must not move while they
        // live.
        bar->callback(cb_scrolled, this);
    }
    horizontal_.type(FL_HORIZONTAL);
}

void ViewScrollbars::Fit(int cx, int cy, int cw, int ch, Fl_Widget* view)
{
    // The same view keeps its scroll offsets when the area is merely resized.
    if (view != view_) {
        view_ = view;
        left_ = 0;
        top_ = 0;
    }
    const int vw = view != nullptr ? view->w() : 0;
    const int vh = view != nullptr ? view->h() : 0;
    const int size = Fl::scrollbar_size();
    // Each bar takes room from the other direction, so the height is tested twice. With bars of
    // 16, an area of 600 by 400 and a view of 610 by 390, the height fits at first, the width does
    // not, and the horizontal bar leaves 384, so both bars show. The width needs no second test:
    // the height's answer can only turn to true when the horizontal bar is already needed.
    bool tall = vh > ch;
    const bool wide = vw > cw - (tall ? size : 0);
    tall = vh > ch - (wide ? size : 0);
    areaX_ = cx;
    areaY_ = cy;
    areaW_ = std::max(0, cw - (tall ? size : 0));
    areaH_ = std::max(0, ch - (wide ? size : 0));
    // After a resize an old offset may lie past the end. A view 610 wide seen through 584 scrolls
    // by at most 26; the inner max keeps the upper bound at 0 when the view is smaller than the
    // area.
    left_ = std::clamp(left_, 0, std::max(0, vw - areaW_));
    top_ = std::clamp(top_, 0, std::max(0, vh - areaH_));
    vertical_.resize(cx + areaW_, cy, size, areaH_);
    horizontal_.resize(cx, cy + areaH_, areaW_, size);
    SetBar(vertical_, tall, top_, areaH_, vh);
    SetBar(horizontal_, wide, left_, areaW_, vw);
    Place();
}

void ViewScrollbars::ViewArea(int& vx, int& vy, int& vw, int& vh) const
{
    vx = areaX_;
    vy = areaY_;
    vw = areaW_;
    vh = areaH_;
}

void ViewScrollbars::Place()
{
    // Scrolling right or down moves the view left or up, so its origin may lie outside the area. A
    // view already in place is not moved again.
    if (view_ != nullptr && (view_->x() != areaX_ - left_ || view_->y() != areaY_ - top_))
        view_->position(areaX_ - left_, areaY_ - top_);
}

void ViewScrollbars::cb_scrolled(Fl_Widget*, void* data)
{
    auto* self = static_cast<ViewScrollbars*>(data);
    self->left_ = self->horizontal_.value();
    self->top_ = self->vertical_.value();
    self->Place();
    self->area_.redraw();
}

bool ViewScrollbars::Handle(int event)
{
    switch (event) {
    case FL_PUSH:
        for (ViewBar* bar : {&vertical_, &horizontal_})
            if (bar->visible() && Fl::event_inside(bar)) {
                // Remembered so that drags and the release reach this bar even when the pointer
                // has left it.
                pushed_ = bar;
                bar->handle(event);
                area_.redraw();
                return true;
            }
        return false;
    case FL_DRAG:
    case FL_RELEASE:
        if (pushed_ == nullptr)
            return false;
        pushed_->handle(event);
        if (event == FL_RELEASE)
            pushed_ = nullptr;
        area_.redraw();
        return true;
    case FL_MOUSEWHEEL:
        // While the vertical bar shows, vertical wheel movement goes to it alone, and its answer
        // is final; otherwise the horizontal bar is offered the event.
        if (vertical_.visible() && Fl::event_dy() != 0)
            return vertical_.handle(event) != 0;
        return horizontal_.visible() && horizontal_.handle(event) != 0;
    default:
        return false;
    }
}

void ViewScrollbars::Draw()
{
    for (ViewBar* bar : {&vertical_, &horizontal_})
        if (bar->visible()) {
            // No group draws these bars, so full damage is set by hand to have them painted
            // completely each time.
            bar->damage(FL_DAMAGE_ALL);
            bar->draw();
            bar->clear_damage();
        }
    // With both bars showing, neither covers the square where they meet, so it is filled with the
    // area's colour.
    if (vertical_.visible() && horizontal_.visible())
        fl_rectf(vertical_.x(), horizontal_.y(), vertical_.w(), horizontal_.h(), area_.color());
}
