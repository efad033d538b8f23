// kivcurvebutton.cpp — draws a curve of points 0..255 and, when editable, sets points by click and drag.
#include "kivelements/kivcurvebutton.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

KIVCurveButton::KIVCurveButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h, nullptr)
{
    box(FL_NO_BOX);
}

void KIVCurveButton::ReservePoints(int n)
{
    // The table never shrinks, so a smaller n leaves it as it is.
    if (n > 0 && points.size() < static_cast<std::size_t>(n))
        points.resize(static_cast<std::size_t>(n), 0);
}

void KIVCurveButton::SetCurve(std::span<const std::uint8_t, kDimmingCurvePoints> table)
{
    ReservePoints(kDimmingCurvePoints);
    std::ranges::copy(table, points.begin());
}

double KIVCurveButton::StepX() const
{
    // There is one gap fewer than points: 26 points in a width of 252 lie 10 pixels apart. The
    // lower bound of 1 avoids dividing by zero for a single point.
    return static_cast<double>(w() - 2) / std::max(pointCount - 1, 1);
}

void KIVCurveButton::draw()
{
    Fl_Button::draw();
    const Fl_Color saved = fl_color();
    fl_color(backColor);
    fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
    // The owner sets pointCount independently of the table, so drawing stops at whichever ends
    // first.
    const int count = std::min(pointCount, static_cast<int>(points.size()));
    if (count > 0) {
        const double dx = StepX();
        const double dy = static_cast<double>(h() - 2) / 255.0;
        auto px = [&](int i) { return x() + 1 + static_cast<int>(i * dx); };
        // Screen y grows downwards, so 255 is drawn at the top and 0 at the bottom; handle()
        // reverses this mapping.
        auto py = [&](int i) { return y() + 1 + (h() - 2) - static_cast<int>(points[static_cast<std::size_t>(i)] * dy); };
        if (markedPoint >= 0 && markedPoint < count) {
            fl_color(markColor);
            fl_yxline(px(markedPoint), y() + 1, y() + h() - 2);
            fl_xyline(x() + 1, py(markedPoint), x() + w() - 2);
        }
        fl_color(curveColor);
        for (int i = 1; i < count; ++i)
            fl_line(px(i - 1), py(i - 1), px(i), py(i));
    }
    fl_color(saved);
}

int KIVCurveButton::handle(int event)
{
    if (!editable || pointCount == 0 || points.empty() || (event != FL_PUSH && event != FL_DRAG))
        return Fl_Button::handle(event);
    const double dx = StepX();
    const int capacity = static_cast<int>(points.size());
    // Half a step is added to choose the nearest point: with 10-pixel steps, 14 pixels in gives
    // point 1 and 15 gives point 2. The clamp is needed because a drag goes on outside the button.
    const int index = std::clamp(static_cast<int>(static_cast<int>(Fl::event_x() + dx / 2 - x() - 1) / dx), 0,
                                 capacity - 1);
    const double perValue = static_cast<double>(h() - 2) / 255.0;
    const int value = std::clamp(static_cast<int>(255 - (Fl::event_y() - y() - 1) / perValue), 0, 255);
    points[static_cast<std::size_t>(index)] = value;
    markedPoint = index;
    // Stored before the callback runs, replacing any user data set earlier. It is a number, not an
    // address: point 3 at value 200 gives 968, which splits again by dividing by 256.
    user_data(reinterpret_cast<void*>(static_cast<fl_intptr_t>(value + 256 * index)));
    do_callback();
    redraw();
    return 1;
}
