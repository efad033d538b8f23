// labelfittests.cpp — every label of the main window, of the module views and of each dialog, opened
// as the program opens it, fits its widget in English and German and in both themes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/labelfit.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/shippedmainwindow.h"
#include "tests/ui/uievents.h"
#include "tests/ui/windowwalk.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/mainwindow.h"
#include "ui/views/modulekey.h"
#include "ui/views/moduleoutputs.h"
#include "ui/displayeditor/wkxbeditor.h"

namespace {

class LabelFit : public ::testing::TestWithParam<WalkLook> {
protected:
    void SetUp() override { ASSERT_TRUE(window_.Open(GetParam().language, GetParam().theme)); }
    void TearDown() override { window_.Close(); }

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
    std::string Report() const
    {
        std::string text = LookName(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    ShippedMainWindow window_;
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

// The timer, commands, LED outputs and logic sums views, each in front in the module area.
TEST_P(LabelFit, FunctionViews)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x200515);
    const std::pair<const char*, int> views[] = {{"timer view", kTimerViewKind},
                                                 {"commands view", kCommandsViewKind},
                                                 {"LED outputs view", kLampsViewKind},
                                                 {"logic sums view", kSumsViewKind}};
    for (const auto& [name, kind] : views) {
        OpenAllocPoolGroup(5, 20, kind, 0, 0, nullptr, 0);
        Pump(0.01);
        Record(name, LabelOverflows(*window_));
    }
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// The outputs view with its DALI box, its curve editor and DALI dialog, and the light scenes view,
// on a DALI module that shows every widget they have.
TEST_P(LabelFit, OutputAndLightSceneViews)
{
    AddKnownModule(LiveModel(), 5, 21, 26, 0x1F0101);
    OutputRecord outputs;
    outputs.kind = 1;
    outputs.optionFlag = 1;
    SetOutputs(LiveModel(), 5, 21, outputs);
    OpenAllocPoolGroup(5, 21, kOutputsViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    Record("outputs view", LabelOverflows(*window_));
    auto* view = dynamic_cast<ModuleOutputs*>(FindPoolGroupByKey(MakePoolKey(5, 21, kOutputsViewKind, 0)));
    ASSERT_NE(view, nullptr);
    {
        ModalRobot robot({Measure("curve editor"), Click(LangText(239))});
        view->OnCurveButton(0);
        EXPECT_TRUE(robot.Done());
    }
    {
        ModalRobot robot({Measure("DALI dialog"), CloseBox()});
        view->OnDaliButton();
        EXPECT_TRUE(robot.Done());
    }
    OpenAllocPoolGroup(5, 21, kLightScenesViewKind, 0, 2, nullptr, 2);
    Pump(0.01);
    Record("light scenes view", LabelOverflows(*window_));
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// The variables and regulators views, each with the widgets its firmware shows.
TEST_P(LabelFit, VariablesAndRegulatorsViews)
{
    struct Shown {
        const char* view;
        int module;
        std::int32_t firmware;
        int kind;
    };
    for (const Shown& shown : {Shown{"variables view", 20, 0x170B01, kVariablesViewKind},
                               Shown{"older variables view", 21, 0x150101, kVariablesViewKind},
                               Shown{"regulators view with the extra function", 22, 0x200901, kRegulatorsViewKind},
                               Shown{"regulators view with the older group", 23, 0x160701, kRegulatorsViewKind}}) {
        AddKnownModule(LiveModel(), 5, shown.module, 1, shown.firmware);
        OpenAllocPoolGroup(5, shown.module, shown.kind, 0, 0, nullptr, 0);
        Pump(0.01);
        Record(shown.view, LabelOverflows(*window_));
    }
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// The gateway pages of the I-Port device view, each as its page choice shows it.
TEST_P(LabelFit, IPortGatewayPages)
{
    struct Page {
        std::uint8_t type;
        int page;
        const char* name;
    };
    const Page pages[] = {{178, kColourPage, "colour mapping"}, {178, kDaliPage, "DALI gateway"},
                          {5, kRadioPage, "radio devices"},     {57, kCommandPage, "device command"},
                          {78, kFlashDumpPage, "flash dump"}};
    AddKnownModule(LiveModel(), 5, 20, 1, 0x160901);
    for (const Page& page : pages) {
        SetIPortDevice(LiveModel(), 5, 20, 0, page.type);
        OpenAllocPoolGroup(5, 20, kIPortDeviceViewKind, 0, 0, nullptr, 0);
        auto* view = dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
        ASSERT_NE(view, nullptr);
        for (int i = 0; i + 1 < view->pageChoice->size(); ++i) {
            if (view->pageChoice->values[static_cast<std::size_t>(i)] == page.page) {
                view->pageChoice->value(i);
                view->pageChoice->do_callback();
            }
        }
        ASSERT_TRUE(view->PageGroup(page.page)->visible()) << page.name;
        Pump(0.01);
        Record(page.name, LabelOverflows(*window_));
        view->Unpool();
        Fl::delete_widget(view);
        Pump(0.01);
    }
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// The threshold, T-Port and motor-port views of a module that has all three.
TEST_P(LabelFit, ThresholdAndPortViews)
{
    AddKnownModule(LiveModel(), 5, 20, 8, 0x200101);
    // A twelve-key panel with a value display, so the keypad picture and the display show.
    PortRecord port;
    GetPortConfig(LiveModel(), 5, 20, port);
    port.portType = 197;
    SetPortConfig(LiveModel(), 5, 20, port);
    TPortSettings settings;
    settings.value = 0x30;
    SetTPortSettings(LiveModel(), 5, 20, settings);
    const std::pair<int, const char*> views[] = {
        {kThresholdViewKind, "threshold view"}, {kTPortViewKind, "T-Port view"}, {kPPortViewKind, "motor-port view"}};
    for (const auto& [viewKind, name] : views) {
        OpenAllocPoolGroup(5, 20, viewKind, 0, 0, nullptr, 0);
        Pump(0.01);
        Record(name, LabelOverflows(*window_));
    }
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// A display key panel's key-command page and the two windows it opens.
TEST_P(LabelFit, DisplayPanelKeyPageAndItsWindows)
{
    AddKnownModule(LiveModel(), 5, 21, 1, 0x160901);
    SetIPortDevice(LiveModel(), 5, 21, 0, 76);
    OpenAllocPoolGroup(5, 21, kIPortDeviceViewKind, 0, 0, nullptr, 0);
    auto* view = ViewPool().empty() ? nullptr : dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);
    view->ShowPage(kKeyTablePage);
    Pump(0.01);
    Record("key-command page", LabelOverflows(*window_));
    for (const auto& [dialog, button] : {std::pair{"switching times", static_cast<Fl_Widget*>(view->keyTables.rows[0].times[0])},
                                         std::pair{"holiday table", static_cast<Fl_Widget*>(view->keyTables.holidays)}}) {
        ModalRobot robot({Measure(dialog), CloseBox()});
        button->do_callback();
        EXPECT_TRUE(robot.Done()) << dialog;
    }
    ViewPool().clear();
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

// The display page of a display key panel's device view, with every element's panel (they lie on
// top of each other) and then with the display's command panel shown.
TEST_P(LabelFit, DisplayPageOfTheDeviceView)
{
    AddKnownModule(LiveModel(), 5, 21, 1, 0x160901);
    SetIPortDevice(LiveModel(), 5, 21, 0, 76);
    OpenAllocPoolGroup(5, 21, kIPortDeviceViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    ModuleIPortDevice* view = nullptr;
    for (const auto& entry : ViewPool()) {
        if (auto* device = dynamic_cast<ModuleIPortDevice*>(entry.view); device && device->displayEditor)
            view = device;
    }
    ASSERT_NE(view, nullptr);
    WKxBEditor* editor = view->displayEditor;
    Record("display page", LabelOverflows(*window_));
    Record("display menu", MenuBarOverflows(*editor->menu, *view->binarySensorButton));
    editor->settings.commandButton->do_callback();
    Pump(0.01);
    Record("display command", LabelOverflows(*window_));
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

// The settings view with its status receivers.
TEST_P(LabelFit, SettingsView)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x160119);
    LiveModel().ClearFlags(ModelFlag::kPasswordForAll);
    OpenAllocPoolGroup(5, 20, kSettingsViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    Record("settings view", LabelOverflows(*window_));
    LiveModel().Clear();
    EXPECT_TRUE(found_.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, LabelFit, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

namespace {

// Every dialog and tool window, opened as the program opens it, on the walk the layout test takes.
class DialogLabelFit : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {};

}  // namespace

TEST_P(DialogLabelFit, EveryDialog)
{
    StartIn(GetParam());
    std::string report = LookName(GetParam()) + ":";
    bool fits = true;
    WalkDialogs([&](const WalkStop& stop) {
        for (const std::string& line : LabelOverflows(stop.window)) {
            report += "\n  " + stop.name + " " + line;
            fits = false;
        }
    });
    EXPECT_TRUE(fits) << report;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, DialogLabelFit, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });
