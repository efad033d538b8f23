// helpwindow.h — the program's own window for the help pages, so F1 needs no viewer on the machine.
#pragma once

#include <string>

class Fl_Help_View;

// Shows the page file in the one help window, titled with the page's title; a window already
// open is reused. Over a modal dialog the window is modal itself, so the page can be read,
// scrolled and closed (Escape) while the dialog waits.
void ShowHelpWindow(const std::string& path);
// The view of the help window while it is shown (its page's file, text and window), else null.
Fl_Help_View* ShownHelpView();
void CloseHelpWindow();
