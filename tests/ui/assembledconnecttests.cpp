// assembledconnecttests.cpp — failed connections from the window main starts: what the user reads, and the status after; online, what the firmware check counts.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <string>

#include "buscommunication/busconnection.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/plannedcomponent.h"
#include "database/segmentdata.h"
#include "database/unprogcomponents.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivonlinebutton.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/jxtgateway.h"
#include "tests/support/filetext.h"
#include "tests/support/loopbacklistener.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/status/diagnosticwindow.h"
#include "ui/services/messages.h"
#include "ui/toolcommands.h"

namespace {

// The first masked input of the window, searched through its groups.
Fl_Input* FindSecretInput(Fl_Group& group)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* input = dynamic_cast<Fl_Input*>(child); input && input->input_type() == FL_SECRET_INPUT)
            return input;
        if (Fl_Group* inner = child->as_group())
            if (Fl_Input* found = FindSecretInput(*inner))
                return found;
    }
    return nullptr;
}

class AssembledConnect : public AssembledProgram, public ::testing::WithParamInterface<const char*> {
protected:
    // Opens the connect dialog from the menu and connects over the network tab.
    void ConnectOverLan(std::uint16_t port, const char* password = "bus-pass")
    {
        PickMenu(1599);
        Pump(0.1);
        Connect* dialog = ConnectDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->tabs->value(dialog->lanTab);
        dialog->host->value("127.0.0.1");
        dialog->port->value(std::to_string(port).c_str());
        dialog->user->value("installer");
        dialog->password->value(password);
        Connect::cb_connectOnly(dialog->host, nullptr);
    }
    // Starts the program in the test's language and connects it to the gateway; true once online.
    bool StartOnline(JxtGateway& gateway)
    {
        Start({"--no-start-dialog"}, GetParam());
        Settings().gatewaySecurityPassword = "gateway-secret";
        ConnectOverLan(gateway.Port());
        for (int turn = 0; turn < 300 && !IsConnected(); ++turn)
            Tick();
        return IsConnected();
    }
    // Lets the tick run until the messages tab shows the text; bounded.
    bool MessagesShow(const std::string& text)
    {
        for (int turn = 0; turn < 200; ++turn) {
            Tick();
            const Fl_Browser& list = *window->messages->List();
            for (int line = 1; line <= list.size(); ++line)
                if (list.text(line) != nullptr && std::string(list.text(line)).find(text) != std::string::npos)
                    return true;
            Pump(0.02);
        }
        return false;
    }
    // The firmware check's entry is found by what it runs: its label is a literal path.
    void PickMenuWithCallback(Fl_Callback* callback)
    {
        const Fl_Menu_Item* menu = window->menuBar->menu();
        for (int i = 0; i < window->menuBar->size(); ++i)
            if (menu[i].label() != nullptr && menu[i].callback() == callback) {
                window->menuBar->picked(&menu[i]);
                return;
            }
        ADD_FAILURE() << "no menu entry runs this command";
    }
    std::string StatusText() const { return window->statusBox->label() != nullptr ? window->statusBox->label() : ""; }
};

}  // namespace

TEST_P(AssembledConnect, WithoutASecurityPasswordTheUserIsToldWhereToEnterIt)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword.clear();
    LoopbackListener gateway;
    ConnectOverLan(gateway.port);
    EXPECT_TRUE(MessagesShow(LangText(222)));
    EXPECT_EQ(StatusText(), LangText(346)) << "the attempt is over: offline, not busy";
}

TEST_P(AssembledConnect, ARefusedConnectionNamesHostAndPortAndLeavesBusy)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword = "gateway-secret";
    std::uint16_t closed = 0;
    {
        LoopbackListener gone;
        closed = gone.port;
    }
    ConnectOverLan(closed);
    EXPECT_TRUE(MessagesShow(LangText(142) + " 127.0.0.1:" + std::to_string(closed)));
    EXPECT_NE(StatusText(), LangText(347));
}

TEST_P(AssembledConnect, AWrongGatewayPasswordShowsTheLoginRefusal)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword = "gateway-secret";
    JxtGateway gateway({});
    ConnectOverLan(gateway.Port(), "not-the-pass");
    EXPECT_TRUE(MessagesShow(LangText(109)));
    for (int turn = 0; turn < 100 && StatusText() == LangText(347); ++turn)
        Tick();
    EXPECT_NE(StatusText(), LangText(347));
}

