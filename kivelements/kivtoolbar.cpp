// kivtoolbar.cpp — a row of theme icon buttons that swap their pictures after a theme change.
#include "kivelements/kivtoolbar.h"

#include <algorithm>
#include <vector>

#include <FL/Fl_Image.H>

#include "kivelements/iconset.h"

// Builds a row of icon buttons whose pictures come from GetThemedIcon by pair number. AddButton
// keeps the pair in the button, so UpdateIcons can look the picture up again. Fl_Pack lines the
// buttons up until WrapInto places them in rows itself; from then on wrapped_ makes draw leave
// them there.
KIVToolBar::KIVToolBar(int x, int y, int w, int h) : Fl_Pack(x, y, w, h)
{
    type(Fl_Pack::HORIZONTAL);
    box(FL_NO_BOX);
    spacing(0);
}

KIVIconButton* KIVToolBar::AddButton(int pair, const char* tooltip, Fl_Callback* cb, void* data)
{
    // begin makes the bar the current group, so the new button becomes its child; the caller's
    // group is put back at the end.
    Fl_Group* previous = Fl_Group::current();
    begin();
    Fl_Image* icon = GetThemedIcon(pair);
    const bool hasIcon = icon != nullptr && icon->w() > 0;
    // A missing or empty icon gives a button of 26 by 26, the size a 16 pixel icon gets.
    auto* button = new KIVIconButton(0, 0, hasIcon ? icon->w() + 10 : 26, hasIcon ? icon->h() + 10 : 26, pair);
    button->image(icon);
    button->copy_tooltip(tooltip);
    button->callback(cb, data);
    button->box(buttonBox);
    button->when(buttonWhen);
    button->visible_focus(0);
    Fl_Group::current(previous);
    return button;
}

void KIVToolBar::UpdateIcons()
{
    for (int i = 0; i < children(); ++i) {
        if (auto* button = dynamic_cast<KIVIconButton*>(child(i))) {
            button->image(GetThemedIcon(button->iconPair));
            button->redraw();
        }
    }
}

int KIVToolBar::WrapInto(int left, int bottom, int width)
{
    wrapped_ = true;
    // Each shown button's place in its row, and the rows' heights, before the bar knows its top.
    struct Place {
        Fl_Widget* button;
        int x;
        int row;
    };
    std::vector<Place> places;
    std::vector<int> rowHeights{0};
    int rowX = 0;
    int widest = 0;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* button = child(i);
        if (!button->visible())
            continue;
        // An empty row takes a button of any width. Three buttons of 26 with a width of 60 give
        // rows of 52 and 26.
        if (rowX > 0 && rowX + button->w() > width) {
            rowHeights.push_back(0);
            rowX = 0;
        }
        places.push_back({button, rowX, static_cast<int>(rowHeights.size()) - 1});
        rowX += button->w();
        rowHeights.back() = std::max(rowHeights.back(), button->h());
        widest = std::max(widest, rowX);
    }
    std::vector<int> rowTops;
    int height = 0;
    for (const int rowHeight : rowHeights) {
        rowTops.push_back(height);
        height += rowHeight;
    }
    const int top = bottom - height;
    for (const Place& place : places)
        place.button->position(left + place.x, top + rowTops[static_cast<std::size_t>(place.row)]);
    // The group's own resize would also move the buttons just placed.
    Fl_Widget::resize(left, top, widest, height);
    return left + rowX;
}

void KIVToolBar::draw()
{
    if (wrapped_)
        Fl_Group::draw();
    else
        Fl_Pack::draw();
}
