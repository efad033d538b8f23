// thresholdviewtests.cpp — the threshold view on the real view pool and model: key places, units, rows, comments, targets and test sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/scriptedtoolwindows.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulethreshold.h"
#include "ui/moduleviews.h"

namespace {

// The address that the fixture sets up and most tests work on; tests that need a second module use
// other numbers in the same segment.
constexpr int kThresholdSeg = 5;
constexpr int kThresholdMod = 20;
// With this firmware the view has four registers of four thresholds each, the layout that SetUp
// gives the module.
constexpr std::int32_t kPagedFirmware = 0x200101;
// With this source a threshold is shown in tenths of a degree above 1000: 1215 reads as (1215 -
// 1000) / 10 = 21.5.
constexpr std::uint8_t kTemperatureSource = 13;
constexpr std::uint8_t kLightSource = 88;

// A starting point whose thresholds are unset, so a test fills in just the fields it is about and
// the other rows stay empty.
ThresholdRegisterRecord EmptyRegister()
{
    ThresholdRegisterRecord record;
    GetThresholdRegister(LiveModel(), 0, 0, 0, record);   // no module: the accessor's preset
    return record;
}

// Variable V1 reads from the source code.
void UseVariableSource(std::uint8_t code, int module = kThresholdMod)
{
    // Read first and written back whole, so the other variable settings of the module survive. In
    // item6 only the first place gets a code, the rest become 0xFF.
    VariablesRecord variables;
    GetVariables(LiveModel(), kThresholdSeg, module, variables);
    variables.item6.fill(0xFF);
    variables.item6[0] = code;
    SetVariables(LiveModel(), kThresholdSeg, module, variables);
}

// Fixture for one module with paged registers. Tests put sources, registers and key commands into
// the model, open the view on them, act on its rows and compare what SaveContent stored. Scripted
// tool windows stand in for the target and command dialogs.
class ThresholdViews : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, then the module is added. A test that needs another
        // firmware adds the same module again before opening the view.
        ModuleViewFrameTest::SetUp();
        AddKnownModule(LiveModel(), kThresholdSeg, kThresholdMod, 1, kPagedFirmware);
    }
    ModuleThreshold* Open(int reg)
    {
        return OpenModuleView<ModuleThreshold>(area, kThresholdSeg, kThresholdMod, kThresholdViewKind, reg);
    }
    // Register reg with its source V1 of the code, the hysteresis and threshold 2.
    ModuleThreshold* OpenRegister(int reg, std::uint8_t sourceCode, std::uint16_t hysteresis, std::uint16_t second)
    {
        // The source, register and anything the test stored earlier are in the model before Open,
        // so the view's first load shows them and no extra Load is needed.
        UseVariableSource(sourceCode);
        ThresholdRegisterRecord record = EmptyRegister();
        record.mode = 0;
        record.values[0] = hysteresis;
        // Index 1 is the second threshold, so tests look at rows[1], labelled "1.2" for register 0
        // and "4.2" for register 3.
        record.limits[1] = second;
        SetThresholdRegister(LiveModel(), kThresholdSeg, kThresholdMod, reg, record);
        return Open(reg);
    }
    // Reads from the model and not from the view, so it shows what a save really stored.
    ThresholdRegisterRecord Stored(int reg)
    {
        ThresholdRegisterRecord record;
        GetThresholdRegister(LiveModel(), kThresholdSeg, kThresholdMod, reg, record);
        return record;
    }
    // One command entry by key table, key and slot. The slot is the target's position within a
    // row, counted from 0.
    KeyEntry StoredEntry(int table, int key, int slot)
    {
        KeyEntry entry;
        GetKeyCommand(LiveModel(), kThresholdSeg, kThresholdMod, table, key, slot, entry);
        return entry;
    }
};

// An FLTK widget without a label returns null, and a std::string must not be built from null.
std::string Label(const Fl_Widget* widget) { return widget->label() != nullptr ? widget->label() : ""; }

