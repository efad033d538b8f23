// modulemenutests.cpp — the context menu of a module row and its actions: entries by module state, header lines,
// read, program, ping, reboot, I-Port transfers, id changes, status windows and bus-monitor filters, on a main
// window with recorded tool windows (the ping also online over the loopback gateway).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/requestqueue.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/searchpreset.h"
#include "common/searchpresetdefaults.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicetypes.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/itemtable.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "kivelements/modelqueries.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/commandcodes.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/onlinemainwindow.h"
#include "tests/ui/recordingtoolwindows.h"
#include "tests/ui/treemenucapture.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/projecttree/componentmenu.h"
#include "ui/kit/helpwindow.h"
#include "ui/projecttree/iportactions.h"
#include "ui/dialogs/kivsearch.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/moduleactions.h"
#include "ui/projecttree/moduleidchange.h"
#include "ui/projecttree/modulemenu.h"
#include "ui/projecttree/moduletools.h"
#include "ui/moduleviews.h"
#include "ui/programseams.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/segmentmenu.h"
#include "ui/dialogs/searchresults.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

namespace {

// Opens the context menu of a module row on a real main window, runs its actions and checks what
// they leave behind: requests in the mailbox and the queue, flags in the live model, calls to
// recorded tool windows. The fixture stops the send thread, so requests stay until DrainRequests
// takes them, and reads the online state from a variable that the tests set. A ModalRobot has to
// exist before the call whose dialog it answers. The search form tests build on the same fixture
// and check how choices become a criteria record and back.
constexpr int kMenuSegment = 5;
constexpr int kMenuModule = 20;
// Above 0x160101, from which type 11 keeps a known I-Port device list, so modules made with it can
// be asked for that list.
constexpr std::int32_t kMenuFirmware = 0x200101;
constexpr std::uint32_t kOnBus = ModuleFlag::kPresent;

// The main menu's entries in their order.
enum MenuRow : int {
    // The rows serve as indexes into the captured lines, so a new menu entry has to be added here
    // at the same place. A hidden entry keeps its row: the count stays the same while the I-Port
    // line is not shown.
    kHeaderRow, kLedOutputsRow, kTPortRow, kReadRow, kProgramRow, kCopyRow, kPasteRow, kPresetsRow, kCommandRow, kStatusRow, kAnalogRow,
    kFilterRow, kIPortRow, kChangeIdRow, kRemoveRow, kDeleteRow, kRebootRow, kPingRow, kLightSceneRow, kExportRow,
    kMenuRowCount
};

// The first device type of the kind the device table knows.
std::uint8_t DeviceTypeOfKind(DeviceKind kind)
{
    // Types are tried in rising order, so the lowest match is returned. The table lookup comes
    // first in the condition, so the kind is asked only of types the table knows.
    for (int type = 1; type < 255; ++type)
        if (FindDeviceTypeRow(static_cast<std::uint8_t>(type)) && DeviceKindOf(static_cast<std::uint8_t>(type)) == kind)
            return static_cast<std::uint8_t>(type);
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has
    // to be returned.
    ADD_FAILURE() << "no device type of the kind";
    return 0;
}

// Kept outside the fixture so that the query given to SetModelQueries can read it without a
// capture. SetUp puts it back to false.
bool connectedInTest = false;

// The module dialog's step: the id field takes the id, Enter confirms.
ModalRobot::Step PickModuleId(int id)
{
    // The id is captured by value, since the step runs after this function has returned.
    return [id](Fl_Window& dialog) {
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<KIVIndexedInput*>(dialog.child(i))) {
                // Assigning the member does not change the text in the field, so both are set to
                // the same id.
                field->selectedValue = id;
                field->value(std::to_string(id).c_str());
            }
        // Key returns a step of its own, which is run here at once on the same dialog.
        Key(FL_Enter, "\r")(dialog);
    };
}

class ModuleMenus : public ::testing::Test {
protected:
    // The order matters: the services are installed before the recorders replace some of them, and
    // the window exists before the send thread is stopped and its requests are thrown away.
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        MarkUserInterfaceThread();
        LiveModel().Clear();
        // Clears every model flag, so an unsaved mark left by an earlier test cannot reach this
        // one.
        LiveModel().ClearFlags(~0u);
        InstallProgramServices();
        // Has to follow the installation, which fills the same seam; the other way round the
        // program's own dialogs would open in place of the recorder.
        SetUserInterface(&ui_);
        SetToolWindows(&tools);
        connectedInTest = false;
        SetModelQueries({[] { return connectedInTest; }, nullptr});
        // Settings are shared by the whole process, so these two are kept here and put back in
        // TearDown.
        savedPresets = Settings().searchPresets;
        savedIPortMenu = Settings().showIPortMenu;
        window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+ 1.0.33:   Haus");
        SetMainWindowPtr(window.get());
        window->show();
        Pump(0.01);
        StopSendRequestThread();   // the requests stay in the mailbox for the test to read
        // Whatever was asked for while the window came up is dropped, so a test sees only its own
        // requests.
        DrainRequests();
        GlobalRequestQueue().Clear();
    }
    void TearDown() override
    {
        Settings().searchPresets = savedPresets;
        Settings().showIPortMenu = savedIPortMenu;
        SetModelQueries({});
        SetToolWindows(nullptr);
        // Puts the program's own user interface back, since the recorder is a member and ends with
        // the fixture.
        InstallProgramServices();
        // The pointer is cleared before the window is destroyed, so code that asks for the main
        // window in between does not get a dying one.
        SetMainWindowPtr(nullptr);
        window->hide();
        window.reset();
        // The pool outlives the window and holds pointers to views, so it must not keep entries
        // for the next test.
        ViewPool().clear();
        // Brings back the program's view kinds after a test that registered fake ones.
        RegisterModuleViews();
        Pump(0.01);
        // A tick still armed in FLTK would fire in the event loop of a later test.
        Fl::remove_timeout(OnUiTimer);
        DrainRequests();
        GlobalRequestQueue().Clear();
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        UnmarkUserInterfaceThread();
    }

    // A module of the type with the flags, in the own segment 5 unless another segment is given.
    void AddModule(int id, std::uint8_t type, std::uint32_t flags, int segment = kMenuSegment)
    {
        AllModuleData& model = LiveModel();
        AddKnownModule(model, segment, id, type, kMenuFirmware);
        // Set only while the model has no own segment, and then to 5 whatever segment the module
        // goes to. A later call with segment 6 therefore adds a foreign segment.
        if (model.OwnSegment() == 0)
            model.SetOwnSegment(kMenuSegment);
        SetModuleFlags(model, segment, id, flags);
    }
    // Returns a snapshot of the menu's lines. Later changes to flags or settings do not show in
    // it, so tests open the menu again after each change.
    std::vector<TreeMenuLine> OpenMenu(int segment = kMenuSegment, int module = kMenuModule)
    {
        TreeMenuCapture capture{window->projectTree, {}};
        // The call that opens the menu does not return while the menu is up, so the capture is
        // armed first and fires from the menu's own event loop.
        Fl::add_timeout(0.02, TreeMenuCapture::Take, &capture);
        window->projectTree->moduleMenu(segment, module, 10, 10);   // as the main window wired the right click
        // When no menu opened, the timeout is still pending and points to the local capture, so it
        // has to go before the function returns. The lines are then empty.
        Fl::remove_timeout(TreeMenuCapture::Take, &capture);
        return capture.lines;
    }
    // The menu of module 20 with the state given; the test fails when it does not open.
    std::vector<TreeMenuLine> MenuOf(std::uint8_t type, std::uint32_t flags, bool online)
    {
        // Each call starts from an empty model, so nothing a test added to the module before, such
        // as a stamp, is carried over.
        LiveModel().Clear();
        AddModule(kMenuModule, type, flags);
        connectedInTest = online;
        std::vector<TreeMenuLine> lines = OpenMenu();
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount));
        // EXPECT_EQ does not stop the test, so the vector is brought to full length and callers
        // can index every row even after a failure.
        lines.resize(kMenuRowCount);
        return lines;
    }
    void FillClipboard()
    {
        // The clipboard is an ordinary record of the live model, in segment 128 with id 1, so
        // clearing the model empties it too.
        AddKnownModule(LiveModel(), 128, 1, 11, kMenuFirmware);
        SetModuleFlags(LiveModel(), 128, 1, ModuleFlag::kIdentityDecoded);
    }
    std::uint32_t Flags(int module = kMenuModule) { return GetModuleFlags(LiveModel(), kMenuSegment, module, ~0u); }

    RecordingUi ui_;
    RecordingToolWindows tools;
    std::unique_ptr<MainWindow> window;
    std::vector<SearchPreset> savedPresets;
    bool savedIPortMenu = false;
};

}  // namespace

