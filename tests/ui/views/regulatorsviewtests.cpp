// regulatorsviewtests.cpp — the regulators view on the real view pool and model: units, typed values, actuator rules, checks, the stored record, firmware gates.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/moduleregulators.h"
#include "ui/moduleviews.h"

namespace {

constexpr int kRegSeg = 5;
constexpr int kRegModule = 21;
constexpr std::int32_t kRegFirmware = 0x170110;
constexpr int kTemperatureKind = 1;
constexpr int kLuxKind = 5;

// V3 takes a temperature; regulator 1 runs on V3 with a fixed setpoint of raw 1215.
void StoreTemperatureRegulator()
{
    SetConfigWord(LiveModel(), kRegSeg, kRegModule, 0);   // levels in whole per cent steps
    VariablesRecord variables;
    GetVariables(LiveModel(), kRegSeg, kRegModule, variables);
    // 0xFF marks a variable without a source. Filling all entries first leaves V3, at index 2, as
    // the one variable a regulator can use.
    variables.item6.fill(0xFF);
    variables.item6[2] = 112;
    SetVariables(LiveModel(), kRegSeg, kRegModule, variables);
    RegulatorRecord record;
    GetRegulators(LiveModel(), kRegSeg, kRegModule, record);
    // The block is a reference into the record, so the assignments below reach the model once
    // SetRegulators stores the whole record.
    RegulatorBlock& block = record.regulators[0];
    block.value = 1215;
    block.step = kFixedSetpointMode;
    // byte8 is the source as a zero-based variable index: 2 means V3, the entry filled above.
    // nibble22 further down is the actuator, whose list must offer 2 for the view to show it.
    block.byte8 = 2;
    block.time = 5;
    block.nibble22 = 2;
    block.byte18 = 0;
    block.byte20 = 7;
    block.flag21 = 0;
    block.byte24 = 100;
    SetRegulators(LiveModel(), kRegSeg, kRegModule, record);
}

// Tests use Open for the usual module with regulator 1 running. Those that need other data in
// place before the first load repeat its steps by hand and put their changes between storing the
// regulator and opening the view.
class RegulatorsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterModuleViews();
        SetModelQueries({[] { return false; }, nullptr});
    }
    // GoogleTest runs this even when a fatal assertion ended the test body early, so a window does
    // not stay open into the next test.
    void TearDown() override { CloseModuleArea(window); }
    ModuleRegulators* Open(std::int32_t firmware = kRegFirmware, bool regulatorOn = true)
    {
        // The order matters: the module area comes first, then the stored regulator, then the
        // view, whose first load must already find the data. With regulatorOn false the module
        // keeps the records it came with.
        window = ShowModuleArea(area, kRegSeg, kRegModule, firmware);
        if (regulatorOn)
            StoreTemperatureRegulator();
        return OpenModuleView<ModuleRegulators>(area, kRegSeg, kRegModule, kRegulatorsViewKind);
    }

    std::unique_ptr<ModuleAreaWindow> window;
    // Set by ShowModuleArea together with the window; null until a test has opened one.
    KIVTabs* area = nullptr;
};

TEST_F(RegulatorsView, SetpointShowsInTheSourcesUnitAndAnotherUnitKeepsTheRawValue)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    RegulatorWidgets& w = view->regulators[0];
    ASSERT_EQ(w.enable->value(), 1);
    EXPECT_EQ(w.source->GetSelectedValue(), 2);
    EXPECT_EQ(view->units[0], kTemperatureKind);
    EXPECT_STREQ(w.setpoint->value(), "21.5");
    EXPECT_EQ(w.setpoint->unitText, GetUnitSymbol(kTemperatureKind));

    // Choosing another unit changes only how the number is written. The raw 1215 that read 21.5 as
    // a temperature gets a new text, and parsing that text in the new unit must give 1215 again.
    w.unit->SelectValue(kLuxKind);
    w.unit->do_callback();
    EXPECT_EQ(view->units[0], kLuxKind);
    EXPECT_EQ(std::string(w.setpoint->value()), FormatVariableValue(1215, true, kLuxKind, view->doubleFlag));
    EXPECT_EQ(ParseVariableValue(w.setpoint->value(), true, kLuxKind, view->doubleFlag), 1215);
    EXPECT_TRUE(view->changed);
}

TEST_F(RegulatorsView, TypedValuesAreReformattedOnceComplete)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    RegulatorWidgets& w = view->regulators[0];
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A trailing point or comma means the user is still typing, so the text is left alone. A
    // complete number is brought to one decimal: 19.25 lies exactly halfway and goes up to 19.3.
    for (const Case& c : {Case{"21.", "21."}, Case{"21,", "21,"}, Case{"21.5", "21.5"}, Case{"19.25", "19.3"}}) {
        w.setpoint->value(c.typed);
        w.setpoint->do_callback();
        EXPECT_STREQ(w.setpoint->value(), c.shown) << "typed " << c.typed;
    }
    // The 5 selects the regulators' comments and the 0 after it the first regulator. The comment
    // is stored so that the check below can see it vanish when the setpoint is emptied.
    SetElementComment(LiveModel(), kRegSeg, kRegModule, 5, 0, 0, "kept until emptied");
    w.setpoint->value("");
    w.setpoint->do_callback();
    EXPECT_STREQ(w.setpoint->value(), "") << "an emptied setpoint stays empty for the check";
    std::string comment;
    GetElementComment(LiveModel(), kRegSeg, kRegModule, 5, 0, 0, comment);
    EXPECT_EQ(comment, "");
}

