// programseams.h — every doorway through which the core and the widget kit reach the program's
// screen side, and the one installation that fills them.
#pragma once

#include <array>
#include <string_view>

// One line each: what the seam is for and where it is declared. Each has an implementation in
// the program; without one a call is logged as an error (see the seam's header).
enum class ProgramSeam {
    UserInterface,        // message boxes, questions, title, tree and view calls of the core (common/userinterface.h)
    UiTimer,              // one-shot timers on the user-interface thread: reconnection, I-Port resync (common/uitimer.h)
    ProjectTreeNotifier,  // the bus threads' rebuild, expand and search notices to the project tree (common/projecttreenotifier.h)
    TextModel,            // the telegram texts asking the open project for names and features (telegramtexts/textmodel.h)
    ModelBusLink,         // the module records reaching the request queue and the bus (database/modelbuslink.h)
    IPortTransferLink,    // the I-Port device transfers reaching the request queue (database/iport/iporttransferlink.h)
    ModelQueries,         // the widget kit asking whether the bus is connected and how far a read is (kivelements/modelqueries.h)
    TreeSelection,        // a module view selecting its module's row in the project tree (ui/viewframe/treeselection.h)
    ModuleArea,           // the main window's tab area where module views are filed; the window installs it (ui/viewframe/viewpool.h)
    PanelWindowCallback,  // a detached panel window keeping the main window's menu toggles in step (ui/viewframe/dragtabs.h)
    AwakeHandlers,        // the rooms' answers to the bus threads' events: questions, coupler recording, device views, reads (ui/services/awakeevents.h)
    FeedbackMessages,     // the feedback archive saving the messages panel (ui/dialogs/feedbackdialog.h)
    FeedbackBusMonitor,   // the feedback archive saving the bus monitor's list as a recording (ui/dialogs/feedbackdialog.h)
    ToolWindows,          // the command editor behind F5 and the module views' command fields (ui/services/toolwindows.h)
    FileJobs,             // the project commands' file work as long jobs beside the screen (common/filejobs.h)
};

inline constexpr std::array kProgramSeams = {
    ProgramSeam::UserInterface,   ProgramSeam::UiTimer,          ProgramSeam::ProjectTreeNotifier,
    ProgramSeam::TextModel,       ProgramSeam::ModelBusLink,     ProgramSeam::IPortTransferLink,
    ProgramSeam::ModelQueries,
    ProgramSeam::TreeSelection,   ProgramSeam::ModuleArea,        ProgramSeam::PanelWindowCallback,
    ProgramSeam::AwakeHandlers,   ProgramSeam::FeedbackMessages, ProgramSeam::FeedbackBusMonitor,
    ProgramSeam::ToolWindows,     ProgramSeam::FileJobs,
};

// Not seams: the session factory, the send-request and double-id clocks, the handler sleep, the
// USB adapter lister, the help opener and the recovery restart default to the real thing and
// are replaced by tests only.

// The name of the seam, for messages.
std::string_view ProgramSeamName(ProgramSeam seam);
// Whether the seam has an implementation in place now.
bool ProgramSeamInstalled(ProgramSeam seam);

// Installs every seam but the module area, which the main window installs when it is built.
// Called by the program before anything may reach the screen; UI tests call it too. Calling it
// again puts the same implementations back.
void InstallProgramServices();
