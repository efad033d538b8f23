// windowwalk.cpp — the walk through every window of the assembled program.
#include "tests/ui/windowwalk.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>

#include "buscommunication/sessionbase.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "database/projectfiles/projectfilestexts.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "ui/uitexts.h"
#include "ui/viewframe/dragtabs.h"
#include "kivelements/kivchoice.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "platform/localtime.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewkindproject.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorsearch.h"
#include "ui/busmonitor/couplerrecordingdialog.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/dialogs/bustimedialog.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/dialogs/kivsearch.h"
#include "ui/dialogs/searchresults.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/dialogs/modulepassworddialogs.h"
#include "ui/dialogs/passwordquestionmemory.h"
#include "ui/dialogs/projectpropertiesdialog.h"
#include "ui/dialogs/searchpreseteditor.h"
#include "ui/dialogs/startdialog.h"
#include "ui/kit/filechooser.h"
#include "ui/kit/messageboxes.h"
#include "ui/mainwindow.h"
#include "ui/trafficline.h"
#include "ui/views/modulecomment.h"

namespace {

constexpr int kWalkPumpRounds = 100;   // a non-modal window's robot is done well within 2 s

// Indexed by view kind: WalkViews reads kWalkViewNames[c.kind], so the order must follow the
// numbering of the view kinds. Kind 3 is reported as "key view", for example. A new kind needs its
// name at the position of its number.
const char* const kWalkViewNames[] = {
    "interface overview", "module overview", "coupler overview", "key view",      "variables view",
    "older variables view", "regulators view", "threshold view", "outputs view",  "T-Port view",
    "motor-port view",    "binary inputs view", "I-Port view",   "I-Port device view", "LED outputs view",
    "logic sums view",    "light scenes view", "transponder view", "timer view",  "settings view",
    "commands view",
};
// Catches a name too many or too few: the 21 names fit a kLastViewKind of 20. Two names in swapped
// places still compile and merely mislabel the stops.
static_assert(std::size(kWalkViewNames) == kLastViewKind + 1);

// A dialog on the walk: its name and the program's call that opens it.
struct WalkedDialog {
    std::string name;
    std::function<void()> open;
};

// Opens the dialog while a robot visits it and then closes it with its close box; a window that
// does not wait for its answer is closed once the loop has turned.
void VisitDialog(const WalkedDialog& dialog, const WindowVisitor& visit)
{
    SCOPED_TRACE(dialog.name);
    // Made before the dialog opens, since a modal dialog keeps open() from returning until
    // something closes it. The two steps run in order: first the visit while the window is shown,
    // then its close box.
    ModalRobot robot({[&](Fl_Window& window) { visit({dialog.name, window}); }, CloseBox()});
    dialog.open();
    // For a modal dialog the robot is done by now and the loop makes no round. Otherwise it pumps
    // in steps of 0.02 s and stops as soon as the robot has finished.
    for (int i = 0; i < kWalkPumpRounds && !robot.Done(); ++i)
        Pump(0.02);
    EXPECT_TRUE(robot.Done()) << dialog.name << " was not seen";
    Pump(0.01);
}

}  // namespace

const WalkLook kWalkLooks[4] = {{"ENG", kLightTheme}, {"GER", kLightTheme}, {"ENG", kDarkTheme}, {"GER", kDarkTheme}};

std::string LookName(const WalkLook& look)
{
    return std::string(look.language) + (look.theme == kDarkTheme ? " dark" : " light");
}

void PrintTo(const WalkLook& look, std::ostream* out)
{
    *out << LookName(look);
}

// Written without the space LookName uses, because GoogleTest accepts only letters, digits and
// underscores in the name of a parameterised test.
std::string LookTestName(const WalkLook& look)
{
    return std::string(look.language) + (look.theme == kDarkTheme ? "Dark" : "Light");
}

// Runs the base class's teardown first and then puts back the layout settings, so the values are
// not swapped under a running program. A walk started without a screen size has stored nothing and
// leaves them alone.
void WindowWalk::TearDown()
{
    AssembledProgram::TearDown();
    if (storedLayout_) {
        SetLayoutWorkAreaWidth(0);
        Settings().saveFormSizes = storedLayout_->saveFormSizes;
        Settings().centralWorkingArea = storedLayout_->central;
        Settings().mainWindow = storedLayout_->main;
        storedLayout_.reset();
    }
}

