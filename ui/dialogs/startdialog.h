// startdialog.h — the choice at a start without a project file: online, open, recent, offline or quit.
#pragma once

inline constexpr int kStartOpenedProject = 0;
inline constexpr int kStartOnline = 1;
inline constexpr int kStartOffline = 2;

// Comes back until a choice is made; quitting ends the program through the main window's Quit.
int ShowStartDialog();
