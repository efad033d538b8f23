// keydevicepaneltests.cpp — the key-sending, delayed key-sending, key-lock and lock-time panels of the command editor: what they encode from their widgets, what a record shows in them, and sending from the program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "database/allmoduledata.h"
#include "database/commandcategories.h"
#include "kivelements/kivchoice.h"
#include "tests/support/hexbytes.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/testmodules.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/commandeditor.h"
#include "ui/commandeditorstate.h"
#include "ui/commandpanelkit.h"
#include "ui/inputchecks.h"

namespace {

namespace Cat = CommandCategory;
using Step = ModalRobot::Step;

constexpr int kOwnSegment = kCommandEditorSegment;
constexpr int kNewTarget = 7;       // firmware 0x160901: four key tables, the newer key code, every lock kind
constexpr int kOldTarget = 8;       // firmware 0x090218: three key tables and the older key code
constexpr int kPercentTarget = 9;   // firmware 0x080618: the first with the dimmed lock level
constexpr int kTwoTableTarget = 10; // firmware 0x070101: lock states of tables B and C only, no dimmed lock level

// The bytes are read with at(), so a text with fewer than three bytes stops the test instead of
// giving a record with stray values.
CommandRecord KeyPanelRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// Looks the widget up anew on every call, because the panel's children depend on the settings: a
// cancelled table leaves 2 children, while the sending form reaches at least index 5. Steps should
// therefore pass indexes around and not keep references. FLTK's child() does not check the index.
Fl_Widget& Child(int n)
{
    return *CommandEditor().ui.panel->child(n);
}

// The cast is unchecked, as in the two helpers below, so the caller has to know which kind of
// widget sits at this index in the panel form currently shown.
Fl_Group& GroupAt(int n)
{
    return static_cast<Fl_Group&>(Child(n));
}

std::string TextAt(int n)
{
    return static_cast<Fl_Input&>(Child(n)).value();
}

int ItemAt(int n)
{
    return static_cast<Fl_Choice&>(Child(n)).value();
}

// Takes the group instead of an index, so that it reads buttons inside a nested group as well as
// those lying directly in the panel.
int CheckAt(Fl_Group& group, int n)
{
    return static_cast<Fl_Check_Button*>(group.child(n))->value();
}

// Adapts an action without parameters to the robot's step type. Lambdas passed here may capture
// locals by reference, provided those locals outlive the editor call that runs the steps.
Step Do(std::function<void()> action)
{
    return [action](Fl_Window&) { action(); };
}

Step Choose(int category)
{
    return Do([category] {
        KIVIndexChoice& choice = *CommandEditor().ui.categories;
        // A zero from SelectValue does not fail the step by itself: the comparison adds 1 when the
        // wanted category is the selected one. A failing ASSERT leaves just this lambda, so the
        // callback is skipped but the robot's later steps are not cancelled by it.
        ASSERT_NE(choice.SelectValue(category) + (choice.GetSelectedValue() == category), 0);
        // FLTK runs no callback when code changes a value, so the switch of panels has to be
        // triggered by hand.
        choice.do_callback();
    });
}

// Selects a choice's item by value, as a click does, and runs its callback.
Step Pick(int child, int value)
{
    return Do([child, value] {
        auto& choice = static_cast<KIVIndexChoice&>(Child(child));
        choice.SelectValue(value);
        choice.do_callback();
    });
}

// Without enter the text is merely placed in the field and the callback stays out, which leaves
// any correction to the moment the record is encoded. With enter the field's own callback corrects
// the text at once.
Step Type(int child, const char* text, bool enter = false)
{
    return Do([child, text, enter] {
        auto& field = static_cast<Fl_Input&>(Child(child));
        field.value(text);
        if (enter)
            field.do_callback();
    });
}

// Ticks the buttons without running callbacks and leaves the others as they are, so a case listing
// keys relies on the group starting out unticked.
Step Check(int group, std::vector<int> buttons)
{
    return Do([group, buttons] {
        for (int n : buttons)
            static_cast<Fl_Check_Button*>(GroupAt(group).child(n))->value(1);
    });
}

Step Radio(int group, int button)
{
    return Do([group, button] { ASSERT_TRUE(CheckRadioButton(GroupAt(group), button)); });
}

// Module 5 is the one whose slot is edited. The four targets share the type number 11 and differ
// in firmware, so differences between their panels come from the firmware number.
class KeyDevicePanelTest : public CommandEditorFixture {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        AddKnownModule(LiveModel(), kOwnSegment, 5, 11, 0x200101);
        AddKnownModule(LiveModel(), kOwnSegment, kNewTarget, 11, 0x160901);
        AddKnownModule(LiveModel(), kOwnSegment, kOldTarget, 11, 0x090218);
        AddKnownModule(LiveModel(), kOwnSegment, kPercentTarget, 11, 0x080618);
        AddKnownModule(LiveModel(), kOwnSegment, kTwoTableTarget, 11, 0x070101);
    }

