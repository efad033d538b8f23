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
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "database/allmoduledata.h"
#include "buscommunication/sendrequesthandlers.h"
#include "database/codecs/commandcategories.h"
#include "database/access/parameteraccess.h"
#include "telegramtexts/nametables.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "tests/support/hexbytes.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/sendrequests.h"
#include "tests/support/testmodules.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "common/languagetext.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/commandeditor/commandeditorrecord.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/kit/inputchecks.h"

namespace {

namespace Cat = CommandCategory;
using Step = ModalRobot::Step;

// These are module addresses that SetUp registers with the firmware named beside each of them, so
// an address, its firmware and the expectations built on them have to be changed together.
constexpr int kNewTarget = 7;       // firmware 0x160901: four key tables, the newer key code, every lock kind
constexpr int kOldTarget = 8;       // firmware 0x090218: three key tables and the older key code
constexpr int kPercentTarget = 9;   // firmware 0x080618: the first with the dimmed lock level
constexpr int kLatestTarget = 5;     // firmware 0x200101: the LED level too
constexpr int kOldLedTarget = 11;    // firmware 0x040101: the older all-off form
constexpr int kTwoTableTarget = 10; // firmware 0x070101: lock states of tables B and C only, no dimmed lock level

// Turns a hex text such as "08 FE 1E" into a record of exactly three bytes. at() makes a shorter
// text fail at once instead of reading past the end, and bytes after the third are ignored.
CommandRecord KeyPanelRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// The panel is looked up anew on every call, because its children depend on the category and on
// the mode chosen in it: a delayed key-sending panel has a count at index 4, but just two children
// once cancelling is selected. An index is therefore meaningful only after the steps that set up
// that layout, and child() does not check it.
Fl_Widget& KeyPanelChild(int n)
{
    return *CommandEditor().ui.panel->child(n);
}

// The cast is unchecked, so n has to name a child that really is a group, such as the row of key
// check buttons at index 0 of the key-sending panel.
Fl_Group& KeyPanelGroup(int n)
{
    return static_cast<Fl_Group&>(KeyPanelChild(n));
}

std::string KeyPanelText(int n)
{
    return static_cast<Fl_Input&>(KeyPanelChild(n)).value();
}

// Returns the position in the menu, not the value an item carries, and -1 when nothing is chosen.
// The two can differ: picking value 82 in the panel LED test reads back here as item 2. Where the
// value matters, the tests call GetSelectedValue instead.
int KeyPanelItem(int n)
{
    return static_cast<Fl_Choice&>(KeyPanelChild(n)).value();
}

// Takes the group rather than an index because some check buttons sit in a nested group and others
// directly in the panel; for the latter the caller passes the panel itself.
int KeyPanelCheck(Fl_Group& group, int n)
{
    return static_cast<Fl_Check_Button*>(group.child(n))->value();
}

// Wraps an action that does not need the window the robot hands over. The action runs when the
// robot reaches the step, not when the step list is built, so widgets must be looked up inside it,
// and locals captured by reference must live until the dialog has closed.
Step KeyStep(std::function<void()> action)
{
    return [action](Fl_Window&) { action(); };
}

Step KeyChooseCategory(int category)
{
    return KeyStep([category] {
        KIVIndexChoice& choice = *CommandEditor().ui.categories;
        // The sum is meant to be non-zero if SelectValue reports a selection or if the category is
        // selected already, so choosing the current category passes too. On failure ASSERT_NE
        // leaves the lambda, and the callback below does not run for a category the editor does
        // not offer.
        ASSERT_NE(choice.SelectValue(category) + (choice.GetSelectedValue() == category), 0);
        // Selecting an item in code does not fire an FLTK callback, so it is called here to make
        // the editor react as it does to a click.
        choice.do_callback();
    });
}

// Selects a choice's item by value, as a click does, and runs its callback.
Step KeyPick(int child, int value)
{
    return KeyStep([child, value] {
        auto& choice = static_cast<KIVIndexChoice&>(KeyPanelChild(child));
        // A value the choice does not offer is not reported here; it shows up later as a wrong
        // record or a wrong item in the test's expectations.
        choice.SelectValue(value);
        choice.do_callback();
    });
}

// Without enter the text is just placed in the field and its correction is left to the moment the
// record is encoded; with enter the field's callback runs and corrects it at once. Both paths are
// tested: "75" becomes 60 either way. The pointer is captured, not the characters, so text must
// outlive the robot's run, as string literals do.
Step KeyType(int child, const char* text, bool enter = false)
{
    return KeyStep([child, text, enter] {
        auto& field = static_cast<Fl_Input&>(KeyPanelChild(child));
        field.value(text);
        if (enter)
            field.do_callback();
    });
}

// Button numbers count from 0, while keys, outputs and LEDs are named from 1: {0, 7} checks keys 1
// and 8, which encode as 0x81. Buttons not listed keep their state, and no callbacks run.
Step KeyCheck(int group, std::vector<int> buttons)
{
    return KeyStep([group, buttons] {
        for (int n : buttons)
            static_cast<Fl_Check_Button*>(KeyPanelGroup(group).child(n))->value(1);
    });
}

Step KeyRadio(int group, int button)
{
    return KeyStep([group, button] { ASSERT_TRUE(CheckRadioButton(KeyPanelGroup(group), button)); });
}

// Runs the command editor for real, with a ModalRobot carrying out the steps while the modal
// dialog is open. The known modules differ in firmware, which decides the codes, tables and
// widgets a panel offers, so a case picks its variant by its target module.
class KeyDevicePanelTest : public CommandEditorFixture {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        // Module 5 has two roles: it owns the slot that EditSlot edits, and it is kLatestTarget,
        // which is why that constant has no registration of its own below.
        AddKnownModule(LiveModel(), kCommandEditorSegment, 5, 11, 0x200101);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kNewTarget, 11, 0x160901);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kOldTarget, 11, 0x090218);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kPercentTarget, 11, 0x080618);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kTwoTableTarget, 11, 0x070101);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kOldLedTarget, 11, 0x040101);
    }

    // Edits module 5's slot addressed to the target, then presses OK.
    CommandRecord EditSlot(int target, CommandRecord slot, std::vector<Step> steps)
    {
        // OK comes last because it ends the modal dialog; steps after it would have no editor to
        // work on.
        steps.push_back(Click("OK"));
        ModalRobot robot(std::move(steps));
        // The same variable serves as the record to start from and as the place for the result. It
        // is this method's own copy, so the caller's record stays as it was and the return value
        // is what OK left in it.
        EXPECT_TRUE(ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, target, false, "T1447", CommandEditorFlag::kSlotMode,
                                      slot, &slot));
        // Done() catches a dialog that closed before all steps had run; without it, expectations
        // inside skipped steps would be lost silently.
        EXPECT_TRUE(robot.Done());
        return slot;
    }

    // Each case's steps encode its record, and the record reopens showing what was set.
    struct PanelCase {
        const char* name;
        int target;
        std::vector<Step> steps;
        const char* record;
        std::function<void()> shown;
    };
    // Opens the editor twice per case. The first run starts from the empty record and applies the
    // steps; the second starts from the encoded record, runs only the checks and presses OK.
    // Comparing the record again after the second run catches a panel that shows the right values
    // but changes the bytes when it is accepted untouched.
    void ExpectEncodesAndReopens(const std::vector<PanelCase>& cases)
    {
        for (const PanelCase& c : cases) {
            SCOPED_TRACE(c.name);
            const CommandRecord encoded = EditSlot(c.target, kEmptyCommandRecord, c.steps);
            EXPECT_EQ(HexText(encoded), c.record);
            EXPECT_EQ(HexText(EditSlot(c.target, encoded, {KeyStep(c.shown)})), c.record) << "accepted unchanged";
        }
    }
};

