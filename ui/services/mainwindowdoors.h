// mainwindowdoors.h — the named doors through which the rooms reach the main window's parts,
// without knowing the main window; the main window opens them once it is built.
#pragma once

#include <string>
#include <utility>
#include <vector>

class BusMonitor;
class Fl_Box;
class Fl_Menu_Bar;
class Fl_Output;
class Fl_Window;
class KIVOnlineButton;
class KIVSearch;
class KIVTabs;
class Messages;
class ProjectTree;
class TemplateTree;

// The strip beside the menu: the online button, the word for the bus state, and the lines of the
// segments counted and of the traffic.
struct StatusStrip {
    KIVOnlineButton* onlineButton = nullptr;
    Fl_Box* stateWord = nullptr;
    Fl_Output* segmentLine = nullptr;
    Fl_Output* trafficLine = nullptr;
};

// What the main window offers the rooms; a part that is not built yet is null.
class MainWindowDoors {
public:
    virtual ~MainWindowDoors() = default;
    virtual Fl_Window& Window() = 0;
    virtual Fl_Menu_Bar* MenuBar() const = 0;
    virtual ProjectTree* Tree() const = 0;
    virtual TemplateTree* Templates() const = 0;
    virtual BusMonitor* Monitor() const = 0;
    virtual KIVSearch* SearchPanel() const = 0;
    virtual Messages* MessagesPanel() const = 0;
    // The right-hand tab area the messages, the templates and the bus monitor dock in.
    virtual KIVTabs* PanelArea() const = 0;
    virtual StatusStrip Strip() const = 0;
    // "*" (or a blank) in the title for a project with (without) unsaved changes.
    virtual void SetModifiedMark(bool modified) = 0;
    // The tick's pass over the window, at once.
    virtual void RefreshNow() = 0;
    // Selects the module's row in the project tree.
    virtual void SelectTreeModule(int segment, int module) = 0;
    // Lists search hits (result page, line) on their pages and shows the new lines.
    virtual void ShowSearchHits(const std::vector<std::pair<int, std::string>>& hits) = 0;
    // The orderly end of the program; returns only when the user keeps it running.
    virtual void Quit() = 0;
};

// The main window in place now; null before it is built and after it is gone.
MainWindowDoors* MainDoors();
void SetMainWindowDoors(MainWindowDoors* doors);

// The doors by name; each does nothing (or gives null) without a main window.
Fl_Window* MainWindowWidget();
TemplateTree* MainTemplateTree();
KIVSearch* MainSearchPanel();
Fl_Menu_Bar* MainMenuBar();
void MarkMainWindowModified();
void RefreshMainWindowNow();
void QuitProgram();
