// functionviewtests.cpp — the timer, commands, LED outputs and logic sums views on the real view pool and model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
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
#include "tests/ui/picklist.h"
#include "tests/ui/scriptedtoolwindows.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulecommands.h"
#include "ui/views/modulecomment.h"
#include "ui/views/modulelamps.h"
#include "ui/views/modulesums.h"
#include "ui/views/moduletimer.h"
#include "ui/moduleviews.h"

namespace {

// Segment and module number used as the default in the helpers below; the fixture adds this module
// before each test. Expected texts such as "M 20 T1953" contain the module number, so changing it
// means changing them too.
constexpr int kFnSeg = 5;
constexpr int kFnMod = 20;
// The two firmware values differ in how many logic sums the views offer: the LED source list ends
// at 0x56 with this one (six sums) and at 0x54 with the next (four sums).
constexpr std::int32_t kSixSumsFirmware = 0x200515;
constexpr std::int32_t kFourSumsFirmware = 0x160901;

// Clears the edit marks, so that a later FunctionViewWritten reports just the writes made after
// this call. Setting up a record through the model leaves marks as well, so call it after the
// set-up and right before the save under test. The module must already be in the model, because
// the pointer is used without a null check.
void ForgetFunctionViewWrites(int id = kFnMod)
{
    auto lock = LiveModel().Lock();
    LiveModel().GetModuleUnlocked(kFnSeg, id)->flags &= ~ModuleFlag::kEditMarks;
}

// Every accepted record write sets these marks.
bool FunctionViewWritten(int id = kFnMod)
{
    // The lock is held until the flags are read, since GetModuleUnlocked hands out a pointer into
    // the live model and does no locking itself, as its name says and its use here requires.
    auto lock = LiveModel().Lock();
    return (LiveModel().GetModuleUnlocked(kFnSeg, id)->flags & ModuleFlag::kEditMarks) != 0;
}

// Reads a comment straight from the model rather than from a widget. Kind 8 is used for LED
// outputs and kind 9 for logic sums, and the number counts from zero. Where no comment is set the
// tests expect an empty string.
std::string ElementComment(int kind, int number, int id = kFnMod)
{
    std::string text;
    GetElementComment(LiveModel(), kFnSeg, id, kind, number, 0, text);
    return text;
}

std::vector<std::string> ChoiceLabels(const Fl_Choice& choice)
{
    std::vector<std::string> labels;
    // FLTK counts the terminating menu item in size(), hence the minus one. A choice without a
    // menu has size 0, so the loop does not run and the result is empty.
    for (int i = 0; i < choice.size() - 1; ++i)
        labels.emplace_back(choice.text(i));
    return labels;
}

// Picks the line of the value in the open pick list, as a click would.
void PickFunctionViewValue(int value)
{
    // A failed ASSERT leaves just this helper, not the calling test. The caller goes on after it,
    // so later failures in the same test may merely follow from a pick list that never opened.
    ASSERT_TRUE(Selector().shown());
    EXPECT_TRUE(PickOffered(value)) << "the pick list offers no " << value;
}

// Builds a valid key entry with the own segment (0) as target segment. The second byte of each
// command is its position, so CommandsEntry(30, 0x10) holds {0x10, 0, 0}, {0x10, 1, 0} and so on;
// a view that mixed up the press positions would show up in a comparison.
KeyEntry CommandsEntry(std::uint8_t target, std::uint8_t code)
{
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = target;
    for (std::size_t t = 0; t < entry.commands.size(); ++t)
        entry.commands[t] = {code, static_cast<std::uint8_t>(t), 0};
    return entry;
}

// Common fixture for the four views. It puts the default module on top of what ModuleViewFrameTest
// prepares and opens views through the real pool, so a returned pointer belongs to the pool and
// must not be deleted by a test.
class FunctionViews : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
        AddKnownModule(LiveModel(), kFnSeg, kFnMod, 1, kSixSumsFirmware);
    }
    template <typename View>
    View* Open(int kind, int id = kFnMod)
    {
        // The template type and the kind have to agree, as nothing in this call ties them
        // together. The four wrappers below fix the right pairs; tests should use those instead of
        // calling Open directly.
        return OpenModuleView<View>(area, kFnSeg, id, kind);
    }
    ModuleTimer* OpenTimer(int id = kFnMod) { return Open<ModuleTimer>(kTimerViewKind, id); }
    ModuleCommands* OpenCommands(int id = kFnMod) { return Open<ModuleCommands>(kCommandsViewKind, id); }
    ModuleLamps* OpenLamps(int id = kFnMod) { return Open<ModuleLamps>(kLampsViewKind, id); }
    ModuleSums* OpenSums(int id = kFnMod) { return Open<ModuleSums>(kSumsViewKind, id); }
};

// ---- Timer view (kind 18) ----------------------------------------------------------------------

void SetTimerFields(ModuleTimer& view, bool on, int table, int key, const char* h, const char* m, const char* s)
{
    // Setting value() on an FLTK button does not run its callback, so it is called by hand to let
    // the view switch its fields on or off. This comes before the fields are filled, so that
    // nothing the callback does to them can overwrite the values given here.
    view.running->value(on ? 1 : 0);
    view.running->do_callback();
    view.tableChoice->value(table);
    view.keyChoice->value(key);
    view.hours->value(h);
    view.minutes->value(m);
    view.seconds->value(s);
}

