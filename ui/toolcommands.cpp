// toolcommands.cpp — the menu commands until they are built: each logs its name and does nothing.
#include "ui/toolcommands.h"

#include "common/logging.h"

namespace {

void LogCommand(const char* name)
{
    static auto log = FileLogger("toolcommands");
    log->info("{}", name);
}

}  // namespace

void MainWindowToolCommands::cb_newProject(Fl_Widget*, void*)
{
    LogCommand("cb_newProject");
}

void MainWindowToolCommands::cb_openProject(Fl_Widget*, void*)
{
    LogCommand("cb_openProject");
}

void MainWindowToolCommands::cb_projectSettings(Fl_Widget*, void*)
{
    LogCommand("cb_projectSettings");
}

void MainWindowToolCommands::cb_saveProject(Fl_Widget*, void*)
{
    LogCommand("cb_saveProject");
}

void MainWindowToolCommands::cb_saveProjectAs(Fl_Widget*, void*)
{
    LogCommand("cb_saveProjectAs");
}

void MainWindowToolCommands::cb_exportCSV(Fl_Widget*, void*)
{
    LogCommand("cb_exportCSV");
}

void MainWindowToolCommands::cb_dbfExport(Fl_Widget*, void*)
{
    LogCommand("cb_dbfExport");
}

void MainWindowToolCommands::cb_exportXML(Fl_Widget*, void*)
{
    LogCommand("cb_exportXML");
}

void MainWindowToolCommands::cb_closeProject(Fl_Widget*, void*)
{
    LogCommand("cb_closeProject");
}

void MainWindowToolCommands::cb_lastProject(Fl_Widget*, void*)
{
    LogCommand("cb_lastProject");
}

void MainWindowToolCommands::cb_search(Fl_Widget*, void*)
{
    LogCommand("cb_search");
}

void MainWindowToolCommands::cb_copy(Fl_Widget*, void*)
{
    LogCommand("cb_copy");
}

void MainWindowToolCommands::cb_cut(Fl_Widget*, void*)
{
    LogCommand("cb_cut");
}

void MainWindowToolCommands::cb_paste(Fl_Widget*, void*)
{
    LogCommand("cb_paste");
}

void MainWindowToolCommands::cb_delete(Fl_Widget*, void*)
{
    LogCommand("cb_delete");
}

void MainWindowToolCommands::cb_pgSave(Fl_Widget*, void*)
{
    LogCommand("cb_pgSave");
}

void MainWindowToolCommands::cb_closeAllTabs(Fl_Widget*, void*)
{
    LogCommand("cb_closeAllTabs");
}

void MainWindowToolCommands::cb_command(Fl_Widget*, void*)
{
    LogCommand("cb_command");
}

void MainWindowToolCommands::cb_status(Fl_Widget*, void*)
{
    LogCommand("cb_status");
}

void MainWindowToolCommands::cb_statusAnalog(Fl_Widget*, void*)
{
    LogCommand("cb_statusAnalog");
}

void MainWindowToolCommands::cb_diagnostic(Fl_Widget*, void*)
{
    LogCommand("cb_diagnostic");
}

void MainWindowToolCommands::cb_50_200steps(Fl_Widget*, void*)
{
    LogCommand("cb_50_200steps");
}

void MainWindowToolCommands::cb_setBusTime(Fl_Widget*, void*)
{
    LogCommand("cb_setBusTime");
}

void MainWindowToolCommands::cb_checkFirmware(Fl_Widget*, void*)
{
    LogCommand("cb_checkFirmware");
}

void MainWindowToolCommands::cb_vekSettings(Fl_Widget*, void*)
{
    LogCommand("cb_vekSettings");
}

void MainWindowToolCommands::cb_readOutProgress(Fl_Widget*, void*)
{
    LogCommand("cb_readOutProgress");
}

void MainWindowToolCommands::cb_toggleMessageDisplay(Fl_Widget*, void*)
{
    LogCommand("cb_toggleMessageDisplay");
}

void MainWindowToolCommands::cb_toggleTemplateDisplay(Fl_Widget*, void*)
{
    LogCommand("cb_toggleTemplateDisplay");
}

void MainWindowToolCommands::cb_toggleBusMonitorDisplay(Fl_Widget*, void*)
{
    LogCommand("cb_toggleBusMonitorDisplay");
}

void MainWindowToolCommands::cb_toggleSearchresultDisplay(Fl_Widget*, void*)
{
    LogCommand("cb_toggleSearchresultDisplay");
}

void MainWindowToolCommands::cb_searchResultsVisible(bool)
{
    LogCommand("cb_searchResultsVisible");
}

void MainWindowToolCommands::cb_theme(Fl_Widget*, void*)
{
    LogCommand("cb_theme");
}

void MainWindowToolCommands::cb_language(Fl_Widget*, void*)
{
    LogCommand("cb_language");
}

void MainWindowToolCommands::cb_checkVisibles(Fl_Widget*, void*)
{
    LogCommand("cb_checkVisibles");
}

void MainWindowToolCommands::cb_help(Fl_Widget*, void*)
{
    LogCommand("cb_help");
}

void MainWindowToolCommands::cb_feedback(Fl_Widget*, void*)
{
    LogCommand("cb_feedback");
}

void MainWindowToolCommands::cb_about(Fl_Widget*, void*)
{
    LogCommand("cb_about");
}
