// labelfittests.cpp — every label of the main window and of each dialog, opened as the program opens
// it, fits its widget in English and German and in both themes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/langformat.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/kivprojects.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "kivelements/viewpool.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/labelfit.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/shippedmainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/bustimedialog.h"
#include "ui/commandtarget.h"
#include "ui/connectdialog.h"
#include "ui/filechooser.h"
#include "ui/mainwindow.h"
#include "ui/messageboxes.h"
#include "ui/modulecomment.h"
#include "ui/moduledialogs.h"
#include "ui/modulekey.h"
#include "ui/projectpropertiesdialog.h"
#include "ui/searchpreseteditor.h"
#include "ui/startdialog.h"

namespace {

struct LookCase {
    const char* language;
    int theme;
};

std::string LookName(const LookCase& look)
{
    return std::string(look.language) + (look.theme == kDarkTheme ? " dark" : " light");
}

void PrintTo(const LookCase& look, std::ostream* out) { *out << LookName(look); }

class LabelFit : public ::testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        // Profiles are the user's own lines, cut by the choice like any value; no label.
        savedProfiles_ = std::exchange(Settings().profiles, {});
        ASSERT_TRUE(window_.Open(GetParam().language, GetParam().theme));
    }
    void TearDown() override
    {
        window_.Close();
        Settings().profiles = savedProfiles_;
    }

    // A robot step that records what does not fit in the dialog it is given.
    ModalRobot::Step Measure(const std::string& dialog)
    {
        return [this, dialog](Fl_Window& window) { Record(dialog, LabelOverflows(window)); };
    }
    void Record(const std::string& dialog, const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            found_.push_back(dialog + " " + line);
    }
    void PickMenu(int text)
    {
        const Fl_Menu_Item* item = window_->menuBar->find_item(LangText(text).c_str());
        ASSERT_NE(item, nullptr) << LangText(text);
        window_->menuBar->picked(item);
    }
    std::string Report() const
    {
        std::string text = LookName(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    ShippedMainWindow window_;
    decltype(Settings().profiles) savedProfiles_;
    std::vector<std::string> found_;
    RecordingUi ui_;
};

}  // namespace

TEST_P(LabelFit, TheMainWindowAndItsMenuBar)
{
    Record("main window", LabelOverflows(*window_));
    Record("main window", MenuBarOverflows(*window_->menuBar, *window_->onlineButton));
    // The status box also reads "Busy" while a bus job runs.
    window_->statusBox->copy_label(LangText(347).c_str());
    Record("main window while busy", LabelOverflows(*window_));
    EXPECT_TRUE(found_.empty()) << Report();
}

// The dialogs the menu opens, opened through the menu of the main window.
TEST_P(LabelFit, DialogsOfTheMenu)
{
    for (const auto& [name, text] : std::vector<std::pair<std::string, int>>{
             {"program settings", 1626}, {"about", 1645}, {"feedback", 1644}}) {
        ModalRobot robot({Measure(name), CloseBox()});
        PickMenu(text);
        EXPECT_TRUE(robot.Done()) << name;
    }
    // The connection dialog stays open beside the main window and is made once per run, so in
    // the language of the run: one made now shows this test's language, each page in turn.
    PickMenu(1599);
    ASSERT_NE(ConnectDialog(), nullptr);
    ConnectDialog()->hide();
    Connect connect(LangText(1646).c_str(), 0, 0);
    for (Fl_Group* page : {connect.lanTab, connect.usbTab}) {
        connect.tabs->value(page);
        Record(std::string("connect ") + page->label(), LabelOverflows(connect));
    }
    Pump(0.01);
    EXPECT_TRUE(found_.empty()) << Report();
}

// The dialogs the program opens on its way: at the start, for a project, a module, a file, a
// command, a question.
TEST_P(LabelFit, DialogsOnTheWay)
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
    const std::string yes = LangText(240);
    const std::string no = LangText(241);
    const std::string title = LangText(252);
    const std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
        {"project properties", [&] { (void)EditProjectProperties(properties, true); }},
        {"add segment", [&] { (void)AddSegmentDialog(segment, name, comment); }},
        {"add module", [&] { (void)AddModuleDialog(type, date, check); }},
        {"module properties", [&] { (void)EditModuleProperties(identity, 5, 10, id, name, comment); }},
        {"search presets", [] { EditSearchPresets(false); }},
        {"bus time", [] { SetBusTimeDialog(); }},
        {"file chooser", [&] { (void)ShowFileChooser(path, "*.kve", LangText(2139).c_str(), chosen); }},
        {"text input", [&] { InputTextDialog(30, LangText(1487).c_str(), name, 31); }},
        {"module id", [] { (void)InputModuleIdDialog(5); }},
        {"comment", [] { (void)EditGroupComment(5, 1, 2); }},
        {"command target",
         [&] { (void)SelectCommandTarget(5, 1, target, LangText(1771), TargetMode::ModuleOrGroup); }},
        {"quit question",
         [&] { (void)ShowQuestion(title.c_str(), LangText(612), yes.c_str(), no.c_str(), "ESC", 0, nullptr); }},
        {"message box", [] { ShowMessageBox(kWarningBox, FormatLangText(267, std::string("/p.kve")), LangText(1788).c_str()); }},
    };
    for (const auto& [dialog, open] : dialogs) {
        ModalRobot robot({Measure(dialog), CloseBox()});
        open();
        EXPECT_TRUE(robot.Done()) << dialog;
    }
    {
        ModalRobot robot({Measure("start"), Click(LangText(346))});
        (void)ShowStartDialog();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(found_.empty()) << Report();
}

// A module view in the main window's module area, as a click opens it.
TEST_P(LabelFit, KeyView)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x160119);
    OpenAllocPoolGroup(5, 20, kKeyViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    Record("key view", LabelOverflows(*window_));
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(LabelFit, ModuleOverview)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x160119);
    OpenAllocPoolGroup(5, 20, kOverviewViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    Record("module overview", LabelOverflows(*window_));
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(LabelFit, CouplerAndInterfaceOverviews)
{
    AddKnownModule(LiveModel(), 5, 20, 12, 0x210B01);
    AddKnownModule(LiveModel(), 5, 21, 16, 0x210101);
    for (const int module : {20, 21}) {
        OpenAllocPoolGroup(5, module, kOverviewViewKind, 0, 0, nullptr, 0);
        Pump(0.01);
        Record(module == 20 ? "coupler overview" : "interface overview", LabelOverflows(*window_));
    }
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, LabelFit,
                         ::testing::Values(LookCase{"ENG", kLightTheme}, LookCase{"GER", kLightTheme},
                                           LookCase{"ENG", kDarkTheme}, LookCase{"GER", kDarkTheme}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return std::string(info.param.language) +
                                    (info.param.theme == kDarkTheme ? "Dark" : "Light");
                         });