TEST_F(FunctionViews, TimerOffLoadsUncheckedWithInactiveBlankChoicesAndPeriodZero)
{
    // An enabled timer is stored first, so that the switched-off record has real data to replace.
    // Otherwise zeros in the view could simply be those of a module that was never given a timer.
    TimerRecord record{1, 1, 2, 0, 4000};
    SetTimer(LiveModel(), kFnSeg, kFnMod, record);
    record = {};
    record.timeMs = 9000;   // a period without the running flag is not kept
    SetTimer(LiveModel(), kFnSeg, kFnMod, record);
    ModuleTimer* view = OpenTimer();
    ASSERT_NE(view, nullptr);
    // With the language fixture a text appears as "T" and its number, which lets the tests check
    // which text is used without depending on a translation.
    EXPECT_EQ(view->title, "M 20 T1953");
    EXPECT_EQ(view->running->value(), 0);
    EXPECT_EQ(view->tableChoice->value(), 0);
    EXPECT_EQ(view->keyChoice->value(), 0);
    EXPECT_FALSE(view->tableChoice->active() || view->keyChoice->active() || view->hours->active());
    EXPECT_STREQ(view->hours->value(), "0");
    EXPECT_STREQ(view->minutes->value(), "0");
    EXPECT_STREQ(view->seconds->value(), "0.0");
    EXPECT_FALSE(view->changed);

    // Switching the timer on must both release the fields and mark the view as changed, whereas
    // loading, checked just above, must leave it unmarked.
    view->running->value(1);
    view->running->do_callback();
    EXPECT_TRUE(view->tableChoice->active() && view->keyChoice->active() && view->seconds->active());
    EXPECT_TRUE(view->changed);
}

TEST_F(FunctionViews, TimerTableChoiceOffersTheModulesBaseKeyTables)
{
    ModuleTimer* view = OpenTimer();
    ASSERT_NE(view, nullptr);
    // Entry 0 is the dash for "nothing chosen", so a choice index is one higher than the value in
    // the record: table A is index 1 and keyTable 0, key 8 is index 8 and key 7. The other timer
    // tests rely on this offset.
    EXPECT_EQ(ChoiceLabels(*view->tableChoice), (std::vector<std::string>{"\u2013", "A", "B", "C", "D"}));
    EXPECT_EQ(ChoiceLabels(*view->keyChoice), (std::vector<std::string>{"\u2013", "1", "2", "3", "4", "5", "6", "7", "8"}));

    // A module with three key tables; loading again does not add a table twice.
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, 0x090218);
    // The view is made directly instead of through the pool, so the test owns it and can load the
    // very same object twice. That is what would reveal tables being appended to the old menu
    // instead of replacing it.
    std::unique_ptr<PoolGroup> direct(MakeModuleTimer());
    auto& threeTables = static_cast<ModuleTimer&>(*direct);
    threeTables.Load(kFnSeg, 21, 0, 0);
    threeTables.Load(kFnSeg, 21, 0, 0);
    EXPECT_EQ(ChoiceLabels(*threeTables.tableChoice), (std::vector<std::string>{"\u2013", "A", "B", "C"}));
}

