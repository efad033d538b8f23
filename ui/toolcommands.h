// toolcommands.h — the main window's project, view, edit, tool and help commands.
#pragma once

class Fl_Widget;

// The main window's commands, which its menu binds; they reach the window through its doors.
namespace MainWindowCommands {
// Project
void cb_newProject(Fl_Widget*, void*);
void cb_openProject(Fl_Widget*, void*);
void cb_projectSettings(Fl_Widget*, void*);
void cb_saveProject(Fl_Widget*, void*);
void cb_saveProjectAs(Fl_Widget*, void*);
void cb_exportCSV(Fl_Widget*, void*);
void cb_dbfExport(Fl_Widget*, void*);
void cb_exportXML(Fl_Widget*, void*);
void cb_closeProject(Fl_Widget*, void*);
// A recent-projects entry; its user data is the stored path (const char*), not the menu label.
void cb_lastProject(Fl_Widget*, void*);
// Edit
void cb_search(Fl_Widget*, void*);
void cb_copy(Fl_Widget*, void*);
void cb_cut(Fl_Widget*, void*);
void cb_paste(Fl_Widget*, void*);
void cb_delete(Fl_Widget*, void*);
void cb_pgSave(Fl_Widget*, void*);
void cb_closeAllTabs(Fl_Widget*, void*);
// Tools
void cb_command(Fl_Widget*, void*);
void cb_status(Fl_Widget*, void*);
void cb_statusAnalog(Fl_Widget*, void*);
void cb_diagnostic(Fl_Widget*, void*);
void cb_50_200steps(Fl_Widget*, void*);
void cb_setBusTime(Fl_Widget*, void*);
void cb_checkFirmware(Fl_Widget*, void*);
void cb_vekSettings(Fl_Widget*, void*);
// View
void cb_readOutProgress(Fl_Widget*, void*);
void cb_toggleMessageDisplay(Fl_Widget*, void*);
void cb_toggleTemplateDisplay(Fl_Widget*, void*);
void cb_toggleBusMonitorDisplay(Fl_Widget*, void*);
void cb_toggleSearchresultDisplay(Fl_Widget*, void*);
// Sets or clears the check mark of the search-results toggle.
void cb_searchResultsVisible(bool visible);
// Data 1 light, 0 dark.
void cb_theme(Fl_Widget*, void*);
// Data: the language code (const char*), "ENG", "GER", "SPA" or "POL".
void cb_language(Fl_Widget*, void*);
// The right tab area's callback and the detached panel windows': menu toggles follow the panels.
void cb_checkVisibles(Fl_Widget*, void*);
// Help
void cb_help(Fl_Widget*, void*);
void cb_feedback(Fl_Widget*, void*);
void cb_about(Fl_Widget*, void*);
}  // namespace MainWindowCommands
