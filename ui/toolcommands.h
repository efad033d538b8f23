// toolcommands.h — the main window's project, view, edit, tool and help commands.
#pragma once

class Fl_Widget;

// MainWindow inherits these, so they are called MainWindow::cb_newProject and so on; the menu
// binds them. They reach the window through MainWindowPtr().
struct MainWindowToolCommands {
    // Project
    static void cb_newProject(Fl_Widget*, void*);
    static void cb_openProject(Fl_Widget*, void*);
    static void cb_projectSettings(Fl_Widget*, void*);
    static void cb_saveProject(Fl_Widget*, void*);
    static void cb_saveProjectAs(Fl_Widget*, void*);
    static void cb_exportCSV(Fl_Widget*, void*);
    static void cb_dbfExport(Fl_Widget*, void*);
    static void cb_exportXML(Fl_Widget*, void*);
    static void cb_closeProject(Fl_Widget*, void*);
    // A recent-projects entry; its user data is the stored path (const char*), not the menu label.
    static void cb_lastProject(Fl_Widget*, void*);
    // Edit
    static void cb_search(Fl_Widget*, void*);
    static void cb_copy(Fl_Widget*, void*);
    static void cb_cut(Fl_Widget*, void*);
    static void cb_paste(Fl_Widget*, void*);
    static void cb_delete(Fl_Widget*, void*);
    static void cb_pgSave(Fl_Widget*, void*);
    static void cb_closeAllTabs(Fl_Widget*, void*);
    // Tools
    static void cb_command(Fl_Widget*, void*);
    static void cb_status(Fl_Widget*, void*);
    static void cb_statusAnalog(Fl_Widget*, void*);
    static void cb_diagnostic(Fl_Widget*, void*);
    static void cb_50_200steps(Fl_Widget*, void*);
    static void cb_setBusTime(Fl_Widget*, void*);
    static void cb_checkFirmware(Fl_Widget*, void*);
    static void cb_vekSettings(Fl_Widget*, void*);
    // View
    static void cb_readOutProgress(Fl_Widget*, void*);
    static void cb_toggleMessageDisplay(Fl_Widget*, void*);
    static void cb_toggleTemplateDisplay(Fl_Widget*, void*);
    static void cb_toggleBusMonitorDisplay(Fl_Widget*, void*);
    static void cb_toggleSearchresultDisplay(Fl_Widget*, void*);
    // Sets or clears the check mark of the search-results toggle.
    static void cb_searchResultsVisible(bool visible);
    // Data 1 light, 0 dark.
    static void cb_theme(Fl_Widget*, void*);
    // Data: the language code (const char*), "ENG", "GER", "SPA" or "POL".
    static void cb_language(Fl_Widget*, void*);
    // The right tab area's callback and the detached panel windows': menu toggles follow the panels.
    static void cb_checkVisibles(Fl_Widget*, void*);
    // Help
    static void cb_help(Fl_Widget*, void*);
    static void cb_feedback(Fl_Widget*, void*);
    static void cb_about(Fl_Widget*, void*);
};