TEST(TimerPeriod, FieldsReadAsWholeHoursMinutesAndDecimalSeconds)
{
    struct Case {
        const char* hours;
        const char* minutes;
        const char* seconds;
        std::int64_t ms;
    };
    for (const Case& c : {Case{"0", "0", "0,5", 0}, Case{"0", "0", "0.5", 500}, Case{"0", "1", "2.3", 62'300},
                          Case{"1", "48", "20.0", 6'500'000}, Case{"2x", "5 min", "7.25s", 7'507'250},
                          Case{"", "", "", 0}, Case{" 1", "0", "0.0004", 3'600'000},
                          Case{"99999999999999999999", "0", "0", 1000 * 3'600'000LL}})
        EXPECT_EQ(TimerPeriodFromFields(c.hours, c.minutes, c.seconds), c.ms)
            << c.hours << "|" << c.minutes << "|" << c.seconds;
}

TEST_F(FunctionViews, TimerSaveStoresAValidTimerAndRefusesARunningOneWithoutKeyOrOutOfRange)
{
    struct Case {
        bool on;
        int table;
        int key;
        const char* h;
        const char* m;
        const char* s;
        int refusal;   // the text of the refusal; 0: stored
        TimerRecord stored;
    };
    // The record each round starts from. It differs from the values typed in, so a refused save
    // that still wrote something would be noticed. In the accepted first case table index 4 and
    // key index 1 become keyTable 3 and key 0, and 1 min 2.3 s becomes 62,300 ms. With the timer
    // on, 0.2 s is refused as too short and 2 h as too long.
    const TimerRecord before{1, 0, 5, 0, 9000};
    const Case cases[] = {
        {true, 4, 1, "0", "1", "2.3", 0, {1, 3, 0, 0, 62'300}},
        {false, 2, 3, "0", "0", "0.2", 0, {}},   // a stopped timer is cleared, whatever it holds
        {true, 2, 3, "0", "0", "0.2", 1965, before},
        {true, 1, 8, "2", "0", "0", 1965, before},
        {true, 0, 3, "0", "1", "0", 2392, before},   // no table
        {true, 2, 0, "0", "1", "0", 2392, before},   // no key
    };
    for (const Case& c : cases) {
        // Stored anew in each round, because the accepted cases replace it and the next refusal is
        // checked against it.
        SetTimer(LiveModel(), kFnSeg, kFnMod, before);
        ModuleTimer* view = OpenTimer();
        ASSERT_NE(view, nullptr);
        SetTimerFields(*view, c.on, c.table, c.key, c.h, c.m, c.s);
        // Set by the robot when the box shows the expected text. Together with Done() it tells two
        // failures apart: no box came at all, or a box came with another message. For an accepted
        // save both must stay false, since the scripted step is never used.
        bool seen = false;
        {
            // Answers a box if one comes, so a wrong refusal fails instead of waiting.
            ModalRobot robot({OkSeeing(FixtureText(c.refusal), seen)});
            view->SaveContent(false);
            EXPECT_EQ(robot.Done(), c.refusal != 0) << c.h << " " << c.m << " " << c.s;
        }
        EXPECT_EQ(seen, c.refusal != 0) << c.h << " " << c.m << " " << c.s;
        TimerRecord stored;
        ASSERT_TRUE(GetTimer(LiveModel(), kFnSeg, kFnMod, stored));
        EXPECT_EQ(stored.enabled, c.stored.enabled) << c.s;
        EXPECT_EQ(stored.keyTable, c.stored.keyTable) << c.s;
        EXPECT_EQ(stored.key, c.stored.key) << c.s;
        EXPECT_EQ(stored.timeMs, c.stored.timeMs) << c.s;
        EXPECT_EQ(view->changed, c.refusal != 0) << "a refused save keeps what was typed";
        // A refused save leaves the view marked as changed. The mark is dropped here so that the
        // next round, or the check after the loop, does not open a view that still has pending
        // edits.
        view->SetChanged(false);
    }
    // The longest period is shown as what the module keeps.
    SetTimer(LiveModel(), kFnSeg, kFnMod, {1, 0, 0, 0, 6'500'000});
    ModuleTimer* view = OpenTimer();
    // Loading explicitly makes sure the fields come from the record stored just above, even if the
    // pool hands back the view that was already open.
    view->Load(kFnSeg, kFnMod, 0, 0);
    // 6,500,000 ms less one hour (3,600,000) leaves 2,900,000; less 48 minutes (2,880,000) leaves
    // 20,000 ms, shown as 20.0 seconds.
    EXPECT_STREQ(view->hours->value(), "1");
    EXPECT_STREQ(view->minutes->value(), "48");
    EXPECT_STREQ(view->seconds->value(), "20.0");
    EXPECT_EQ(view->tableChoice->value(), 1);
    EXPECT_EQ(view->keyChoice->value(), 1);
}

TEST_F(FunctionViews, TimerUnchangedSaveWritesNothingWhetherOnOrOff)
{
    // One running and one stopped timer go through the same steps. For the running one the new
    // seconds are a real difference; for the stopped one the save again yields the empty record,
    // so there is nothing to write.
    for (const TimerRecord& record : {TimerRecord{1, 2, 5, 0, 12'300}, TimerRecord{}}) {
        SetTimer(LiveModel(), kFnSeg, kFnMod, record);
        ModuleTimer* view = OpenTimer();
        view->Load(kFnSeg, kFnMod, 0, 0);
        // SetTimer above has set the edit marks itself; without this the first check would fail
        // whatever the save does.
        ForgetFunctionViewWrites();
        view->SaveContent(false);
        EXPECT_FALSE(FunctionViewWritten()) << "timer " << int{record.enabled};
        // No callback is run here, so the save has to notice the new text by itself and cannot
        // depend on the changed mark having been set by typing.
        view->seconds->value("12.4");
        view->SaveContent(false);
        EXPECT_EQ(FunctionViewWritten(), record.enabled != 0) << "an off timer keeps no period";
    }
}

TEST_F(FunctionViews, TimerDeleteShowsTheDefaultsUnmarked)
{
    SetTimer(LiveModel(), kFnSeg, kFnMod, {1, 2, 5, 0, 12'300});
    ModuleTimer* view = OpenTimer();
    RecordingUi ui;
    // The recorded answer to the question asked by Delete; as the checks below show, 0 lets the
    // delete go ahead.
    ui.answer = 0;
    view->Delete();
    EXPECT_EQ(view->running->value(), 0);
    EXPECT_STREQ(view->hours->value(), "0");
    EXPECT_STREQ(view->seconds->value(), "0.0");
    EXPECT_EQ(view->tableChoice->value(), 0);
    EXPECT_FALSE(view->keyChoice->active());
    // Deleting a timer does not mark the view, unlike deleting in the commands view, which sets
    // changed and takes effect with the next save.
    EXPECT_FALSE(view->changed);
    TimerRecord stored;
    GetTimer(LiveModel(), kFnSeg, kFnMod, stored);
    EXPECT_EQ(stored.enabled, 1) << "the module keeps its timer until the view is saved";
}

TEST_F(FunctionViews, TimerPasteTakesTheCopiedTimerAndIsSavedInTheOtherModule)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kSixSumsFirmware);
    SetTimer(LiveModel(), kFnSeg, kFnMod, {1, 3, 6, 0, 12'300});
    // Copy takes its data from the view of module 20, and the paste then goes into a view opened
    // for module 21. The paste fills the widgets and marks the view; the record of module 21 is
    // checked after SaveContent.
    OpenTimer()->Copy();
    ModuleTimer* target = OpenTimer(21);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_EQ(target->running->value(), 1);
    // Choice indexes are one above the copied record: keyTable 3 shows as index 4 and key 6 as
    // index 7.
    EXPECT_EQ(target->tableChoice->value(), 4);
    EXPECT_EQ(target->keyChoice->value(), 7);
    EXPECT_STREQ(target->seconds->value(), "12.3");
    target->SaveContent(false);
    TimerRecord stored;
    ASSERT_TRUE(GetTimer(LiveModel(), kFnSeg, 21, stored));
    EXPECT_EQ(stored.keyTable, 3);
    EXPECT_EQ(stored.key, 6);
    EXPECT_EQ(stored.timeMs, 12'300U);
}

TEST_F(FunctionViews, TimerCaptionShowsAndOpensTheChosenKey)
{
    KeyEntry entry = CommandsEntry(30, 0x10);
    // The command is stored under table 1, key 2, the same pair the timer record on the next line
    // names. That gives the caption something to show for the chosen key.
    SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 1, 2, 0, entry);
    SetTimer(LiveModel(), kFnSeg, kFnMod, {1, 1, 2, 0, 1000});
    ModuleTimer* view = OpenTimer();
    EXPECT_NE(std::string(view->caption->value()).find(" : "), std::string::npos) << view->caption->value();
    // Taking away the table alone is enough for "no key chosen". The key choice keeps its index,
    // which matters below: choosing a table again completes the pair without touching the key.
    view->tableChoice->value(0);
    view->tableChoice->do_callback();
    EXPECT_STREQ(view->caption->value(), "");
    view->caption->do_callback();
    // The front of the pool is the view opened last, so finding the timer still there shows that
    // the click on an empty caption opened nothing.
    EXPECT_EQ(ViewPool().front().view, view) << "no key chosen: nothing opens";

    view->tableChoice->value(2);
    view->tableChoice->do_callback();
    view->caption->do_callback();
    PoolGroup* opened = ViewPool().front().view;
    EXPECT_EQ(opened->kind, kKeyViewKind);
    // The sub-index carries the table in the high four bits and the key in the low four. Table
    // index 2 is table 1 and the key is still 2, which gives 0x12.
    EXPECT_EQ(opened->subIndex, 0x12);
}

// ---- Commands view (kind 20) -------------------------------------------------------------------

TEST_F(FunctionViews, CommandsOfEmptyKeysShowNoTargetAndNoCommand)
{
    ModuleCommands* view = OpenCommands();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, "M 20 T2435");
    // The fields are counted by their placeholder text: T273 for "no target" and T672 for "no
    // command". Three groups with two slots give 6 targets. The first group has two kinds of press
    // and the other two have three, so there are 8 command rows with two slots, 16 fields in all.
    int targets = 0;
    for (const auto& group : view->targetFields)
        for (KIVOutput* field : group)
            targets += std::string(field->value()) == "T273" ? 1 : 0;
    int commands = 0;
    for (const auto& row : view->commandFields)
        for (KIVOutput* field : row)
            commands += std::string(field->value()) == "T672" ? 1 : 0;
    EXPECT_EQ(targets, 6);
    EXPECT_EQ(commands, 16);
    EXPECT_FALSE(view->changed);
}

TEST_F(FunctionViews, CommandsEditingNeedsATargetAndTakesTheEditorsCommand)
{
    ModuleCommands* view = OpenCommands();
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(FixtureText(92), seen)});
        // Row 3 is the second row of the second group, as rows 0 and 1 belong to the first group.
        // Its slot 1 has no target yet, so a message must appear and the command editor must not
        // be called.
        view->commandFields[3][1]->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(tools.editorCalls.empty());
    EXPECT_FALSE(view->changed);

    // The scripted target window hands back these bytes when the field is clicked: the group flag,
    // the segment and the number. They end up in groupFlag, targetSegment and target of the key
    // entry.
    tools.nextTarget = CommandTargetBytes{1, 0, 9};   // group 9 of the own segment
    view->targetFields[1][1]->do_callback();
    EXPECT_EQ(tools.targetMode, 0);
    EXPECT_TRUE(view->changed);
    EXPECT_STRNE(view->targetFields[1][1]->value(), "T273");
    tools.nextCommand = CommandRecord{0x10, 1, 0};
    view->commandFields[3][1]->do_callback();
    ASSERT_EQ(tools.editorCalls.size(), 1U);
    // The call is recorded as segment, target number and group flag. Segment 0 in the target means
    // the module's own segment, so the editor has to receive 5 and not 0.
    EXPECT_EQ(tools.editorCalls[0], (std::array<int, 3>{kFnSeg, 9, 1})) << "a segment 0 target edits in the view's segment";
    EXPECT_EQ(tools.editorCaption, view->targetFields[1][1]->value());
    EXPECT_STRNE(view->commandFields[3][1]->value(), "T672");

    view->SaveContent(false);
    KeyEntry stored;
    // The second group is stored under table 4, key 6, and slot 1 is the second column. The
    // command comes back at index 1 because the row is the second press of its group.
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 6, 1, stored));
    EXPECT_EQ(stored.valid, 1);
    EXPECT_EQ(stored.groupFlag, 1);
    EXPECT_EQ(stored.target, 9);
    EXPECT_EQ(stored.commands[1], (KeyCommand{0x10, 1, 0})) << "row 2 of group 2 is the long press of E7";
    EXPECT_FALSE(view->changed);
    ForgetFunctionViewWrites();
    view->SaveContent(false);
    EXPECT_FALSE(FunctionViewWritten()) << "an unchanged save writes again";
}

TEST_F(FunctionViews, CommandsTestButtonsPostTheirKeyAndPressOnlyOnline)
{
    ModuleCommands* view = OpenCommands();
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(FixtureText(399), seen)});
        view->testButtons[0]->do_callback();
    }
    // While the module is offline a click gives a message and posts no request. Both are checked,
    // since a message alone would not rule out a request already in the queue.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(DrainRequests().empty());

    viewOnline = true;
    // The buttons are clicked in their stored order, so the expected list also fixes that order.
    // The key byte again packs table and key: 0x47, 0x46 and 0x40 are table 4 with keys 7, 6 and
    // 0. The first group contributes two presses, the others three.
    for (Fl_Button* button : view->testButtons)
        button->do_callback();
    const auto test = [](int key, int press) {
        return SendRequestItem{SendRequestKind::TestKey, kFnSeg, kFnMod,
                               static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(press)};
    };
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{test(0x47, 0), test(0x47, 1), test(0x46, 0), test(0x46, 1),
                                                               test(0x46, 2), test(0x40, 0), test(0x40, 1), test(0x40, 2)}));
}

