// programseams.cpp — the program's one installation of its seams, and what each has in place.
#include "ui/programseams.h"

#include "buscommunication/busconnection.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/modelbusrequests.h"
#include "common/projecttreenotifier.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/iport/iporttransferlink.h"
#include "database/livetextmodel.h"
#include "database/modelbuslink.h"
#include "database/modelbusoperations.h"
#include "kivelements/dragtabs.h"
#include "kivelements/modelqueries.h"
#include "kivelements/viewmodel.h"
#include "kivelements/viewpool.h"
#include "ui/awakeevents.h"
#include "ui/awaketargets.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/fltkuitimer.h"
#include "ui/fltkuserinterface.h"
#include "ui/mainwindow.h"
#include "ui/messages.h"
#include "ui/toolwindows.h"
#include "ui/moduleviews.h"
#include "ui/treenotifier.h"
#include "ui/uitick.h"
#include "ui/viewframeanswers.h"

namespace {

int ProgressPercent(int segment, int module)
{
    return GetProgressPercent(LiveModel(), segment, module);
}

bool SaveMessages(const std::string& path)
{
    MainWindow* window = MainWindowPtr();
    return window != nullptr && window->messages->SaveMessages(path);
}

}  // namespace

std::string_view ProgramSeamName(ProgramSeam seam)
{
    switch (seam) {
    case ProgramSeam::UserInterface: return "UserInterface";
    case ProgramSeam::UiTimer: return "UiTimer";
    case ProgramSeam::ProjectTreeNotifier: return "ProjectTreeNotifier";
    case ProgramSeam::TextModel: return "TextModel";
    case ProgramSeam::ModelBusLink: return "ModelBusLink";
    case ProgramSeam::IPortTransferLink: return "IPortTransferLink";
    case ProgramSeam::ModelQueries: return "ModelQueries";
    case ProgramSeam::ViewFrameHooks: return "ViewFrameHooks";
    case ProgramSeam::ModuleArea: return "ModuleArea";
    case ProgramSeam::PanelWindowCallback: return "PanelWindowCallback";
    case ProgramSeam::AwakeEventTargets: return "AwakeEventTargets";
    case ProgramSeam::FeedbackMessages: return "FeedbackMessages";
    case ProgramSeam::FeedbackBusMonitor: return "FeedbackBusMonitor";
    case ProgramSeam::MonitorRecordReceiver: return "MonitorRecordReceiver";
    case ProgramSeam::ToolWindows: return "ToolWindows";
    }
    return "?";
}

bool ProgramSeamInstalled(ProgramSeam seam)
{
    switch (seam) {
    case ProgramSeam::UserInterface: return UserInterfaceInstalled();
    case ProgramSeam::UiTimer: return UiTimerInstalled();
    case ProgramSeam::ProjectTreeNotifier: return ProjectTreeNotifierInstalled();
    case ProgramSeam::TextModel: return TextModelInstalled();
    case ProgramSeam::ModelBusLink: return ModelBusLinkInstalled();
    case ProgramSeam::IPortTransferLink: return IPortTransferLinkInstalled();
    case ProgramSeam::ModelQueries: return ModelQueriesInstalled();
    case ProgramSeam::ViewFrameHooks: return ViewFrameHooksInstalled();
    case ProgramSeam::ModuleArea: return ModuleArea() != nullptr;
    case ProgramSeam::PanelWindowCallback: return PanelWindowCallbackInstalled();
    case ProgramSeam::AwakeEventTargets: return AwakeEventTargetsInstalled();
    case ProgramSeam::FeedbackMessages: return static_cast<bool>(FeedbackDialogHooks().saveMessages);
    case ProgramSeam::FeedbackBusMonitor: return static_cast<bool>(FeedbackDialogHooks().saveBusMonitor);
    case ProgramSeam::MonitorRecordReceiver: return MonitorRecordReceiverInstalled();
    case ProgramSeam::ToolWindows: return ToolWindowsInstalled();
    }
    return false;
}

void InstallProgramServices()
{
    static FltkUserInterface userInterface;
    static FltkUiTimer uiTimer;
    static MainTreeNotifier treeNotifier;
    static MainAwakeTargets awakeTargets;
    // The links live as long as the program: their worker thread ends at its exit. Links that
    // were taken out (tests do) are made anew.
    static IPortBusLinksHandle busLinks;
    if (!IPortTransferLinkInstalled()) {
        busLinks.reset();
        busLinks = InstallIPortBusLinks();
    }
    SetTextModel(&LiveProjectTextModel());
    SetModelBusLink(&LiveModelBusLink());
    SetUserInterface(&userInterface);
    SetUiTimer(&uiTimer);
    SetProjectTreeNotifier(&treeNotifier);
    SetAwakeEventTargets(&awakeTargets);
    SetModelQueries({IsConnected, ProgressPercent});
    SetViewFrameHooks(MainViewFrameHooks());
    RegisterModuleViews();
    SetPanelWindowCallback(MainWindow::cb_checkVisibles);
    FeedbackDialogHooks().saveMessages = SaveMessages;
    FeedbackDialogHooks().saveBusMonitor = SaveMainBusMonitor;
    SetMonitorRecordReceiver(FeedMainBusMonitor, FeedMainBusMonitorDrops);
    SetToolWindows(&CommandEditorToolWindows());
}
