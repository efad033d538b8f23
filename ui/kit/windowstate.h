// windowstate.h — the window manager's maximised state of a top-level window (the toolkit has no maximise of its own).
#pragma once

class Fl_Window;

// True when the window manager shows the window maximised both ways.
bool IsWindowMaximized(Fl_Window* window);
// Asks the window manager to maximise the shown window.
void MaximizeWindow(Fl_Window* window);