TEST_F(FunctionViews, CommandsSlotWithoutTargetIsClearedOnSave)
{
    // Two slots far apart are filled: the first group's slot 0 (key 7) and the third group's slot
    // 1 (key 0). Removing the first target must leave the second entry as it was.
    SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 7, 0, CommandsEntry(30, 0x10));
    SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 0, 1, CommandsEntry(31, 0x20));
    ModuleCommands* view = OpenCommands();
    EXPECT_STRNE(view->targetFields[0][0]->value(), "T273");

    tools.nextTarget = CommandTargetBytes{0, 0xFF, 0xFF};   // the target removed
    view->targetFields[0][0]->do_callback();
    EXPECT_STREQ(view->targetFields[0][0]->value(), "T273");
    view->SaveContent(false);
    KeyEntry stored;
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 7, 0, stored));
    // The whole entry has to be back at its defaults. Commands left behind without a target would
    // make this comparison fail.
    EXPECT_EQ(stored, KeyEntry{});
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 0, 1, stored));
    EXPECT_EQ(stored.target, 31) << "the other slots stay";

    RecordingUi ui;
    ui.answer = 0;
    view->Delete();
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, 0, 1, stored));
    EXPECT_EQ(stored, KeyEntry{}) << "a delete takes effect on save";
}