// Calls the header function with each row's flags and then checks that an opened menu shows the
// same text.
TEST_F(ModuleMenus, TheHeaderNamesTheFirstStateThatApplies)
{
    AddModule(kMenuModule, 11, 0);
    struct Case {
        std::uint32_t flags;
        bool pending;
        const char* state;
    };
    // Several rows set two states to show which one wins: kDeviceFailed with kWriting gives T1521,
    // and kDiffers with pending set gives T1517, not the T1518 that pending gives alone.
    const Case cases[] = {
        {0, false, "T346"},
        {0, true, "T1518"},
        {kOnBus | ModuleFlag::kIdentityInvalid | ModuleFlag::kOtherComponentAnswered, false, "T1519"},
        {kOnBus | ModuleFlag::kOtherComponentAnswered | ModuleFlag::kDoubleIdUnsettled, false, "T1514"},
        {kOnBus | ModuleFlag::kDoubleIdUnsettled, false, "T1515"},
        {kOnBus | ModuleFlag::kFirmwareChecked | ModuleFlag::kRequestFailed, false, "T1516"},
        {kOnBus | ModuleFlag::kDeviceFailed | ModuleFlag::kWriting, false, "T1521"},
        {kOnBus | ModuleFlag::kReadRunning | ModuleFlag::kDiffers, false, "T347"},
        {kOnBus | ModuleFlag::kDiffers, true, "T1517"},
        {kOnBus | ModuleFlag::kInStep, true, "T1518"},
        {kOnBus | ModuleFlag::kInStep, false, "T350"},
        {kOnBus, false, "T345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleMenuHeader(kMenuSegment, kMenuModule, c.flags, c.pending), std::string("M 20 : ") + c.state)
            << c.state;

    // Id 20 now exists in segments 5 and 6, so the header has to name the segment as well.
    AddModule(kMenuModule, 11, 0, 6);
    EXPECT_EQ(ModuleMenuHeader(kMenuSegment, kMenuModule, 0, false), "S5 M 20 : T346") << "two segments: prefix";
    const std::vector<TreeMenuLine> lines = OpenMenu();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[kHeaderRow].label, "S5 M 20 : T346");
    EXPECT_TRUE(lines[kHeaderRow].sub.empty());
    EXPECT_TRUE(OpenMenu(kMenuSegment, 21).empty()) << "a module without a record gets no menu";
}

// Goes through the type, connection and read state in a table and compares each row with the
// entries that depend on them.
TEST_F(ModuleMenus, EntriesFollowTheTypeTheConnectionAndTheReadState)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint32_t flags;
        bool online;
        bool copy;
        bool paste;
        bool status;
        bool lightScenesShown;
    };
    const Case cases[] = {
        {"offline, type 33", 33, 0, false, true, true, false, false},
        {"offline, coupler", 12, 0, false, false, false, false, false},
        {"online, not read completely", 11, kOnBus, true, false, true, true, true},
        {"online, read completely", 11, kOnBus | ModuleFlag::kInStep, true, true, true, true, true},
        {"online, being written", 11, kOnBus | ModuleFlag::kInStep | ModuleFlag::kWriting, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        std::vector<TreeMenuLine> lines = MenuOf(c.type, c.flags, c.online);
        // MenuOf has cleared the model and with it the clipboard, so the record is added
        // afterwards and the menu opened a second time. The lines of the first opening are not
        // used.
        FillClipboard();
        lines = OpenMenu();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount)) << c.name;
        EXPECT_EQ(lines[kCopyRow].Active(), c.copy) << c.name;
        EXPECT_EQ(lines[kPasteRow].Active(), c.paste) << c.name;
        EXPECT_EQ(lines[kStatusRow].Active(), c.status) << c.name;
        EXPECT_EQ(lines[kAnalogRow].Active(), c.status) << c.name;
        EXPECT_EQ(lines[kLightSceneRow].Shown(), c.lightScenesShown) << c.name;
        // Read depends on two things and has no column of its own. In the last row the module is
        // online but kWriting is set, so the entry must be inactive.
        EXPECT_EQ(lines[kReadRow].Active(), c.online && (c.flags & ModuleFlag::kWriting) == 0) << c.name;
        EXPECT_EQ(lines[kPingRow].Active(), c.online) << c.name;
        EXPECT_TRUE(lines[kExportRow].Active()) << c.name;
        EXPECT_EQ(lines[kExportRow].action, cb_dbfExport);
    }
}

