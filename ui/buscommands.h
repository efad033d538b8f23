// buscommands.h — the main window's bus commands: connect, disconnect, search, read, cancel, add a segment.
#pragma once

class Fl_Window;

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
