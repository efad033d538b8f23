// mainexit.h — the orderly end of the program that every way of quitting goes through.
#pragma once

class Fl_Widget;

// Asks about unsaved changes, stops the bus and the send-request thread, stores the layout and
// ends the process with code 0. Returns only when the user keeps the program running: the
// question was cancelled, or the save they asked for failed or was cancelled.
void mainExit();

// The steps of mainExit up to the end of the process; false when the program keeps running.
bool PrepareExit();

// Removes the template trash folder and, with the clipboard, the module clipboard file; errors are ignored.
void RemoveTemplateScratch(bool clipboard);

namespace MainWindowCommands {
// The main window's callback: only the close request quits, never Escape.
void cb_ignoreEscKeyPressMainWindow(Fl_Widget*, void*);
void cb_quit(Fl_Widget*, void*);
}  // namespace MainWindowCommands
