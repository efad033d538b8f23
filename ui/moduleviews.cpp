// moduleviews.cpp — which view the frame builds for which view kind, and what a pick in a view does to it.
#include "ui/moduleviews.h"

#include "kivelements/kivselector.h"
#include "kivelements/poolgroup.h"
#include "kivelements/viewpool.h"
#include "ui/commandtarget.h"
#include "ui/coupleroverviews.h"
#include "ui/moduleiport.h"
#include "ui/moduleiportdevice.h"
#include "ui/modulecomment.h"
#include "ui/modulekey.h"
#include "ui/moduleoverview.h"

namespace {

// A pick from the pick list into a view's field is an edit of that view.
void MarkPickingViewChanged(Fl_Widget* anchor)
{
    if (PoolGroup* view = FindPoolGroupOf(anchor))
        view->SetChanged(true);
}

}  // namespace

void RegisterModuleViews()
{
    RegisterViewKind(kInterfaceOverviewViewKind, MakeModuleInterfaceOverview);
    RegisterViewKind(kOverviewViewKind, MakeModuleOverview);
    RegisterViewKind(kCouplerOverviewViewKind, MakeModuleVhOverview);
    RegisterViewKind(kIPortViewKind, MakeModuleIPort);
    RegisterViewKind(kIPortDeviceViewKind, MakeModuleIPortDevice);
    RegisterViewKind(kKeyViewKind, MakeModuleKey);
    SetGroupCommentEditor(EditGroupComment);
    KIVSelector::markViewChanged = MarkPickingViewChanged;
}
