// connectdialogtests.cpp — the connect dialog's checks, the settings it fills, profiles, adapters and going offline.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/dialogs/connectdialog.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"

namespace {

// Fills the connect dialog's fields, calls ApplyConnection or the static callbacks directly, and
// checks what reached the settings, the live model, the option word and this display, which keeps
// each call as a line of text. The fixture starts each test with a valid LAN connection, so a test
// changes only what it is about. A ModalRobot has to exist before the call that opens a box,
// because that call returns only once the box is closed. The settings, model, display and adapter
// lister are shared by the whole process, so TearDown clears the profiles and the model and takes
// the display and the lister out.
struct DialogDisplay : ConnectionDisplay {
    std::vector<std::string> shown;
    void ShowConnecting(bool lan, const std::string& tooltip) override
    {
        shown.push_back((lan ? "LAN " : "USB ") + tooltip);
    }
    void ShowOffline() override { shown.push_back("offline"); }
};

// The toolkit's message box: its text, then closed.
ModalRobot::Step ExpectToolkitMessage(const std::string& text)
{
    // The text is captured by value because the step runs long after this function has returned.
    // The box is hidden even if the text is wrong, so the test fails instead of hanging.
    return [text](Fl_Window& box) {
        EXPECT_NE(FindByLabel(box, text), nullptr) << text;
        box.hide();
    };
}

class ConnectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        SetConnectionDisplay(&display);
        SettingsIniFile& settings = Settings();
        // With no profiles, the connection is named by user and host; a matching profile would put
        // its own name there.
        settings.profiles.clear();
        // The remembered connection equals the fields filled in below. The profile test depends on
        // it: the list preselects the profile with this host and user.
        settings.lastConnectionOverLan = true;
        settings.lastIp = "gw.local";
        settings.lastIpUserName = "anna";
        settings.lastPort = 4114;
        dialog = &MakeConnectDialog("T1646", 0, 0);
        dialog->tabs->value(dialog->lanTab);
        dialog->host->value("gw.local");
        dialog->port->value("4114");
        dialog->user->value("anna");
        dialog->password->value("secret");
        dialog->accessCode->value("");
        dialog->show();
        Pump(0.02);
    }
    void TearDown() override
    {
        dialog->hide();
        // The display is a member of the fixture, so the pointer must be withdrawn before the
        // fixture is destroyed.
        SetConnectionDisplay(nullptr);
        SetUsbAdapterLister(nullptr);
        Settings().profiles.clear();
        ClearPasswordForAll(LiveModel());
        LiveModel().Clear();
        SetConnectionOptionWord(0);
        Pump(0.01);
    }

    Connect* dialog = nullptr;
    DialogDisplay display;
};

