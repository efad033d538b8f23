// programservices.cpp — taking the program's installation out again.
#include "tests/ui/programservices.h"

#include "common/projecttreenotifier.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/iport/iporttransferlink.h"
#include "database/modelbuslink.h"
#include "kivelements/dragtabs.h"
#include "kivelements/modelqueries.h"
#include "kivelements/viewmodel.h"
#include "telegramtexts/textmodel.h"
#include "ui/awakeevents.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/toolwindows.h"
#include "ui/uitick.h"

void RemoveProgramServices()
{
    SetTextModel(nullptr);
    SetUserInterface(nullptr);
    SetUiTimer(nullptr);
    SetProjectTreeNotifier(nullptr);
    SetModelBusLink(nullptr);
    SetIPortTransferLink(nullptr);
    SetModelQueries({});
    SetViewFrameHooks({});
    SetPanelWindowCallback(nullptr);
    SetAwakeEventTargets(nullptr);
    FeedbackDialogHooks().saveMessages = nullptr;
    FeedbackDialogHooks().saveBusMonitor = nullptr;
    SetToolWindows(nullptr);
    SetMonitorRecordReceiver(nullptr);
}
