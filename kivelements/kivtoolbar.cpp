// kivtoolbar.cpp — a row of theme icon buttons that swap their pictures after a theme change.
#include "kivelements/kivtoolbar.h"

#include <FL/Fl_Image.H>

#include "kivelements/iconset.h"

KIVToolBar::KIVToolBar(int x, int y, int w, int h) : Fl_Pack(x, y, w, h)
{
    type(Fl_Pack::HORIZONTAL);
    box(FL_NO_BOX);
    spacing(0);
}

KIVIconButton* KIVToolBar::AddButton(int pair, const char* tooltip, Fl_Callback* cb, void* data)
{
    Fl_Group* previous = Fl_Group::current();
    begin();
    Fl_Image* icon = GetThemedIcon(pair);
    const bool hasIcon = icon != nullptr && icon->w() > 0;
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