TEST_F(ConnectDialogTest, PortOutsideItsRangeAndEmptyFieldsKeepTheDialogOpen)
{
    struct Case {
        const char* port;
        bool accepted;
    };
    // Both limits are exclusive: 1024 and 65535 are refused, while 1025 and 65534 are the lowest
    // and highest ports accepted.
    for (const Case c : {Case{"1024", false}, Case{"65535", false}, Case{"1025", true}, Case{"65534", true}}) {
        SCOPED_TRACE(c.port);
        dialog->port->value(c.port);
        // An accepted port must open no box, so its robot gets no steps.
        ModalRobot robot(c.accepted ? std::vector<ModalRobot::Step>{} : std::vector{ExpectToolkitMessage("T1508")});
        EXPECT_EQ(dialog->ApplyConnection(false, false, false), c.accepted);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(Settings().lastPort, 65534);   // the port that was used is offered next time

    dialog->host->value("");
    {
        ModalRobot robot({ExpectToolkitMessage("T1509")});
        EXPECT_FALSE(dialog->ApplyConnection(true, true, true));
    }
    dialog->host->value("gw.local");
    // Empty password: no box, the password field takes the focus.
    dialog->password->value("");
    // The accepted ports above have already added lines. Cleared here, the list shows whether the
    // refused attempt announced a connection.
    display.shown.clear();
    EXPECT_FALSE(dialog->ApplyConnection(true, true, true));
    EXPECT_EQ(Fl::focus(), dialog->password);
    EXPECT_TRUE(display.shown.empty());
}

TEST_F(ConnectDialogTest, AccessCodeAndOptionsReachTheModelAndTheConnection)
{
    struct Case {
        const char* code;
        std::array<std::uint8_t, 5> bytes;
    };
    // The code always becomes five bytes: an empty one gives five times 0xFF, "AB" is filled up
    // with blanks (0x20), and "ABCDEFG" is cut after the E.
    for (const Case c : {Case{"", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, Case{"AB", {0x41, 0x42, 0x20, 0x20, 0x20}},
                         Case{"ABCDEFG", {'A', 'B', 'C', 'D', 'E'}}})
        EXPECT_EQ(AccessCodeBytes(c.code), c.bytes) << c.code;

    dialog->accessCode->value("AB");
    dialog->optionCheck->value(1);
    ASSERT_TRUE(dialog->ApplyConnection(true, true, true));
    {
        // The Unlocked getter leaves locking to its caller. The braces give the lock back before
        // the dialog is used again.
        auto lock = LiveModel().Lock();
        EXPECT_EQ(LiveModel().PasswordForAllUnlocked(), (ModulePassword{0x41, 0x42, 0x20, 0x20, 0x20}));
    }
    // This is the word with the check box and all three flags set; with all of them off it is 0 at
    // the end of this test.
    EXPECT_EQ(ConnectionOptionWord(), 0x170u);
    EXPECT_EQ(Settings().lastIpPassword, "secret");
    // The toolkit reads a single @ in a label as the start of a symbol, so the text carries @@ to
    // show one.
    EXPECT_EQ(display.shown, std::vector<std::string>{"LAN T1648 anna@@gw.local"});

    // A saved profile for host and user names the connection.
    Settings().profiles = {{"Werk", "gw.local", 4114, "anna"}};
    dialog->optionCheck->value(0);
    ASSERT_TRUE(dialog->ApplyConnection(false, false, false));
    EXPECT_EQ(display.shown.back(), "LAN T1648 Werk");
    EXPECT_EQ(ConnectionOptionWord(), 0u);
}

TEST_F(ConnectDialogTest, AdapterListShowsCouplersOrElseEveryAdapterWithASerial)
{
    using Rows = std::vector<AdapterRow>;
    // As soon as one coupler is present, other adapters are left out: FT2 has a serial but gets no
    // line. A line is the description, a blank and the serial.
    EXPECT_EQ(AdapterLines(Rows{{"FT1", "KIV-TFZ USB", ""}, {"FT2", "FT232R USB UART", ""}}),
              std::vector<std::string>{"KIV-TFZ USB FT1"});
    // Without a coupler, each adapter that has a serial is offered as EXT-COM; the second row has
    // none and is dropped.
    EXPECT_EQ(AdapterLines(Rows{{"FT1", "FT232R", ""}, {"", "FT232R", ""}, {"FT3", "Dual RS232", ""}}),
              (std::vector<std::string>{"EXT-COM FT1", "EXT-COM FT3"}));
    EXPECT_TRUE(AdapterLines(Rows{}).empty());

    SetUsbAdapterLister([] { return Rows{{"A1", "KIV-VHZ2 Koppler", ""}}; });
    dialog->tabs->value(dialog->usbTab);
    Connect::cb_refreshAdapters(dialog->refreshButton, nullptr);
    ASSERT_EQ(dialog->adapters->size(), 1);
    // Browser lines count from 1 and 0 means no selection, so the refresh has selected the adapter
    // it found.
    EXPECT_EQ(dialog->adapters->value(), 1);
    ASSERT_TRUE(dialog->ApplyConnection(true, false, false));
    EXPECT_FALSE(Settings().lastConnectionOverLan);
    // The display gets the first word of the description only, without "Koppler" and the serial.
    EXPECT_EQ(display.shown, std::vector<std::string>{"USB T1647 KIV-VHZ2"});
    EXPECT_EQ(ConnectionOptionWord(), 0x10u);

    // No adapter in the list: no connection, and the user is told what to check.
    SetUsbAdapterLister([] { return Rows{}; });
    Connect::cb_refreshAdapters(dialog->refreshButton, nullptr);
    bool told = false;
    ModalRobot robot({OkSeeing("T2551", told)});
    EXPECT_FALSE(dialog->ApplyConnection(true, false, false));
    EXPECT_TRUE(told);
}

TEST_F(ConnectDialogTest, ProfilesAreListedChosenAndReplacedByName)
{
    Settings().profiles = {{"Werk", "10.0.0.2", 4200, "bob"}, {"Alt", "old.host", 0, ""}, {"Heim", "gw.local", 4114, "anna"}};
    dialog->FillProfileChoice();
    ASSERT_EQ(dialog->profiles->size(), 4);   // three entries and the menu's end
    EXPECT_STREQ(dialog->profiles->text(0), "Werk");   // the name only
    EXPECT_STREQ(dialog->profiles->text(1), "Alt");
    // Entries count from 0, so this is "Heim", whose host and user equal the last connection set
    // in SetUp.
    EXPECT_EQ(dialog->profiles->value(), 2);   // host and user of the last connection

    dialog->profiles->value(1);   // without port: the fields stay
    // Setting a value from code does not run the widget's callback, so the test calls it by hand.
    Connect::cb_selectProfile(dialog->profiles, nullptr);
    EXPECT_STREQ(dialog->host->value(), "gw.local");
    dialog->profiles->value(0);
    Connect::cb_selectProfile(dialog->profiles, nullptr);
    EXPECT_STREQ(dialog->host->value(), "10.0.0.2");
    EXPECT_STREQ(dialog->port->value(), "4200");
    EXPECT_STREQ(dialog->user->value(), "bob");

    // Saving under the chosen name replaces that profile.
    dialog->port->value("4300");
    // Enter confirms the name dialog as it opens, so the name it offers must be that of the chosen
    // profile, "Werk".
    ModalRobot robot({Key(FL_Enter, "\r")});
    Connect::cb_saveProfile(dialog->profiles, nullptr);
    ASSERT_EQ(Settings().profiles.size(), 3u);
    // The profile is replaced in its old place, with the port taken from the field, and the other
    // two entries stay.
    EXPECT_EQ(Settings().profiles[0], (ConnectionProfile{"Werk", "10.0.0.2", 4300, "bob"}));
}

namespace {

// A robot step that names the new profile in the name dialog and confirms it.
ModalRobot::Step NameProfile(const std::string& name)
{
    // The name field is found by its type, as the step knows nothing else about the dialog. Hiding
    // the dialog is enough to confirm the name.
    return [name](Fl_Window& nameDialog) {
        for (int i = 0; i < nameDialog.children(); ++i)
            if (auto* field = dynamic_cast<KIVInput*>(nameDialog.child(i)))
                field->value(name.c_str());
        nameDialog.hide();
    };
}

}  // namespace

// The user field takes what a profile keeps, in whole characters: the next character that does
// not fit is refused as it is typed, so saving never cuts.
TEST_F(ConnectDialogTest, TheUserFieldStopsAtWhatAProfileKeepsInWholeCharacters)
{
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string x17(17, 'x');
    const std::string x18(18, 'x');
    const std::string x19(19, 'x');
    // The limit is 19 bytes, not characters, and an umlaut takes two in UTF-8. 17 x and an umlaut
    // make 19 and fit; 18 x and an umlaut would make 20, so the umlaut is refused whole and 18
    // bytes stay.
    for (const Case& c : {Case{"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
                          Case{x17 + "\xC3\xA4", x17 + "\xC3\xA4"}, Case{x18 + "\xC3\xA4", x18},
                          Case{x19 + "y", x19}}) {
        dialog->user->value("");
        // The typed text goes to the widget with the focus, so the user field has to have it
        // first.
        dialog->user->take_focus();
        TypeText(dialog, c.typed);
        EXPECT_EQ(std::string(dialog->user->value()), c.kept) << c.typed.size() << " bytes typed";
    }

    dialog->user->value("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
    {
        ModalRobot robot({NameProfile("Werk")});
        Connect::cb_saveProfile(dialog->profiles, nullptr);
        EXPECT_TRUE(robot.Done());
    }
    ASSERT_EQ(Settings().profiles.size(), 1u);
    EXPECT_EQ(Settings().profiles[0].user, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");

    // A host longer than a profile keeps is said, not cut.
    dialog->host->value(std::string(30, 'h').c_str());
    {
        std::string notice;
        // Saving opens two windows in turn, the name dialog and then the notice, so the robot
        // needs a step for each.
        ModalRobot robot({NameProfile("Lang"), [&notice](Fl_Window& box) {
                              for (int i = 0; i < box.children(); ++i)
                                  if (box.child(i)->label() && std::string(box.child(i)->label()) == "T2001")
                                      notice = "T2001";
                              box.hide();
                          }});
        Connect::cb_saveProfile(dialog->profiles, nullptr);
        EXPECT_TRUE(robot.Done());
        EXPECT_EQ(notice, "T2001");
    }
    // Only "Werk" is there: the refused profile "Lang" was not added, not even in shortened form.
    EXPECT_EQ(Settings().profiles.size(), 1u);
}

TEST_F(ConnectDialogTest, OfflineOnAnEmptyProjectPlansSegmentFive)
{
    AllModuleData& model = LiveModel();
    Connect::cb_offline(dialog->refreshButton, nullptr);
    EXPECT_FALSE(dialog->shown());
    // Going offline with an empty model creates a segment to plan in: segment 5 as the own one,
    // with a coupler of id 255 and flag 0x10 set.
    EXPECT_EQ(model.OwnSegment(), 5);
    EXPECT_EQ(GetSegmentCouplerId(model, 5), 255);
    EXPECT_EQ(GetSegmentFlags(model, 5, 0x10), 0x10u);
    EXPECT_EQ(display.shown, std::vector<std::string>{"offline"});

    // A project with segments only goes offline.
    model.Clear();
    // One segment is enough for the project not to count as empty, so going offline must not add
    // segment 5 beside it.
    model.CreateSegment(9, 0);
    // The first call has closed the dialog, so it is shown again to go offline from an open dialog
    // as before.
    dialog->show();
    Connect::cb_offline(dialog->refreshButton, nullptr);
    EXPECT_EQ(GetSegmentIdsLocked(model, 0), 1);
}

}  // namespace
