// kivprogressbar.cpp — the bar fills its framed box from the left in green.
#include "kivelements/kivprogressbar.h"

#include <FL/fl_draw.H>

void KIVProgressBar::draw()
{
    box(FL_BORDER_BOX);
    draw_box();
    if (percent != 0)
        fl_rectf(x() + 1, y() + 1, percent * (w() - 2) / 100, h() - 2, FL_GREEN);
}