    // Edits module 5's slot addressed to the target, then presses OK.
    CommandRecord EditSlot(int target, CommandRecord slot, std::vector<Step> steps)
    {
        // OK is appended here, so the steps handed in must leave the editor open and must not
        // press it themselves.
        steps.push_back(Click("OK"));
        // The robot has to exist before the editor is shown, since its steps run while that call
        // is still in progress.
        ModalRobot robot(std::move(steps));
        // The local copy serves both as the output and as the record the editor starts from. The
        // caller's record is untouched, and the result comes back by return value.
        EXPECT_TRUE(ShowCommandEditor(kOwnSegment, 5, kOwnSegment, target, false, "T1447", CommandEditorFlag::kSlotMode,
                                      slot, &slot));
        EXPECT_TRUE(robot.Done());
        return slot;
    }
};

TEST_F(KeyDevicePanelTest, SettingsEncodeAndTheRecordReopensWithThem)
{
    struct Case {
        const char* name;
        int target;
        std::vector<Step> steps;
        const char* record;
        int category;
        std::function<void()> shown;   // what reopening the record shows
    };
    // Worked bytes: keys 1-4 form the mask 0F, and action 1 for A plus action 3 for B gives 1 + 3
    // * 4 = 0D. In delayed sending unit 1 starts after 60, so 5 becomes 65 = 41. Key states split
    // two bits over two bytes, the high bit first: state 1 of key 1 and state 3 of key 2 give 02
    // 03. A dimmed level counts steps of 8 %: 50 becomes 6 steps, 48 %, stored as 6 in the upper
    // half of 63, with outputs 1 and 2 in the lower half.
    const std::vector<Case> cases{
        {"keys 1-4, A action 1, B action 3", kNewTarget,
         {Choose(Cat::kKeySend), Check(0, {0, 1, 2, 3}), Pick(1, 1), Pick(3, 3)}, "17 0D 0F", Cat::kKeySend,
         [] { EXPECT_EQ(ItemAt(1), 1); EXPECT_EQ(ItemAt(3), 3); EXPECT_EQ(ItemAt(5), 0); EXPECT_EQ(CheckAt(GroupAt(0), 3), 1); }},
        {"the same in the older code, three tables", kOldTarget,
         {Choose(Cat::kKeySend), Check(0, {0, 1, 2, 3}), Pick(1, 1), Pick(3, 3)}, "07 4D 0F", Cat::kKeySend,
         [] {
             EXPECT_EQ(ItemAt(1), 1);
             EXPECT_EQ(ItemAt(3), 3);
             // One child plus two for each of the three tables makes 7.
             EXPECT_EQ(CommandEditor().ui.panel->children(), 1 + 2 * 3) << "no table D in the older code";
             EXPECT_EQ(CheckAt(GroupAt(0), 4), 0);
         }},
        {"table C, keys 1 and 8, 5 in unit 1", kNewTarget,
         {Choose(Cat::kDelayedKeySend), Pick(1, 2), Check(3, {0, 7}), Type(4, "5"), Pick(5, 1)}, "1C 41 81",
         Cat::kDelayedKeySend,
         [] { EXPECT_EQ(ItemAt(1), 2); EXPECT_EQ(ItemAt(5), 1); EXPECT_EQ(TextAt(4), "5"); EXPECT_EQ(CheckAt(GroupAt(3), 7), 1); }},
        {"cancelling table B", kNewTarget, {Choose(Cat::kDelayedKeySend), Pick(1, 1), Radio(0, 1)}, "1B 00 FF",
         Cat::kDelayedKeySend,
         [] { EXPECT_EQ(ItemAt(1), 1); EXPECT_EQ(GetCheckedRadioIndex(GroupAt(0)), 1); EXPECT_EQ(CommandEditor().ui.panel->children(), 2); }},
        {"a typed count over the unit's limit", kNewTarget, {Choose(Cat::kDelayedKeySend), Type(4, "75")}, "08 3C 00",
         Cat::kDelayedKeySend, [] { EXPECT_EQ(TextAt(4), "60"); }},
        {"lock for 30 s", kNewTarget, {Choose(Cat::kKeyLock), Type(1, "30")}, "08 FE 1E", Cat::kKeyLock,
         [] { EXPECT_EQ(TextAt(1), "30"); EXPECT_EQ(CheckAt(*CommandEditor().ui.panel, 3), 0); }},
        {"lock for good", kNewTarget,
         {Choose(Cat::kKeyLock), Type(1, "30"), Do([] { static_cast<Fl_Button&>(Child(3)).value(1); Child(3).do_callback(); }),
          Do([] { EXPECT_FALSE(Child(1).active()); })},
         "08 FE FF", Cat::kKeyLock, [] { EXPECT_EQ(CheckAt(*CommandEditor().ui.panel, 3), 1); EXPECT_FALSE(Child(1).active()); }},
        {"lift the lock", kNewTarget, {Choose(Cat::kKeyLock), Radio(0, 1)}, "08 FD 00", Cat::kKeyLock,
         [] { EXPECT_EQ(GetCheckedRadioIndex(GroupAt(0)), 1); EXPECT_EQ(CommandEditor().ui.panel->children(), 1); }},
        {"an empty lock time is no lifting", kNewTarget,
         {Choose(Cat::kKeyLock), Do([] { static_cast<Fl_Button&>(Child(2)).value(1); })}, "08 FD 01", Cat::kKeyLock,
         [] { EXPECT_EQ(GetCheckedRadioIndex(GroupAt(0)), 0); EXPECT_EQ(CheckAt(*CommandEditor().ui.panel, 2), 1); EXPECT_EQ(TextAt(1), "1"); }},
        {"key states of table B", kNewTarget, {Choose(Cat::kLockTime), Pick(1, 1), Pick(2, 1), Pick(3, 3)}, "0C 02 03",
         Cat::kLockTime, [] { EXPECT_EQ(ItemAt(0), 0); EXPECT_EQ(ItemAt(1), 1); EXPECT_EQ(ItemAt(2), 1); EXPECT_EQ(ItemAt(3), 3); EXPECT_EQ(ItemAt(4), 0); }},
        {"all keys for 30 s", kNewTarget,
         {Choose(Cat::kLockTime), Pick(0, 1), Check(1, {0, 1, 2, 3, 4, 5, 6, 7}), Type(2, "30")}, "09 1E FF",
         Cat::kLockTime, [] { EXPECT_EQ(ItemAt(0), 1); EXPECT_EQ(TextAt(2), "30"); EXPECT_EQ(CheckAt(GroupAt(1), 7), 1); }},
        {"outputs 1 and 2 dimmed to 50 %", kPercentTarget,
         {Choose(Cat::kLockTime), Pick(0, 2), Type(1, "50", true), Do([] { EXPECT_EQ(TextAt(1), "48"); }),
          Check(2, {0, 1}), Type(3, "10"), Pick(4, 1)},
         "0B 46 63", Cat::kLockTime,
         [] { EXPECT_EQ(ItemAt(0), 2); EXPECT_EQ(TextAt(1), "48"); EXPECT_EQ(TextAt(3), "10"); EXPECT_EQ(ItemAt(4), 1); }},
        {"thresholds of register 2", kNewTarget, {Choose(Cat::kLockTime), Pick(0, 5), Pick(1, 1), Pick(2, 1), Pick(4, 2)},
         "2B 55 44", Cat::kLockTime,
         [] { EXPECT_EQ(ItemAt(1), 1); EXPECT_EQ(ItemAt(2), 1); EXPECT_EQ(ItemAt(3), 0); EXPECT_EQ(ItemAt(4), 2); }},
    };
    // Every case runs in two passes: the steps build a record from an empty one, then the editor
    // reopens that record and OK is pressed without a change. The second pass shows that decoding
    // loses nothing the encoder wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRecord encoded = EditSlot(c.target, kEmptyCommandRecord, c.steps);
        EXPECT_EQ(HexText(encoded), c.record);
        // Keeps a defined value if the reopening step does not run, so the comparison below does
        // not read an unset variable.
        int category = -2;
        // The widgets are inspected inside a step, before the appended OK, because they must be
        // read while the editor is still open.
        const CommandRecord reopened =
            EditSlot(c.target, encoded, {Do([&] { category = CommandEditor().ui.categories->GetSelectedValue(); c.shown(); })});
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(HexText(reopened), c.record) << "accepted unchanged";
    }
}

