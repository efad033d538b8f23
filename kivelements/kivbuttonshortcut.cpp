// kivbuttonshortcut.cpp — the dialog push button: a second shortcut and an optional default-button frame.
#include "kivelements/kivbuttonshortcut.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "kivelements/colortheme.h"

int KIV_Button_shortcut::handle(int event)
{
    if (event == FL_SHORTCUT && (when() & FL_WHEN_RELEASE)) {
        // Without a main shortcut FLTK's button already answers the label's underlined letter;
        // answering it here as well would fire the callback twice.
        const bool hit = altShortcut != 0 ? Fl::test_shortcut(static_cast<unsigned>(altShortcut)) != 0
                                          : shortcut() != 0 && test_shortcut() != 0;
        if (hit) {
            do_callback();
            return 1;
        }
    }
    return Fl_Button::handle(event);
}

void KIV_Button_shortcut::draw()
{
    if (type() == FL_HIDDEN_BUTTON)
        return;
    Fl_Button::draw();
    if (!isDefault)
        return;
    const int r = x() + w() - 1;
    const int b = y() + h() - 1;
    fl_color(LightThemeFlag ? fl_rgb_color(2, 192, 255) : fl_rgb_color(255, 217, 0));
    fl_xyline(x() + 2, y(), r - 2);
    fl_xyline(x() + 2, b, r - 2);
    fl_yxline(x(), y() + 2, b - 2);
    fl_yxline(r, y() + 2, b - 2);
    fl_rectf(x(), y(), 2, 2);
    fl_rectf(r - 1, y(), 2, 2);
    fl_rectf(x(), b - 1, 2, 2);
    fl_rectf(r - 1, b - 1, 2, 2);
    fl_color(FL_BACKGROUND_COLOR);   // the outermost pixels round the corners off
    fl_point(x(), y());
    fl_point(r, y());
    fl_point(x(), b);
    fl_point(r, b);
}