// Selects an entry and then runs the callback by hand, so the view reacts as it does to a user's
// choice.
void Pick(KIVIndexChoice& choice, int value)
{
    choice.SelectValue(value);
    choice.do_callback();
}

}  // namespace

// Two paged registers share a table: the table is 5 + reg / 2 and the key is 4 * (reg % 2) +
// threshold. Register 3, threshold 1 gives table 5 + 1 = 6 and key 4 + 1 = 5. The single register
// uses the threshold itself as the key, in table 1, or in table 0 when there is just one table.
TEST(ThresholdKeyPlaces, RegistersShareTheirKeyTablesFourKeysEach)
{
    // Registers and thresholds count from 0 here, while the labels in the view count from 1.
    struct Case {
        bool single;
        bool oneTable;
        int reg;
        int threshold;
        int table;
        int key;
    };
    const Case cases[] = {
        {false, false, 0, 0, 5, 0}, {false, false, 1, 3, 5, 7}, {false, false, 2, 1, 6, 1},
        {false, false, 3, 1, 6, 5}, {true, false, 0, 4, 1, 4},  {true, true, 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        const ThresholdKeyPlace place = ThresholdKeyPlaceOf(c.single, c.oneTable, c.reg, c.threshold);
        EXPECT_EQ(place.table, c.table) << c.reg << "." << c.threshold;
        EXPECT_EQ(place.key, c.key) << c.reg << "." << c.threshold;
    }
}

TEST_F(ThresholdViews, FourthRegisterKeepsItsCommandsInTableSixAndTestsThem)
{
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = 30;
    // Index 1 is the command for rising above the threshold, index 2 the one for falling below it.
    entry.commands[1] = {0x10, 1, 2};
    entry.commands[2] = {0x11, 3, 4};
    // Table 6, key 5 is the place of register 3, threshold 1. It is written before the view opens,
    // so the row already shows these commands.
    SetKeyCommand(LiveModel(), kThresholdSeg, kThresholdMod, 6, 5, 0, entry);
    ModuleThreshold* view = OpenRegister(3, kTemperatureSource, 10, 1215);
    ASSERT_NE(view, nullptr);
    const ThresholdRow& row = view->rows[1];
    EXPECT_EQ(Label(row.threshold), "4.2");
    EXPECT_STREQ(row.threshold->value(), "21.5");
    EXPECT_EQ(Label(row.above[0]), "> 21.5");
    // The lower bound is the threshold minus the hysteresis: 1215 - 10 = 1205, shown as 20.5.
    EXPECT_EQ(Label(row.below[0]), "< 20.5");
    EXPECT_TRUE(row.frame->active());
    std::string above;
    FormatCommandText(kThresholdSeg, kThresholdMod, entry.commands[1], above);
    std::string below;
    FormatCommandText(kThresholdSeg, kThresholdMod, entry.commands[2], below);
    EXPECT_EQ(row.above[0]->value(), above);
    EXPECT_EQ(row.below[0]->value(), below);
    EXPECT_STRNE(row.targets[0]->value(), "");
    EXPECT_STREQ(row.targets[1]->value(), "");
    EXPECT_EQ(view->title, "M 20 T2318 4");

    // Typing 22 has to store 1000 + 22 * 10 = 1220. The save also writes the key place into the
    // register, table 6 in high and key 5 in low, and must leave the commands stored there alone.
    SetInputText(*row.threshold, "22");
    view->SaveContent(false);
    const ThresholdRegisterRecord stored = Stored(3);
    EXPECT_EQ(stored.high[1], 6);
    EXPECT_EQ(stored.low[1], 5);
    EXPECT_EQ(std::uint16_t{stored.limits[1]}, 1220);
    EXPECT_EQ(StoredEntry(6, 5, 0).commands[1], entry.commands[1]) << "the stored commands stay";

    bool seen = false;
    {
        // The box is modal, so the robot looks for T399 and closes it with OK from within the
        // callback.
        ModalRobot robot({[&seen](Fl_Window& box) {
            seen = FindByLabel(box, "T399") != nullptr;
            Click("OK")(box);
        }});
        row.testAbove->do_callback();
    }
    EXPECT_TRUE(seen);
    // Offline, a test click explains itself and queues nothing.
    EXPECT_TRUE(DrainRequests().empty());
    viewOnline = true;
    row.testAbove->do_callback();
    row.testBelow->do_callback();
    const auto kind = SendRequestKind::TestKey;
    const std::vector<SendRequestItem> sent = DrainRequests();
    ASSERT_EQ(sent.size(), 2U);
    // 0x65 is the key place in one byte, table 6 in the upper four bits and key 5 in the lower.
    // The last value picks the command, 1 for above and 2 for below.
    EXPECT_EQ(sent[0], (SendRequestItem{kind, kThresholdSeg, kThresholdMod, 0x65, 1}));
    EXPECT_EQ(sent[1], (SendRequestItem{kind, kThresholdSeg, kThresholdMod, 0x65, 2}));
}

// 0xFFFF means unset, so the fields are empty, the bounds have no number and the frames are
// disabled. The fifth row exists as a widget but stays hidden with paged registers.
TEST_F(ThresholdViews, UnsetThresholdsShowEmptyRowsWithDisabledFrames)
{
    ModuleThreshold* view = OpenRegister(0, kTemperatureSource, 10, 0xFFFF);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ThresholdRow& row = view->rows[static_cast<std::size_t>(i)];
        EXPECT_STREQ(row.threshold->value(), "") << i;
        EXPECT_FALSE(row.frame->active()) << i;
        EXPECT_EQ(Label(row.above[0]), "> ") << i;
        EXPECT_EQ(Label(row.below[0]), "< ") << i;
    }
    EXPECT_FALSE(view->rows[4].threshold->visible());
    EXPECT_FALSE(view->rows[4].frame->visible());
    EXPECT_EQ(view->RegisterCount(), 4);
}

