// kivcurvebutton.h — draws a curve of points 0..255 and, when editable, sets points by click and drag.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <FL/Fl_Button.H>

inline constexpr int kDimmingCurvePoints = 26;

class KIVCurveButton : public Fl_Button {
public:
    KIVCurveButton(int x, int y, int w, int h);
    void draw() override;
    // An edit reports value + 256 x index as the callback's user data.
    int handle(int event) override;

    // Grows the point table to n entries, keeping the held points.
    void ReservePoints(int n);
    // Sets points 0..25 from the table; pointCount stays as the owner set it.
    void SetCurve(std::span<const std::uint8_t, kDimmingCurvePoints> table);

    std::vector<int> points;
    int pointCount = 0;   // points shown
    int markedPoint = -1;
    Fl_Color backColor = FL_BLACK;
    Fl_Color curveColor = FL_GREEN;
    Fl_Color markColor = FL_WHITE;
    bool editable = false;

private:
    double StepX() const;
};
