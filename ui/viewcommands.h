// viewcommands.h — the view menu: panel toggles and their check marks, read-out progress, colour theme and language.
#pragma once

#include <vector>

#include "ui/menuentries.h"

class Fl_Drag_Tabs;
class Fl_Menu_;
class Fl_Widget;
class KIVOnlineButton;
class KIVTabs;
class KIVToolBar;
class KIVTree;

// Marked: the panel goes to the end of the right-hand panel area and shows. Unmarked: it hides,
// keeps the title of the window it sat in and leaves it; that window's callback then follows.
void TogglePanel(Fl_Widget& panel, bool marked, Fl_Drag_Tabs& panelArea);

// What the panel area and the detached panel windows do when they call back. A detached window
// hides with its panel, which keeps the window's title; the View/Panels entry whose command is
// `toggle` gets the check mark while the widget is visible. The entry is found by its command, so
// a translated title never decides it; no command, or a menu without its entry, changes no mark.
void SyncPanelMark(Fl_Widget& widget, MenuCommand* toggle, Fl_Menu_& menu);

// Stores the read-out progress setting and redraws the tree.
void SetReadOutProgress(bool show, Fl_Widget* projectTree);

// What a theme change repaints.
struct ThemedParts {
    KIVTree* projectTree = nullptr;
    KIVTree* templateTree = nullptr;
    std::vector<KIVToolBar*> toolBars;   // of the bus monitor and the messages panel
    KIVOnlineButton* onlineButton = nullptr;
    KIVTabs* moduleArea = nullptr;
};
// Applies the theme (1 light, 0 dark), stores it, gives every part its icons and reloads every
// unchanged module view in the new colours. An offline button takes the new offline picture.
void SwitchTheme(int theme, const ThemedParts& parts);

// Stores the language for the next start and says so; the texts loaded now stay.
void SwitchLanguage(const char* code);
