// moduleviews.cpp — which view the frame builds for which view kind, and what a pick in a view does to it.
#include "ui/moduleviews.h"

#include "kivelements/kivselector.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/views/coupleroverviews.h"
#include "ui/views/modulebinsensor.h"
#include "ui/views/modulecommands.h"
#include "ui/views/modulecomment.h"
#include "ui/iport/moduleiport.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/views/modulekey.h"
#include "ui/views/modulelamps.h"
#include "ui/views/modulelightscenes.h"
#include "ui/views/moduleoutputs.h"
#include "ui/views/moduleoverview.h"
#include "ui/views/modulepport.h"
#include "ui/views/moduleregulators.h"
#include "ui/views/modulesettings.h"
#include "ui/views/modulesums.h"
#include "ui/views/modulethreshold.h"
#include "ui/views/moduletimer.h"
#include "ui/views/moduletport.h"
#include "ui/views/moduletransponder.h"
#include "ui/views/modulevariables.h"
#include "ui/views/modulevariablesold.h"

namespace {

// A pick from the pick list into a view's field is an edit of that view.
void MarkPickingViewChanged(Fl_Widget* anchor)
{
    // A null result means there is no view to mark, and the pick leaves every change flag as it
    // was.
    if (PoolGroup* view = FindPoolGroupOf(anchor))
        view->SetChanged(true);
}

}  // namespace

// Pairs each view kind with the function that makes its view, so the frame can build a view
// knowing only the kind. A kind without a line here is not registered by this function.
// InstallProgramServices calls it on every run, so each step must bear being repeated.
void RegisterModuleViews()
{
    // The maker functions are handed over, not called: registering builds no view, and none of
    // these lines needs another to run first.
    RegisterViewKind(kInterfaceOverviewViewKind, MakeModuleInterfaceOverview);
    RegisterViewKind(kOverviewViewKind, MakeModuleOverview);
    RegisterViewKind(kCouplerOverviewViewKind, MakeModuleVhOverview);
    RegisterViewKind(kKeyViewKind, MakeModuleKey);
    // The two variables views are separate kinds with separate makers, so a caller chooses between
    // them by the kind it asks for. The I-Port view and its device view below are split in the
    // same way.
    RegisterViewKind(kVariablesViewKind, MakeModuleVariables);
    RegisterViewKind(kVariablesOldViewKind, MakeModuleVariablesOld);
    RegisterViewKind(kRegulatorsViewKind, MakeModuleRegulators);
    RegisterViewKind(kThresholdViewKind, MakeModuleThreshold);
    RegisterViewKind(kOutputsViewKind, MakeModuleOutputs);
    RegisterViewKind(kTPortViewKind, MakeModuleTPort);
    RegisterViewKind(kPPortViewKind, MakeModulePPort);
    RegisterViewKind(kBinarySensorViewKind, MakeModuleBinSensor);
    RegisterViewKind(kIPortViewKind, MakeModuleIPort);
    RegisterViewKind(kIPortDeviceViewKind, MakeModuleIPortDevice);
    RegisterViewKind(kLampsViewKind, MakeModuleLamps);
    RegisterViewKind(kSumsViewKind, MakeModuleSums);
    RegisterViewKind(kLightScenesViewKind, MakeModuleLightscenes);
    RegisterViewKind(kTransponderViewKind, MakeModuleTransponder);
    RegisterViewKind(kTimerViewKind, MakeModuleTimer);
    RegisterViewKind(kSettingsViewKind, MakeModuleSettings);
    RegisterViewKind(kCommandsViewKind, MakeModuleCommands);
    SetGroupCommentEditor(EditGroupComment);
    // A static member, so one function serves all selectors. It is assigned rather than added to a
    // list, and a second call leaves the same value.
    KIVSelector::markViewChanged = MarkPickingViewChanged;
}