// A gateway that takes the connection and then stays silent is named as one that never answered
// the login, in the user's words.
TEST_P(AssembledConnect, AGatewaySilentAtTheLoginIsReportedAsNotAnsweringIt)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword = "gateway-secret";
    LoopbackListener silent;
    ConnectOverLan(silent.port);
    EXPECT_TRUE(MessagesShow(std::string(GetParam()) == "GER"
                                 ? "Das Gateway hat die Verbindung angenommen; auf die Anmeldung hat es nicht "
                                   "rechtzeitig geantwortet"
                                 : "The gateway accepted the connection but did not answer the login in time"));
    EXPECT_NE(StatusText(), LangText(347));
}

TEST_P(AssembledConnect, ASecurityPasswordEnteredInTheSettingsIsKeptScrambledAndLogsIn)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword.clear();
    bool masked = false;
    {
        ModalRobot robot({[&](Fl_Window& dialog) {
            Fl_Input* field = FindSecretInput(dialog);
            ASSERT_NE(field, nullptr) << "no masked field in the settings";
            masked = true;
            field->value("gateway-secret");
            dialog.do_callback();
        }});
        PickMenu(1626);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(masked);
    EXPECT_EQ(Settings().gatewaySecurityPassword, "gateway-secret");
    const std::string ini = ReadFileText(ProgramDataFolder() / "KIV-VEK+.ini");
    EXPECT_NE(ini.find("GatewaySecurityPassword="), std::string::npos);
    EXPECT_EQ(ini.find("gateway-secret"), std::string::npos) << "stored in clear";

    JxtGateway gateway({});
    ConnectOverLan(gateway.Port());
    // The link counts as made once the line is open; the gateway accepts the handshake a moment later.
    bool online = false;
    for (int turn = 0; turn < 300 && !(online && gateway.NativeMode()); ++turn) {
        Tick();
        online = IsConnected();
    }
    EXPECT_TRUE(online);
    EXPECT_TRUE(gateway.NativeMode()) << "the secure link was made with the password from the settings";
}

TEST_P(AssembledConnect, TheStatisticsShowThisSessionsTimeAndClearOnDisconnect)
{
    Start({"--no-start-dialog"}, GetParam());
    Settings().gatewaySecurityPassword = "gateway-secret";
    JxtGateway gateway({});
    ConnectOverLan(gateway.Port());
    const auto statistics = [&] { return std::string(window->statusOutput2->value()); };
    for (int turn = 0; turn < 300 && (!IsConnected() || statistics().empty()); ++turn)
        Tick();
    ASSERT_TRUE(IsConnected());
    Tick();
    // Seconds into this session, not the time since the machine started.
    bool withinTheFirstMinute = false;
    for (int second = 0; second < 60; ++second)
        withinTheFirstMinute = withinTheFirstMinute || statistics().find(FormatLangText(1714, 0, second)) != std::string::npos;
    EXPECT_TRUE(withinTheFirstMinute) << statistics();

    PickMenu(1606);
    Tick();
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(statistics(), "");
    EXPECT_FALSE(window->onlineButton->Online()) << "offline the button draws no bars";
}

