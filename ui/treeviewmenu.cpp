// treeviewmenu.cpp — the project tree's view-menu entries: they store the choice; the tree follows on its next rebuild.
#include "ui/treeviewmenu.h"

#include <FL/Fl_Menu_.H>

#include "common/logging.h"
#include "common/settingsinifile.h"

void cb_viewChanged(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_viewChanged");
    Settings().projectTreeViewMode = static_cast<int>(reinterpret_cast<long>(data));
}

void cb_colChanged(Fl_Widget* widget, void* data)
{
    FILE_LOG->info("cb_colChanged");
    auto* menu = dynamic_cast<Fl_Menu_*>(widget);
    const Fl_Menu_Item* item = menu != nullptr ? menu->mvalue() : nullptr;
    if (item == nullptr)
        return;
    SettingsIniFile& s = Settings();
    int* column = nullptr;
    switch (reinterpret_cast<long>(data)) {
    case 1: column = &s.columnType; break;
    case 2: column = &s.columnComment; break;
    case 3: column = &s.columnPort; break;
    default: return;
    }
    // The width is kept while the column is off: the sign says whether it is shown.
    const bool on = item->value() != 0;
    if ((*column >= 0) != on)
        *column = ~*column;
}
