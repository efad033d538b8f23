// dialogframe.cpp — placement, top bar and modal loop shared by the dialogs.
#include "kivelements/dialogframe.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/screenplace.h"

namespace {

// Holds the behaviour dialogs share, around two pointers registered from outside: the main window
// and the closer of its popup menus. A dialog is positioned first and then handed to RunModalLoop,
// which returns once something, such as HideWindowCallback, hides the window. Neither pointer is
// owned here, and both may be null.
Fl_Window* mainWindow = nullptr;
void (*popupCloser)() = nullptr;

}  // namespace

void SetDialogMainWindow(Fl_Window* window)
{
    mainWindow = window;
}

Fl_Window* DialogMainWindow()
{
    return mainWindow;
}

void SetPopupMenuCloser(void (*closer)())
{
    popupCloser = closer;
}

void ClosePopupMenus()
{
    if (mainWindow && popupCloser)
        popupCloser();
}

void PlaceDialog(Fl_Window& window, DialogPlace place)
{
    int areaX = 0;
    int areaY = 0;
    int areaW = 0;
    int areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH);
    int x = (areaW - window.w()) / 2;
    int y = (areaH - window.h()) / 2;
    if (mainWindow) {
        // A main window at x 100 and 800 wide puts a 300 wide dialog at 100 + 400 - 150 = 350.
        x = mainWindow->x() + mainWindow->w() / 2 - window.w() / 2;
        if (place == DialogPlace::OverMainWindow)
            y = mainWindow->y() + mainWindow->h() / 2 - window.h() / 2;
    }
    window.position(x, y);
    // Comes last because centring on a main window near an edge can give coordinates outside the
    // screen.
    KeepOnScreen(window);
}

void AddDialogTopBar(int width)
{
    auto* bar = new Fl_Box(0, 0, width, 4);
    bar->box(FL_FLAT_BOX);
    bar->color(fl_rgb_color(255, 217, 0));
}

void RunModalLoop(Fl_Window& window)
{
    // The modal flag has to be set before the window is shown to take effect.
    window.set_modal();
    window.show();
    // Hiding does not destroy the window, so the caller can still read results from it afterwards.
    while (window.shown())
        Fl::wait();
}

void MakeOkButton(KIV_Button_shortcut& button)
{
    button.shortcut(FL_Enter);
    button.altShortcut = FL_KP_Enter;
    button.isDefault = true;
}

void MakeEscButton(Fl_Button& button)
{
    button.shortcut(FL_Escape);
}

void HideWindowCallback(Fl_Widget* widget, void*)
{
    if (Fl_Window* window = widget->window())
        window->hide();
}
