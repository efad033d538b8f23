// modulereadevent.cpp — a module's read from the bus ended: its views ask about unsaved edits and show the new data.
#include "ui/viewframe/modulereadevent.h"

#include "common/userinterface.h"
#include "ui/services/awakeevents.h"
#include "ui/viewframe/viewsave.h"

namespace {

void ModuleRead(const AwakeEvent& event)
{
    const int segment = event.argument[0];
    const int module = event.argument[1];
    // Queued like the refresh after it: the question must not run inside the tick.
    Ui().RunOnUserInterfaceThread([segment, module] { QuerySaveBeforeRead(segment, module); });
    Ui().RefreshModuleViews(segment, module);
    Ui().RefreshDetachedViews(segment, module);
}

}  // namespace

void InstallModuleReadEvent()
{
    SetAwakeHandler(AwakeCode::kModuleRead, AwakeRun::kAtOnce, ModuleRead);
}
