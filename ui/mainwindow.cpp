// mainwindow.cpp — builds the main window from the stored layout and keeps its menu and title in step.
#include "ui/mainwindow.h"
// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <algorithm>
#include <filesystem>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_RGB_Image.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/projectsfolder.h"
#include "common/searchpresetdefaults.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectproperties.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/uitexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivtree.h"
#include "kivelements/mainwindowgroup.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewpool.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/projecttree/componentmenu.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/kit/desktopscreens.h"
#include "ui/kit/filechooser.h"
#include "ui/dialogs/kivsearch.h"
#include "ui/kit/linepreview.h"
#include "ui/buscommands.h"
#include "ui/mainexit.h"
#include "ui/menuentries.h"
#include "ui/services/messages.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/dialogs/searchpreseteditor.h"
#include "ui/dialogs/searchresults.h"
#include "ui/sendrequeststart.h"
#include "ui/toolcommands.h"
#include "ui/uitick.h"

namespace {

// Lays out the menu strip first, then the body with the project tree, module area, search panel
// and right-hand panels, and only after that takes out the panels stored as hidden and hands the
// window to the services that use it. Column widths come from the stored layout or, without one,
// from the window and work-area widths. Later calls keep the recent-projects menu, the title mark
// and the column that absorbs a resize up to date. The pointer below is set through
// SetMainWindowPtr, not by the constructor, and the destructor clears it.
MainWindow* theMainWindow = nullptr;

// FLTK keeps red, green and blue in the upper three bytes and a palette index in the lowest, so
// this is 255, 217, 0.
constexpr Fl_Color kMarkYellow = 0xffd90000;
constexpr int kStripHeight = 30;
constexpr int kTrafficTextSize = 11;
constexpr int kNarrowPanelWidth = 216;   // the panels beside the module area on a small screen
constexpr int kMenuBarMinWidth = 420;
constexpr int kRecentLabelBytes = 390;

int layoutWorkAreaWidth = 0;

// The work area of the main screen: the column defaults depend on how wide it is.
int WorkAreaWidth()
{
    // A width set beforehand wins over the toolkit. BuildBody reads it once, so
    // SetLayoutWorkAreaWidth has to run before the window is constructed.
    if (layoutWorkAreaWidth > 0)
        return layoutWorkAreaWidth;
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h, 0);
    return w;
}

// Where the bar draws the end of its last entry: it starts 6 pixels in and gives each entry its
// label's width and 16 pixels.
int MenuEntriesEnd(const Fl_Menu_Bar& bar)
{
    int end = 6;
    // next() steps over the contents of a submenu, so only the top-level entries that stand in the
    // bar are added up.
    for (const Fl_Menu_Item* item = bar.menu(); item != nullptr && item->text != nullptr; item = item->next())
        end += item->measure(nullptr, &bar) + 16;
    return end;
}

// Messages are saved into the open project's "Messages" folder, else the projects folder.
void ConnectMessagesSaving(Messages& messages)
{
    // The folder is worked out each time it is asked for, so it follows a project opened after the
    // window was built. An empty string means that neither folder could be found.
    messages.saveFolder = [] {
        std::string folder;
        if (!projectProperties.folder.empty() && !projectProperties.name.empty())
            return (std::filesystem::path(projectProperties.folder) / "Messages").string();
        return GetProjectsFolder(folder) ? folder : std::string();
    };
    messages.chooseFile = [](const std::string& start, const std::string& pattern, const std::string& title,
                             std::string& chosen) {
        std::string path = start;
        return ShowFileChooser(path, pattern, title.c_str(), chosen);
    };
}

}  // namespace

MainWindow* MainWindowPtr() { return theMainWindow; }
void SetMainWindowPtr(MainWindow* window)
{
    theMainWindow = window;
    SetMainWindowDoors(window);
}

