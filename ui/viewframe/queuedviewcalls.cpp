// queuedviewcalls.cpp — the view calls of the bus threads, queued for the user-interface thread.
#include "ui/viewframe/queuedviewcalls.h"

#include "kivelements/uicallqueue.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"

// Lets another thread ask for view work by posting a lambda through RunOnUiThread. Arguments are
// captured by value, since the caller's frame may be gone when the lambda runs, and the tab area
// is looked up at that moment, so a request without an area does nothing.
void QueueCloseModuleViews(int segment, int module, bool discard, ViewKind kind)
{
    RunOnUiThread([=] {
        if (KIVTabs* area = ModuleArea())
            area->CloseModuleViews(segment, module, discard, kind);
    });
}

void QueueRefreshModuleViews(int segment, int module)
{
    RunOnUiThread([=] {
        if (KIVTabs* area = ModuleArea())
            area->refreshAllTabs(segment, module);
    });
}

void QueueRefreshDetachedViews(int segment, int module)
{
    RunOnUiThread([=] { RefreshOpenPoolWindows(segment, module); });
}

void QueueCloseDetachedViews(int segment, int module)
{
    RunOnUiThread([=] { ClosePoolWindows(segment, module); });
}

void QueueOpenModuleView(int segment, int module, ViewKind kind, int subIndex)
{
    // The sub-index serves as both key part and load value.
    RunOnUiThread([=] { OpenAllocPoolGroup(segment, module, kind, 0, subIndex, nullptr, subIndex); });
}