TEST_F(KeyDevicePanelTest, SettingsEncodeAndTheRecordReopensWithThem)
{
    // Like PanelCase, with the category added: reopening a record must also lead the editor back
    // to the right category, which it has to find from the bytes alone.
    struct Case {
        const char* name;
        int target;
        std::vector<Step> steps;
        const char* record;
        int category;
        std::function<void()> shown;   // what reopening the record shows
    };
    // Key sending packs two bits per table: A action 1 and B action 3 give 1 + 3 * 4 = 0x0D, and
    // keys 1-4 give 0x0F. Delayed sending folds unit and count into one byte: 5 in unit 1 is 60 +
    // 5 = 0x41. Key states are split by bit: key 1 in state 1 and key 2 in state 3 put the high
    // bits, 0x02, in the second byte and the low bits, 0x03, in the third. An empty lock time
    // becomes 1 because FD with 0 means lifting.
    const std::vector<Case> cases{
        {"keys 1-4, A action 1, B action 3", kNewTarget,
         {KeyChooseCategory(Cat::kKeySend), KeyCheck(0, {0, 1, 2, 3}), KeyPick(1, 1), KeyPick(3, 3)}, "17 0D 0F", Cat::kKeySend,
         [] { EXPECT_EQ(KeyPanelItem(1), 1); EXPECT_EQ(KeyPanelItem(3), 3); EXPECT_EQ(KeyPanelItem(5), 0); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(0), 3), 1); }},
        {"the same in the older code, three tables", kOldTarget,
         {KeyChooseCategory(Cat::kKeySend), KeyCheck(0, {0, 1, 2, 3}), KeyPick(1, 1), KeyPick(3, 3)}, "07 4D 0F", Cat::kKeySend,
         [] {
             EXPECT_EQ(KeyPanelItem(1), 1);
             EXPECT_EQ(KeyPanelItem(3), 3);
             // One group of keys plus two widgets per table: three tables make 7 children, where a
             // fourth would make 9.
             EXPECT_EQ(CommandEditor().ui.panel->children(), 1 + 2 * 3) << "no table D in the older code";
             EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(0), 4), 0);
         }},
        {"table C, keys 1 and 8, 5 in unit 1", kNewTarget,
         {KeyChooseCategory(Cat::kDelayedKeySend), KeyPick(1, 2), KeyCheck(3, {0, 7}), KeyType(4, "5"), KeyPick(5, 1)}, "1C 41 81",
         Cat::kDelayedKeySend,
         [] { EXPECT_EQ(KeyPanelItem(1), 2); EXPECT_EQ(KeyPanelItem(5), 1); EXPECT_EQ(KeyPanelText(4), "5"); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(3), 7), 1); }},
        {"cancelling table B", kNewTarget, {KeyChooseCategory(Cat::kDelayedKeySend), KeyPick(1, 1), KeyRadio(0, 1)}, "1B 00 FF",
         Cat::kDelayedKeySend,
         [] { EXPECT_EQ(KeyPanelItem(1), 1); EXPECT_EQ(GetCheckedRadioIndex(KeyPanelGroup(0)), 1); EXPECT_EQ(CommandEditor().ui.panel->children(), 2); }},
        {"a typed count over the unit's limit", kNewTarget, {KeyChooseCategory(Cat::kDelayedKeySend), KeyType(4, "75")}, "08 3C 00",
         Cat::kDelayedKeySend, [] { EXPECT_EQ(KeyPanelText(4), "60"); }},
        {"lock for 30 s", kNewTarget, {KeyChooseCategory(Cat::kKeyLock), KeyType(1, "30")}, "08 FE 1E", Cat::kKeyLock,
         [] { EXPECT_EQ(KeyPanelText(1), "30"); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 3), 0); }},
        {"lock for good", kNewTarget,
         {KeyChooseCategory(Cat::kKeyLock), KeyType(1, "30"), KeyStep([] { static_cast<Fl_Button&>(KeyPanelChild(3)).value(1); KeyPanelChild(3).do_callback(); }),
          KeyStep([] { EXPECT_FALSE(KeyPanelChild(1).active()); })},
         "08 FE FF", Cat::kKeyLock, [] { EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 3), 1); EXPECT_FALSE(KeyPanelChild(1).active()); }},
        {"lift the lock", kNewTarget, {KeyChooseCategory(Cat::kKeyLock), KeyRadio(0, 1)}, "08 FD 00", Cat::kKeyLock,
         [] { EXPECT_EQ(GetCheckedRadioIndex(KeyPanelGroup(0)), 1); EXPECT_EQ(CommandEditor().ui.panel->children(), 1); }},
        {"an empty lock time is no lifting", kNewTarget,
         {KeyChooseCategory(Cat::kKeyLock), KeyStep([] { static_cast<Fl_Button&>(KeyPanelChild(2)).value(1); })}, "08 FD 01", Cat::kKeyLock,
         [] { EXPECT_EQ(GetCheckedRadioIndex(KeyPanelGroup(0)), 0); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 2), 1); EXPECT_EQ(KeyPanelText(1), "1"); }},
        {"key states of table B", kNewTarget, {KeyChooseCategory(Cat::kLockTime), KeyPick(1, 1), KeyPick(2, 1), KeyPick(3, 3)}, "0C 02 03",
         Cat::kLockTime, [] { EXPECT_EQ(KeyPanelItem(0), 0); EXPECT_EQ(KeyPanelItem(1), 1); EXPECT_EQ(KeyPanelItem(2), 1); EXPECT_EQ(KeyPanelItem(3), 3); EXPECT_EQ(KeyPanelItem(4), 0); }},
        {"all keys for 30 s", kNewTarget,
         {KeyChooseCategory(Cat::kLockTime), KeyPick(0, 1), KeyCheck(1, {0, 1, 2, 3, 4, 5, 6, 7}), KeyType(2, "30")}, "09 1E FF",
         Cat::kLockTime, [] { EXPECT_EQ(KeyPanelItem(0), 1); EXPECT_EQ(KeyPanelText(2), "30"); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 7), 1); }},
        {"outputs 1 and 2 dimmed to 50 %", kPercentTarget,
         {KeyChooseCategory(Cat::kLockTime), KeyPick(0, 2), KeyType(1, "50", true), KeyStep([] { EXPECT_EQ(KeyPanelText(1), "48"); }),
          KeyCheck(2, {0, 1}), KeyType(3, "10"), KeyPick(4, 1)},
         "0B 46 63", Cat::kLockTime,
         [] { EXPECT_EQ(KeyPanelItem(0), 2); EXPECT_EQ(KeyPanelText(1), "48"); EXPECT_EQ(KeyPanelText(3), "10"); EXPECT_EQ(KeyPanelItem(4), 1); }},
        {"thresholds of register 2", kNewTarget, {KeyChooseCategory(Cat::kLockTime), KeyPick(0, 5), KeyPick(1, 1), KeyPick(2, 1), KeyPick(4, 2)},
         "2B 55 44", Cat::kLockTime,
         [] { EXPECT_EQ(KeyPanelItem(1), 1); EXPECT_EQ(KeyPanelItem(2), 1); EXPECT_EQ(KeyPanelItem(3), 0); EXPECT_EQ(KeyPanelItem(4), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRecord encoded = EditSlot(c.target, kEmptyCommandRecord, c.steps);
        EXPECT_EQ(HexText(encoded), c.record);
        // The start value matches no expected category, so the comparison below fails if the
        // reopening step never runs.
        int category = -2;
        // The references captured here stay valid because EditSlot returns only after the dialog
        // has closed. The category is read before OK, while the editor still holds its widgets.
        const CommandRecord reopened =
            EditSlot(c.target, encoded, {KeyStep([&] { category = CommandEditor().ui.categories->GetSelectedValue(); c.shown(); })});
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
    // Reopening must show what the bytes say even where typing the same would be corrected. 0xFA
    // is 250, which is 200 + 50: count 50 in unit 3. A lock time of 0 with FE appears as an empty
    // field, and the module with two tables shows the outputs of a dimmed lock without a level
    // field, so its group moves to index 1.
    const Case cases[] = {
        {"08 FA 01", kNewTarget, [] { EXPECT_EQ(KeyPanelItem(5), 3); EXPECT_EQ(KeyPanelText(4), "50") << "beyond the unit, not corrected"; }},
        {"08 FD 1E", kNewTarget, [] { EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 2), 1); EXPECT_EQ(KeyPanelText(1), "30"); }},
        {"08 FE 00", kNewTarget, [] { EXPECT_EQ(GetCheckedRadioIndex(KeyPanelGroup(0)), 0); EXPECT_EQ(KeyPanelText(1), ""); }},
        {"0B 46 63", kTwoTableTarget, [] { EXPECT_EQ(KeyPanelItem(0), 2); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 1), 1) << "no percentage field"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EditSlot(c.target, KeyPanelRecord(c.record), {KeyStep(c.shown)});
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
    // Each pair is a typed text and what the field holds after Enter. Lock times stay within 1 to
    // 250 and counts in the first unit within 1 to 60; an empty field becomes the lower limit, and
    // a lock level of 100 drops to 96.
    const Case cases[] = {
        {Cat::kKeyLock, -1, 1, "300", "250"},   {Cat::kKeyLock, -1, 1, "0", "1"},
        {Cat::kKeyLock, -1, 1, "", "1"},        {Cat::kDelayedKeySend, -1, 4, "0", "1"},
        {Cat::kDelayedKeySend, -1, 4, "", "1"}, {Cat::kDelayedKeySend, -1, 4, "75", "60"},
        {Cat::kLockTime, 2, 1, "100", "96"},    {Cat::kLockTime, 1, 2, "95", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.typed);
        std::string kept;
        std::vector<Step> steps{KeyChooseCategory(c.category)};
        // The kind has to be picked before typing because it decides what an index means: child 1
        // is the level for kind 2 but the group of keys for kind 1, whose time is child 2.
        if (c.kindOrTable >= 0)
            steps.push_back(KeyPick(0, c.kindOrTable));
        steps.push_back(KeyType(c.field, c.typed, true));
        // Read before EditSlot appends its OK, so this is the correction made by Enter and not one
        // made while encoding.
        steps.push_back(KeyStep([&] { kept = KeyPanelText(c.field); }));
        EditSlot(kNewTarget, kEmptyCommandRecord, steps);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(KeyDevicePanelTest, ARecordWithoutAKeyTableIsNotAccepted)
{
    // Both flags start as the opposite of what is expected, so a step that does not run cannot
    // pass for a right answer.
    bool noteWithoutTable = false;
    bool noteWithTable = true;
    const CommandRecord accepted = EditSlot(
        kTwoTableTarget, kEmptyCommandRecord,
        {KeyChooseCategory(Cat::kLockTime), KeyStep([&] {
             // The choice stands at -1 because the empty record names no table this module offers.
             // The note must show until a table is picked, which the two flags below record before
             // and after.
             EXPECT_EQ(KeyPanelItem(1), -1) << "tables B and C, none chosen";
             EXPECT_EQ(static_cast<Fl_Choice&>(KeyPanelChild(1)).size(), 3);   // two items and the end marker
             noteWithoutTable = UnavailableNoteShown();
         }),
         KeyPick(1, 2), KeyPick(2, 1), KeyStep([&] { noteWithTable = UnavailableNoteShown(); })});
    EXPECT_TRUE(noteWithoutTable);
    EXPECT_FALSE(noteWithTable);
    // Table C gives the first byte 0D, and key 1 in state 1 sets just the low bit in the third
    // byte, leaving the second at 00.
    EXPECT_EQ(HexText(accepted), "0D 00 01");
}

TEST_F(KeyDevicePanelTest, TheProgramSendsTheEditedKeyCommands)
{
    // One editor session sends twice: the T1447 button queues the current command and leaves the
    // editor open, so the category can be changed and a second command sent before LangText(239)
    // closes it.
    ModalRobot robot({KeyChooseCategory(Cat::kKeyLock), KeyType(1, "30"), Click("T1447"), KeyChooseCategory(Cat::kKeySend), KeyCheck(0, {0}),
                      KeyPick(1, 2), Click("T1447"), Click(LangText(239))});
    CommandRecord output{};
    // False is expected although commands were sent, since the editor is closed without accepting
    // a record.
    EXPECT_FALSE(ShowCommandEditor(kCommandEditorSegment, kNewTarget, kCommandEditorSegment, kNewTarget, false, "T1772",
                                   CommandEditorFlag::kProgramSource, output, nullptr));
    EXPECT_TRUE(robot.Done());
    // Each send goes to the head of the queue.
    EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)),
              (std::vector<std::string>{"01 05 00 00 07 17 02 01", "01 05 00 00 07 08 FE 1E"}));
}

