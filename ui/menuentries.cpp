// menuentries.cpp — finds a menu entry by its callback and user data.
#include "ui/menuentries.h"

#include <FL/Fl_Menu_.H>

// Walks the menu's flat item array, submenu contents included, skipping the unlabelled items that
// end a submenu; the first match wins, and its index is what the activation call changes.
int FindMenuEntry(const Fl_Menu_& menu, MenuCommand* callback, long number)
{
    const Fl_Menu_Item* items = menu.menu();
    for (int i = 0; items != nullptr && i < menu.size(); ++i)
        if (items[i].label() != nullptr && items[i].callback() == callback && items[i].argument() == number)
            return i;
    return -1;
}

void SetMenuEntryActive(Fl_Menu_& menu, MenuCommand* callback, long number, bool active)
{
    const int index = FindMenuEntry(menu, callback, number);
    // mode() replaces all flags of the entry, including any divider or toggle flag.
    if (index >= 0)
        menu.mode(index, active ? 0 : FL_MENU_INACTIVE);
}