TEST_P(AssembledConnect, OnlineTheBusEntriesMessagesAndTrafficBarsFollowTheConnection)
{
    JxtGateway gateway({});
    ASSERT_TRUE(StartOnline(gateway));
    Tick();
    EXPECT_TRUE(QueryConnected()) << "the widget kit asks the program's own connection";

    // Online the messages follow the newest line.
    for (int line = 0; line < 200; ++line)
        window->messages->AddMessage("line " + std::to_string(line) + "\n");
    Pump(0.1);   // the list finds its top line when it is drawn
    Fl_Browser& list = *window->messages->List();
    EXPECT_TRUE(list.visible_r());
    EXPECT_TRUE(list.displayed(list.size()));
    EXPECT_FALSE(list.displayed(1));

    // Every tick adds a sample to the online button's traffic bars.
    EXPECT_TRUE(std::ranges::any_of(window->onlineButton->samples,
                                    [](const KIVOnlineButton::Sample& s) { return s.milliseconds > 0; }));
    // The tick hands the button what it draws: online, the traffic spread over the busy segments.
    EXPECT_TRUE(window->onlineButton->Online());
    EXPECT_EQ(window->onlineButton->BusySegments(), 1);
    // A segment counts while one of its modules is read or while it is searched.
    AddKnownModule(LiveModel(), 7, 30, 11, 0x200101);
    SetModuleFlags(LiveModel(), 7, 30, ModuleFlag::kReadRunning);
    LiveModel().CreateSegment(8, 0);
    SetSegmentFlags(LiveModel(), 8, SegmentFlag::kSearchRunning);
    Tick();
    EXPECT_EQ(window->onlineButton->BusySegments(), 2);
    ClearModuleFlags(LiveModel(), 7, 30, ModuleFlag::kReadRunning);
    ClearSegmentFlags(LiveModel(), 8, SegmentFlag::kSearchRunning);
    Tick();
    EXPECT_EQ(window->onlineButton->BusySegments(), 1);

    // Setting the bus time opens its dialog once online.
    std::string title;
    {
        ModalRobot robot({[&](Fl_Window& dialog) {
            title = dialog.label() != nullptr ? dialog.label() : "";
            dialog.do_callback();
        }});
        PickMenu(1613);
        for (int turn = 0; turn < 40 && !robot.Done(); ++turn)
            Pump(0.05);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(title, LangText(1799));

    // Checking the firmware acts once online: two module types in the project give the notice.
    AddKnownModule(LiveModel(), 9, 10, 11, 0x200101);
    AddKnownModule(LiveModel(), 9, 20, 8, 0x230505);
    std::string notice;
    {
        ModalRobot robot({[&](Fl_Window& dialog) {
            notice = dialog.label() != nullptr ? dialog.label() : "";
            dialog.do_callback();
        }});
        PickMenuWithCallback(MainWindowCommands::cb_checkFirmware);
        for (int turn = 0; turn < 40 && !robot.Done(); ++turn)
            Pump(0.05);
        EXPECT_TRUE(robot.Done()) << "the firmware check showed nothing";
    }
    EXPECT_EQ(notice, LangText(245));

    // The diagnosis opens its window once online.
    PickMenu(1611);
    Pump(0.05);
    Diagnostic* diagnosis = nullptr;
    for (Fl_Window* shown = Fl::first_window(); shown != nullptr; shown = Fl::next_window(shown)) {
        if (auto* window = dynamic_cast<Diagnostic*>(shown))
            diagnosis = window;
    }
    EXPECT_NE(diagnosis, nullptr) << "no diagnosis window after " << LangText(1611);
}

// Online, a module planned offline that has not answered is no type on the bus: the firmware
// check counts only the two that are there, in the user's words.
TEST_P(AssembledConnect, TheFirmwareCheckCountsNoModulePlannedOffline)
{
    JxtGateway gateway({});
    ASSERT_TRUE(StartOnline(gateway));
    AllModuleData& live = LiveModel();
    AddKnownModule(live, 9, 10, 11, 0x200101);
    AddKnownModule(live, 9, 20, 8, 0x230505);
    UnprogComponent planned;
    ASSERT_TRUE(CreatePlannedComponent(live, 9, planned, 9));
    ASSERT_TRUE(AddUnprogComponent(live, 9, kPlaceholderId, 12, planned.Answer()));
    AddKnownModule(live, 9, 12, 9, 0x240101);
    std::string shown;
    {
        ModalRobot robot({Reading(shown, [](Fl_Window& dialog) { dialog.do_callback(); })});
        PickMenuWithCallback(MainWindowCommands::cb_checkFirmware);
        for (int turn = 0; turn < 40 && !robot.Done(); ++turn)
            Pump(0.05);
        EXPECT_TRUE(robot.Done()) << "the firmware check showed nothing";
    }
    EXPECT_NE(shown.find(std::string(GetParam()) == "GER" ? "2 unterschiedliche Modultypen im Bus gefunden."
                                                          : "2 different module types found on the bus."),
              std::string::npos)
        << shown;
    int listed = 0;
    for (std::size_t at = shown.find(": 1x"); at != std::string::npos; at = shown.find(": 1x", at + 1))
        ++listed;
    EXPECT_EQ(listed, 2) << "the planned module's type is listed: " << shown;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AssembledConnect, ::testing::Values("ENG", "GER"));
