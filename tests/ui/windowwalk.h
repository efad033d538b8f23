// windowwalk.h — opens every kind of window the assembled program shows, in a chosen language and
// theme, hands each to a visitor and closes it again: the tests that check what every window shows
// walk through this.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/windowgeometry.h"
#include "tests/ui/assembledprogram.h"

class Fl_Group;
class Fl_Window;

// The language (a shipped text file) and the theme a walk runs in.
struct WalkLook {
    const char* language;
    int theme;
};
std::string LookName(const WalkLook& look);
void PrintTo(const WalkLook& look, std::ostream* out);
// English and German, each in the light and the dark theme.
extern const WalkLook kWalkLooks[4];
// A test name part for the look ("ENGLight").
std::string LookTestName(const WalkLook& look);

// The screen the program starts on, as wide and high as the main window it fills; zero: the test
// display, on which the program starts as it does on a large screen.
struct WalkScreen {
    int width = 0;
    int height = 0;
};

// One window on the walk as the visitor gets it, shown and drawn.
struct WalkStop {
    std::string name;          // what the window is ("key view in the module area")
    Fl_Window& window;
    Fl_Group* view = nullptr;  // the module view the window shows, when it shows one
};
using WindowVisitor = std::function<void(const WalkStop&)>;

// The assembled program on a project with a module for every view kind. Each walk opens its
// windows through the program's own paths (the menu, the view registry, the dialogs' own
// functions), visits each once it is shown and closes it before the next; the program is left as
// the walk found it.
class WindowWalk : public AssembledProgram {
protected:
    void TearDown() override;

    // Starts the program in the look with the project open, on the screen given.
    void StartIn(const WalkLook& look, WalkScreen screen = {});

    // The main window at 1024 x 700 and at 1600 x 1000, its traffic line showing the widest figures
    // and the bus monitor a long recording name.
    void WalkMainWindow(const WindowVisitor& visit);
    // Every registered view kind in front of the module area, then dragged out into a window of
    // its own.
    void WalkViews(const WindowVisitor& visit);
    // Every dialog and tool window, as the program opens it.
    void WalkDialogs(const WindowVisitor& visit);
    // All three walks.
    void WalkAll(const WindowVisitor& visit);

private:
    // The settings a start on a given screen changes, as they were before.
    struct StoredLayout {
        bool saveFormSizes;
        WindowGeometry central;
        WindowGeometry main;
    };
    std::optional<StoredLayout> storedLayout_;
};
