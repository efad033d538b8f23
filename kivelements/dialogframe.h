// dialogframe.h — what every modal dialog shares: placement, the top bar, the modal loop and the OK/ESC keys.
#pragma once

class Fl_Button;
class Fl_Widget;
class Fl_Window;
class KIV_Button_shortcut;

// The main window registers itself; dialogs centre on it. nullptr: no main window (yet).
void SetDialogMainWindow(Fl_Window* window);
Fl_Window* DialogMainWindow();

// The main window's menu bar installs the closer of its open popup menus; dialogs run it first.
void SetPopupMenuCloser(void (*closer)());
// Runs the closer when a main window exists.
void ClosePopupMenus();

enum class DialogPlace {
    OverMainWindow,   // message boxes: centred on the main window both ways
    OnWorkArea,       // other dialogs: horizontally on the main window, vertically on the work area
};
// Without a main window both centre on the screen's work area.
void PlaceDialog(Fl_Window& window, DialogPlace place);

// The 4-pixel bar across the top, added to the group being built.
void AddDialogTopBar(int width);

// Makes the window modal, shows it and runs the event loop until it is hidden; the
// user-interface tick keeps running meanwhile.
void RunModalLoop(Fl_Window& window);

// Enter and keypad Enter, drawn as the default button.
void MakeOkButton(KIV_Button_shortcut& button);
// Escape.
void MakeEscButton(Fl_Button& button);

// A callback that hides the window the widget sits in.
void HideWindowCallback(Fl_Widget* widget, void*);