TEST_F(RegulatorsView, SwitchingActuatorsHidesTheRampAndTakesTheLevelToFull)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    RegulatorWidgets& w = view->regulators[0];
    EXPECT_TRUE(w.ramp->visible());
    // Actuator 2 accepts a partial level, so 37 stays. This makes the 100 after the change to
    // actuator 9 a result of that change.
    w.level->value("37");
    w.level->do_callback();
    EXPECT_STREQ(w.level->value(), "37");

    w.actuator->SelectValue(9);
    w.actuator->do_callback();
    EXPECT_FALSE(w.ramp->visible());
    EXPECT_STREQ(w.level->value(), "100");

    w.actuator->SelectValue(2);
    w.actuator->do_callback();
    EXPECT_TRUE(w.ramp->visible());

    // Switch B is cleared by hand first, so the 1 expected at the end can only come from switch
    // A's callback. Item 1 must leave B alone, and item 0 must set it.
    w.switchB->value(0);
    w.switchA->SelectValue(1);
    w.switchA->do_callback();
    EXPECT_EQ(w.switchB->value(), 0);
    w.switchA->SelectValue(0);
    w.switchA->do_callback();
    EXPECT_EQ(w.switchB->value(), 1) << "switch A's first item sets switch B";
}

TEST_F(RegulatorsView, AChoiceTheRecordNamesNothingForShowsNothingInsteadOfTheLastPick)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    RegulatorWidgets& w = view->regulators[0];
    ASSERT_EQ(w.actuator->GetSelectedValue(), 2);
    RegulatorRecord record;
    GetRegulators(LiveModel(), kRegSeg, kRegModule, record);
    record.regulators[0].nibble22 = 5;   // a code the actuator list does not offer
    SetRegulators(LiveModel(), kRegSeg, kRegModule, record);

    // The same view is loaded again while its choice still holds actuator 2. Code 5 matches no
    // entry, so the load has to clear the choice to -1, FLTK's value for no selection.
    view->Load(kRegSeg, kRegModule, 0, kViewLoadOwn);
    EXPECT_EQ(w.actuator->value(), -1) << "the view showed the actuator it held before the load";
    EXPECT_EQ(view->CollectRecord().regulators[0].nibble22, 0xFF) << "nothing chosen is stored as no actuator";
}

TEST_F(RegulatorsView, SwitchedOffRegulatorIsStoredAsSetpointNoneAndDifferenceTen)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->regulators[1].enable->value(), 0);
    EXPECT_FALSE(view->regulators[1].group->active());
    const RegulatorRecord record = view->CollectRecord();
    // Bytes 4 and 5 hold the difference of 10, low byte first. The other 26 bytes are 0xFF, filled
    // in by the resize to 28.
    std::vector<std::uint8_t> expected{0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x00};
    expected.resize(28, 0xFF);
    std::vector<std::uint8_t> block(28);
    // The comparison is made on raw bytes, so it also covers fields of the block that the test
    // does not name.
    std::memcpy(block.data(), &record.regulators[1], block.size());
    EXPECT_EQ(block, expected);
    // Regulator 1 in the same record must keep its stored values, so writing the off pattern may
    // not spill into its neighbour.
    EXPECT_EQ(record.regulators[0].value, 1215);
    EXPECT_EQ(record.regulators[0].byte8, 2);
    EXPECT_EQ(record.regulators[0].byte20, 7);
}

TEST_F(RegulatorsView, CommentsOfSwitchedOffRegulatorsAreClearedAndNeverCopied)
{
    window = ShowModuleArea(area, kRegSeg, kRegModule, kRegFirmware);
    StoreTemperatureRegulator();
    // Module 0 in segment 128 serves as the clipboard that SaveContent(true) writes to. It gets an
    // old comment so that the test can tell a cleared one from one left untouched.
    AddKnownModule(LiveModel(), 128, 0, 1, kRegFirmware);
    SetElementComment(LiveModel(), kRegSeg, kRegModule, 5, 1, 0, "second one");
    SetElementComment(LiveModel(), 128, 0, 5, 0, 0, "old clipboard");
    // The view is opened only now because the comment of regulator 2 must exist before the load
    // that is expected to remove it.
    auto* view = OpenModuleView<ModuleRegulators>(area, kRegSeg, kRegModule, kRegulatorsViewKind);
    ASSERT_NE(view, nullptr);
    std::string comment;
    GetElementComment(LiveModel(), kRegSeg, kRegModule, 5, 1, 0, comment);
    EXPECT_EQ(comment, "") << "a switched-off regulator loses its comment at the load";
    EXPECT_FALSE(view->regulators[1].group->active());

    view->SaveContent(true);
    GetElementComment(LiveModel(), 128, 0, 5, 0, 0, comment);
    EXPECT_EQ(comment, "") << "the hint of an empty comment is no comment";
}

