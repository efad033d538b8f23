// programservices.cpp — taking the program's installation out again.
#include "tests/ui/programservices.h"

#include "common/filejobs.h"
#include "common/projecttreenotifier.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/iport/iporttransferlink.h"
#include "database/modelbuslink.h"
#include "ui/viewframe/dragtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/treeselection.h"
#include "telegramtexts/textmodel.h"
#include "ui/services/awakeevents.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/services/toolwindows.h"

// Empties the process-wide seams: null for the single services and the save hooks of the feedback
// dialog, an empty set for the model queries. The awake handlers are kept per event code, so the
// second function clears them in a loop, which the first calls among its other steps.
void RemoveProgramServices()
{
    SetTextModel(nullptr);
    SetUserInterface(nullptr);
    SetUiTimer(nullptr);
    SetProjectTreeNotifier(nullptr);
    SetModelBusLink(nullptr);
    SetIPortTransferLink(nullptr);
    SetModelQueries({});
    SetTreeModuleSelector(nullptr);
    SetPanelWindowCallback(nullptr);
    RemoveAwakeHandlers();
    FeedbackDialogHooks().saveMessages = nullptr;
    FeedbackDialogHooks().saveBusMonitor = nullptr;
    SetToolWindows(nullptr);
    SetFileJobRunner(nullptr);
}

void RemoveAwakeHandlers()
{
    // The range includes both ends; a code outside them would keep its handler.
    for (std::int32_t code = AwakeCode::kPasswordQuery; code <= AwakeCode::kComponentQuestion; ++code)
        SetAwakeHandler(code, AwakeRun::kAtOnce, nullptr);
}