// Runs a change on a spinner and then its callback, as setting a value in code does not fire it.
// The callback matters here because it also adjusts the step width of the time spinner.
Step LedStep(int child, std::function<void(Fl_Spinner&)> change)
{
    return KeyStep([child, change] {
        auto& spinner = static_cast<Fl_Spinner&>(KeyPanelChild(child));
        change(spinner);
        spinner.do_callback();
    });
}

TEST_F(KeyDevicePanelTest, LedPanelsEncodeAndReopen)
{
    const auto spinnerAt = [](int child) { return static_cast<Fl_Spinner&>(KeyPanelChild(child)).value(); };
    // State 2 of LED 67 gives 02 43. LEDs 1, 2 and 12 give 0x03 in the third byte and 0x08 in the
    // second, where target 0x90 is added: 0x98. Source 16 number 3 is 0x10 + 3 = 0x13. Value 20
    // with its check set is 0x14 + 0x80 = 0x94. Times count tenths at first and half seconds
    // later: 0.8 s is 0x80 + 8, and 2.5 s is 0x80 + 17, fifteen tenths plus two halves. Level 28
    // for groups 1 and 3 is C0 + 5 and 1C.
    ExpectEncodesAndReopens({
        {"WK10B LED 3 in state 2", kLatestTarget, {KeyChooseCategory(Cat::kLed), KeyPick(1, 67), KeyPick(2, 2)},
         "16 02 43", [] { EXPECT_EQ(KeyPanelItem(0), 0); EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(1)).GetSelectedValue(), 67); EXPECT_EQ(KeyPanelItem(2), 2); }},
        {"LEDs 1, 2 and 12 from state 2 to state 1", kLatestTarget,
         {KeyChooseCategory(Cat::kLed), KeyPick(0, 1), KeyCheck(1, {0, 1, 11}), KeyPick(2, 1), KeyPick(4, 0x90)}, "18 98 03",
         [] {
             EXPECT_EQ(KeyPanelItem(0), 1);
             EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(2)).GetSelectedValue(), 1);
             EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(4)).GetSelectedValue(), 0x90);
             EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 11), 1);
             EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 2), 0);
         }},
        {"all off, second item", kNewTarget, {KeyChooseCategory(Cat::kLed), KeyPick(0, 2), KeyPick(1, 1)}, "16 10 F0",
         [] { EXPECT_EQ(KeyPanelItem(0), 2); EXPECT_EQ(KeyPanelItem(1), 1); }},
        {"all off on an older target", kOldLedTarget, {KeyChooseCategory(Cat::kLed), KeyPick(0, 2), KeyPick(1, 1)}, "16 12 F0",
         [] { EXPECT_EQ(KeyPanelItem(0), 2); EXPECT_EQ(KeyPanelItem(1), 1); }},
        {"panel LEDs 82", kLatestTarget, {KeyChooseCategory(Cat::kLed), KeyPick(0, 3), KeyPick(1, 82)}, "16 20 52",
         [] { EXPECT_EQ(KeyPanelItem(0), 3); EXPECT_EQ(KeyPanelItem(1), 2); }},
        {"blink source 16 number 3", kLatestTarget,
         {KeyChooseCategory(Cat::kLed), KeyPick(0, 4), KeyPick(1, 16), LedStep(4, [](Fl_Spinner& s) { s.value(3); })}, "02 01 13",
         [spinnerAt] { EXPECT_EQ(KeyPanelItem(1), 1); EXPECT_EQ(spinnerAt(4), 3); }},
        {"value 20, check 1, 2.5 s", kLatestTarget,
         {KeyChooseCategory(Cat::kLed), KeyPick(0, 5), KeyPick(1, 20),
          KeyStep([] { static_cast<Fl_Check_Button&>(KeyPanelChild(3)).value(1); }),
          LedStep(5, [](Fl_Spinner& s) { s.value(2.5); })},
         "16 91 94", [spinnerAt] { EXPECT_EQ(KeyPanelItem(0), 5); EXPECT_DOUBLE_EQ(spinnerAt(5), 2.5); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 3), 1); }},
        {"a time stepped up eight tenths from 0", kLatestTarget,
         {KeyChooseCategory(Cat::kLed), KeyPick(0, 5), LedStep(5, [](Fl_Spinner& s) { s.value(0); }),
          KeyStep([] {
              auto& spinner = static_cast<Fl_Spinner&>(KeyPanelChild(5));
              // Eight additions of 0.1 end just below 0.8 in binary floating point, so an encoder
              // that cut off instead of rounding would store 7 tenths. Single steps with a
              // callback after each, rather than one assignment of 0.8, bring that sum about.
              for (int i = 0; i < 8; ++i) {
                  spinner.value(spinner.value() + spinner.step());
                  spinner.do_callback();
              }
          })},
         "16 88 10", [spinnerAt] { EXPECT_NEAR(spinnerAt(5), 0.8, 1e-9); }},
        {"level 50 % for groups 1 and 3", kLatestTarget,
         {KeyChooseCategory(Cat::kLedLevel), KeyPick(0, 28),
          KeyStep([] { static_cast<Fl_Check_Button&>(KeyPanelChild(1)).value(1); static_cast<Fl_Check_Button&>(KeyPanelChild(3)).value(1); })},
         "16 C5 1C", [] { EXPECT_EQ(KeyPanelItem(0), 5); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 3), 1); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 2), 0); }},
    });
}

