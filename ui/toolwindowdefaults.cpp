// toolwindowdefaults.cpp — the tool windows as the program has them unless others are installed: the target dialog and the status and diagnosis windows.
#include "ui/services/toolwindows.h"

#include "ui/commandeditor/commandtarget.h"
#include "ui/status/diagnosticwindow.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/status/statuswindow.h"

bool ToolWindows::SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target,
                                      const std::string& heading, int mode)
{
    return ::SelectCommandTarget(ownerSegment, ownerModule, target, heading, static_cast<TargetMode>(mode));
}

UpdateIntervalWindow* ToolWindows::MakeStatusWindow(int kind, int segment, int module, const std::string& title,
                                                   int x, int y)
{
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
