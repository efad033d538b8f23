// mainwindow.h — the program's one top-level window: the main menu, the status strip and the body with its panels.
#pragma once

#include <array>
#include <string>

#include "kivelements/wholeexposewindow.h"
#include "ui/services/mainwindowdoors.h"

class Fl_Box;
class Fl_Group;
class Fl_Menu_Bar;
class Fl_Output;
class Fl_Widget;
class BusMonitor;
class KIVOnlineButton;
class KIVSearch;
class KIVTabs;
class LinePreview;
class MainWindowGroup;
class Messages;
class ProjectTree;
class ProjectTreeHeader;
class TabWindow;
class TemplateTree;
struct WindowGeometry;

// The menu and the strip bind the main window's commands (MainWindowCommands::cb_...), which
// stand below the window and reach it only through its doors.
class MainWindow : public WholeExposeWindow, public MainWindowDoors {
public:
    // Builds the whole window from the stored layout and starts the send-request thread once.
    MainWindow(int x, int y, int w, int h, const char* title);
    // Deletes the module clipboard file and the template trash; the program itself never gets here.
    ~MainWindow() override;

    // Chooses which body column takes the size change before resizing.
    void resize(int x, int y, int w, int h) override;

    // Refills the recent-projects submenu from the settings.
    void UpdateLastProjectsMenu();
    // "*" (or a blank) two characters after the first ':' of the title.
    void SetModifiedMark(bool modified) override;

    // The doors the rooms reach the window through.
    Fl_Window& Window() override { return *this; }
    Fl_Menu_Bar* MenuBar() const override { return menuBar; }
    ProjectTree* Tree() const override { return projectTree; }
    TemplateTree* Templates() const override { return templateTree; }
    BusMonitor* Monitor() const override { return busMonitor; }
    KIVSearch* SearchPanel() const override { return searchPanel; }
    Messages* MessagesPanel() const override { return messages; }
    KIVTabs* PanelArea() const override { return rightTabs; }
    StatusStrip Strip() const override { return {onlineButton, statusBox, statusOutput1, statusOutput2}; }
    void RefreshNow() override;
    void SelectTreeModule(int segment, int module) override;
    void ShowSearchHits(const std::vector<std::pair<int, std::string>>& hits) override;
    void Quit() override;

    // The user data of the recent-projects submenu, the one entry without a callback.
    static constexpr long kRecentProjectsMenu = 1;

    // Members in the order they are built; the toolkit's group hierarchy owns them.
    Fl_Menu_Bar* menuBar = nullptr;
    ProjectTreeHeader* projectTreeHeader = nullptr;   // column header bar over the project tree
    LinePreview* linePreview = nullptr;               // strip continuing the hovered tree row
    ProjectTree* projectTree = nullptr;
    KIVOnlineButton* onlineButton = nullptr;
    Fl_Box* statusBox = nullptr;
    Fl_Output* statusOutput1 = nullptr;
    Fl_Output* statusOutput2 = nullptr;
    MainWindowGroup* body = nullptr;
    Fl_Group* leftGroup = nullptr;
    KIVTabs* moduleTabs = nullptr;
    KIVSearch* searchPanel = nullptr;      // module search results
    KIVTabs* rightTabs = nullptr;
    Messages* messages = nullptr;
    TemplateTree* templateTree = nullptr;
    BusMonitor* busMonitor = nullptr;      // telegram list and recordings

private:
    void AddMainMenu();
    void BuildBody(int w, int h);
    void MakeResizable(Fl_Widget* column);

    // The recent-projects entries: the label with its separators escaped for the menu, and the
    // path as stored, which the entry passes to its callback.
    std::array<std::string, 5> lastProjectLabels_;
    std::array<std::string, 5> lastProjectPaths_;
};

// The one main window; null before main has built it.
MainWindow* MainWindowPtr();
void SetMainWindowPtr(MainWindow* window);

// Re-opens a panel that was detached at the last exit in its own window (not yet shown); null when
// the record does not say detached.
TabWindow* RestorePanelWindow(Fl_Widget* panel, const WindowGeometry& record);
// Hides a right-hand panel and takes it out of its tab area, whose callback then runs.
void HidePanel(Fl_Widget* panel);
// Hides every open popup menu of the program and releases the event grab.
void CloseMainPopupMenus();

// The widths of the body's three columns: project tree, module area and panels.
struct BodyColumns {
    int left = 400;
    int middle = 0;
    int right = 345;
};
// A stored working area decides; otherwise a work area narrower than 1469 pixels gives the tree
// 300 and, in a window narrower than 1369, the module area 720 as far as the panels keep 216.
BodyColumns ComputeBodyColumns(int windowWidth, int workAreaWidth, const WindowGeometry& central);
// The work-area width the window lays its columns out for; 0 (the default) asks the toolkit for
// the main screen's. Tests set the screen they mean.
void SetLayoutWorkAreaWidth(int width);

// The label of a recent-projects entry: every slash and backslash escaped, so the path is one
// entry that shows its separators as they are; cut to fit 390 bytes.
std::string RecentProjectMenuLabel(const std::string& path);
// The title with the modified mark: the character two places after the first ':' becomes '*'
// or a blank; a title without ':' (or too short) comes back unchanged.
std::string TitleWithMark(const std::string& title, bool modified);