TEST_F(ModuleMenus, SubmenusListPresetsFiltersAndTheIPortOnlyWhenAskedFor)
{
    // Both settings decide what the menu holds, so they are set here and do not depend on what the
    // process had before.
    Settings().searchPresets.clear();
    Settings().showIPortMenu = false;
    LiveModel().Clear();
    AddModule(kMenuModule, 11, kOnBus);
    SetIPortDevice(LiveModel(), kMenuSegment, kMenuModule, 0, DeviceTypeOfKind(DeviceKind::Flash));
    {
        // GetModuleUnlocked relies on the caller holding the model's lock. The inner block lets
        // the lock go before the menu is opened.
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kMenuSegment, kMenuModule)->devices[0]->state = 0x4;
    }
    connectedInTest = true;
    std::vector<TreeMenuLine> lines = OpenMenu();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount));
    // With no preset saved, one line is left, T1547. The preset test further down counts the same
    // extra line on top of the saved presets.
    ASSERT_EQ(lines[kPresetsRow].sub.size(), 1u);
    EXPECT_EQ(lines[kPresetsRow].sub[0].label, "T1547");
    ASSERT_EQ(lines[kFilterRow].sub.size(), 4u);
    // The kinds do not follow the order of the lines: T1538 carries 3, T1539 carries 4, T1540
    // carries 1 and T1541 carries 0.
    const std::array<int, 4> kinds = {3, 4, 1, 0};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        EXPECT_EQ(lines[kFilterRow].sub[k].label, "T" + std::to_string(1538 + k));
        EXPECT_EQ(ReadModuleAction(lines[kFilterRow].sub[k].data).argument, kinds[k]);
    }
    EXPECT_FALSE(lines[kIPortRow].Shown()) << "the setting is off";

    Settings().showIPortMenu = true;
    lines = OpenMenu();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount));
    EXPECT_TRUE(lines[kIPortRow].Shown());
    ASSERT_EQ(lines[kIPortRow].sub.size(), 3u);
    for (const TreeMenuLine& line : lines[kIPortRow].sub)
        EXPECT_TRUE(line.Shown()) << line.label << ": the device list is known from 0x160101 on";
}

// Each block puts the module in one state and checks which lines appear under the header and which
// action each carries.
TEST_F(ModuleMenus, HeaderLinesOfferWhatTheStateCallsFor)
{
    // The change stamps differ: program or read, both only when both entries are active. The line
    // of a stamp that is not known is left out.
    std::vector<TreeMenuLine> lines = MenuOf(11, kOnBus | ModuleFlag::kDiffers, true);
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 1u);
    {
        auto lock = LiveModel().Lock();
        // One byte other than zero in the module's own stamp is enough for the second line to
        // appear.
        LiveModel().GetModuleUnlocked(kMenuSegment, kMenuModule)->ownStamp[0] = 0x7E;
    }
    lines = OpenMenu();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount));
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 2u);
    EXPECT_EQ(lines[kHeaderRow].sub[0].action, cb_programModule);
    EXPECT_EQ(lines[kHeaderRow].sub[1].action, cb_readModule);
    lines = MenuOf(11, kOnBus | ModuleFlag::kDiffers, false);
    EXPECT_TRUE(lines[kHeaderRow].sub.empty()) << "offline the read entry is inactive";

    lines = MenuOf(11, kOnBus | ModuleFlag::kDeviceFailed, true);
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 1u);
    EXPECT_EQ(lines[kHeaderRow].sub[0].label, "T1520");
    EXPECT_EQ(lines[kHeaderRow].sub[0].action, cb_iPortRead);

    // A double id is checked with the module's own serial, not that of the component row chosen last.
    lines = MenuOf(11, kOnBus | ModuleFlag::kOtherComponentAnswered, true);
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 1u);
    EXPECT_EQ(lines[kHeaderRow].sub[0].label, "T1514");
    // A made-up serial goes into the shared selection first, so the comparison below shows that
    // choosing the line replaced it.
    SelectedComponentSerial() = {9, 9, 9, 9, 9};
    lines[kHeaderRow].sub[0].Choose();
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), kMenuSegment, kMenuModule);
    ASSERT_TRUE(identity.has_value());
    EXPECT_TRUE(std::equal(SelectedComponentSerial().begin(), SelectedComponentSerial().end(), identity->serial.begin()));

    // A double serial found under no other id: one line that does nothing.
    lines = MenuOf(11, kOnBus | ModuleFlag::kDoubleIdUnsettled, true);
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 1u);
    EXPECT_EQ(lines[kHeaderRow].sub[0].label, "T1569 20 000000-0000");
    // The line may carry an action of its own; what matters is that it is neither of the two that
    // give a new id.
    EXPECT_NE(lines[kHeaderRow].sub[0].action, cb_newOnlineId);
    EXPECT_NE(lines[kHeaderRow].sub[0].action, cb_newOfflineId);
}

// Uses three modules for three paths: 20 is read completely, 21 has not been seen on the bus, and
// at 22 another component has answered.
TEST_F(ModuleMenus, ReadingAsksForTheIdentityFirstAndAnnouncesARereadOfACompleteModule)
{
    AddModule(kMenuModule, 11, kOnBus | ModuleFlag::kInStep);
    AddModule(21, 11, 0);
    AddModule(22, 11, kOnBus | ModuleFlag::kOtherComponentAnswered);
    cb_readModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    EXPECT_TRUE(DrainRequests().empty()) << "offline nothing happens";
    EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty());

    connectedInTest = true;
    // Reads one module from an empty queue, checks that the first telegram asks that module for a
    // parameter, and returns the requests left in the mailbox. The stopped send thread leaves both
    // in place to be looked at.
    const auto readAndQueueHead = [&](int module) {
        GlobalRequestQueue().Clear();
        cb_readModule(nullptr, ModuleActionData(kMenuSegment, module));
        const std::vector<RequestEntry> entries = GlobalRequestQueue().TableEntries(0);
        EXPECT_FALSE(entries.empty()) << module;
        if (!entries.empty()) {
            // The fifth byte of the telegram is the target module and the sixth the command.
            EXPECT_EQ(entries[0].telegram.bytes[4], module);
            EXPECT_EQ(entries[0].telegram.bytes[5], Command::kParameter);
        }
        return DrainRequests();
    };
    EXPECT_EQ(readAndQueueHead(kMenuModule), (std::vector<SendRequestItem>{{SendRequestKind::ReadComplete, 5, 20, 1, 0}}));
    EXPECT_NE(Flags() & ModuleFlag::kAnnounceRead, 0u) << "a complete module announces the end of its read";

    EXPECT_EQ(readAndQueueHead(21), (std::vector<SendRequestItem>{{SendRequestKind::ReadComplete, 5, 21, 1, 0}}));
    // Module 21 was added without any flag, so the read itself must have marked it as present.
    EXPECT_NE(Flags(21) & kOnBus, 0u);
    EXPECT_EQ(Flags(21) & ModuleFlag::kAnnounceRead, 0u) << "a module not seen yet is read fully, unannounced";

    EXPECT_TRUE(readAndQueueHead(22).empty()) << "a double id stops after the identity request";
}