TEST_F(FunctionViews, CommandsCopyAndPasteCarryAllThreeGroupsToTheSameKeys)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kSixSumsFirmware);
    // Keys of table 4 in the order of the view's groups: group 1 is key 7, group 2 is key 6 and
    // group 3 is key 0.
    const int keys[] = {7, 6, 0};
    // Gives the six slots different targets, 30 to 35 (30 + 2g + s, so group index 2 slot 1 gets
    // 35), and each group its own code from 0x10 to 0x12. A paste that swapped groups or slots
    // would therefore be caught.
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 2; ++s)
            SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 4, keys[g], s,
                          CommandsEntry(static_cast<std::uint8_t>(30 + 2 * g + s), static_cast<std::uint8_t>(0x10 + g)));
    ModuleCommands* source = OpenCommands();
    source->Copy();
    ModuleCommands* target = OpenCommands(21);
    ASSERT_NE(target, source);
    target->Paste();
    EXPECT_TRUE(target->changed);
    target->SaveContent(false);
    for (int g = 0; g < 3; ++g) {
        for (int s = 0; s < 2; ++s) {
            KeyEntry stored;
            ASSERT_TRUE(GetKeyCommand(LiveModel(), kFnSeg, 21, 4, keys[g], s, stored));
            EXPECT_EQ(stored.target, 30 + 2 * g + s) << "group " << g << " slot " << s;
            EXPECT_EQ(stored.commands[0].code, 0x10 + g) << "group " << g << " slot " << s;
            // The source entry does hold a third command for key 7, but the view has no row for
            // it. After paste and save that position reads 0xFF, the code of an empty command.
            EXPECT_EQ(stored.commands[2].code, g == 0 ? 0xFF : 0x10 + g) << "group 1 keeps no release command";
        }
    }
}

// ---- LED outputs view (kind 14) ----------------------------------------------------------------

LampRecord LampOf(std::uint8_t segment, std::uint8_t module, std::uint8_t code, std::uint8_t first, std::uint8_t second,
                  std::uint8_t third)
{
    // Takes the states in the order the view shows them and puts them in the record's order, where
    // the first two are swapped: LampOf(..., 1, 2, 3) stores {2, 1, 3}. The segment goes into the
    // field named mode, and the command pair is module number, then source code.
    LampRecord record;
    record.mode = segment;
    record.command = {module, code};
    record.states = {second, first, third};
    return record;
}

TEST_F(FunctionViews, LampsSourceSwitchesTheLedGroupAndTheBlankClearsItsComment)
{
    SetElementComment(LiveModel(), kFnSeg, kFnMod, 8, 3, 0, "hall");
    ModuleLamps* view = OpenLamps();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, "M 20 T1951");
    // A reference to the view's row, so the later checks see the widgets as they are after each
    // pick. The comment button shows its text as tooltip, and T284 when there is none.
    LampRowWidgets& row = view->rows[3];
    EXPECT_EQ(row.source->selectedValue, kLampNotInUse);
    EXPECT_FALSE(row.group->active());
    EXPECT_STREQ(row.comment->tooltip(), "hall");

    view->OnSourceClicked(3);
    PickFunctionViewValue(0x10);
    EXPECT_TRUE(row.group->active());
    EXPECT_TRUE(row.states[2]->active());
    EXPECT_EQ(row.source->selectedValue, 0x10);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(ElementComment(8, 3), "hall");

    // Choosing "not in use" removes the comment from the model at once, before any save. The view
    // must therefore remember the old text, which DiscardCommentChanges puts back at the end.
    view->OnSourceClicked(3);
    PickFunctionViewValue(kLampNotInUse);
    EXPECT_FALSE(row.group->active());
    EXPECT_EQ(ElementComment(8, 3), "");
    EXPECT_STREQ(row.comment->tooltip(), "T284");
    view->DiscardCommentChanges(true);
    EXPECT_EQ(ElementComment(8, 3), "hall") << "the cleared comment comes back when the view is discarded";
}

