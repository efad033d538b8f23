// moduleviews.cpp — which view the frame builds for which view kind, and what a pick in a view does to it.
#include "ui/moduleviews.h"

#include "kivelements/kivselector.h"
#include "kivelements/poolgroup.h"
#include "kivelements/viewpool.h"
#include "ui/commandtarget.h"
#include "ui/coupleroverviews.h"
#include "ui/modulebinsensor.h"
#include "ui/modulecommands.h"
#include "ui/modulecomment.h"
#include "ui/moduleiport.h"
#include "ui/moduleiportdevice.h"
#include "ui/modulekey.h"
#include "ui/modulelamps.h"
#include "ui/modulelightscenes.h"
#include "ui/moduleoutputs.h"
#include "ui/moduleoverview.h"
#include "ui/modulepport.h"
#include "ui/moduleregulators.h"
#include "ui/modulesettings.h"
#include "ui/modulesums.h"
#include "ui/modulethreshold.h"
#include "ui/moduletimer.h"
#include "ui/moduletport.h"
#include "ui/moduletransponder.h"
#include "ui/modulevariables.h"
#include "ui/modulevariablesold.h"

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
    RegisterViewKind(kKeyViewKind, MakeModuleKey);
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
    KIVSelector::markViewChanged = MarkPickingViewChanged;
}
