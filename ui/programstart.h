// programstart.h — bringing the program up: services in order, the main window, the command line and the event loop.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/userinterface.h"
#include "platform/userfolders.h"

struct StartGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The main window's place: the stored one when layouts are kept, else the main screen's work area
// less 40 by 100; a left or top edge off the screen that holds the centre is pulled onto it.
StartGeometry MainWindowStartGeometry();
// The same for a given main-screen work area and the screens of the desktop.
StartGeometry MainWindowStartGeometry(const ScreenArea& workArea, const std::vector<ScreenArea>& screens);

// Handles the one command-line argument: a project file ("kve" in any case, or "kve.backup"
// exactly) starts loading as a long job beside the shown window; a recording ("bmo") loads into
// the bus monitor; anything else is ignored. True when a project load started or a recording loaded.
bool OpenStartArgument(const std::string& argument);

// Acts on the start dialog's choice: going online or starting an offline installation.
void ApplyStartChoice(int choice);

class MainWindow;

// The first argument that starts the program on its main window without the start dialog and
// without a project, as after choosing nothing there.
inline constexpr std::string_view kNoStartDialogArgument = "--no-start-dialog";

// Everything up to the event loop: settings, theme, texts, every seam, the main window with its
// panels, the start dialog or the start argument, and the tick. Null when the run ends without a
// main window (the recovery run after a crash). A damaged settings file is kept aside before the
// defaults replace it, a damaged text file gives way to the built-in texts, and the user is told
// of each. The texts and the shipped templates come from the program folder.
MainWindow* StartProgram(int argc, char** argv, const std::filesystem::path& programFolder = ProgramFolder());

// The whole start: StartProgram, then the event loop; returns the event loop's result.
int RunProgram(int argc, char** argv);