MainWindow::MainWindow(int x, int y, int w, int h, const char* title) : WholeExposeWindow(x, y, w, h)
{
    copy_label(title);
    if (auto* logo = dynamic_cast<Fl_RGB_Image*>(LogoImage()))
        Fl_Window::default_icon(logo);
    callback(MainWindowCommands::cb_ignoreEscKeyPressMainWindow);

    // A new group becomes the toolkit's current group, so each widget made up to top->end() lands
    // in the strip.
    auto* top = new Fl_Group(0, 0, w, kStripHeight, "topBoxGroup");
    top->labeltype(FL_NO_LABEL);
    auto* bar = new Fl_Box(0, 0, w, 4);
    bar->box(FL_FLAT_BOX);
    bar->color(kMarkYellow);
    menuBar = new Fl_Menu_Bar(0, 4, kMenuBarMinWidth, 26);
    menuBar->box(FL_FLAT_BOX);
    // The entries must exist before MenuEntriesEnd measures them for the strip's start.
    AddMainMenu();
    // The strip's other widgets start where the menu's entries end, which is later in German.
    const int stripX = std::max(kMenuBarMinWidth, MenuEntriesEnd(*menuBar));
    menuBar->size(stripX, menuBar->h());
    onlineButton = new KIVOnlineButton(stripX, 6, 36, 22);
    onlineButton->lastSampleTicks = onlineButton->clock();
    for (auto& sample : onlineButton->samples)
        sample = {0, 100};
    onlineButton->image(GetThemedIcon(kIconOffline));
    onlineButton->color(FL_BACKGROUND_COLOR);
    onlineButton->copy_tooltip(OfflineButtonTooltip().c_str());
    onlineButton->callback(MainWindowCommands::cb_indicator);
    statusBox = new Fl_Box(stripX + 36, 6, 90, 22);
    statusBox->copy_label(LangText(Text::kOffline).c_str());
    statusBox->box(FL_NO_BOX);
    statusBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    statusBox->labelcolor(FL_FOREGROUND_COLOR);
    // Counted from stripX, the button takes 0 to 36, the status text 36 to 126 and this field 130
    // to 300; the traffic line gets the rest.
    statusOutput1 = new Fl_Output(stripX + 130, 4, 170, 26);
    // The traffic line's two lines in a smaller font: a small screen leaves the strip too little
    // room for them side by side.
    statusOutput2 = new Fl_Multiline_Output(stripX + 300, 4, w - stripX - 300, 26);
    statusOutput2->textsize(kTrafficTextSize);
    for (Fl_Output* output : {statusOutput1, statusOutput2}) {
        output->box(FL_FLAT_BOX);
        output->color(FL_BACKGROUND_COLOR);
        // The text cursor takes the window's own colour so that it does not stand out in these
        // display-only fields.
        output->cursor_color(color());
    }
    // Only the traffic line grows with the window; the menu, button and status fields keep their
    // widths.
    top->resizable(statusOutput2);
    top->end();

    BuildBody(w, h);
    end();
    // With the body as the resizable part, the strip keeps its 30 pixels of height and the body
    // takes the rest.
    resizable(body);

    const SettingsIniFile& settings = Settings();
    // Both 0 and -1 count as not hidden. This has to follow BuildBody, because HidePanel takes the
    // panel out of the tab area it was added to.
    if (settings.messages.hidden != 0 && settings.messages.hidden != -1)
        HidePanel(messages);
    if (settings.templates.hidden != 0 && settings.templates.hidden != -1)
        HidePanel(templateTree);
    if (settings.busMonitor.hidden != 0 && settings.busMonitor.hidden != -1)
        HidePanel(busMonitor);

    UpdateLastProjectsMenu();
    InitSearchPresets();
    SetSearchPanelOpener(OpenMainSearchPanel);
    SetDialogMainWindow(this);
    SetPopupMenuCloser(CloseMainPopupMenus);
    SetModuleArea(moduleTabs);
    StartSendRequestThreadOnce();
}

void SetLayoutWorkAreaWidth(int width) { layoutWorkAreaWidth = width; }

BodyColumns ComputeBodyColumns(int windowWidth, int workAreaWidth, const WindowGeometry& central)
{
    // The three widths leave 4 pixels for the two gaps of 2 between the columns: 400 + 345 + 4 =
    // 749.
    BodyColumns c{400, windowWidth - 749, 345};
    if (central.width >= 0) {
        c.middle = central.width;
        // The stored x is where the module area starts, 2 pixels after the tree. Whatever remains
        // right of the module area and its gap goes to the panels, so the columns again add up to
        // the window less 4.
        c.left = central.x - 2;
        c.right = windowWidth - c.middle - central.x - 2;
    } else if (workAreaWidth < 1469) {
        c.left = 300;
        if (windowWidth < 1369) {
            // On a small screen the module area gives way before the panels would vanish.
            c.right = std::max(windowWidth - 1024, kNarrowPanelWidth);
            c.middle = std::min(720, windowWidth - c.left - c.right - 4);
        }
    }
    return c;
}