TEST_F(FunctionViews, LampsSourceListEndsWithTheSumsOfTheSourceModule)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kFourSumsFirmware);
    AddKnownModule(LiveModel(), kFnSeg, 22, 4, kSixSumsFirmware);   // a type without sums
    ModuleLamps* view = OpenLamps();
    struct Case {
        int sourceModule;
        int last;
    };
    // The four cases cover a module with four sums, one with six, a number that was not added to
    // the model and a type without sums. The unknown module 40 is offered six sums. Module 22 gets
    // none although its firmware is the six-sum one, so the module type counts too.
    for (const Case& c : {Case{21, 0x54}, Case{kFnMod, 0x56}, Case{40, 0x56}, Case{22, 0x47}}) {
        // Sets the target directly in the view instead of going through the target window, as the
        // source list depends just on the module named here.
        view->targets[0] = {0, kFnSeg, static_cast<std::uint8_t>(c.sourceModule)};
        view->OnSourceClicked(0);
        const std::vector<int> offered = OfferedPicks();
        // The offered values are copied before the list is closed, and it is closed so that the
        // next round opens a fresh one for its own source module.
        Selector().Close();
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), kLampNotInUse);
        EXPECT_EQ(offered.back(), c.last) << "source module " << c.sourceModule;
        // The sum codes run from 0x51, so a list ending at 0x54 has four and one ending at 0x56
        // has six. A list ending at 0x47 stops before the sums.
        EXPECT_EQ(offered, LampSourceCodes(c.last == 0x54 ? 4 : c.last == 0x56 ? 6 : 0));
    }
    // Without sums there are 21 entries, the blank one included.
    EXPECT_EQ(LampSourceCodes(0).size(), 21U);
}

TEST_F(FunctionViews, LampsThirdStateOnlyForOutputsAndSums)
{
    const std::uint8_t codes[] = {0x10, 0x80, 0x51, 0x30, 0x47};
    for (std::size_t i = 0; i < std::size(codes); ++i)
        SetLamp(LiveModel(), kFnSeg, kFnMod, static_cast<int>(i), LampOf(0, 21, codes[i], 1, 2, 3));
    ModuleLamps* view = OpenLamps();
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        const LampRowWidgets& row = view->rows[i];
        EXPECT_TRUE(row.group->active()) << int{codes[i]};
        // Codes below 0x30 and from 0x50 upwards have a third state; those between, here 0x30 and
        // 0x47, have two. The stored third value is still loaded into the inactive field, as the
        // last check in this loop shows.
        EXPECT_EQ(row.states[2]->active() != 0, codes[i] < 0x30 || codes[i] >= 0x50) << int{codes[i]};
        EXPECT_EQ(row.states[0]->selectedValue, 1);
        EXPECT_EQ(row.states[1]->selectedValue, 2);
        EXPECT_EQ(row.states[2]->selectedValue, 3);
    }
    // Row 0 was loaded with 0x10, which has three states. Picking 0x31 must disable the third
    // field right away, without a save or a reload.
    view->OnSourceClicked(0);
    PickFunctionViewValue(0x31);
    EXPECT_FALSE(view->rows[0].states[2]->active()) << "a relay source takes two states";
}

TEST_F(FunctionViews, LampsSaveWritesOnlyWhatChanged)
{
    SetLamp(LiveModel(), kFnSeg, kFnMod, 0, LampOf(0, 21, 0x20, 0, 1, 2));
    ModuleLamps* view = OpenLamps();
    // The second state field is edited on purpose: in the record it is states[0], so a save that
    // used the view's order would put the 3 in the wrong place.
    view->OnStateClicked(*view->rows[0].states[1]);
    PickFunctionViewValue(3);
    EXPECT_TRUE(view->changed);
    // A source without a target: the module reads the LED back as unused.
    view->OnSourceClicked(5);
    PickFunctionViewValue(0x40);
    ForgetFunctionViewWrites();
    view->SaveContent(false);
    EXPECT_TRUE(FunctionViewWritten());
    EXPECT_FALSE(view->changed);
    LampRecord stored;
    ASSERT_TRUE(GetLamp(LiveModel(), kFnSeg, kFnMod, 0, stored));
    EXPECT_EQ(stored.states[0], 3) << "the second state field is byte 5";
    ASSERT_TRUE(GetLamp(LiveModel(), kFnSeg, kFnMod, 5, stored));
    // The LED was given source 0x40 but no target, and the stored code is 0xFF, the unused one.
    // The second save below must not take this LED for a new difference.
    EXPECT_EQ(stored.command[1], 0xFF);

    ForgetFunctionViewWrites();
    view->SaveContent(false);
    EXPECT_FALSE(FunctionViewWritten()) << "a second save without change writes again";
}