TEST_F(ThresholdViews, LightHysteresisIsTheBusNumberInDecimal)
{
    ModuleThreshold* view = OpenRegister(0, kLightSource, 10, 300);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->displayUnit, 5);
    EXPECT_STREQ(view->hysteresis->value(), "10");
    EXPECT_EQ(view->hysteresis->unitText, "KIV");
    ASSERT_NE(view->hysteresis->tooltip(), nullptr) << "the tooltip says what KIV is";
    EXPECT_EQ(std::string(view->hysteresis->tooltip()), LangText(Text::kRawBusValueUnit));
    EXPECT_STREQ(view->rows[1].threshold->value(), "20");

    // Each switch of the unit converts the display only; the raw 10 has to come back unharmed
    // after every round trip.
    Pick(*view->unit, 0);
    EXPECT_STREQ(view->hysteresis->value(), "10") << "native keeps the number";
    Pick(*view->unit, 5);
    EXPECT_STREQ(view->hysteresis->value(), "10");
    // A hysteresis is a difference, so the offset of 1000 used for thresholds doesn't apply: 10 /
    // 10 = 1 degree.
    Pick(*view->unit, 1);
    EXPECT_STREQ(view->hysteresis->value(), "1") << "a difference of ten tenths";
    EXPECT_EQ(view->hysteresis->unitText, "°C");
    // The explanation belongs to the raw unit and has to go when another unit is chosen.
    EXPECT_EQ(view->hysteresis->tooltip(), nullptr);
    Pick(*view->unit, 5);
    EXPECT_STREQ(view->hysteresis->value(), "10");

    struct Case {
        const char* typed;
        std::uint16_t stored;
    };
    // A leading zero must not switch to octal: "010" is 10, not 8. An empty field stores 0.
    for (const Case& c : {Case{"010", 10}, Case{"", 0}, Case{"7", 7}}) {
        SetInputText(*view->hysteresis, c.typed);
        view->SaveContent(false);
        EXPECT_EQ(std::uint16_t{Stored(0).values[0]}, c.stored) << "\"" << c.typed << "\"";
    }
}