void MainWindow::BuildBody(int w, int h)
{
    const int bodyHeight = h - kStripHeight;
    const WindowGeometry& central = Settings().centralWorkingArea;
    const auto [left, middle, right] = ComputeBodyColumns(w, WorkAreaWidth(), central);

    body = new MainWindowGroup(0, kStripHeight, w, bodyHeight);
    body->box(FL_EMBOSSED_BOX);
    body->align(FL_ALIGN_INSIDE);

    leftGroup = new Fl_Group(0, kStripHeight, left, bodyHeight);
    // The tree starts 20 pixels down to leave room for the header bar, which is made after it
    // because it takes the tree by reference.
    projectTree = new ProjectTree(0, kStripHeight + 20, left, bodyHeight - 20);
    projectTree->box(FL_THIN_DOWN_BOX);
    projectTree->color(FL_BACKGROUND2_COLOR);
    projectTree->selection_color(kMarkYellow);
    projectTree->showroot(0);
    projectTree->dropOnSelf = true;
    projectTree->unprogrammedMenu = [tree = projectTree](int segment, int module, int x, int y) {
        tree->ShowUnprogrammedMenu(segment, module, x, y);
    };
    projectTree->segmentMenu = [tree = projectTree](int segment, int, int x, int y) {
        tree->ShowSegmentMenu(segment, x, y);
    };
    projectTree->moduleMenu = [tree = projectTree](int segment, int module, int x, int y) {
        tree->ShowModuleMenu(segment, module, x, y);
    };
    projectTree->componentClicked = [](int segment, int module) {
        // Segment and module travel in one pointer-sized number: segment 2, module 5 becomes 517.
        // This relies on module staying below 256.
        cb_changeUnprogID(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(segment * 256 + module)));
    };
    // The header bar is as wide as the tree it heads: wider, it would draw its titles over the module area.
    projectTreeHeader = new ProjectTreeHeader(0, kStripHeight, left, 20, *projectTree);
    // The tree takes up height changes, so the header bar stays 20 pixels high.
    leftGroup->resizable(projectTree);
    leftGroup->end();

    int searchHeight = 0;
    int tabsX = left + 2;
    int tabsY = kStripHeight;
    if (central.height > 0) {
        tabsX = central.x;
        tabsY = central.y;
        // The search panel gets what the stored module area leaves, but at least 150: in a body of
        // 770, a stored height of 700 gives 150 and the module area shrinks to 620.
        searchHeight = std::max(bodyHeight - central.height, 150);
    } else {
        // The panel is 200 high as long as the module area keeps more than 496; below that the
        // module area holds 496 and the panel shrinks, to 154 in a body of 650.
        searchHeight = bodyHeight - 200 > 496 ? 200 : bodyHeight - 496;
    }
    moduleTabs = new KIVTabs(tabsX, tabsY, middle, bodyHeight - searchHeight, 0, 0, "");
    moduleTabs->end();
    searchPanel = new KIVSearch(left + 2, h - searchHeight, middle, searchHeight);
    searchPanel->box(FL_THIN_DOWN_BOX);
    searchPanel->tabs->visibleMark = MainWindowCommands::cb_searchResultsVisible;
    rightTabs = new KIVTabs(left + middle + 4, kStripHeight, right, bodyHeight, -1, 1);
    rightTabs->callback(MainWindowCommands::cb_checkVisibles);
    rightTabs->end();
    body->resizable(moduleTabs);
    body->end();

    linePreview = new LinePreview(*projectTree);
    projectTree->preview = linePreview;

    const int panelX = left + middle + 4;
    // With no current group the panels are not added to the window on creation; add_tab places
    // them below.
    Fl_Group::current(nullptr);
    messages = new Messages(panelX, kStripHeight, right, bodyHeight);
    messages->end();
    ConnectMessagesSaving(*messages);
    templateTree = new TemplateTree(panelX, kStripHeight, right, bodyHeight);
    templateTree->copy_label(LangText(Text::kTemplates).c_str());
    templateTree->box(FL_THIN_DOWN_BOX);
    templateTree->color(FL_BACKGROUND2_COLOR);
    templateTree->selection_color(kMarkYellow);
    templateTree->selectmode(FL_TREE_SELECT_SINGLE_DRAGGABLE);
    templateTree->marginleft(16);
    templateTree->usericonmarginleft(0);
    templateTree->labelmarginleft(2);
    templateTree->connectorwidth(16);
    templateTree->callback(TemplateTreeCallback);
    templateTree->deleteModule = cb_deleteModule;
    templateTree->end();
    busMonitor = new BusMonitor(panelX, kStripHeight, right, bodyHeight);
    // Makes the window the current group again, whatever the panels left set, for the
    // constructor's closing end().
    Fl_Group::current(this);
    rightTabs->add_tab(messages);
    rightTabs->add_tab(templateTree);
    rightTabs->add_tab(busMonitor);
}