// One step up from 1.5 must land on 2.0, not on 1.6, and the step width there must be 0.5. The two
// LedSteps are separate so that the callback after 1.5 can set the step that the second one reads.
TEST_F(KeyDevicePanelTest, LedTimeStepsWidenFromTwoSeconds)
{
    double shown = 0;
    double step = 0;
    EditSlot(kLatestTarget, kEmptyCommandRecord,
             {KeyChooseCategory(Cat::kLed), KeyPick(0, 5), LedStep(5, [](Fl_Spinner& s) { s.value(1.5); }),
              LedStep(5, [](Fl_Spinner& s) { s.value(s.value() + s.step()); }), KeyStep([&] {
                  shown = static_cast<Fl_Spinner&>(KeyPanelChild(5)).value();
                  step = static_cast<Fl_Spinner&>(KeyPanelChild(5)).step();
              })});
    EXPECT_DOUBLE_EQ(shown, 2.0);
    EXPECT_DOUBLE_EQ(step, 0.5);
}

TEST_F(KeyDevicePanelTest, LedTransitionsShowLowerCaseCopiesOfTheStateTexts)
{
    std::string firstTarget;
    std::string firstSource;
    EditSlot(kLatestTarget, kEmptyCommandRecord,
             {KeyChooseCategory(Cat::kLed), KeyPick(0, 1), KeyPick(2, 3), KeyStep([&] {
                  // The labels are copied into strings inside the step because the menus belong to
                  // the open editor.
                  firstSource = static_cast<Fl_Choice&>(KeyPanelChild(2)).menu()[0].label();
                  firstTarget = static_cast<Fl_Choice&>(KeyPanelChild(4)).menu()[0].label();
              })});
    EXPECT_EQ(firstSource, "t1316");
    EXPECT_EQ(firstTarget, "t1008");
    // Lower-casing a text in place would change the shared table for the rest of the program;
    // these lines check that the language texts still read as before once the panel has shown its
    // lower-case versions.
    EXPECT_EQ(LangText(1007), "T1007");
    EXPECT_EQ(LangText(305), "T305");
    EXPECT_EQ(LangText(1316), "T1316");
}

