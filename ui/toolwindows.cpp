// toolwindows.cpp — the bus tools' services as the program has them: target dialog, status and diagnosis windows on the update thread.
#include "ui/toolwindows.h"

#include "ui/commandeditor/commandtarget.h"
#include "ui/status/diagnosticwindow.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/status/statuswindow.h"

// Gives the bus tools their target dialog, their status and diagnosis windows and their access to
// the program's update thread. Making a window does not register it: Register is a separate step
// that also sets the interval in seconds. Windows come from new, and DeleteWindow is the matching
// end.
bool ToolWindows::SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target,
                                      const std::string& heading, int mode)
{
    // The leading :: is needed: without it the name would find this member instead of the free
    // function.
    return ::SelectCommandTarget(ownerSegment, ownerModule, target, heading, static_cast<TargetMode>(mode));
}

bool ToolWindows::ShowCommandEditor(int, int, int, int, int, const std::string&, int, CommandRecord&,
                                    const CommandRecord*)
{
    return false;
}

UpdateIntervalWindow* ToolWindows::MakeStatusWindow(int kind, int segment, int module, const std::string& title,
                                                   int x, int y)
{
    // Any other kind ends in null, so a caller must check the result before using it.
    if (kind == kStatusWindowKind)
        return new Status(segment, module, title, x, y);
    if (kind == kAnalogStatusWindowKind)
        return new StatusAnalog(segment, module, title, x, y);
    return nullptr;
}

UpdateIntervalWindow* ToolWindows::MakeDiagnosticWindow(const std::string& title, int x, int y)
{
    return new Diagnostic(title, x, y);
}

void ToolWindows::DeleteWindow(UpdateIntervalWindow* window) { delete window; }

UpdateIntervalWindow* ToolWindows::FindWindow(int segment, int module, int kind)
{
    // A window of another type comes back as null, just as a null from the thread does.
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
