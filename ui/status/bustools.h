// bustools.h — the bus tools of the main window: send one command, module status, analog status, bus diagnosis, the 50/200-step check.
#pragma once

#include <string>

#include "ui/services/toolwindows.h"

class Fl_Window;

// Where the tools start when the user has not chosen: the first selected project-tree item's
// segment and module (its label, null when none is selected), else the own segment's lowest
// module (255 when it has none).
CommandTargetBytes StartCommandTarget(const char* selectedTreeLabel);

// The status tools' windows sit centred on the main window, high up on the screen.
struct ToolWindowPlace {
    int x = 0;
    int y = 0;
};
ToolWindowPlace ToolWindowPosition(const Fl_Window* mainWindow);

// F5: the command editor on the chosen module or group, sending from the program. Online only.
void CommandTool(const char* selectedTreeLabel);
// The command editor sending from the program to the module (segment 0: the own segment) or group.
void OpenFreeCommandEditor(int segment, int module, int group);
// F6 (kind 0) and F7 (kind 1): the module's status window; one per module and kind. Online only.
void StatusTool(int kind, const char* selectedTreeLabel, const Fl_Window* mainWindow);
// The status window of the kind for the module (segment 0: the own segment), brought to the front
// when one is open already; a new one is titled `title` (cut to fit) and registered for updates.
void ShowModuleStatusWindow(int kind, int segment, int module, std::string title, const Fl_Window* mainWindow);
// The title of a module's status or analog status window: the window's name, the segment prefix
// and the module ("Status S5 M20"); segment 0 is the own segment.
std::string ModuleStatusTitle(int kind, int segment, int module);
// F9: the diagnosis window, made once; registered for updates only while connected.
void DiagnosticTool(const Fl_Window* mainWindow);
// The survey of every module's dimming steps. Online only; never blocks.
void FiftyTwoHundredStepsTool();