TEST_F(KeyDevicePanelTest, BeepAndStatusPanelsEncodeAndReopen)
{
    const auto setCheck = [](int child) {
        return KeyStep([child] { static_cast<Fl_Check_Button&>(KeyPanelChild(child)).value(1); });
    };
    // Beep counts are cut to what the firmware takes: 20 stays 0x14 on the latest module and
    // becomes 15, 0x0F, below it; volume 250 becomes 100, 0x64. Sensors 1 and 8 give 0x81.
    // Thresholds 1 and 4 are the bits 0x09 of 0xA9, with 0xA0 standing for register 3, while the
    // single register of the older module uses plain bits: five thresholds give 0x1F.
    ExpectEncodesAndReopens({
        {"sound 3, five beeps", kLatestTarget, {KeyChooseCategory(Cat::kBeep), KeyPick(1, 3), KeyType(2, "5")}, "40 03 05",
         [] { EXPECT_EQ(KeyPanelItem(1), 3); EXPECT_EQ(KeyPanelText(2), "5"); }},
        {"twenty beeps with new beep firmware", kLatestTarget, {KeyChooseCategory(Cat::kBeep), KeyType(2, "20")}, "40 00 14",
         [] { EXPECT_EQ(KeyPanelText(2), "20"); }},
        {"twenty beeps below it", kNewTarget, {KeyChooseCategory(Cat::kBeep), KeyType(2, "20")}, "40 00 0F",
         [] { EXPECT_EQ(KeyPanelText(2), "15"); EXPECT_EQ(static_cast<Fl_Choice&>(KeyPanelChild(0)).size(), 2) << "one mode"; }},
        {"volume 250", kLatestTarget, {KeyChooseCategory(Cat::kBeep), KeyPick(0, 1), KeyType(1, "250")}, "40 FE 64",
         [] { EXPECT_EQ(KeyPanelItem(0), 1); EXPECT_EQ(KeyPanelText(1), "100"); }},
        {"binary sensors 1 and 8", kNewTarget, {KeyChooseCategory(Cat::kStatusCommand), KeyCheck(1, {0, 7})}, "07 FE 81",
         [] { EXPECT_EQ(KeyPanelItem(0), 0); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 7), 1); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 1), 0); }},
        {"register 3, thresholds 1 and 4", kNewTarget, {KeyChooseCategory(Cat::kStatusCommand), KeyPick(0, 3), KeyCheck(1, {0, 3})},
         "07 FD A9", [] { EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(0)).GetSelectedValue(), 3); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 3), 1); }},
        {"five thresholds of the single register", kOldTarget,
         {KeyChooseCategory(Cat::kStatusCommand), KeyPick(0, 1), KeyCheck(1, {0, 1, 2, 3, 4})}, "07 FD 1F",
         [] { EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(0)).GetSelectedValue(), 1); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 4), 1); }},
        {"outputs 1 and 2", kNewTarget, {KeyChooseCategory(Cat::kStatusCommand), KeyPick(0, 6), KeyCheck(1, {0, 1})}, "06 01 03",
         [] { EXPECT_EQ(static_cast<KIVIndexChoice&>(KeyPanelChild(0)).GetSelectedValue(), 6); EXPECT_EQ(KeyPanelCheck(KeyPanelGroup(1), 1), 1); }},
        {"messages of outputs 1 and 4 and the relays", kNewTarget,
         {KeyChooseCategory(Cat::kStatusMessage), setCheck(1), setCheck(4), setCheck(5)}, "68 FF 16",
         [] { EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 4), 1); EXPECT_EQ(KeyPanelCheck(*CommandEditor().ui.panel, 6), 0); }},
    });
}

