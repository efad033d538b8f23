// kivlabel.cpp — a text label that keeps a button's click.
#include "kivelements/kivlabel.h"

KIVLabel::KIVLabel(int x, int y, int w, int h, const char* label)
    : Fl_Button(x > 3 ? x - 3 : x, y, w, h, nullptr)
{
    copy_label(label);
    box(FL_NO_BOX);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}
