// buscommandtests.cpp — the main window's bus commands on a scripted session: connect, search, cancel, disconnect, add a segment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/connectiondefaults.h"
#include "buscommunication/sessionstate.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivonlinebutton.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/faketransport.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/recordinguitimer.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/buscommands.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/mainwindow.h"
#include "ui/programstart.h"
#include "ui/sendrequeststart.h"
#include "ui/dialogs/startdialog.h"

namespace {

struct RecordingDisplay : ConnectionDisplay {
    std::vector<std::string> shown;
    void ShowConnecting(bool lan, const std::string&) override { shown.push_back(lan ? "LAN" : "USB"); }
    void ShowOffline() override { shown.push_back("offline"); }
};

// Waits, pumping the event loop, until the condition holds; false after the given seconds.
template <typename Condition>
bool PumpUntil(Condition condition, int seconds = 5)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (condition())
            return true;
        Pump(0.01);
    }
    return condition();
}

constexpr int kScanSeconds = 60;

class BusCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        SetConnectionDisplay(&display);
        SetSessionFactory([this] { return std::make_shared<ScriptedSession>(transport); });
        SetUsbAdapterLister([this] {
            ++listings;
            return std::vector<AdapterRow>{{"S1", "KIV-TFZ Koppler", ""}};
        });
        Settings().lastConnectionOverLan = false;
        savedDefaults = GetConnectionDefaults();
    }
    void TearDown() override
    {
        DisconnectBus();
        if (Connect* dialog = ConnectDialog()) {
            dialog->hide();
            dialog->clear_modal_states();   // later dialog tests find their own window on top
        }
        Fl::focus(nullptr);
        SetConnectionDisplay(nullptr);
        SetUsbAdapterLister(nullptr);
        SetSessionFactory(nullptr);
        unsetenv("KIV_SERIAL_BY_ID");
        ResetBusSide();
        SetConnectionOptionWord(0);
        GetConnectionDefaults() = savedDefaults;   // a connect stores the line it took
        LiveModel().Clear();
        LiveModel().ClearFlags(~ModelFlag::kEmpty);   // the model keeps its flags through Clear
        Pump(0.01);
    }
    // Opens the dialog as the menu does and connects through its USB tab.
    void ConnectOverUsb(Fl_Callback* button)
    {
        OpenConnectDialog(nullptr);
        Connect& dialog = *ConnectDialog();
        ASSERT_TRUE(dialog.shown());
        ASSERT_TRUE(PumpUntil([&] { return dialog.adapters->size() == 1; }));
        dialog.tabs->value(dialog.usbTab);
        button(dialog.refreshButton, nullptr);
        ASSERT_TRUE(PumpUntil([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
    }

    RecordingUi ui;
    RecordingUiTimer timer;   // a lost link is not reconnected behind the test's back
    RecordingDisplay display;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    int listings = 0;
    ConnectionDefaults savedDefaults;
};

TEST_F(BusCommandTest, ConnectOpensTheDialogFillsTheAdaptersAndConnectsOverTheChosenLine)
{
    ConnectOverUsb(Connect::cb_connectOnly);
    EXPECT_EQ(listings, 1);
    EXPECT_FALSE(ConnectDialog()->shown());
    EXPECT_FALSE(GetConnectionDefaults().overLan);
    EXPECT_EQ(GetConnectionDefaults().adapterName, "KIV-TFZ Koppler S1");
    EXPECT_EQ(display.shown, (std::vector<std::string>{"offline", "USB"}));

    // While connected the connect command does nothing; disconnecting shows offline.
    OpenConnectDialog(nullptr);
    EXPECT_FALSE(ConnectDialog()->shown());
    DisconnectFromBus();
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(display.shown.back(), "offline");
}

TEST_F(BusCommandTest, SearchSetsTheScanAndItsFlagsOnlyWhileOnline)
{
    // Offline: the search only opens the connect dialog.
    SearchModules(true, nullptr);
    EXPECT_TRUE(ConnectDialog()->shown());
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kSearch), 0u);
    ConnectDialog()->hide();

    ConnectOverUsb(Connect::cb_connectOnly);
    SetConnectionOptionWord(0x20);
    const std::shared_ptr<SessionBase> session = CurrentSession();
    // Known segments only, but the project has none: the segment scan still starts.
    SearchModules(false, nullptr);
    EXPECT_EQ(ConnectionOptionWord(), 0x10u);
    EXPECT_EQ(LiveModel().GetFlags(0x70), 0x10u);
    // Nobody answers: the placeholder segment is searched for modules until the user cancels.
    EXPECT_TRUE(PumpUntil([&] { return session->GetState() == SessionState::kModuleBroadcast; })) << session->GetState();
    CancelBusJob();
    EXPECT_TRUE(PumpUntil([&] { return session->GetState() == SessionState::kOnline; })) << session->GetState();
}

TEST_F(BusCommandTest, CancelOfflineStillResetsTheScanMarks)
{
    LiveModel().SetFlags(ModelFlag::kStepQuery | ModelFlag::kStepKnown | ModelFlag::kLoaded);
    CancelBusJob();
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kStepQuery | ModelFlag::kStepKnown), 0u);
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kLoaded), ModelFlag::kLoaded);
}