TEST_F(KeyDevicePanelTest, DaliPanelEncodesAndReopens)
{
    // Addresses count from 1 and sit above the lowest bit: short address 5 is (5 - 1) * 2 = 0x08,
    // and group 3 with a command is 0x80 + 4 + 1 = 0x85. The lowest bit is clear for a level and
    // set for a command. Levels are parts of 255: 49.8 % is 127, 0x7F, and 99.61 % is 254. That is
    // why raw 12 and 34 reopens as address 12 / 2 + 1 = 7 with 34 / 255 = 13.33 %.
    ExpectEncodesAndReopens({
        {"short address 5 at 49.8 %", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyType(1, "5"), KeyType(4, "49.8")}, "21 08 7F",
         [] { EXPECT_EQ(KeyPanelItem(0), 0); EXPECT_EQ(KeyPanelText(1), "5"); EXPECT_EQ(KeyPanelItem(3), 0); EXPECT_EQ(KeyPanelText(4), "49.80"); }},
        {"at the brightest level", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyType(1, "5"), KeyType(4, "99.61")}, "21 08 FE",
         [] { EXPECT_EQ(KeyPanelText(4), "99.61"); }},
        {"group 3 off", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyPick(0, 1), KeyType(1, "3"), KeyPick(3, 1)}, "21 85 00",
         [] { EXPECT_EQ(KeyPanelItem(0), 1); EXPECT_EQ(KeyPanelText(1), "3"); EXPECT_EQ(KeyPanelItem(3), 1); }},
        {"data transfer register 100", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyPick(2, 2), KeyType(4, "100")}, "21 A3 64",
         [] { EXPECT_EQ(KeyPanelItem(2), 2); EXPECT_EQ(KeyPanelItem(3), 0); EXPECT_EQ(KeyPanelText(4), "100"); }},
        {"broadcast scene 3", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyPick(0, 2), KeyPick(2, 1), KeyPick(3, 2), KeyPick(4, 2)},
         "21 FF 12", [] { EXPECT_FALSE(KeyPanelChild(1).visible()); EXPECT_EQ(KeyPanelItem(3), 2); EXPECT_EQ(KeyPanelItem(4), 2); }},
        // A frame whose selector bit is clear reopens as the level it carries.
        {"raw 12 and 34", kLatestTarget, {KeyChooseCategory(Cat::kDali), KeyPick(2, 3), KeyType(3, "12"), KeyType(4, "34")}, "21 0C 22",
         [] { EXPECT_EQ(KeyPanelItem(2), 0); EXPECT_EQ(KeyPanelText(1), "7"); EXPECT_EQ(KeyPanelText(4), "13.33"); }},
    });
}

TEST_F(KeyDevicePanelTest, DaliRecordsOpenOnTheirCommandOrRaw)
{
    // 0x0B has its lowest bit set and holds address (11 - 1) / 2 + 1 = 6, and command 05 is one
    // the panel lists, so it opens as that. 0x65 opens as raw instead, with both bytes shown as
    // the decimals 1 and 101. Both must come back unchanged on OK.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"21 0B 05", [] { EXPECT_EQ(KeyPanelText(1), "6"); EXPECT_EQ(KeyPanelItem(2), 0); EXPECT_EQ(KeyPanelItem(3), 6); }},
        {"21 01 65", [] { EXPECT_EQ(KeyPanelItem(2), 3); EXPECT_EQ(KeyPanelText(3), "1"); EXPECT_EQ(KeyPanelText(4), "101"); }},
    };
    for (const auto& [record, shown] : cases) {
        SCOPED_TRACE(record);
        EXPECT_EQ(HexText(EditSlot(kLatestTarget, KeyPanelRecord(record), {KeyStep(shown)})), record);
    }
    // A decoded level that is typed over counts as typed.
    EXPECT_EQ(HexText(EditSlot(kLatestTarget, KeyPanelRecord("21 08 7F"), {KeyType(4, "50.2")})), "21 08 80");
}

