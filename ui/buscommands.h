// buscommands.h — the main window's bus commands: connect, disconnect, scans, reads, cancel, new segment.
#pragma once

#include <string>

class Fl_Widget;
class Fl_Window;

// The main window's commands, which its menu and online button bind; they reach the window
// through its doors. The namespace keeps them apart from the project tree's menu commands.
namespace MainWindowCommands {
void cb_connect(Fl_Widget*, void*);
void cb_disconnect(Fl_Widget*, void*);
// Data 1: search every segment; data 0: only the segments the project knows.
void cb_searchModules(Fl_Widget*, void*);
void cb_readModules(Fl_Widget*, void*);
void cb_readLightScenes(Fl_Widget*, void*);
void cb_cancel(Fl_Widget*, void*);
void cb_addSegment(Fl_Widget*, void*);
// The online button: connects when offline, else disconnects.
void cb_indicator(Fl_Widget*, void*);
}  // namespace MainWindowCommands

// Makes the first scan entry and the read entry of the main menu active or inactive; their other
// flags stay.
void EnableBusMenuEntries(bool on);

// The connect dialog, made on first use at the main window's centre and kept on the screen,
// then shown; its adapter list is filled just after it appears. Nothing while connected.
void OpenConnectDialog(const Fl_Window* mainWindow);
// Breaks off the bus job, ends the session and shows the offline state.
void DisconnectFromBus();
// Starts the module search of every segment (allSegments) or of the known ones. Offline it
// opens the connect dialog only; while a scan or clearing runs it does nothing.
void SearchModules(bool allSegments, const Fl_Window* mainWindow);
// Reads every module, or every module's light scenes; offline they open the connect dialog.
void ReadAllModules(const Fl_Window* mainWindow);
void ReadAllLightScenes(const Fl_Window* mainWindow);
// Breaks off the running bus job; offline it still resets the online state and the scan marks.
void CancelBusJob();
// Asks for a new segment and creates it with a placeholder coupler carrying its name and comment.
void AddSegmentToProject();

// The online button's tooltip while offline: the name of the menu entry that connects.
std::string OfflineButtonTooltip();