TEST_F(FunctionViews, LampsTargetAndCommentTravelThroughTheClipboard)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kSixSumsFirmware);
    SetLamp(LiveModel(), kFnSeg, kFnMod, 2, LampOf(0, 21, 0x51, 0, 1, 2));
    // Module 21 starts with a comment on an LED that has none in the source. The paste has to
    // clear it, not skip it because there is nothing to copy.
    SetElementComment(LiveModel(), kFnSeg, 21, 8, 2, 0, "old");
    ModuleLamps* source = OpenLamps();
    tools.nextTarget = CommandTargetBytes{0, 0, 22};
    source->OnTargetClicked(4);
    // The LED view opens the target window in mode 2, whereas the commands view uses mode 0.
    EXPECT_EQ(tools.targetMode, 2);
    source->OnSourceClicked(4);
    PickFunctionViewValue(0x70);
    EXPECT_STRNE(source->rows[4].target->value(), "");
    // The target and source of row 4 have not been saved at this point, so the copy must come from
    // the view's current content and not from the stored records.
    source->Copy();

    ModuleLamps* target = OpenLamps(21);
    target->Paste();
    EXPECT_EQ(target->rows[2].source->selectedValue, 0x51);
    EXPECT_EQ(target->rows[4].source->selectedValue, 0x70);
    EXPECT_EQ(ElementComment(8, 2, 21), "") << "an LED without comment pastes an empty comment";
    EXPECT_STREQ(target->rows[2].comment->tooltip(), "T284");
    target->SaveContent(false);
    LampRecord stored;
    ASSERT_TRUE(GetLamp(LiveModel(), kFnSeg, 21, 4, stored));
    EXPECT_EQ(stored.command[0], 22);
    EXPECT_EQ(stored.command[1], 0x70);
}

// ---- Logic sums view (kind 15) -----------------------------------------------------------------

TEST_F(FunctionViews, SumsShowTheModulesCountAndStoreTheRestAsUnused)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kFourSumsFirmware);
    SumsRecord record;
    // Operation 15 marks a sum as not in use, and 4095 is the mask with all twelve LED bits set.
    // Sums 5 and 6 are given real values although this module offers four, to see what the save
    // makes of them.
    record.operations = {2, 15, 4, 0, 3, 3};
    record.ledMasks = {0x0F0, 4095, 0x001, 0xFFF, 0x00F, 0x00F};
    SetSums(LiveModel(), kFnSeg, 21, record);
    ModuleSums* view = OpenSums(21);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, "M 21 T1952");
    for (int i = 0; i < kSumCountMax; ++i) {
        EXPECT_EQ(view->rows[static_cast<std::size_t>(i)].used->visible() != 0, i < 4) << i;
        EXPECT_EQ(view->rows[static_cast<std::size_t>(i)].group->visible() != 0, i < 4) << i;
    }
    EXPECT_EQ(view->rows[0].operation->value(), 2);
    // Bit n of the mask belongs to leds[n]. 0x0F0 has bits 4 to 7 set, so leds[4] is on and
    // leds[0] is off.
    EXPECT_EQ(view->rows[0].leds[4]->value(), 1);
    EXPECT_EQ(view->rows[0].leds[0]->value(), 0);
    EXPECT_FALSE(view->rows[1].group->active());
    EXPECT_FALSE(view->changed);

    // Switches on bit 11 of sum 3: 0x001 with 0x800 gives the 0x801 expected below. The same save
    // turns the two sums beyond the module's count into 15 and 4095.
    view->rows[2].leds[11]->value(1);
    view->SaveContent(false);
    SumsRecord stored;
    ASSERT_TRUE(GetSums(LiveModel(), kFnSeg, 21, stored));
    EXPECT_EQ(stored.operations, (std::array<std::uint8_t, 6>{2, 15, 4, 0, 15, 15}));
    EXPECT_EQ(stored.ledMasks, (std::array<std::uint16_t, 6>{0x0F0, 4095, 0x801, 0xFFF, 4095, 4095}));
    ForgetFunctionViewWrites(21);
    view->SaveContent(false);
    EXPECT_FALSE(FunctionViewWritten(21)) << "a second save without change writes again";
}

TEST_F(FunctionViews, SumsToggleButtonFollowsTheFirstLed)
{
    ModuleSums* view = OpenSums();
    SumRowWidgets& row = view->rows[0];
    // The sums of the fresh module are not in use, so the row is switched on first, with its
    // callback, before its LEDs are worked on.
    row.used->value(1);
    row.used->do_callback();
    // LED 6 is on in both rounds, so the row is mixed when the first LED is off. The result must
    // depend on the first LED alone: if it is on, the button clears the whole row; if it is off,
    // the button sets the whole row.
    for (int first : {1, 0}) {
        for (Fl_Check_Button* led : row.leds)
            led->value(0);
        row.leds[0]->value(first);
        row.leds[5]->value(1);
        row.toggleAll->do_callback();
        for (std::size_t k = 0; k < row.leds.size(); ++k)
            EXPECT_EQ(row.leds[k]->value(), first != 0 ? 0 : 1) << "01 " << first << ", LED " << k + 1;
    }
    EXPECT_TRUE(view->changed);
}