// The raw bytes take the numbers a byte holds, no letters; the address is closed while a frame
// does not send it (raw, or the data transfer register set on every device).
TEST_F(KeyDevicePanelTest, DaliRawBytesTakeByteNumbersAndTheAddressIsOpenOnlyWhenSent)
{
    // Both vectors grow in step order, so their positions in the comparisons at the end tell which
    // step went wrong.
    std::vector<bool> accepts;
    std::vector<bool> addressOpen;
    EditSlot(kLatestTarget, kEmptyCommandRecord,
             {KeyChooseCategory(Cat::kDali), KeyStep([&] { addressOpen.push_back(KeyPanelChild(1).active() != 0); }),
              KeyPick(2, 3), KeyStep([&] {
                  // Child 3 is the first raw byte only after value 3 was picked in child 2; in the
                  // other modes that index is a choice, and this cast would be wrong.
                  const auto& byte1 = static_cast<const KIVInput&>(KeyPanelChild(3));
                  for (const char* typed : {"W", "12", "255", "256"})
                      accepts.push_back(byte1.Accepts(typed));
                  addressOpen.push_back(KeyPanelChild(1).active() != 0);
              }),
              KeyPick(2, 2), KeyStep([&] { addressOpen.push_back(KeyPanelChild(1).active() != 0); }),
              KeyPick(3, 1), KeyStep([&] { addressOpen.push_back(KeyPanelChild(1).active() != 0); })});
    EXPECT_EQ(accepts, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(addressOpen, (std::vector<bool>{true, false, false, true})) << "level, raw, register, store maximum";
}

TEST_F(KeyDevicePanelTest, ADaliAddressOutOfRangeHoldsOkAndSendsNothing)
{
    struct Case {
        const char* typed;
        bool held;
    };
    // Addresses run from 1 to 64: the cases take the values on both sides of each limit that
    // matter, plus an empty field, which counts as out of range and not as a default.
    const Case cases[] = {{"", true}, {"0", true}, {"65", true}, {"64", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts as the opposite of the expectation, so a step that does not run fails the case.
        bool held = !c.held;
        CommandRecord encoded{};
        EditSlot(kLatestTarget, kEmptyCommandRecord,
                 {KeyChooseCategory(Cat::kDali), KeyStep([&] {
                      auto& address = static_cast<Fl_Input&>(KeyPanelChild(1));
                      address.value(c.typed);
                      address.do_callback();
                      held = UnavailableNoteShown();
                      // Encoding returns true even for a held address; what marks the record as
                      // not sendable is a first byte of 0xFF, which is checked after the dialog
                      // has closed.
                      ASSERT_TRUE(EncodeCommandFromEditor(encoded));
                      // A valid address is put back because OK is held while the address is out of
                      // range, and EditSlot needs the dialog to close by OK.
                      address.value("1");
                      address.do_callback();
                  })});
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(encoded[0] == 0xFF, c.held) << HexText(encoded);
    }
}

// Module 12 has a WSTV in slot 0 and a WK4B in slot 2, module 13 an S0 input in slot 1.
class PeripheryPanelTest : public KeyDevicePanelTest {
protected:
    static constexpr int kPanels = 12;
    static constexpr int kCounters = 13;
    void SetUp() override
    {
        // The base set-up has to come first, since it prepares the model to which the two modules
        // and their devices are added.
        KeyDevicePanelTest::SetUp();
        AddKnownModule(LiveModel(), kCommandEditorSegment, kPanels, 11, 0x200101);
        AddKnownModule(LiveModel(), kCommandEditorSegment, kCounters, 11, 0x200101);
        ASSERT_TRUE(SetIPortDevice(LiveModel(), kCommandEditorSegment, kPanels, 0, 57));
        ASSERT_TRUE(SetIPortDevice(LiveModel(), kCommandEditorSegment, kPanels, 2, 64));
        ASSERT_TRUE(SetIPortDevice(LiveModel(), kCommandEditorSegment, kCounters, 1, 140));
        // Empties the mailbox, so that tests which count posted requests see just those from their
        // own steps.
        DrainRequests();
    }
};

TEST_F(PeripheryPanelTest, DevicesInSlotOrderAndTheirCommandsBothWays)
{
    const auto device = [] { return static_cast<KIVIndexChoice&>(KeyPanelChild(0)).GetSelectedValue(); };
    std::vector<std::string> listed;
    EditSlot(kPanels, kEmptyCommandRecord, {KeyChooseCategory(Cat::kPeriphery), KeyStep([&] {
                 auto& devices = static_cast<Fl_Choice&>(KeyPanelChild(0));
                 // size() counts the end marker of an FLTK menu as well, so the last real item is
                 // at size() - 2.
                 for (int i = 0; i < devices.size() - 1; ++i)
                     listed.push_back(devices.menu()[i].label());
             })});
    EXPECT_EQ(listed, (std::vector<std::string>{GetPeripheryName(57, 0), GetPeripheryName(64, 0)}));
    // The WK4B's commands are numbered from 1, but its ninth is stored as 00. For the S0 input
    // item 0 stands for all four channels, 0x0F, and item 3 for the single bit of channel 3, 0x04.
    // In a slot the list ends after these five items, as setting a counter is not something a
    // record can hold.
    ExpectEncodesAndReopens({
        {"the WK4B's third command", kPanels, {KeyChooseCategory(Cat::kPeriphery), KeyPick(0, 64), KeyStep([] { static_cast<Fl_Choice&>(KeyPanelChild(1)).value(2); })},
         "16 70 03", [device] { EXPECT_EQ(device(), 64); EXPECT_EQ(KeyPanelItem(1), 2); }},
        {"its ninth", kPanels, {KeyChooseCategory(Cat::kPeriphery), KeyPick(0, 64), KeyStep([] { static_cast<Fl_Choice&>(KeyPanelChild(1)).value(8); })},
         "16 70 00", [device] { EXPECT_EQ(device(), 64); EXPECT_EQ(KeyPanelItem(1), 8); }},
        {"the WSTV's test", kPanels, {KeyChooseCategory(Cat::kPeriphery)}, "1F 05 01", [device] { EXPECT_EQ(device(), 57); }},
        {"all S0 channels", kCounters, {KeyChooseCategory(Cat::kPeriphery)}, "28 0B 0F", [device] { EXPECT_EQ(device(), 140); EXPECT_EQ(KeyPanelItem(1), 0); }},
        {"S0 channel 3", kCounters, {KeyChooseCategory(Cat::kPeriphery), KeyStep([] { static_cast<Fl_Choice&>(KeyPanelChild(1)).value(3); })},
         "28 0B 04", [device] { EXPECT_EQ(device(), 140); EXPECT_EQ(KeyPanelItem(1), 3); EXPECT_EQ(static_cast<Fl_Choice&>(KeyPanelChild(1)).size() - 1, 5) << "no counters in a slot"; }},
    });
}

TEST_F(PeripheryPanelTest, TheProgramSetsACounterInsteadOfSendingATelegram)
{
    bool counterShown = false;
    ModalRobot robot({KeyChooseCategory(Cat::kPeriphery), KeyStep([&] {
                          auto& commands = static_cast<Fl_Choice&>(KeyPanelChild(1));
                          // The program's own editor lists nine items: the five of a slot and four
                          // counters after them. ASSERT stops the step if the list is shorter,
                          // before an item is chosen that may not exist.
                          ASSERT_EQ(commands.size() - 1, 9);
                          commands.value(6);
                          // Setting the value does not fire the callback, and the callback is what
                          // makes the counter field visible, which the next line checks.
                          commands.do_callback();
                          counterShown = KeyPanelChild(2).visible() != 0;
                      }),
                      KeyType(2, "1234"), Click("T1447"), Click(LangText(239))});
    CommandRecord output{};
    EXPECT_FALSE(ShowCommandEditor(kCommandEditorSegment, kCounters, kCommandEditorSegment, kCounters, false, "T1772",
                                   CommandEditorFlag::kProgramSource, output, nullptr));
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(counterShown);
    // A counter travels as a request in the mailbox and not as a queued telegram, so the queue
    // must be empty here and the request is taken from DrainRequests below.
    EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty()) << "no telegram";
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].module, kCounters);
    // The counter number is zero-based: item 6 less the five channel items gives 1.
    EXPECT_EQ(posted[0].param1, 1) << "the second counter";
    // The handler gives up waiting for the device's answers at once on a clock that races ahead;
    // its transfer step writes the captured value to the second counter's address (128 + 4).
    std::int64_t clockMs = 0;
    // Each reading moves the clock on by 20 seconds, so any wait inside the handler has run out by
    // the next time it looks.
    GlobalRequestQueue().SetClock([&clockMs] { return clockMs += 20000; });
    HandleSetGZ4C(posted[0]);
    // The clock must be taken out again before this test ends, because it refers to a local
    // variable and the queue is shared with later tests.
    GlobalRequestQueue().SetClock({});
    const std::vector<std::string> frames = QueuedFrames(GlobalRequestQueue().TableEntries(0));
    ASSERT_EQ(frames.size(), 3u);
    // 0x84 is 132, the address 128 + 4 of the second counter, and D2 04 00 00 is 1234, or 0x04D2,
    // as four bytes with the lowest first.
    EXPECT_NE(frames[1].find("84 00 04 D2 04 00 00"), std::string::npos) << frames[1];
}

