// toolwindows.cpp — what the tool windows do without a room (no editor) and their registry on the program's update thread.
#include "ui/services/toolwindows.h"

#include "common/updateintervalthread.h"

bool ToolWindows::ShowCommandEditor(int, int, int, int, int, const std::string&, int, CommandRecord&,
                                    const CommandRecord*)
{
    return false;
}

void ToolWindows::DeleteWindow(UpdateIntervalWindow* window) { delete window; }

UpdateIntervalWindow* ToolWindows::FindWindow(int segment, int module, int kind)
{
    return dynamic_cast<UpdateIntervalWindow*>(ProgramUpdateThread().FindWindow(segment, module, kind));
}

void ToolWindows::Register(UpdateIntervalWindow* window, int intervalSeconds)
{
    ProgramUpdateThread().Register(window, intervalSeconds);
}

void ToolWindows::StartUpdateThread()
{
    StartProgramUpdateThread();
}