TEST_F(FunctionViews, SumsKeyButtonsColourTheCommandsOfTheirKeyInTableC)
{
    // The two slots are filled so that each button meets another case. Press 0 has a command in
    // both slots, press 1 just in slot 0 and press 2 just in slot 1. Table 2 is C, and key 1 is
    // the one belonging to the second sum, hence the label C2.
    KeyEntry both = CommandsEntry(30, 0x10);
    both.commands[2] = {};   // no release command in slot 0
    SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 2, 1, 0, both);
    KeyEntry second = CommandsEntry(31, 0x10);
    second.commands[1] = {};
    SetKeyCommand(LiveModel(), kFnSeg, kFnMod, 2, 1, 1, second);
    SumsRecord record;
    record.operations[1] = 0;
    SetSums(LiveModel(), kFnSeg, kFnMod, record);
    ModuleSums* view = OpenSums();
    const auto& buttons = view->rows[1].keyButtons;
    EXPECT_EQ(buttons[0]->selection_color(), kSumBothSlotsColor);
    EXPECT_EQ(buttons[1]->selection_color(), kSumOneSlotColor) << "slot 0 alone";
    EXPECT_EQ(buttons[2]->selection_color(), kSumOneSlotColor) << "slot 1 alone";
    // With commands in both slots the tooltip has more than one line, so a line break must be in
    // it.
    EXPECT_NE(std::string(buttons[0]->tooltip()).find('\n'), std::string::npos);
    EXPECT_STREQ(buttons[0]->label(), "C2 T297");

    // Nothing is stored under the key of the third sum, so its button stays white and its tooltip
    // is the "no command" text.
    view->rows[2].used->value(1);
    view->rows[2].used->do_callback();
    EXPECT_EQ(view->rows[2].keyButtons[0]->selection_color(), FL_WHITE);
    EXPECT_STREQ(view->rows[2].keyButtons[0]->tooltip(), "T672");
    EXPECT_EQ(view->rows[2].operation->value(), 0) << "a sum switched on starts with the first operation";

    buttons[2]->do_callback();
    PoolGroup* opened = ViewPool().front().view;
    EXPECT_EQ(opened->kind, kKeyViewKind);
    // Table 2 and key 1 packed into one byte, as with the timer caption.
    EXPECT_EQ(opened->subIndex, 0x21);
}

TEST_F(FunctionViews, SumsCopyCarriesOperationsLedsAndCommentsOfTheSetSums)
{
    AddKnownModule(LiveModel(), kFnSeg, 21, 1, kSixSumsFirmware);
    SumsRecord record;
    record.operations[4] = 5;
    // 0x421 sets bits 0, 5 and 10, so a shifted or reversed LED order would change the value.
    record.ledMasks[4] = 0x421;
    SetSums(LiveModel(), kFnSeg, kFnMod, record);
    SetElementComment(LiveModel(), kFnSeg, kFnMod, 9, 4, 0, "garden");
    SetElementComment(LiveModel(), kFnSeg, 21, 9, 4, 0, "old");
    OpenSums()->Copy();
    ModuleSums* target = OpenSums(21);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_STREQ(target->rows[4].comment->value(), "garden");
    // The pasted comment is in the model before the save, replacing "old"; the operations and LEDs
    // are checked after SaveContent has stored them.
    EXPECT_EQ(ElementComment(9, 4, 21), "garden");
    target->SaveContent(false);
    SumsRecord stored;
    ASSERT_TRUE(GetSums(LiveModel(), kFnSeg, 21, stored));
    EXPECT_EQ(stored.operations[4], 5);
    EXPECT_EQ(stored.ledMasks[4], 0x421);
    EXPECT_EQ(stored.operations[0], 15);
}

TEST_F(FunctionViews, CommentButtonsEditTheLedAndSumComments)
{
    SumsRecord record;
    // Puts the third sum in use. Loading the view clears the comments of unused sums, so the
    // comment edited below should belong to one that is set.
    record.operations[2] = 0;
    SetSums(LiveModel(), kFnSeg, kFnMod, record);
    // Returns a robot step that fills in the comment dialog. The cast takes for granted that the
    // open window is a ModuleComment, so the step may be used only where that dialog is expected.
    // The text is kept as a pointer, which is fine for the string literals passed here.
    const auto typeComment = [](const char* text) {
        return [text](Fl_Window& dialog) { static_cast<ModuleComment&>(dialog).input->value(text); };
    };
    ModuleLamps* lamps = OpenLamps();
    {
        ModalRobot robot({typeComment("porch"), Click("OK")});
        lamps->rows[7].comment->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_STREQ(lamps->rows[7].comment->tooltip(), "porch");
    EXPECT_EQ(ElementComment(8, 7), "porch");
    EXPECT_TRUE(lamps->changed);

    ModuleSums* sums = OpenSums();
    {
        ModalRobot robot({typeComment("night"), Click("OK")});
        sums->rows[2].comment->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_STREQ(sums->rows[2].comment->value(), "night");
    EXPECT_EQ(ElementComment(9, 2), "night");
    EXPECT_TRUE(sums->changed);
}

TEST_F(FunctionViews, SumsUnusedSumLosesItsCommentWithUndo)
{
    SumsRecord record;
    record.operations[0] = 1;
    record.ledMasks[0] = 3;
    SetSums(LiveModel(), kFnSeg, kFnMod, record);
    SetElementComment(LiveModel(), kFnSeg, kFnMod, 9, 0, 0, "used");
    // The fourth sum is not in use but has a comment, a state that loading is expected to tidy up.
    SetElementComment(LiveModel(), kFnSeg, kFnMod, 9, 3, 0, "stale");
    ModuleSums* view = OpenSums();
    EXPECT_STREQ(view->rows[0].comment->value(), "used");
    EXPECT_EQ(ElementComment(9, 3), "") << "loading clears the comment of a sum not in use";
    EXPECT_TRUE(view->rows[0].group->active());

    view->rows[0].used->value(0);
    view->rows[0].used->do_callback();
    EXPECT_FALSE(view->rows[0].group->active());
    EXPECT_EQ(ElementComment(9, 0), "");
    // Discarding has to bring back both comments: the one removed by switching the sum off and the
    // one removed during loading. The clean-up on load therefore has to be recorded for undo just
    // like an edit by the user.
    view->DiscardCommentChanges(true);
    EXPECT_EQ(ElementComment(9, 0), "used");
    EXPECT_EQ(ElementComment(9, 3), "stale");
}

}  // namespace