// A bus side that takes no request (here: its mailbox is closed while the connection ends) sends
// no counter value, and the user hears of it.
TEST_F(PeripheryPanelTest, ACounterValueThatCouldNotBePostedIsReported)
{
    // The mailbox is shared by the whole program, so it has to be opened again after the editor
    // returns or later tests could not post either.
    SendRequestMailbox.SetClosed(true);
    bool reported = false;
    ModalRobot robot({KeyChooseCategory(Cat::kPeriphery), KeyStep([] {
                          auto& commands = static_cast<Fl_Choice&>(KeyPanelChild(1));
                          commands.value(5);
                          commands.do_callback();
                      }),
                      KeyType(2, "77"), Click("T1447"), [&](Fl_Window& box) {
                          // This step receives the message box as its window, not the editor.
                          // Hiding the box ends its modal loop, and the robot can then go on to
                          // close the editor.
                          reported = FindByLabel(box, "T2660") != nullptr;
                          box.hide();
                      },
                      Click("T239")});
    CommandRecord output{};
    ShowCommandEditor(kCommandEditorSegment, kCounters, kCommandEditorSegment, kCounters, false, "T1772",
                      CommandEditorFlag::kProgramSource, output, nullptr);
    SendRequestMailbox.SetClosed(false);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(reported);
    // Checks that the refused value was not kept for later: nothing must come out once the mailbox
    // is open again.
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(PeripheryPanelTest, TheProgramsOwnEditorOffersEveryFamilyAndSendsItsDefaults)
{
    struct Case {
        int category;
        int target;
        const char* frame;
    };
    // No widget is touched after the category is chosen, so each frame shows a panel's starting
    // values. The fifth byte is the target module, 05 or 0C for module 12, and the last three are
    // the record; key lock, for example, starts with a time of 1.
    const Case cases[] = {
        {Cat::kLed, kLatestTarget, "01 05 00 00 05 16 00 01"},
        {Cat::kLedLevel, kLatestTarget, "01 05 00 00 05 16 C0 00"},
        {Cat::kBeep, kLatestTarget, "01 05 00 00 05 40 00 01"},
        {Cat::kStatusCommand, kLatestTarget, "01 05 00 00 05 07 FE 00"},
        {Cat::kStatusMessage, kLatestTarget, "01 05 00 00 05 68 FF 00"},
        {Cat::kKeySend, kLatestTarget, "01 05 00 00 05 17 00 00"},
        {Cat::kDelayedKeySend, kLatestTarget, "01 05 00 00 05 08 01 00"},
        {Cat::kKeyLock, kLatestTarget, "01 05 00 00 05 08 FE 01"},
        {Cat::kLockTime, kLatestTarget, "01 05 00 00 05 19 00 00"},
        {Cat::kDali, kLatestTarget, "01 05 00 00 05 21 00 00"},
        {Cat::kPeriphery, kPanels, "01 05 00 00 0C 1F 05 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // The queue is shared between the cases, so a frame left from the one before would break
        // the comparison with a single expected frame.
        GlobalRequestQueue().Clear();
        bool panelShown = false;
        ModalRobot robot({KeyChooseCategory(c.category), KeyStep([&] { panelShown = CommandEditor().ui.panel != nullptr; }),
                          Click("T1447"), Click(LangText(239))});
        CommandRecord output{};
        EXPECT_FALSE(ShowCommandEditor(kCommandEditorSegment, c.target, kCommandEditorSegment, c.target, false, "T1772",
                                       CommandEditorFlag::kProgramSource, output, nullptr));
        EXPECT_TRUE(robot.Done());
        EXPECT_TRUE(panelShown);
        EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)), std::vector<std::string>{c.frame});
    }
}

}  // namespace