// A comment is removed from the model as soon as its threshold is cleared, before any save. The
// view therefore has to keep the old text, so that discarding can put "north" back.
TEST_F(ThresholdViews, ClearingAThresholdDeletesItsCommentUntilTheChangesAreDiscarded)
{
    SetElementComment(LiveModel(), kThresholdSeg, kThresholdMod, 7, 0, 1, "north");
    ModuleThreshold* view = OpenRegister(0, kTemperatureSource, 10, 1215);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->rows[1].comment->value(), "north");
    SetInputText(*view->rows[1].threshold, "");
    EXPECT_FALSE(view->rows[1].frame->active());
    EXPECT_TRUE(view->changed);
    std::string comment;
    GetElementComment(LiveModel(), kThresholdSeg, kThresholdMod, 7, 0, 1, comment);
    EXPECT_EQ(comment, "");
    view->DiscardCommentChanges(true);
    GetElementComment(LiveModel(), kThresholdSeg, kThresholdMod, 7, 0, 1, comment);
    EXPECT_EQ(comment, "north");
}

TEST_F(ThresholdViews, AClearedThresholdShowsItsRowAsAnUnsetOne)
{
    ModuleThreshold* view = OpenRegister(0, kTemperatureSource, 10, 1215);
    ASSERT_NE(view, nullptr);
    const ThresholdRow& row = view->rows[1];
    // Makes sure a bound is shown beforehand; otherwise the last check would pass without the
    // label having been updated.
    ASSERT_NE(Label(row.below[0]), "< ");
    SetInputText(*row.threshold, "");
    EXPECT_EQ(Label(row.above[0]), "> ");
    EXPECT_EQ(Label(row.below[0]), "< ") << "the row kept the lower bound of the cleared threshold";
}

TEST_F(ThresholdViews, CommandWithoutTargetAsksForTheTargetFirst)
{
    ModuleThreshold* view = OpenRegister(0, kTemperatureSource, 10, 1215);
    ASSERT_NE(view, nullptr);
    // No target is scripted yet, so the request counts as cancelled and the command editor must
    // not open.
    view->rows[1].above[1]->do_callback();
    EXPECT_EQ(tools.targetCalls, 1);
    EXPECT_TRUE(tools.editorCalls.empty()) << "a cancelled target leaves the command alone";

    tools.nextTarget = CommandTargetBytes{0, 0, 33};
    tools.nextCommand = CommandRecord{0x10, 5, 6};
    // Both steps are scripted now. The row asks for the target first and then opens the editor,
    // and the result goes into the second slot because of below[1].
    view->rows[1].below[1]->do_callback();
    EXPECT_EQ(tools.targetCalls, 2);
    EXPECT_EQ(tools.editorCaption, "T294 1.2 T2320 T314 2 ");
    view->SaveContent(false);
    // Register 0, threshold 1 lies in table 5 at key 1; slot 1 is the second target.
    const KeyEntry stored = StoredEntry(5, 1, 1);
    EXPECT_EQ(stored.target, 33);
    EXPECT_EQ(stored.valid, 1);
    EXPECT_EQ(stored.commands[2], (KeyCommand{0x10, 5, 6}));
    EXPECT_FALSE(view->changed);
}