// Settings first, program second: theme and layout have to be in place when Start builds the
// windows. The ASSERTs return from this function alone, so a caller that goes on to a walk has to
// check HasFatalFailure first, as window may be null.
void WindowWalk::StartIn(const WalkLook& look, WalkScreen screen)
{
    const std::string path = SaveViewKindProject();
    ASSERT_FALSE(path.empty());
    Settings().theme = look.theme;
    // A width of zero skips the whole block, whatever the height says. With 1024 by 768 the old
    // values are kept for TearDown, the work area becomes 1024 wide and the main window's geometry
    // carries both figures.
    if (screen.width > 0) {
        storedLayout_ = StoredLayout{Settings().saveFormSizes, Settings().centralWorkingArea, Settings().mainWindow};
        SetLayoutWorkAreaWidth(screen.width);
        Settings().saveFormSizes = true;
        Settings().centralWorkingArea = {};
        Settings().mainWindow = {0, 0, 0, 0, screen.width, screen.height};
    }
    Start({path}, look.language);
    ASSERT_NE(window, nullptr);
    Tick();
}

// The visitor is called twice per panel, once at each size: five panels would give ten stops.
// StartIn must have succeeded before.
void WindowWalk::WalkMainWindow(const WindowVisitor& visit)
{
    // A whole day online on a busy bus: the widest figures the traffic line shows.
    SessionStatistics busyDay;
    busyDay.receivedCount = 9'999'999;
    busyDay.failedCount = 99'999;
    busyDay.averageRate = 999;
    busyDay.connectedForMs = (23 * 3600 + 59 * 60 + 59) * 1000LL;
    window->statusOutput2->value(TrafficLine(busyDay).c_str());
    // A recording opened in the bus monitor, its name longer than a narrow panel has room for.
    window->busMonitor->SetFileLabel("/home/installer/Recordings/Busmonitor 2026-12-16 04-05-11 hall east wing.bmo");
    Fl_Widget* const shownPanel = window->rightTabs->value();
    // 1024 x 700: the smallest main window, which a 1024 x 768 screen holds with title bar and taskbar.
    for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{1600, 1000}}) {
        window->resize(0, 0, w, h);
        Pump(0.05);
        // Each panel beside the module area in front in turn.
        for (int i = 0; i < window->rightTabs->children(); ++i) {
            Fl_Widget* panel = window->rightTabs->child(i);
            window->rightTabs->value(panel);
            Pump(0.02);
            // A panel may carry no label, and building a string from a null pointer is undefined,
            // so an empty text takes its place.
            visit({"main window at " + std::to_string(w) + " x " + std::to_string(h) + " with the panel " +
                       (panel->label() ? panel->label() : ""),
                   *window});
        }
    }
    window->rightTabs->value(shownPanel);
    window->statusOutput2->value("");
    window->busMonitor->SetFileLabel("");
}

void WindowWalk::WalkViews(const WindowVisitor& visit)
{
    for (const ViewKindCase& c : kViewKindCases) {
        const std::string name = kWalkViewNames[c.kind];
        SCOPED_TRACE(name);
        OpenAllocPoolGroup(kViewKindSegment, c.module, c.kind, 0, 0, ModuleArea(), 0);
        Pump(0.02);
        PoolGroup* view = FindPoolGroupByKey(MakePoolKey(kViewKindSegment, c.module, c.kind, 0));
        // A missing view ends WalkViews here, leaving the remaining kinds unvisited, since the
        // steps below dereference it. A view that merely fails to leave the main window is
        // recorded with ADD_FAILURE and the walk goes on.
        ASSERT_NE(view, nullptr) << name << " did not open";
        visit({name + " in the module area", *window, view});
        // Dropped near the screen's far corner, where a window at the drop point would not fit.
        auto* tabs = static_cast<KIVTabs*>(view->parent());
        // Stands in for the mouse drag: the tabs must know which widget is being dragged before
        // DropOutside is called.
        Fl_Drag_Tabs::_dragged_widget = view;
        tabs->DropOutside(Fl::w() - 40, Fl::h() - 40);
        Pump(0.02);
        // window() returns the nearest window around the view. If that is still the main window,
        // the drop has not moved the view out.
        if (Fl_Window* own = view->window(); own != nullptr && own != window)
            visit({name + " in a window of its own", *own, view});
        else
            ADD_FAILURE() << name << " did not go into a window of its own";
        CloseAllModuleViews();
        Pump(0.01);
    }
}