MainWindow::~MainWindow()
{
    RemoveTemplateScratch(true);
    // A panel the View menu took away belongs to no window; the main window still owns it.
    for (Fl_Widget* panel : {static_cast<Fl_Widget*>(messages), static_cast<Fl_Widget*>(templateTree),
                             static_cast<Fl_Widget*>(busMonitor)}) {
        // The toolkit deletes a group's children with the group, so a panel that still has a
        // parent must not be deleted here as well.
        if (panel != nullptr && panel->parent() == nullptr)
            delete panel;
    }
    if (theMainWindow == this)
        theMainWindow = nullptr;
    SetDialogMainWindow(nullptr);
    // The module area is cleared only while it still points at this window's tabs, so one
    // registered since by another window stays.
    if (ModuleArea() == moduleTabs)
        SetModuleArea(nullptr);
}

void MainWindow::MakeResizable(Fl_Widget* column)
{
    if (body->resizable() != column) {
        body->resizable(column);
        // The toolkit resizes from the sizes it recorded earlier. Dropping them makes the next
        // resize start from the current layout; otherwise the columns would jump back to old
        // proportions.
        body->init_sizes();
    }
}

void MainWindow::resize(int x, int y, int w, int h)
{
    if (rightTabs->w() != 0) {
        const int tree = leftGroup->w();
        const int right = rightTabs->w();
        // Applies only when the window gets narrower and the module area would be left with less
        // than about 250 pixels. With a tree of 300 and panels of 256 that is below 806.
        if (w < this->w() && w < tree + right + 250) {
            if (moduleTabs->w() > tree + right)
                MakeResizable(moduleTabs);
            else
                MakeResizable(tree > right ? static_cast<Fl_Widget*>(leftGroup) : rightTabs);
        } else if (h < this->h() && h < searchPanel->h() + 226) {
            // When the height shrinks so far that less than 196 pixels would remain between the
            // 30-pixel strip and the search panel, the search panel gives way: for a panel of 200,
            // below 426.
            MakeResizable(searchPanel);
        } else {
            MakeResizable(moduleTabs);
        }
    }
    WholeExposeWindow::resize(x, y, w, h);
    // The special choice holds for one resize only. Afterwards the module area takes size changes
    // again.
    MakeResizable(moduleTabs);
}

std::string RecentProjectMenuLabel(const std::string& path)
{
    std::string label;
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        // The length is checked for the backslash and its separator together, so an escape is
        // never cut in half. The label ends at 389 bytes at most, and "/a/b" becomes "\/a\/b".
        if (label.size() + (separator ? 2 : 1) >= kRecentLabelBytes)
            break;
        if (separator)
            label += '\\';   // the menu would read a bare separator as a submenu
        label += c;
    }
    return label;
}