TEST_F(KeyDevicePanelTest, DecodedValuesShowAsTheyAre)
{
    struct Case {
        const char* record;
        int target;
        std::function<void()> shown;
    };
    // Code 08 is shared: a second byte of FD or FE belongs to the key lock, while FA is read as a
    // delayed count. FA is 250, shown as 50 in unit 3. A lock count of 0 shows as an empty field,
    // not as "0". In the last record the output group is child 1 instead of 2, because the
    // percentage field is missing on this target.
    const Case cases[] = {
        {"08 FA 01", kNewTarget, [] { EXPECT_EQ(ItemAt(5), 3); EXPECT_EQ(TextAt(4), "50") << "beyond the unit, not corrected"; }},
        {"08 FD 1E", kNewTarget, [] { EXPECT_EQ(CheckAt(*CommandEditor().ui.panel, 2), 1); EXPECT_EQ(TextAt(1), "30"); }},
        {"08 FE 00", kNewTarget, [] { EXPECT_EQ(GetCheckedRadioIndex(GroupAt(0)), 0); EXPECT_EQ(TextAt(1), ""); }},
        {"0B 46 63", kTwoTableTarget, [] { EXPECT_EQ(ItemAt(0), 2); EXPECT_EQ(CheckAt(GroupAt(1), 1), 1) << "no percentage field"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The returned record is ignored on purpose, as this test is about what is displayed and
        // not about what OK makes of it.
        EditSlot(c.target, KeyPanelRecord(c.record), {Do(c.shown)});
    }
}

TEST_F(KeyDevicePanelTest, TypedNumbersAreKeptWithinRangeOnEnter)
{
    struct Case {
        int category;
        int kindOrTable;   // the lock-time kind; -1 for none
        int field;
        const char* typed;
        const char* kept;
    };
    // Empty and zero counts rise to 1, and larger ones drop to the limit of their field: 250 for
    // the lock time, 60 for the first unit, 96 for the dimmed level, which is 12 steps of 8 %.
    const Case cases[] = {
        {Cat::kKeyLock, -1, 1, "300", "250"},   {Cat::kKeyLock, -1, 1, "0", "1"},
        {Cat::kKeyLock, -1, 1, "", "1"},        {Cat::kDelayedKeySend, -1, 4, "0", "1"},
        {Cat::kDelayedKeySend, -1, 4, "", "1"}, {Cat::kDelayedKeySend, -1, 4, "75", "60"},
        {Cat::kLockTime, 2, 1, "100", "96"},    {Cat::kLockTime, 1, 2, "95", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.typed);
        std::string kept;
        std::vector<Step> steps{Choose(c.category)};
        // The lock-time kind has to be picked before typing, because it decides which field lies
        // at the given index.
        if (c.kindOrTable >= 0)
            steps.push_back(Pick(0, c.kindOrTable));
        steps.push_back(Type(c.field, c.typed, true));
        // Read before OK closes the editor, so the test sees the correction made by Enter and not
        // one made while encoding.
        steps.push_back(Do([&] { kept = TextAt(c.field); }));
        EditSlot(kNewTarget, kEmptyCommandRecord, steps);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(KeyDevicePanelTest, ARecordWithoutAKeyTableIsNotAccepted)
{
    // Both flags start at the opposite of the expected value, so a step that does not run makes
    // the test fail.
    bool noteWithoutTable = false;
    bool noteWithTable = true;
    // Picks go by value and not by position: the list has two items, yet value 2 selects table C.
    // Value 1 gave code 0C in the settings test, so 2 gives 0D, and state 1 of the first key sets
    // the low bit in the third byte.
    const CommandRecord accepted = EditSlot(
        kTwoTableTarget, kEmptyCommandRecord,
        {Choose(Cat::kLockTime), Do([&] {
             EXPECT_EQ(ItemAt(1), -1) << "tables B and C, none chosen";
             EXPECT_EQ(static_cast<Fl_Choice&>(Child(1)).size(), 3);   // two items and the end marker
             noteWithoutTable = UnavailableNoteShown();
         }),
         Pick(1, 2), Pick(2, 1), Do([&] { noteWithTable = UnavailableNoteShown(); })});
    EXPECT_TRUE(noteWithoutTable);
    EXPECT_FALSE(noteWithTable);
    EXPECT_EQ(HexText(accepted), "0D 00 01");
}

TEST_F(KeyDevicePanelTest, TheProgramSendsTheEditedKeyCommands)
{
    // Both sends happen in one session, so the editor must stay open after the first and take a
    // new category. Action 2 for table A and key 1 give 17 02 01, and 30 seconds give 08 FE 1E.
    ModalRobot robot({Choose(Cat::kKeyLock), Type(1, "30"), Click("T1447"), Choose(Cat::kKeySend), Check(0, {0}),
                      Pick(1, 2), Click("T1447"), Click("ESC")});
    CommandRecord output{};
    // Closing with ESC makes the result false, although both commands were already queued. There
    // is no slot to start from, hence the null pointer.
    EXPECT_FALSE(ShowCommandEditor(kOwnSegment, kNewTarget, kOwnSegment, kNewTarget, false, "T1772",
                                   CommandEditorFlag::kProgramSource, output, nullptr));
    EXPECT_TRUE(robot.Done());
    // Each send goes to the head of the queue.
    EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)),
              (std::vector<std::string>{"01 05 00 00 07 17 02 01", "01 05 00 00 07 08 FE 1E"}));
}

}  // namespace
