// labelwordstests.cpp — every window kind, opened as the program opens it in English and in German,
// shows no blank, no raw format, no developer's string and no word of the other language.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "kivelements/viewkinds.h"
#include "kivelements/viewpool.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/labelwords.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/shippedmainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/dialogs/projectpropertiesdialog.h"
#include "ui/dialogs/searchpreseteditor.h"
#include "ui/dialogs/startdialog.h"
#include "ui/kit/messageboxes.h"
#include "ui/mainwindow.h"

namespace {

const char* OtherLanguage(const char* language) { return std::string(language) == "ENG" ? "GER" : "ENG"; }

class LabelWords : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        foreign_ = TextsOnlyIn(OtherLanguage(GetParam()), GetParam());
        ASSERT_FALSE(foreign_.empty());
        savedProfiles_ = std::exchange(Settings().profiles, {});
        ASSERT_TRUE(window_.Open(GetParam(), kLightTheme));
    }
    void TearDown() override
    {
        LiveModel().Clear();
        window_.Close();
        Settings().profiles = savedProfiles_;
    }

    ModalRobot::Step Read(const std::string& name)
    {
        return [this, name](Fl_Window& window) { Record(name, LabelWordFaults(window, foreign_)); };
    }
    void Record(const std::string& name, const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            found_.push_back(name + " " + line);
    }
    void PickMenu(int text)
    {
        const Fl_Menu_Item* item = window_->menuBar->find_item(LangText(text).c_str());
        ASSERT_NE(item, nullptr) << LangText(text);
        window_->menuBar->picked(item);
    }
    std::string Report() const
    {
        std::string text = std::string(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    ShippedMainWindow window_;
    std::set<std::string> foreign_;
    decltype(Settings().profiles) savedProfiles_;
    std::vector<std::string> found_;
};

}  // namespace

TEST_P(LabelWords, TheMainWindowWithItsMenus)
{
    Record("main window", LabelWordFaults(*window_, foreign_));
    EXPECT_TRUE(found_.empty()) << Report();
}

// Every view kind in front in the module area, on modules that show it; a kind a module lacks
// shows the module's overview, which is read then.
TEST_P(LabelWords, EveryViewKind)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x200515);
    AddKnownModule(LiveModel(), 5, 21, 26, 0x1F0101);
    for (int module : {20, 21}) {
        for (int kind = kOverviewViewKind; kind <= kLastViewKind; ++kind) {
            OpenAllocPoolGroup(5, module, kind, 0, 0, nullptr, 0);
            Pump(0.01);
            Record("M" + std::to_string(module) + " view kind " + std::to_string(kind), LabelWordFaults(*window_, foreign_));
        }
    }
    EXPECT_TRUE(found_.empty()) << Report();
}

// The dialogs of the menu and those the program opens on its way.
TEST_P(LabelWords, Dialogs)
{
    for (const auto& [name, text] : std::vector<std::pair<std::string, int>>{
             {"program settings", 1626}, {"about", 1645}, {"feedback", 1644}}) {
        ModalRobot robot({Read(name), CloseBox()});
        PickMenu(text);
        EXPECT_TRUE(robot.Done()) << name;
    }
    Connect connect(LangText(1646).c_str(), 0, 0);
    for (Fl_Group* page : {connect.lanTab, connect.usbTab}) {
        connect.tabs->value(page);
        Record("connect", LabelWordFaults(connect, foreign_));
    }
    ModuleIdentity identity;
    identity.hardwareType = 1;
    std::uint8_t id = 0;
    std::uint8_t segment = 0;
    std::uint8_t type = 0;
    std::string name;
    std::string comment;
    LocalTime date{};
    bool check = false;
    ProjectProperties properties;
    const std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
        {"project properties", [&] { (void)EditProjectProperties(properties, true); }},
        {"add segment", [&] { (void)AddSegmentDialog(segment, name, comment); }},
        {"add module", [&] { (void)AddModuleDialog(type, date, check); }},
        {"module properties", [&] { (void)EditModuleProperties(identity, 5, 10, id, name, comment); }},
        {"search presets", [] { EditSearchPresets(false); }},
        {"message box", [] { ShowMessageBox(kWarningBox, LangText(612)); }},
        {"module id", [] { (void)InputModuleIdDialog(5); }},
    };
    for (const auto& [dialog, open] : dialogs) {
        ModalRobot robot({Read(dialog), CloseBox()});
        open();
        EXPECT_TRUE(robot.Done()) << dialog;
    }
    {
        ModalRobot robot({Read("start"), Click(LangText(346))});
        (void)ShowStartDialog();
        EXPECT_TRUE(robot.Done());
    }
    DrainAll(SendRequestMailbox);
    Pump(0.01);
    EXPECT_TRUE(found_.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, LabelWords, ::testing::Values("ENG", "GER"));
