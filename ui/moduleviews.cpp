// moduleviews.cpp — which view the frame builds for which view kind, and what a pick in a view does to it.
#include "ui/moduleviews.h"

#include "kivelements/kivselector.h"
#include "kivelements/poolgroup.h"
#include "kivelements/viewpool.h"
#include "ui/commandtarget.h"
#include "ui/moduleiport.h"
#include "ui/moduleiportdevice.h"
#include "ui/modulecomment.h"
#include "ui/modulekey.h"
#include "ui/modulepport.h"
#include "ui/modulethreshold.h"
#include "ui/moduletport.h"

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
    RegisterViewKind(kIPortViewKind, MakeModuleIPort);
    RegisterViewKind(kIPortDeviceViewKind, MakeModuleIPortDevice);
    RegisterViewKind(kKeyViewKind, MakeModuleKey);
    RegisterViewKind(kThresholdViewKind, MakeModuleThreshold);
    RegisterViewKind(kTPortViewKind, MakeModuleTPort);
    RegisterViewKind(kPPortViewKind, MakeModulePPort);
    SetGroupCommentEditor(EditGroupComment);
    KIVSelector::markViewChanged = MarkPickingViewChanged;
}
