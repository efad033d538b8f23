// toolwindows.cpp — the bus tools' services as the program has them before the command editor and the status windows exist.
#include "ui/toolwindows.h"

#include "ui/commandtarget.h"

bool ToolWindows::SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target,
                                      const std::string& heading, int mode)
{
    return ::SelectCommandTarget(ownerSegment, ownerModule, target, heading, static_cast<TargetMode>(mode));
}

bool ToolWindows::ShowCommandEditor(int, int, int, int, int, const std::string&, int, CommandRecord&,
                                    const CommandRecord*)
{
    return false;
}

UpdateIntervalWindow* ToolWindows::MakeStatusWindow(int, int, int, const std::string&, int, int)
{
    return nullptr;
}

UpdateIntervalWindow* ToolWindows::MakeDiagnosticWindow(const std::string&, int, int)
{
    return nullptr;
}

UpdateIntervalWindow* ToolWindows::FindWindow(int, int, int)
{
    return nullptr;
}

void ToolWindows::Register(UpdateIntervalWindow*, int) {}

void ToolWindows::StartUpdateThread() {}

void ToolWindows::RefreshIntervalWindows() {}

void ToolWindows::OpenGlobalStepConfig(const std::string&) {}
