// kivimagebutton.cpp — a button with its icon at the left and the label beside it.
#include "kivelements/kivimagebutton.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

void KIVImageButton::draw()
{
    if (type() == FL_HIDDEN_BUTTON)
        return;
    const Fl_Color c = value() ? selection_color() : color();
    draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), c);
    const char* text = label() != nullptr ? label() : "";
    fl_font(labelfont(), labelsize());
    const int textWidth = static_cast<int>(fl_width(text));
    Fl_Image* icon = image();
    const int iconWidth = icon != nullptr ? icon->w() : 0;
    // Without room for both only the text shows, centred.
    const bool fits = iconWidth + 5 + textWidth <= w();
    const int textX = fits ? std::max((w() - textWidth) / 2, iconWidth + 5) : (w() - textWidth) / 2;
    if (fits && icon != nullptr)
        icon->draw(x() + 3, y() + 3);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(text, x() + textX, y() + fl_height());
    if (Fl::focus() == this)
        draw_focus();
}