TEST_F(RegulatorsView, SwitchingOnWithoutAnyVariableIsRefused)
{
    window = ShowModuleArea(area, kRegSeg, kRegModule, kRegFirmware);
    StoreTemperatureRegulator();
    VariablesRecord variables;
    GetVariables(LiveModel(), kRegSeg, kRegModule, variables);
    // This takes away the V3 that StoreTemperatureRegulator set up, while the stored regulator
    // still asks to be on. The load therefore tries to switch it on and finds no variable.
    variables.item6.fill(0xFF);
    SetVariables(LiveModel(), kRegSeg, kRegModule, variables);
    bool seen = false;
    // The robot has to be ready before the view opens, since the message appears during the load
    // and waits for an answer.
    ModalRobot robot({OkSeeing("T2035", seen)});
    auto* view = OpenModuleView<ModuleRegulators>(area, kRegSeg, kRegModule, kRegulatorsViewKind);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->regulators[0].enable->value(), 0);
    EXPECT_EQ(view->CollectRecord().regulators[0].value, kNoVariableValue);
}

TEST_F(RegulatorsView, IncompleteRegulatorIsRefusedWithRedLabels)
{
    ModuleRegulators* view = Open();
    ASSERT_NE(view, nullptr);
    RegulatorWidgets& w = view->regulators[0];
    EXPECT_TRUE(view->CheckPlausibility());
    EXPECT_EQ(w.setpoint->labelcolor(), FL_FOREGROUND_COLOR);

    // spoil damages one field of the view and red names the widget whose label must then turn red.
    // Both are plain function pointers, so the lambdas in the table may not capture anything.
    struct Case {
        const char* what;
        void (*spoil)(ModuleRegulators&);
        Fl_Widget* (*red)(const RegulatorWidgets&);
    };
    const Case cases[] = {
        {"empty setpoint", [](ModuleRegulators& v) { v.regulators[0].setpoint->value(""); },
         [](const RegulatorWidgets& r) -> Fl_Widget* { return r.setpoint; }},
        {"empty difference", [](ModuleRegulators& v) { v.regulators[0].difference->value(""); },
         [](const RegulatorWidgets& r) -> Fl_Widget* { return r.difference; }},
        {"no target", [](ModuleRegulators& v) { v.targets[0] = {0, 0xFF, 0xFF}; },
         [](const RegulatorWidgets& r) -> Fl_Widget* { return r.target; }},
    };
    for (const Case& c : cases) {
        // Loading again restores the fields from the model, so each case fails for its own fault
        // and not for the one before.
        view->Load(kRegSeg, kRegModule, 0, 0);
        c.spoil(*view);
        bool seen = false;
        ModalRobot robot({OkSeeing("T2283", seen)});
        EXPECT_FALSE(view->CheckPlausibility()) << c.what;
        EXPECT_TRUE(seen) << c.what;
        // 88 is FLTK's colour index for red, FL_RED.
        EXPECT_EQ(c.red(w)->labelcolor(), 88u) << c.what;
    }

    // The last case left the regulator without a target. Switching it off must make the check pass
    // all the same and give the target's label its normal colour back.
    w.enable->value(0);
    w.enable->do_callback();
    EXPECT_TRUE(view->CheckPlausibility()) << "a switched-off regulator never fails";
    EXPECT_EQ(w.target->labelcolor(), FL_FOREGROUND_COLOR);
}

TEST_F(RegulatorsView, FirmwareGatesPickTheGroups)
{
    struct Case {
        std::int32_t firmware;
        bool newFields;
        bool extra;
        bool older;
    };
    // The pair 0x160700 and 0x160701 sits on both sides of the step that brings the day and mode
    // fields. 0x170110 no longer shows the older group but does not have the extra one yet, which
    // 0x200901 shows.
    for (const Case& c : {Case{0x160701, true, false, true}, Case{0x160700, false, false, true},
                          Case{0x200901, true, true, false}, Case{0x170110, true, false, false}}) {
        ModuleRegulators* view = Open(c.firmware, false);
        ASSERT_NE(view, nullptr);
        const RegulatorWidgets& w = view->regulators[0];
        EXPECT_EQ(w.day->visible() != 0, c.newFields) << std::hex << c.firmware;
        EXPECT_EQ(w.mode->visible() != 0, c.newFields) << std::hex << c.firmware;
        EXPECT_EQ(w.extraGroup->visible() != 0, c.extra) << std::hex << c.firmware;
        EXPECT_EQ(w.olderGroup->visible() != 0, c.older) << std::hex << c.firmware;
        if (!c.newFields) {
            // FLTK's menu size() also counts the terminating item, so one less is the number of
            // real entries, here six.
            std::vector<int> sources(w.source->values.begin(), w.source->values.begin() + (w.source->size() - 1));
            EXPECT_EQ(sources, (std::vector<int>{7, 6, 5, 1, 2, 3})) << "source 4 is never offered";
        }
        // The next pass opens a new window with another firmware, so this one has to go first.
        CloseModuleArea(window);
    }
}

}  // namespace
