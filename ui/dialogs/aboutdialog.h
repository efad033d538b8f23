// aboutdialog.h — the program's logo, version, build date and the configured user name.
#pragma once

#include <FL/Fl_Window.H>

class AboutDialog : public Fl_Window {
public:
    AboutDialog();   // built at (0, 0); the caller places it
    ~AboutDialog() override;
};

// Builds the window, places it, shows it above the main window and waits until it is closed.
void ShowAboutDialog();
