// viewcommands.cpp — panel toggles, check-mark sync, read-out progress, theme and language switches.
#include "ui/viewcommands.h"

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "kivelements/colortheme.h"
#include "ui/uitexts.h"
#include "ui/viewframe/dragtabs.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivtoolbar.h"
#include "kivelements/kivtree.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/kit/messageboxes.h"

namespace {

void MarkNewData(const PoolGroup* view)
{
    if (view)
        SetModuleFlags(LiveModel(), view->segment, view->module, ModuleFlag::kNewData);
}

// Every open module view, docked or detached, is told its module has new data.
void MarkOpenViewsForReload(KIVTabs* moduleArea)
{
    if (moduleArea) {
        for (int i = 0; i < moduleArea->children(); ++i) {
            auto* moduleGroup = dynamic_cast<KIVTabs*>(moduleArea->child(i));
            for (int j = 0; moduleGroup && j < moduleGroup->children(); ++j)
                MarkNewData(dynamic_cast<PoolGroup*>(moduleGroup->child(j)));
        }
    }
    for (const PoolEntry& entry : ViewPool())
        MarkNewData(entry.view);
}

// A panel's own window that no longer holds its panel (child 0 is its top bar) goes.
void DropEmptyPanelWindow(Fl_Group* holder)
{
    auto* window = dynamic_cast<TabWindow*>(holder);
    if (window == nullptr || window->children() > 1)
        return;
    window->hide();
    Fl::delete_widget(window);
}

}  // namespace

void TogglePanel(Fl_Widget& panel, bool marked, Fl_Drag_Tabs& panelArea)
{
    if (marked) {
        Fl_Group* holder = panel.parent();
        panelArea.add_tab(&panel);
        panel.show();
        DropEmptyPanelWindow(holder);
        return;
    }
    panel.hide();
    Fl_Group* holder = panel.parent();
    if (!holder)
        return;
    if (holder->label())
        panel.copy_label(holder->label());
    holder->remove(panel);
    holder->do_callback(holder, holder->user_data());
    DropEmptyPanelWindow(holder);
}

void SyncPanelMark(Fl_Widget& widget, MenuCommand* toggle, Fl_Menu_& menu)
{
    if (auto* window = dynamic_cast<TabWindow*>(&widget)) {
        if (window->children() > 1) {
            Fl_Widget* panel = window->child(1);   // child 0 is the window's top bar
            if (window->label())
                panel->copy_label(window->label());
            panel->hide();
        }
        window->hide();
    }
    if (!toggle)
        return;
    const int entry = FindMenuEntry(menu, toggle, 0);
    if (entry < 0) {
        FILE_LOG->warn("NoMenuEntryForPanel {}", widget.label() ? widget.label() : "");
        return;
    }
    if (widget.visible())
        menu.mode(entry, menu.mode(entry) | FL_MENU_VALUE);
    else
        menu.mode(entry, menu.mode(entry) & ~FL_MENU_VALUE);
}

void SetReadOutProgress(bool show, Fl_Widget* projectTree)
{
    Settings().projectTreeShowProgress = show;
    (void)Settings().Write();
    if (projectTree)
        projectTree->redraw();
}

void SwitchTheme(int theme, const ThemedParts& parts)
{
    Fl_Image* oldOffline = GetThemedIcon(kIconOffline);
    // A dark theme needs the second application to bring the frame box types up to date.
    const bool applied = ApplyColorTheme(theme);
    if (ApplyColorTheme(theme) && applied) {
        Settings().theme = theme;
        (void)Settings().Write();
    }
    if (parts.projectTree) {
        parts.projectTree->ApplyTheme();
        Ui().RebuildProjectTree();
    }
    for (KIVToolBar* bar : parts.toolBars)
        if (bar)
            bar->UpdateIcons();
    if (parts.templateTree) {
        parts.templateTree->ApplyTheme();
        parts.templateTree->redraw();
    }
    // The online button tells offline from online by its picture: only the offline one changes.
    if (parts.onlineButton && parts.onlineButton->image() == oldOffline) {
        parts.onlineButton->image(GetThemedIcon(kIconOffline));
        parts.onlineButton->redraw();
    }
    MarkOpenViewsForReload(parts.moduleArea);
    if (parts.moduleArea)
        parts.moduleArea->refreshAllTabs(-1, -1);
    RefreshOpenPoolWindows(-1, -1);
    ClearAllPgNewData();
}

void SwitchLanguage(const char* code)
{
    // The texts change at the next start; the views' edits are settled before the user restarts.
    if (!code || !QuerySaveChangedViews())
        return;
    Settings().language = code;
    (void)Settings().Write();
    ShowMessageBox(kInformationBox, LangText(Text::kLanguageAppliesFromNextStartOf));
}