TEST_F(BusCommandTest, AddSegmentCreatesItWithThePlaceholderCouplersNameAndComment)
{
    LiveModel().CreateSegment(5, 0);
    ModalRobot robot({[](Fl_Window& dialog) {
                          static_cast<Fl_Input*>(FindByLabel(dialog, "T283"))->value("Halle");
                          static_cast<Fl_Input*>(FindByLabel(dialog, "T284"))->value("Nord");
                      },
                      Key(FL_Enter, "\r")});
    AddSegmentToProject();
    EXPECT_EQ(GetSegmentCouplerId(LiveModel(), 6), 255);
    std::string name;
    std::string comment;
    GetModuleName(LiveModel(), 6, 255, name);
    GetModuleComment(LiveModel(), 6, 255, comment);
    EXPECT_EQ(name, "Halle");
    EXPECT_EQ(comment, "Nord");

    ModalRobot cancel({Key(FL_Escape, "\x1b")});
    AddSegmentToProject();
    EXPECT_EQ(GetSegmentIdsLocked(LiveModel(), 0), 2);
}

// The whole way online against the simulated peers: the gateway on loopback, then the coupler on
// a pseudo-terminal that the adapter list finds.
TEST_F(BusCommandTest, ConnectSearchAndReadReachesTheBusOverTheGatewayAndOverTheCoupler)
{
    SetSessionFactory(nullptr);   // sessions come from the connection settings the dialog fills
    JxtGateway gateway({});
    GetConnectionDefaults().securePassword = "gateway-secret";
    OpenConnectDialog(nullptr);
    Connect& dialog = *ConnectDialog();
    dialog.tabs->value(dialog.lanTab);
    dialog.host->value("127.0.0.1");
    dialog.port->value(std::to_string(gateway.Port()).c_str());
    dialog.user->value("installer");
    dialog.password->value("bus-pass");
    Connect::cb_connectSearchAndRead(dialog.refreshButton, nullptr);
    EXPECT_FALSE(dialog.shown());
    // A silent bus: the segment scan, the module search and the read each wait out their answer times.
    ASSERT_TRUE(PumpUntil([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }, kScanSeconds));
    EXPECT_EQ(gateway.Connections(), 1);
    EXPECT_EQ(LiveModel().GetFlags(0x170), 0x130u);   // search, read and properties reached the model
    EXPECT_EQ(display.shown.back(), "LAN");
    DisconnectFromBus();
    EXPECT_EQ(display.shown.back(), "offline");

    PtyCoupler coupler("KIV-TFZ2", "123");
    setenv("KIV_SERIAL_BY_ID", coupler.LinkFolder().c_str(), 1);
    SetUsbAdapterLister(nullptr);   // the driver's list
    OpenConnectDialog(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dialog.adapters->size() == 1; }));
    EXPECT_STREQ(dialog.adapters->text(1), "KIV-TFZ2 123");
    dialog.tabs->value(dialog.usbTab);
    Connect::cb_connectSearchAndRead(dialog.refreshButton, nullptr);
    ASSERT_TRUE(PumpUntil([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }, kScanSeconds));
    EXPECT_FALSE(coupler.Frames().empty());
    EXPECT_EQ(display.shown.back(), "USB");
}

TEST_F(BusCommandTest, TheDialogListsNoAdapterOfAnEarlierOpening)
{
    OpenConnectDialog(nullptr);
    Connect& dialog = *ConnectDialog();
    ASSERT_TRUE(PumpUntil([&] { return dialog.adapters->size() == 1; }));
    dialog.hide();
    SetUsbAdapterLister([] { return std::vector<AdapterRow>{}; });   // the coupler was unplugged
    OpenConnectDialog(nullptr);
    EXPECT_EQ(dialog.adapters->size(), 0);
    Pump(0.1);
    EXPECT_EQ(dialog.adapters->size(), 0);
}

// The online button and status text of a real main window follow the connection.
TEST_F(BusCommandTest, OnlineButtonConnectsWhileOfflineAndDisconnectsWhileOnline)
{
    SetConnectionDisplay(nullptr);
    auto window = std::make_unique<MainWindow>(0, 0, 1024, 768, "KIV-VEK+ 1.0.33: ");
    SetMainWindowPtr(window.get());
    window->show();
    ApplyStartChoice(kStartOnline);   // the start dialog's online choice presses the online button
    Connect& dialog = *ConnectDialog();
    EXPECT_TRUE(dialog.shown());
    ASSERT_TRUE(PumpUntil([&] { return dialog.adapters->size() == 1; }));
    EXPECT_STREQ(dialog.adapters->text(1), "KIV-TFZ Koppler S1");
    dialog.tabs->value(dialog.usbTab);
    Connect::cb_connectAndSearch(dialog.refreshButton, nullptr);
    EXPECT_EQ(window->onlineButton->image(), ThemedIconTable()[2 * kIconUsb + 1]);
    EXPECT_STREQ(window->statusBox->label(), "T347");
    EXPECT_STREQ(window->onlineButton->tooltip(), "T1647 KIV-TFZ");
    ASSERT_TRUE(PumpUntil([] { return IsConnected(); }));

    MainWindowCommands::cb_indicator(window->onlineButton, nullptr);
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(window->onlineButton->image(), GetThemedIcon(kIconOffline));
    EXPECT_STREQ(window->statusBox->label(), "T346");
    EXPECT_STREQ(window->onlineButton->tooltip(), "T1599");

    StopSendRequestThread();
    SetMainWindowPtr(nullptr);
    SetDialogMainWindow(nullptr);
    SetPopupMenuCloser(nullptr);
    window->hide();
    window.reset();
    Pump(0.05);
}

}  // namespace
