// kivprogressbar.h — a plain percentage bar.
#pragma once

#include <FL/Fl_Box.H>

class KIVProgressBar : public Fl_Box {
public:
    using Fl_Box::Fl_Box;
    void draw() override;

    int percent = 0;   // 0..100
};
