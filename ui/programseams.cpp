// programseams.cpp — the program's one installation of its seams, and what each has in place.
#include "ui/programseams.h"

#include "buscommunication/busconnection.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/modelbusrequests.h"
#include "common/filejobs.h"
#include "common/projecttreenotifier.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/iport/iporttransferlink.h"
#include "database/livetextmodel.h"
#include "database/modelbuslink.h"
#include "database/modelbusoperations.h"
#include "ui/viewframe/dragtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/services/awakeevents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/couplerrecordingquestion.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/dialogs/busquestions.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/fltkuitimer.h"
#include "ui/fltkuserinterface.h"
#include "ui/mainwindow.h"
#include "ui/services/messages.h"
#include "ui/services/longjob.h"
#include "ui/services/toolwindows.h"
#include "ui/iport/deviceviewevents.h"
#include "ui/moduleviews.h"
#include "ui/toolcommands.h"
#include "ui/treenotifier.h"
#include "ui/viewframe/modulereadevent.h"
#include "ui/viewframe/treeselection.h"
#include "ui/viewframe/viewframeanswers.h"

namespace {

// Connects the core and the widget kit to the program's screen side and reports which connections
// are in place. InstallProgramServices hands over long-lived objects and plain functions.
// ProgramSeamInstalled keeps no record of that: it asks each seam's own state, so its answer also
// follows a seam that was taken out or filled elsewhere. The helpers at the top fit the live model
// and the main window to the signatures the hooks expect.
int ProgressPercent(int segment, int module)
{
    return GetProgressPercent(LiveModel(), segment, module);
}

// The window is looked up at the time of the call, so the hook can be installed before the main
// window exists, as StartProgram does. Without a window the result is false, and the messages
// panel is not touched.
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
    case ProgramSeam::TreeSelection: return "TreeSelection";
    case ProgramSeam::ModuleArea: return "ModuleArea";
    case ProgramSeam::PanelWindowCallback: return "PanelWindowCallback";
    case ProgramSeam::AwakeHandlers: return "AwakeHandlers";
    case ProgramSeam::FeedbackMessages: return "FeedbackMessages";
    case ProgramSeam::FeedbackBusMonitor: return "FeedbackBusMonitor";
    case ProgramSeam::ToolWindows: return "ToolWindows";
    case ProgramSeam::FileJobs: return "FileJobs";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler that
    // checks enum switches can point out a seam that has no name here.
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
    case ProgramSeam::TreeSelection: return TreeModuleSelectorInstalled();
    // There is no separate flag for this seam: the area's pointer is the state, and it stays null
    // until an area is set.
    case ProgramSeam::ModuleArea: return ModuleArea() != nullptr;
    case ProgramSeam::PanelWindowCallback: return PanelWindowCallbackInstalled();
    case ProgramSeam::AwakeHandlers: return AwakeHandlersInstalled();
    // The hook itself is the state: the cast gives true when a function is stored and false when
    // it is empty. The bus monitor's hook below is read in the same way.
    case ProgramSeam::FeedbackMessages: return static_cast<bool>(FeedbackDialogHooks().saveMessages);
    case ProgramSeam::FeedbackBusMonitor: return static_cast<bool>(FeedbackDialogHooks().saveBusMonitor);
    case ProgramSeam::ToolWindows: return ToolWindowsInstalled();
    case ProgramSeam::FileJobs: return FileJobRunnerInstalled();
    }
    return false;
}

void InstallProgramServices()
{
    // The seams are given the addresses of these objects, so they must outlive this call. As
    // statics they are built on the first call, and later calls hand over the same addresses.
    static FltkUserInterface userInterface;
    static FltkUiTimer uiTimer;
    static MainTreeNotifier treeNotifier;
    // The links live as long as the program: their worker thread ends at its exit. Links that
    // were taken out (tests do) are made anew.
    static IPortBusLinksHandle busLinks;
    if (!IPortTransferLinkInstalled()) {
        // The old links are let go before new ones are made. The assignment alone would run
        // InstallIPortBusLinks while the handle still held the old ones.
        busLinks.reset();
        busLinks = InstallIPortBusLinks();
    }
    SetTextModel(&LiveProjectTextModel());
    SetModelBusLink(&LiveModelBusLink());
    SetUserInterface(&userInterface);
    SetUiTimer(&uiTimer);
    SetProjectTreeNotifier(&treeNotifier);
    InstallBusQuestions();
    InstallCouplerRecordingQuestion();
    InstallDeviceViewEvents();
    InstallModuleReadEvent();
    // The order in the braces matters: first the question whether the bus is connected, then the
    // read progress. ProgressPercent supplies the live model, so the asker passes only segment and
    // module.
    SetModelQueries({IsConnected, ProgressPercent});
    SetTreeModuleSelector(SelectMainTreeModule);
    RegisterModuleViews();
    SetPanelWindowCallback(MainWindowCommands::cb_checkVisibles);
    FeedbackDialogHooks().saveMessages = SaveMessages;
    FeedbackDialogHooks().saveBusMonitor = SaveMainBusMonitor;
    SetToolWindows(&CommandEditorToolWindows());
    SetFileJobRunner([](int titleText, bool replacesProject, FileJobWork work, FileJobEnd end) {
        // Work that replaces the project has the tree built once at the end; for other file work
        // the tree follows. The two functions are moved, since the runner owns its copies and
        // needs them no more.
        return StartLongJob(titleText, std::move(work), std::move(end), replacesProject ? JobTree::kBuiltAtEnd : JobTree::kFollows);
    });
}