void MainWindow::UpdateLastProjectsMenu()
{
    const int index = FindMenuEntry(*menuBar, nullptr, kRecentProjectsMenu);
    if (index < 0)
        return;
    // The old entries go first because their user data points into lastProjectPaths_, whose
    // strings are reassigned below.
    menuBar->clear_submenu(index);
    const auto& recent = Settings().lastProjects;
    // The list ends at the first empty slot; paths after a gap are not shown.
    for (int i = 0; i < kRecentProjectCount && !recent[static_cast<std::size_t>(i)].empty(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // The entry keeps only a pointer to the path, so the string lives in a member. It is the
        // full path, even where the label was cut.
        lastProjectPaths_[slot] = recent[slot];
        lastProjectLabels_[slot] = RecentProjectMenuLabel(recent[slot]);
        // Placed into the submenu by position: a label without a path leaves the submenu's own
        // label out of it.
        menuBar->insert(index + 1 + i, lastProjectLabels_[slot].c_str(), 0, MainWindowCommands::cb_lastProject,
                        const_cast<char*>(lastProjectPaths_[slot].c_str()), 0);
    }
}

std::string TitleWithMark(const std::string& title, bool modified)
{
    if (modified)
        return MarkTitleChanged(title);
    std::string copy = title;
    const std::size_t colon = copy.find(':');
    // In "A: *demo" the colon is at 1 and the mark at 3, giving "A:  demo". A title that ends
    // before that position is left as it is.
    if (colon != std::string::npos && colon + 2 < copy.size())
        copy[colon + 2] = ' ';
    return copy;
}

void MainWindow::SetModifiedMark(bool modified)
{
    const std::string title = label() != nullptr ? label() : "";
    // The title is limited to 299 bytes first, so a longer one is relabelled in its shortened
    // form.
    const std::string marked = TitleWithMark(Utf8Prefix(title, 299), modified);
    if (marked != title)
        copy_label(marked.c_str());
}

void MainWindow::RefreshNow() { RefreshMainWindow(); }

void MainWindow::Quit() { mainExit(); }

void MainWindow::SelectTreeModule(int segment, int module)
{
    if (projectTree != nullptr)
        projectTree->SelectModuleItem(segment, module);
}

void MainWindow::ShowSearchHits(const std::vector<std::pair<int, std::string>>& hits)
{
    for (const auto& [page, line] : hits)
        searchPanel->AppendResultLine(page, line);
    searchPanel->ShowNewLines();
}

TabWindow* RestorePanelWindow(Fl_Widget* panel, const WindowGeometry& record)
{
    if (record.detached == 0 || record.detached == -1)
        return nullptr;
    // Without this the new window could become a child of whatever group is current instead of a
    // top-level window.
    Fl_Group::current(nullptr);
    auto* window = new TabWindow(record.x, record.y, record.width, record.height, panel->label(), record.windowValue);
    window->end();
    if (Fl_Group* parent = panel->parent())
        parent->remove(panel);
    window->add(panel);
    panel->resize(0, 4, record.width, record.height);
    window->resizable(panel);
    // Keeps the window above the main one without blocking it. The toolkit applies this when the
    // window is shown, so it is set before the caller shows it.
    window->set_non_modal();
    window->callback(MainWindowCommands::cb_checkVisibles);
    return window;
}

void HidePanel(Fl_Widget* panel)
{
    // Null when the panel stands in its own window or nowhere; it is then only hidden, and no
    // callback runs.
    auto* tabs = dynamic_cast<KIVTabs*>(panel->parent());
    if (panel->visible()) {
        panel->hide();
        if (tabs != nullptr) {
            // The panel takes over the tab area's label while it is still in there. After remove()
            // it has no parent, and the window's destructor has to delete it.
            if (tabs->label() != nullptr)
                panel->copy_label(tabs->label());
            tabs->remove(panel);
        }
    }
    // Runs even if the panel was already hidden.
    if (tabs != nullptr)
        tabs->do_callback(tabs, tabs->user_data());
}

void CloseMainPopupMenus()
{
    for (Fl_Window* window = Fl::first_window(); window != nullptr;) {
        // The next window is fetched first because hide() takes this one out of the toolkit's
        // list.
        Fl_Window* next = Fl::next_window(window);
        if (window->menu_window()) {
            // Position, click count and click flag are zeroed so that the menu does not handle the
            // release with values left over from the last real event.
            Fl::e_x = Fl::e_y = Fl::e_x_root = Fl::e_y_root = 0;
            Fl::e_clicks = 0;
            Fl::e_is_click = 0;
            window->handle(FL_RELEASE);
            window->hide();
            // An open menu grabs all events; until the grab is released, the other windows get
            // none.
            Fl::grab(nullptr);
        }
        window = next;
    }
}