// The plain dialogs go into a list for VisitDialog; the start dialog, the search form and the
// connect dialog are handled apart, because one is left through a button and the others show
// several kinds or pages. The locals up front take what the dialogs write through their reference
// parameters. The lambdas capture them by reference, so they have to outlive the loop over the
// list.
void WindowWalk::WalkDialogs(const WindowVisitor& visit)
{
    ModuleIdentity identity;
    identity.hardwareType = 1;
    std::uint8_t id = 0;
    std::uint8_t segment = 0;
    std::uint8_t type = 0;
    std::string name;
    std::string comment;
    std::string path = "/";
    std::string chosen;
    LocalTime date{};
    bool check = false;
    ProjectProperties properties;
    CommandTargetBytes target{};
    ModulePasswordBytes password{};
    const std::string yes = LangText(Text::kYes);
    const std::string no = LangText(Text::kNo);
    const std::vector<WalkedDialog> dialogs = {
        {"project properties", [this] { PickMenu(Text::kFileProjectProperties); }},
        {"new project properties", [&] { (void)EditProjectProperties(properties, true); }},
        {"program settings", [this] { PickMenu(Text::kSettingsProgramSettings); }},
        {"about", [this] { PickMenu(Text::kHelpAbout); }},
        {"feedback", [this] { PickMenu(Text::kHelpSendFeedback); }},
        {"add segment", [&] { (void)AddSegmentDialog(segment, name, comment); }},
        {"add module", [&] { (void)AddModuleDialog(type, date, check); }},
        {"module properties", [&] { (void)EditModuleProperties(identity, kViewKindSegment, 20, id, name, comment); }},
        {"search presets", [] { EditSearchPresets(false); }},
        {"bus time", [] { SetBusTimeDialog(); }},
        {"file chooser", [&] { (void)ShowFileChooser(path, "*.kve", LangText(Text::kOpenProject).c_str(), chosen); }},
        {"text input", [&] { InputTextDialog(30, LangText(Text::kFileSaveProjectAs).c_str(), name, 31); }},
        {"module id", [] { (void)InputModuleIdDialog(kViewKindSegment); }},
        {"comment", [] { (void)EditGroupComment(kViewKindSegment, 20, 2); }},
        {"command target",
         [&] { (void)SelectCommandTarget(kViewKindSegment, 20, target, LangText(Text::kKIVBusSendCommand), TargetMode::ModuleOrGroup); }},
        {"quit question",
         [&] { (void)ShowQuestion(LangText(Text::kQuit).c_str(), LangText(Text::kProjectHasUnsavedChangesSaveThem), yes.c_str(), no.c_str(), LangText(Text::kCancel).c_str(), 0, nullptr); }},
        {"message box",
         [] { ShowMessageBox(kWarningBox, FormatLangText(Text::kProjectCouldNotBeOpened, std::string("/p.kve")), LangText(Text::kFileIsDamagedOrIsNot).c_str()); }},
        {"coupler recording", [] { ShowCouplerRecordingDialog(kViewKindSegment, 212); }},
        {"password change", [&] { (void)ChangeModulePassword(kViewKindSegment, 20, password); }},
        {"password question",
         [] {
             // Clears what is remembered of earlier password questions, so that they do not affect
             // this one.
             ForgetModulePasswordQuestions();
             (void)AskModulePassword(kViewKindSegment, 20, false);
         }},
        {"bus monitor filter", [this] { (void)window->busMonitor->ShowFilterWindow(); }},
        {"bus monitor search", [this] { window->busMonitor->SearchWindow()->ShowAndWait(); }},
        {"diagnosis", [this] { PickMenu(Text::kKIVBusDiagnosis); }},
    };
    for (const WalkedDialog& dialog : dialogs)
        VisitDialog(dialog, visit);
    {
        SCOPED_TRACE("start");
        ModalRobot robot({[&](Fl_Window& shown) { visit({"start", shown}); }, Click(LangText(Text::kOffline))});
        (void)ShowStartDialog();
        EXPECT_TRUE(robot.Done());
    }
    // The search form shows the controls of each search kind in turn.
    PickMenu(Text::kEditSearch);
    Pump(0.01);
    if (SearchCriteriaWindow* form = window->searchPanel->criteria; form != nullptr) {
        for (int kind = 0; kind < kSearchKindCount; ++kind) {
            form->kindChoice->value(kind);
            // Setting an FLTK choice's value does not run its callback, so it is run by hand;
            // otherwise the form would keep the controls of the previous kind.
            form->kindChoice->do_callback();
            visit({"search form, kind " + std::to_string(kind), *form});
        }
        form->hide();
    } else {
        ADD_FAILURE() << "no search form";
    }
    // The connect dialog is made once in a run, in the language of that moment; one made now
    // shows this walk's language, each page in turn.
    Connect connect(LangText(Text::kConnectToBus).c_str(), 0, 0);
    connect.show();
    Pump(0.01);
    for (Fl_Group* page : {connect.lanTab, connect.usbTab}) {
        connect.tabs->value(page);
        visit({std::string("connect, page ") + page->label(), connect});
    }
    connect.hide();
    // Empties the queue of send requests, so whatever the dialogs posted there is not left for
    // what runs next.
    DrainAll(SendRequestMailbox);
    Pump(0.01);
}

// A fatal failure in one walk returns from that walk alone, so the later ones still run.
void WindowWalk::WalkAll(const WindowVisitor& visit)
{
    WalkMainWindow(visit);
    WalkViews(visit);
    WalkDialogs(visit);
}