TEST_F(ThresholdViews, PasteTakesTheClipboardRegisterIntoTheViewsOwnKeyPlaces)
{
    ModuleThreshold* view = OpenRegister(0, kTemperatureSource, 10, 1215);
    ASSERT_NE(view, nullptr);
    tools.nextTarget = CommandTargetBytes{0, 0, 40};
    // The target is set but not saved, so Copy has to take the view's current state and not the
    // stored one.
    view->EditTarget(1, 0);
    view->Copy();
    AddKnownModule(LiveModel(), kThresholdSeg, 21, 1, kPagedFirmware);
    // The second module needs the same source, or the pasted 1215 would not be shown as 21.5.
    UseVariableSource(kTemperatureSource, 21);
    auto* other = OpenModuleView<ModuleThreshold>(area, kThresholdSeg, 21, kThresholdViewKind);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, view);
    other->Paste();
    EXPECT_STREQ(other->rows[1].threshold->value(), "21.5");
    EXPECT_STREQ(other->hysteresis->value(), "1");
    EXPECT_STREQ(other->rows[1].targets[0]->value(), view->rows[1].targets[0]->value());
    EXPECT_TRUE(other->changed);
    other->SaveContent(false);
    KeyEntry entry;
    // The entry is looked up under module 21, at the place of its own register 0, threshold 1:
    // table 5, key 1.
    GetKeyCommand(LiveModel(), kThresholdSeg, 21, 5, 1, 0, entry);
    EXPECT_EQ(entry.target, 40);
}

// Format and paging change at different versions: 0x150101 has the single format with five rows,
// 0x160800 the four-row format with one register, and 0x160901 has four registers.
TEST_F(ThresholdViews, FirmwareDecidesTheFormatAndThePaging)
{
    struct Case {
        std::int32_t firmware;
        std::uint8_t type;
        bool single;
        int registers;
    };
    const Case cases[] = {
        {0x150101, 1, true, 1}, {0x160800, 1, false, 1}, {0x160901, 1, false, 4},
    };
    int id = 30;
    for (const Case& c : cases) {
        // Counts up before use, so the cases run on modules 31, 32 and 33 and none takes over the
        // stored state of another.
        AddKnownModule(LiveModel(), kThresholdSeg, ++id, c.type, c.firmware);
        auto* view = OpenModuleView<ModuleThreshold>(area, kThresholdSeg, id, kThresholdViewKind);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->module, id);
        EXPECT_EQ(view->singleRegister, c.single) << std::hex << c.firmware;
        EXPECT_EQ(view->RegisterCount(), c.registers) << std::hex << c.firmware;
        EXPECT_EQ(view->RowCount(), c.single ? 5 : 4) << std::hex << c.firmware;
        // visible() returns a number in FLTK, so it is turned into a bool before it is compared
        // with one.
        EXPECT_EQ(view->source->visible() != 0, !c.single) << std::hex << c.firmware;
        EXPECT_EQ(view->nextButton->visible() != 0, !c.single) << std::hex << c.firmware;
        EXPECT_EQ(view->rows[4].threshold->visible() != 0, c.single) << std::hex << c.firmware;
    }
}

TEST_F(ThresholdViews, DeletingTheSingleRegisterKeepsItsFormat)
{
    // Replaces the paged firmware from SetUp, before the register is written and the view opened.
    AddKnownModule(LiveModel(), kThresholdSeg, kThresholdMod, 1, 0x150101);
    ThresholdRegisterRecord record = EmptyRegister();
    record.layout = 1;
    record.values[0] = 10;
    // The fifth threshold, which the view shows in the single format alone, so its row tells
    // whether the format survived.
    record.limits[4] = 300;
    SetThresholdRegister(LiveModel(), kThresholdSeg, kThresholdMod, 0, record);
    ModuleThreshold* view = Open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->singleRegister);
    EXPECT_EQ(Label(view->rows[4].threshold), "1.5");
    EXPECT_STRNE(view->rows[4].threshold->value(), "");
    RecordingUi ui;
    // The scripted answer with which Delete goes ahead.
    ui.answer = 0;
    view->Delete();
    EXPECT_TRUE(view->singleRegister);
    EXPECT_TRUE(view->rows[4].threshold->visible());
    EXPECT_STREQ(view->rows[4].threshold->value(), "");
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    const ThresholdRegisterRecord stored = Stored(0);
    // The emptied register still has to carry layout 1, while its fifth threshold is back to
    // 0xFFFF, unset.
    EXPECT_EQ(stored.layout, 1);
    EXPECT_EQ(std::uint16_t{stored.limits[4]}, 0xFFFF);
}