// Takes one module through its states in turn; each step starts from the flags and the empty
// mailbox the step before left behind.
TEST_F(ModuleMenus, ProgrammingFollowsThePlaceAndTheReadStateOfTheModule)
{
    AllModuleData& model = LiveModel();
    AddModule(kMenuModule, 11, 0);
    connectedInTest = true;
    cb_programModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    std::vector<SendRequestItem> requests = DrainRequests();
    ASSERT_EQ(requests.size(), 2u) << "off the bus: programmed as a new module";
    // The order of the two requests counts: module 255 is first given the id 20, and only then is
    // all data sent to 20.
    EXPECT_EQ(requests[0].kind, SendRequestKind::NewId);
    EXPECT_EQ(requests[0].module, 255);
    EXPECT_EQ(requests[0].param1, kMenuModule);
    EXPECT_EQ(requests[1], (SendRequestItem{SendRequestKind::SendAllData, 5, 20, 0, 0}));

    SetModuleFlags(model, kMenuSegment, kMenuModule, kOnBus);
    {
        // The robot has to be there before the call, because the call returns only after the
        // question is answered. T1740 leads to the same request as off the bus, but with 1 as its
        // parameter where it was 0.
        ModalRobot robot({Click("T1740")});
        cb_programModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendAllData, 5, 20, 1, 0}}));
    {
        ModalRobot robot({Click("T239")});
        cb_programModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(DrainRequests().empty()) << "cancelled";

    SetModuleFlags(model, kMenuSegment, kMenuModule, ModuleFlag::kInStep | ModuleFlag::kHasItemsToWrite);
    {
        ModalRobot robot({Click("T1737")});
        cb_programModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendData, 5, 20, 1, 0}}));
    // No robot stands ready for this second call, so a question here would find nobody to answer
    // it.
    cb_programModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendData, 5, 20, 1, 0}})) << "not asked again in this run";

    cb_rebootModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, 5, 20, 10, 0}}));
}

// The send thread is stopped, so the telegram can be read from the queue in the form it would be
// sent.
TEST_F(ModuleMenus, APingGoesToTheHeadOfTheQueueWithItsAnswerWanted)
{
    AddModule(kMenuModule, 11, kOnBus);
    connectedInTest = true;
    // Fixes the sender id, which the frame below is compared with.
    Settings().vekPlusId = 1;
    cb_pingModule(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    const std::vector<RequestEntry> entries = GlobalRequestQueue().TableEntries(0);
    ASSERT_EQ(entries.size(), 1u);
    // The first byte is the sender id 1 and the fifth, 0x14, is module 20.
    EXPECT_EQ(QueuedFrame(entries[0].telegram), "01 05 00 00 14 40 00 03");
    // The id 1 is 00000001 in bits, reversed 10000000, or 0x80. QueuedFrame shows the byte turned
    // back as 01.
    EXPECT_EQ(entries[0].telegram.bytes[0], 0x80) << "the wire form reverses the bits of the sender";
    EXPECT_NE(Flags() & ModuleFlag::kAnnounceRead, 0u);
}

// Module 20 has a flash device beside a plain one, to show that only the device with an image is
// marked. Module 21 is of a type without a device list, for the sync.
TEST_F(ModuleMenus, WritingTheIPortMarksEveryFlashImageAndSyncNeedsAKnownDeviceList)
{
    AllModuleData& model = LiveModel();
    AddModule(kMenuModule, 11, kOnBus);
    AddModule(21, 31, kOnBus);
    SetIPortDevice(model, kMenuSegment, kMenuModule, 0, DeviceTypeOfKind(DeviceKind::Flash));
    SetIPortDevice(model, kMenuSegment, kMenuModule, 1, DeviceTypeOfKind(DeviceKind::Plain));
    connectedInTest = true;
    cb_iPortWrite(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    {
        // The lock is held while the record and its devices are looked at, and let go before the
        // mailbox is read.
        auto lock = model.Lock();
        ModuleData& record = *model.GetModuleUnlocked(kMenuSegment, kMenuModule);
        auto* flash = dynamic_cast<IPortFlashDeviceData*>(record.devices[0].get());
        ASSERT_NE(flash, nullptr);
        // Without any block the loop below would check nothing and pass.
        ASSERT_FALSE(flash->blocks.empty());
        for (const ImageBlock& block : flash->blocks) {
            EXPECT_EQ(block.flags & (BlockFlag::kReceived | BlockFlag::kFromFile), 0);
            // Comparing with the whole mask demands both bits; a check for a value other than zero
            // would pass with just one of them.
            EXPECT_EQ(block.flags & (BlockFlag::kToWrite | BlockFlag::kInitial), BlockFlag::kToWrite | BlockFlag::kInitial);
        }
        // All bits of the mask must be set on the flash device, and none of them on the plain one.
        EXPECT_EQ(flash->state & 0xA02u, 0xA02u);
        EXPECT_EQ(record.devices[1]->state & 0xA02u, 0u) << "a device without an image is left alone";
    }
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendData, 5, 20, 0, 0}}));

    // Emptied first, so an empty queue afterwards shows that the sync asked for nothing.
    GlobalRequestQueue().Clear();
    cb_iPortSync(nullptr, ModuleActionData(kMenuSegment, 21));
    EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty()) << "type 31 keeps no device list";
    // The two firmware numbers lie just below the limit for type 11 and exactly at it.
    EXPECT_FALSE(ModuleSyncsIPortList(11, 0x151231));
    EXPECT_TRUE(ModuleSyncsIPortList(11, 0x160101));
}

// Offline the change is made in the model at once; online it only sends a request and the record
// stays at its old id.
TEST_F(ModuleMenus, AnOfflineIdChangeMovesTheRecordAndMarksTheTitle)
{
    AllModuleData& model = LiveModel();
    AddModule(kMenuModule, 11, 0);
    SetModuleName(model, kMenuSegment, kMenuModule, "Flur");
    {
        ModalRobot robot({PickModuleId(30)});
        cb_changeModuleId(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_FALSE(model.ModuleExists(kMenuSegment, kMenuModule));
    ASSERT_TRUE(model.ModuleExists(kMenuSegment, 30));
    std::string name;
    GetModuleName(model, kMenuSegment, 30, name);
    // The name shows that the record itself moved and that id 30 is not a fresh, empty module.
    EXPECT_EQ(name, "Flur");
    EXPECT_NE(model.GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_NE(std::string(window->label()).find('*'), std::string::npos) << window->label();
    EXPECT_TRUE(DrainRequests().empty());
    // The tree is looked at only after a refresh, which the test runs by hand.
    RefreshMainWindow();
    EXPECT_NE(window->projectTree->FindModuleItem(kMenuSegment, 30), nullptr);

    connectedInTest = true;
    {
        ModalRobot robot({PickModuleId(31)});
        cb_changeModuleId(nullptr, ModuleActionData(kMenuSegment, 30));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, 5, 30, 3, 0}}));
    EXPECT_TRUE(model.ModuleExists(kMenuSegment, 30)) << "online the bus layer moves the record";
}

