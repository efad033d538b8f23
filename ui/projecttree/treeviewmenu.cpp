// treeviewmenu.cpp — the project tree's view-mode and column choices: the widths of the old layout are kept, the rows built anew.
#include "ui/projecttree/treeviewmenu.h"

#include <cstdint>

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Menu_Item.H>

#include "common/logging.h"
#include "common/settingsinifile.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/treerebuild.h"

namespace {

// The steps after the choice was stored: all rows anew, then everything redrawn.
void RebuildTreeForChoice(ProjectTree& tree)
{
    tree.keepOpen = false;
    tree.ClearRows();
    tree.BuildColumnHeader(false);
    RequestTreeRebuild();
    tree.Refresh();
    tree.redraw();
    if (tree.headerBar != nullptr)
        tree.headerBar->redraw();
    if (Fl_Window* window = MainWindowWidget())
        window->redraw();
}

// The menu bar's view-mode entries follow a choice made in the header's menu.
void MarkViewModeEntries(int mode)
{
    Fl_Menu_Bar* menuBar = MainMenuBar();
    if (menuBar == nullptr)
        return;
    for (int i = 0; i < menuBar->size(); ++i) {
        auto& entry = const_cast<Fl_Menu_Item&>(menuBar->menu()[i]);
        if (entry.callback() != cb_viewChanged)
            continue;
        if (entry.argument() == mode)
            entry.set();
        else
            entry.clear();
    }
}

// The tree before it takes a choice: its widths stored, its segments closed.
ProjectTree* TreeLeavingLayout()
{
    ProjectTree* tree = MainProjectTree();
    if (tree == nullptr)
        return nullptr;
    tree->StoreColumnWidths();
    tree->CollapseAllSegments();
    return tree;
}

}  // namespace

void cb_viewChanged(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_viewChanged");
    const int mode = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    ProjectTree* tree = TreeLeavingLayout();
    Settings().projectTreeViewMode = mode;
    MarkViewModeEntries(mode);
    if (tree == nullptr)
        return;
    tree->viewMode = mode;
    RebuildTreeForChoice(*tree);
}

void cb_colChanged(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_colChanged");
    ProjectTree* tree = TreeLeavingLayout();
    if (tree == nullptr)
        return;
    SettingsIniFile& settings = Settings();
    int* stored = nullptr;
    TreeColumn column = kColumnNr;
    switch (reinterpret_cast<std::intptr_t>(data)) {
    case 1: stored = &settings.columnType; column = kColumnType; break;
    case 2: stored = &settings.columnComment; column = kColumnComment; break;
    case 3: stored = &settings.columnPort; column = kColumnPort; break;
    default: break;
    }
    if (stored != nullptr) {
        // The sign says whether the column shows; the magnitude is its width for showing it again.
        int& setting = tree->columnSettings[static_cast<std::size_t>(column)];
        setting = -setting;
        *stored = setting;
    }
    RebuildTreeForChoice(*tree);
}
