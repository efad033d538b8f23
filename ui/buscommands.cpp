// buscommands.cpp — the bus commands until they are built: each logs its name and does nothing.
#include "ui/buscommands.h"

#include "common/logging.h"

namespace {

void LogCommand(const char* name)
{
    static auto log = FileLogger("buscommands");
    log->info("{}", name);
}

}  // namespace

void MainWindowBusCommands::cb_connect(Fl_Widget*, void*)
{
    LogCommand("cb_connect");
}

void MainWindowBusCommands::cb_disconnect(Fl_Widget*, void*)
{
    LogCommand("cb_disconnect");
}

void MainWindowBusCommands::cb_searchModules(Fl_Widget*, void*)
{
    LogCommand("cb_searchModules");
}

void MainWindowBusCommands::cb_readModules(Fl_Widget*, void*)
{
    LogCommand("cb_readModules");
}

void MainWindowBusCommands::cb_readLightScenes(Fl_Widget*, void*)
{
    LogCommand("cb_readLightScenes");
}

void MainWindowBusCommands::cb_cancel(Fl_Widget*, void*)
{
    LogCommand("cb_cancel");
}

void MainWindowBusCommands::cb_addSegment(Fl_Widget*, void*)
{
    LogCommand("cb_addSegment");
}

void MainWindowBusCommands::cb_indicator(Fl_Widget*, void*)
{
    LogCommand("cb_indicator");
}