// Sets up a view on module 20 with edits that cannot be stored, then tries the id change that the
// test before carries through.
TEST_F(ModuleMenus, AnIdChangeStopsWhileAViewKeepsEditsItCouldNotStore)
{
    AllModuleData& model = LiveModel();
    AddModule(kMenuModule, 11, 0);
    // Fake views let the test decide whether a view accepts its edits; TearDown registers the
    // program's own again.
    RegisterFakeViews();
    OpenAllocPoolGroup(kMenuSegment, kMenuModule, kKeyViewKind, 0, 0, window->moduleTabs, 0);
    // Guards the next line, since front() on an empty pool is undefined.
    ASSERT_FALSE(ViewPool().empty());
    auto* view = dynamic_cast<FakeView*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);
    view->SetChanged(true);
    view->plausible = false;   // the user's "save" is refused, so the view stays with its edits
    ui_.answers = {0};
    {
        ModalRobot robot({PickModuleId(30)});
        cb_changeModuleId(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(model.ModuleExists(kMenuSegment, kMenuModule)) << "the edits would go to a vacated address";
    EXPECT_FALSE(model.ModuleExists(kMenuSegment, 30));
    // Takes the change mark back, so TearDown closes a view with nothing left to store.
    view->SetChanged(false);
}

// Builds two records with one serial, opens the menu of the module that answers and chooses both
// lines one after the other.
TEST_F(ModuleMenus, ADoubleSerialIsSettledOnTheIdOfTheChosenLine)
{
    // The module answers at 12; the project holds it at 8.
    AllModuleData& model = LiveModel();
    AddModule(8, 11, ModuleFlag::kDoubleIdUnsettled);
    AddModule(12, 11, kOnBus | ModuleFlag::kDoubleIdUnsettled);
    {
        auto lock = model.Lock();
        ModuleData& answering = *model.GetModuleUnlocked(kMenuSegment, 12);
        ModuleItem& answered = answering.items[Item::kIdentity];
        // The serial is stored in the identity item from its second byte on, so the copy starts
        // one byte in.
        std::copy(answering.identity.serial.begin(), answering.identity.serial.end(), answered.data.begin() + 1);
        answered.status |= ItemStatus::kReceived;
        // Both records now hold the same identity data. Only the item of module 12 is marked as
        // received.
        model.GetModuleUnlocked(kMenuSegment, 8)->items[Item::kIdentity].data = answered.data;
    }
    connectedInTest = true;
    std::vector<TreeMenuLine> lines = OpenMenu(kMenuSegment, 12);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[kHeaderRow].sub.size(), 2u);
    // These are references into the captured lines, so the vector must not be assigned again while
    // they are in use.
    const TreeMenuLine& keepEight = lines[kHeaderRow].sub[1];
    const TreeMenuLine& keepTwelve = lines[kHeaderRow].sub[0];

    keepEight.Choose();
    // The request goes to 12, where the module answers, although 8 is the id to keep. An ordinary
    // id change carries 3 where this one carries 4.
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, 5, 12, 4, 0}}));
    EXPECT_EQ(Flags(8) & ModuleFlag::kDoubleIdUnsettled, 0u);
    EXPECT_EQ(Flags(12) & ModuleFlag::kDoubleIdUnsettled, 0u);

    // Given only now, so finding the name at id 12 below proves that the record of 8 moved there.
    SetModuleName(model, kMenuSegment, 8, "Planned");
    {
        // The moved record holds the edited name: the read asks before it reads over it.
        ModalRobot robot({Click("T1522")});
        // The line was captured before the first choice but still carries its action and data, so
        // it can be chosen although the flags it was built for are cleared.
        keepTwelve.Choose();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_FALSE(model.ModuleExists(kMenuSegment, 8));
    std::string name;
    GetModuleName(model, kMenuSegment, 12, name);
    EXPECT_EQ(name, "Planned");
    const std::vector<SendRequestItem> requests = DrainRequests();
    ASSERT_FALSE(requests.empty());
    // Only the last request is pinned down, as others may come before it.
    EXPECT_EQ(requests.back(), (SendRequestItem{SendRequestKind::ReadComplete, 5, 12, 1, 0})) << "module 12 is read";
}

// The window factory and the registry are recorded, so the test can count the windows made and
// read their titles.
TEST_F(ModuleMenus, AStatusWindowIsMadeOncePerModuleAndKind)
{
    AddModule(kMenuModule, 11, kOnBus);
    AddModule(kMenuModule, 11, kOnBus, 6);
    cb_status(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    EXPECT_TRUE(tools.made.empty()) << "offline";
    connectedInTest = true;
    cb_status(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    cb_status(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    cb_statusAnalog(nullptr, ModuleActionData(6, kMenuModule));
    // Of the three calls made online, the second repeats the first and makes nothing new; the
    // third has another segment and another kind.
    ASSERT_EQ(tools.made.size(), 2u);
    EXPECT_EQ(tools.made[0]->shows, 2);
    EXPECT_EQ(tools.made[0]->title, "T1719 S5 M20") << "the own segment is named by its id";
    // The own segment is handed on as 0 although the title spells it out as S5.
    EXPECT_EQ(tools.made[0]->segment, 0);
    // Placed 235 to the left of the main window's middle: a main window at 0 and 1400 wide gives
    // 465.
    EXPECT_EQ(tools.made[0]->x, window->x() + window->w() / 2 - 235);
    EXPECT_EQ(tools.made[1]->title, "T1720 S6 M20");
    ASSERT_EQ(tools.registry.size(), 2u);
    EXPECT_EQ(tools.registry[0].second, 1);
    EXPECT_EQ(tools.registry[1].second, 60);

    // The command entry opens the editor sending from the program to the module, own segment as 0.
    cb_command(nullptr, ModuleActionData(kMenuSegment, kMenuModule));
    EXPECT_EQ(tools.editorCalls, std::vector<std::string>{"0 20 0 20 0 T1772 129"});
}

// Every request goes through the helper below, which returns the kind of the first filter entry;
// for highlights this is the colour.
TEST_F(ModuleMenus, FiltersAddBothDirectionsAndHighlightsTakeTheColoursInTurn)
{
    AddModule(kMenuModule, 11, kOnBus);
    BusMonitor& monitor = *window->busMonitor;
    const auto filter = [&](int kind) {
        // The zero timeout runs as soon as the event loop turns and hides the filter window, so a
        // call that waits for the window can return.
        Fl::add_timeout(0.0, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, monitor.FilterWindow());
        cb_filter(nullptr, ModuleActionData(kMenuSegment, kMenuModule, kind));
        // Two entries are expected even when the same module is asked for again, so a new request
        // replaces the earlier pair and does not add to it.
        EXPECT_EQ(monitor.Lines().filters.Count(), kind == 0 ? 0u : 2u);
        // After kind 0 there is no first entry to look at, hence the -1.
        return kind == 0 ? -1 : static_cast<int>(monitor.Lines().filters[0].kind);
    };
    filter(1);
    ASSERT_EQ(monitor.Lines().filters.Count(), 2u);
    // The pair names the module on one side and then on the other, with any partner opposite. The
    // own segment 5 stands as 0.
    EXPECT_EQ(monitor.Lines().filters[0], (MonitorFilterEntry{kFilterHide, kSideModule, 0, 20, kSideAny, 0, 0}));
    EXPECT_EQ(monitor.Lines().filters[1], (MonitorFilterEntry{kFilterHide, kSideAny, 0, 0, kSideModule, 0, 20}));

    std::vector<int> colours;
    for (int k = 0; k < 5; ++k)
        colours.push_back(filter(4));
    // The colours are the kinds 4 to 7 and form a ring. Where it starts is left open, so each is
    // compared with the one before: after 7 comes 4 + (7 - 4 + 1) % 4 = 4.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(colours[static_cast<std::size_t>(k + 1) % 4], 4 + (colours[static_cast<std::size_t>(k)] - 4 + 1) % 4);
    EXPECT_EQ(colours[4], colours[0]);
    const int before = filter(4);
    filter(3);
    // If the colour before was 6, the next highlight must be 4 + (6 - 4 + 2) % 4 = 4, with 7
    // passed over.
    EXPECT_EQ(filter(4), 4 + (before - 4 + 2) % 4) << "a show-only request between skips one colour";
    // Takes the filters out again; the helper checks that none is left.
    filter(0);
}

namespace {

// Online over the loopback gateway, with the program's tick, seams and awake handling.
class ModuleMenuOnline : public OnlineMainWindowTest {};

}  // namespace

TEST_F(ModuleMenuOnline, ThePingedModuleAnswersAndTheUserIsTold)
{
    // Declared before the gateway and so destroyed after it, which keeps the responder's reference
    // valid for as long as the gateway lives.
    SimulatedModules bus{kLinkOwnId};
    bus.Add(SimulatedModule{});
    JxtGateway gateway(JxtGateway::Options{});
    gateway.SetResponder([&bus](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    AllModuleData& model = LiveModel();
    // The connection may already have given the model its own segment; only without one is segment
    // 5 made by hand.
    if (model.OwnSegment() == 0) {
        model.CreateSegment(kMenuSegment, 0);
        model.SetOwnSegment(kMenuSegment);
    }
    AddKnownModule(model, model.OwnSegment(), kMenuModule, 11, kMenuFirmware);
    SetModuleFlags(model, model.OwnSegment(), kMenuModule, ModuleFlag::kPresent);

    bool told = false;
    ModalRobot robot({[&told](Fl_Window& box) {
        // The label is tested for null first, because a string cannot be built from a null
        // pointer.
        for (int i = 0; i < box.children(); ++i)
            told = told || (box.child(i)->label() != nullptr && std::string(box.child(i)->label()) == "T1531 5 20");
        // Enter closes the box whatever it says, so a wrong text ends as a failed check below and
        // not as a test that hangs.
        Key(FL_Enter, "\r")(box);
    }});
    cb_pingModule(nullptr, ModuleActionData(model.OwnSegment(), kMenuModule));
    EXPECT_TRUE(Eventually([&] {
        RefreshMainWindow();
        Pump(0.01);   // the message box is opened by the event loop after the tick
        return robot.Done();
    }));
    EXPECT_TRUE(told);
    // The ping set this flag when it was queued; the answer has to take it away again.
    EXPECT_EQ(GetModuleFlags(model, model.OwnSegment(), kMenuModule, ModuleFlag::kAnnounceRead), 0u);
}

namespace {

// The criteria window opened from the main window's search panel.
class ModuleSearchForm : public ModuleMenus {
protected:
    // The form belongs to the panel, and showing the panel brings it up. The reference is good
    // only while the main window lives.
    SearchCriteriaWindow& OpenForm()
    {
        window->searchPanel->show();
        EXPECT_NE(window->searchPanel->criteria, nullptr);
        return *window->searchPanel->criteria;
    }
    void ChooseKind(SearchCriteriaWindow& form, int kind)
    {
        form.kindChoice->value(kind);
        // Setting a value in FLTK does not run the callback, so it is called by hand to make the
        // form follow the new kind as it would after a user's choice.
        form.kindChoice->do_callback();
    }
};

}  // namespace

// Checks the aiming function alone first, then the whole way from the menu line through the form's
// fields to the record built from them.
TEST_F(ModuleSearchForm, APresetIsAimedAtTheModuleWhereItNamesOne)
{
    SearchCriteria defaults;
    defaults.kind = SearchKind::kCommand;
    defaults.targetSegment = 0;
    defaults.targetModule = 0;
    defaults.filterSegment = -1;
    defaults.filterModule = -1;
    struct Case {
        const char* name;
        std::array<int, 4> given;     // target segment and module, filter segment and module
        std::array<int, 4> aimed;
    };
    // A 0 is a place to fill and -1 means any. In the first row the target 0, 0 becomes 5, 20 and
    // the filter stays at -1, -1. In the second the target segment is any, so its module 0 stays
    // 0.
    const Case cases[] = {
        {"a default preset", {0, 0, -1, -1}, {5, 20, -1, -1}},
        {"any target segment: only the filter", {-1, 0, 0, 0}, {-1, 0, 5, 20}},
        {"any module stays any", {0, -1, 0, -1}, {5, -1, 5, -1}},
    };
    for (const Case& c : cases) {
        SearchCriteria preset = defaults;
        preset.targetSegment = c.given[0];
        preset.targetModule = c.given[1];
        preset.filterSegment = c.given[2];
        preset.filterModule = c.given[3];
        const SearchCriteria aimed = AimPresetAt(preset, kMenuSegment, kMenuModule);
        EXPECT_EQ((std::array<int, 4>{aimed.targetSegment, aimed.targetModule, aimed.filterSegment, aimed.filterModule}),
                  c.aimed)
            << c.name;
    }

    // From the menu: the default preset opens the form on commands aimed at S5 M20.
    Settings().searchPresets.clear();
    InitSearchPresets(Settings().searchPresets);
    AddModule(kMenuModule, 11, kOnBus);
    // Puts the same id in a second segment, so the segment 5 found in the form is a real choice
    // between two.
    AddModule(kMenuModule, 11, kOnBus, 6);
    const std::vector<TreeMenuLine> lines = OpenMenu();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMenuRowCount));
    // One line more than there are presets: the one that is offered even when none is saved.
    ASSERT_EQ(lines[kPresetsRow].sub.size(), Settings().searchPresets.size() + 1);
    EXPECT_EQ(lines[kPresetsRow].sub[0].label, std::string(Settings().searchPresets[0].name));
    lines[kPresetsRow].sub[0].Choose();
    SearchCriteriaWindow& form = *window->searchPanel->criteria;
    EXPECT_TRUE(form.shown());
    EXPECT_EQ(form.kindChoice->value(), SearchKind::kCommand);
    EXPECT_EQ(form.segmentChoice->GetSelectedValue(), 5);
    EXPECT_EQ(form.moduleChoice->GetSelectedValue(), 20);
    EXPECT_FALSE(form.elementChoice->visible()) << "any element type: no element number";
    SearchCriteria record;
    std::string description;
    // Reads the fields back into a record, which shows that the preset reached them and not just
    // the form's memory.
    ASSERT_TRUE(form.BuildCriteria(record, description));
    EXPECT_EQ(record.targetSegment, 5);
    EXPECT_EQ(record.targetModule, 20);
    EXPECT_EQ(record.elementType, -1);
    EXPECT_EQ(record.value, -1);
    EXPECT_EQ(Settings().searchPresets[0].criteria.targetSegment, 0) << "the saved preset stays as it was";
}

// One record is used for all builds, so a value that a build fails to overwrite would show up in
// the checks of the next.
TEST_F(ModuleSearchForm, TextKindsCheckTheirEntryAndTheHistoryKeepsFiveTexts)
{
    AddModule(kMenuModule, 11, kOnBus);
    SearchCriteriaWindow& form = OpenForm();
    SearchCriteria record;
    std::string description;
    ChooseKind(form, SearchKind::kFirmware);
    struct Case {
        const char* entry;
        bool valid;
        const char* text;
    };
    // "1609" has only four digits and is refused. "16-09-01x" loses its dashes and its x and gives
    // the same text as "160901".
    const Case cases[] = {{"", false, ""}, {"1609", false, ""}, {"160901", true, "160901"}, {"16-09-01x", true, "160901"}};
    for (const Case& c : cases) {
        form.textEntry->value(c.entry);
        EXPECT_EQ(form.BuildCriteria(record, description), c.valid) << c.entry;
        // A refused entry promises nothing about the record, so its text is compared only after
        // success.
        if (c.valid) {
            EXPECT_STREQ(record.text, c.text) << c.entry;
        }
    }
    form.textEntry->value("01.02.2024 10:00:00 meier");
    ASSERT_TRUE(form.BuildCriteria(record, description));
    EXPECT_GT(record.time, 0);
    EXPECT_STREQ(record.text, "") << "with a date the firmware kind searches the date";

    // The entry with date and name is still in the field. This kind takes the name as its text,
    // where the firmware kind left the text empty.
    ChooseKind(form, SearchKind::kChangeStamp);
    ASSERT_TRUE(form.BuildCriteria(record, description));
    EXPECT_STREQ(record.text, "meier");
    form.textEntry->value("meier");
    ASSERT_TRUE(form.BuildCriteria(record, description));
    // The builds before found a date, so this also shows that a time is not left standing in the
    // record.
    EXPECT_LE(record.time, 0);

    ChooseKind(form, SearchKind::kText);
    // Six texts for five places: each build puts its text at the front, and "a" falls out at the
    // end.
    for (const char* text : {"a", "b", "c", "d", "e", "f"}) {
        form.textEntry->value(text);
        ASSERT_TRUE(form.BuildCriteria(record, description));
    }
    EXPECT_EQ(form.history, (std::vector<std::string>{"f", "e", "d", "c", "b"}));
    // The size of an FLTK menu counts the closing item as well, so five texts give 6.
    EXPECT_EQ(form.historyChoice->size() - 1, 5);
}

// Goes from the form to a record and back for each position, then does the same for the area
// boxes.
TEST_F(ModuleSearchForm, KeysAndAreasFollowTheChoicesBothWays)
{
    AddModule(kMenuModule, 11, kOnBus);
    SearchCriteriaWindow& form = OpenForm();
    SearchCriteria record;
    std::string description;
    ChooseKind(form, SearchKind::kKey);
    // The table number for each position of the choice. Positions 1 to 4 give the position less
    // one, but 5 gives 7 and 6 gives 8. The key below is the position less one throughout.
    const std::array<int, 7> tables = {-1, 0, 1, 2, 3, 7, 8};
    for (int position = 0; position < 7; ++position) {
        form.keyTableChoice->value(position);
        form.keyChoice->value(position);
        ASSERT_TRUE(form.BuildCriteria(record, description));
        EXPECT_EQ(record.keyTable, tables[static_cast<std::size_t>(position)]);
        EXPECT_EQ(record.value, position - 1);
        // Both choices are moved to 3 first, so SetCriteria has to bring the positions back
        // itself.
        form.keyTableChoice->value(3);
        form.keyChoice->value(3);
        form.SetCriteria(record);
        EXPECT_EQ(form.keyTableChoice->value(), position) << "the table comes back";
        EXPECT_EQ(form.keyChoice->value(), position) << "the key comes back";
    }
    EXPECT_FALSE(form.allAreasBox->visible()) << "keys search no areas";

    ChooseKind(form, SearchKind::kReference);
    form.elementTypeChoice->SelectValue(2);
    // Selecting the value is followed by the callback, after which the element field has to be
    // visible.
    form.elementTypeChoice->do_callback();
    EXPECT_TRUE(form.elementChoice->visible());
    form.areaBoxes[4]->value(0);
    ASSERT_TRUE(form.BuildCriteria(record, description));
    EXPECT_EQ(record.flags, 0u) << "only the variables box is shown, and it is cleared";
    record.flags = SearchFlag::kVariables;
    form.SetCriteria(record);
    EXPECT_EQ(form.areaBoxes[4]->value(), 1);
    // The variables box is the only area shown, so once it is set all areas are set.
    EXPECT_EQ(form.allAreasBox->value(), 1);
}

TEST_F(ModuleSearchForm, ASearchFillsTheChosenPageAndHidesTheForm)
{
    AllModuleData& model = LiveModel();
    model.CreateSegment(kMenuSegment, kPlaceholderId);   // planned offline: no coupler of its own
    AddModule(kMenuModule, 11, kOnBus);
    SetModuleName(model, kMenuSegment, kMenuModule, "Kellerlicht");
    SearchCriteriaWindow& form = OpenForm();
    EXPECT_FALSE(form.segmentFilter->visible()) << "a single segment without coupler: no segment filter";
    // Lower case and only part of the name: the hit on "Kellerlicht" shows that neither the case
    // nor the rest of the word matters.
    form.textEntry->value("keller");
    // Counts from 0, so this is the second page, pages[1], and its hits arrive in searchLines[1].
    form.pageChoice->value(1);
    form.searchButton->do_callback();
    EXPECT_FALSE(form.shown());
    // The search goes on after the form is hidden, so the page is read only when the job has
    // ended.
    ASSERT_TRUE(WaitForLongJob());
    RefreshMainWindow();
    const KIVSearchResult& page = *window->searchPanel->pages[1];
    EXPECT_EQ(page.description, "keller");
    EXPECT_EQ(window->searchPanel->tabs->value(), window->searchPanel->pages[1]);
    // The hits reach the page through the program's seam, which this test records.
    ASSERT_FALSE(ui_.searchLines[1].empty());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the line begins with this text.
    EXPECT_EQ(ui_.searchLines[1][0].rfind("Mod: 20\t", 0), 0u) << "no segment in a single-segment project";
}

namespace {

// What the open pick list offered, then the line of `pick` chosen as a click would.
struct CodePick {
    int pick = 0;
    std::vector<int> offered;
    // Static, because an FLTK timeout takes a plain function and one pointer, through which the
    // object comes back.
    static void Run(void* self)
    {
        auto* step = static_cast<CodePick*>(self);
        KIVSelector& selector = Selector();
        if (!selector.shown()) {
            // An FLTK timeout fires once, so the step arms itself again until the list is open.
            Fl::repeat_timeout(0.02, Run, self);
            return;
        }
        for (int line = 1; line <= selector.browser->size(); ++line) {
            step->offered.push_back(selector.values[static_cast<std::size_t>(line - 1)]);
            if (step->offered.back() == step->pick)
                selector.browser->value(line);
        }
        // Comes after the loop, so every offered line is noted even when the wanted one is found
        // early.
        KIVSelector::Choose(selector.browser, nullptr);
    }
};

}  // namespace

// For each kind, checks that the form builds nothing before a pick, then picks from the list and
// compares both the offer and the value in the record.
TEST_F(ModuleSearchForm, CodeKindsOfferTheCodesTheProjectUses)
{
    AllModuleData& model = LiveModel();
    AddModule(kMenuModule, 11, kOnBus);
    AddModule(21, 20, kOnBus);
    SetIPortDevice(model, kMenuSegment, 21, 2, DeviceTypeOfKind(DeviceKind::Flash));
    SearchCriteriaWindow& form = OpenForm();
    SearchCriteria record;
    std::string description;
    struct Case {
        int kind;
        int pick;
        std::vector<int> offered;
    };
    // The hardware types 11 and 20 are those of the two modules just added.
    const Case cases[] = {
        {SearchKind::kHardwareType, 20, {11, 20}},
        {SearchKind::kIPortDevice, DeviceTypeOfKind(DeviceKind::Flash), {0, DeviceTypeOfKind(DeviceKind::Flash)}},
    };
    for (const Case& c : cases) {
        ChooseKind(form, c.kind);
        KIVIndexedInput* entry = form.CodeEntry(c.kind);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->visible());
        EXPECT_FALSE(form.BuildCriteria(record, description)) << "nothing picked yet";
        CodePick step{c.pick, {}};
        // PickCode waits for a choice, so the step that makes it is armed before the call.
        Fl::add_timeout(0.02, CodePick::Run, &step);
        form.PickCode(*entry);
        // A step that never found the list open would still be armed and point to a local of this
        // round.
        Fl::remove_timeout(CodePick::Run, &step);
        // The order of the offer is not under test. It is sorted here, and the expected codes are
        // written in rising order to match.
        std::sort(step.offered.begin(), step.offered.end());
        EXPECT_EQ(step.offered, c.offered) << c.kind;
        ASSERT_TRUE(form.BuildCriteria(record, description)) << c.kind;
        EXPECT_EQ(record.value, c.pick);
    }
}

TEST_F(ModuleSearchForm, F1OpensTheSearchHelpAndEscapeHidesTheForm)
{
    AddModule(kMenuModule, 11, kOnBus);
    SearchCriteriaWindow& form = OpenForm();
    // The step is run straight on the form, without a robot.
    Key(FL_F + 1)(form);
    ASSERT_NE(ShownHelpView(), nullptr);
    // Copied into a string, because the name belongs to the help view and the window is closed
    // before it is compared.
    const std::string opened = ShownHelpView()->filename();
    CloseHelpWindow();
    EXPECT_TRUE(opened.ends_with("/Suchergebnmisse.htm")) << opened;
    form.textEntry->value("kept");
    Key(FL_Escape, "\x1b")(form);
    EXPECT_FALSE(form.shown());
    window->searchPanel->show();
    EXPECT_STREQ(form.textEntry->value(), "kept") << "a later show keeps the entries";
}

// The preset is checked in the settings themselves, after both dialogs have closed.
TEST_F(ModuleSearchForm, SavingAsPresetNamesItWithoutTheAddressAndKeepsIt)
{
    // Starts from an empty list, so the new preset is the only one and stands at index 0.
    Settings().searchPresets.clear();
    AddModule(kMenuModule, 11, kOnBus);
    SearchCriteriaWindow& form = OpenForm();
    ChooseKind(form, SearchKind::kCommand);
    form.moduleChoice->SelectValue(kMenuModule);
    {
        // The rename dialog opens on the new preset; the presets dialog is then left unaccepted.
        ModalRobot robot({Key(FL_Enter, "\r"), Key(FL_Escape, "\x1b")});
        form.SaveAsPreset();
        EXPECT_TRUE(robot.Done());
    }
    ASSERT_EQ(Settings().searchPresets.size(), 1u) << "the new preset stays whatever the dialog's outcome";
    EXPECT_STREQ(Settings().searchPresets[0].name, "T271 T433");
    // The module left out of the name is still in the criteria, so the preset finds module 20
    // again.
    EXPECT_EQ(Settings().searchPresets[0].criteria.targetModule, kMenuModule);
}
