// commandeditortests.cpp — the command editor reached through the program's installation: opening on a record's family, OK and ESC, the title, raw and test sends, the simple families' panels and F5.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "common/timecodes.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/comments/commentlines.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "kivelements/colortheme.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/queuedframes.h"
#include "tests/support/testmodules.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/helpwindow.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"
#include "ui/toolcommands.h"
#include "ui/services/toolwindows.h"

namespace {

namespace Cat = CommandCategory;

// Flags for editing a record that belongs to a caller's slot. EditSlot also passes the slot's
// address as the output pointer, so OK has somewhere to write.
constexpr int kSlotFlags = CommandEditorFlag::kSlotMode;
// Flags for sending straight from the program. The calls with these flags pass a null output
// pointer, and the tests that type raw bytes depend on the programming category they bring.
constexpr int kProgramFlags = CommandEditorFlag::kProgramSource | CommandEditorFlag::kProgrammingCommands;
constexpr std::int32_t kCurrentFirmware = 0x200101;
constexpr std::int32_t kOldFirmware = 0x100101;   // one threshold register, one counting variable

// Turns text such as "64 FB 05" into a record. The at() calls throw on fewer than three bytes, so
// a mistyped case fails loudly; bytes after the third are ignored.
CommandRecord EditorRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// Every queued telegram as its wire bytes, checksum and bit-reversed source included.
std::vector<std::string> WireFrames(int segmentByte = 0)
{
    std::vector<std::string> frames;
    // The telegram's byte array is cut to GetTelegramLength, so unused bytes behind the frame
    // don't appear in the text. Frames come out in the queue's own order, which the tests compare
    // as well.
    for (const RequestEntry& e : GlobalRequestQueue().TableEntries(segmentByte))
        frames.push_back(HexText(std::span(e.telegram.bytes).first(static_cast<std::size_t>(GetTelegramLength(e.telegram)))));
    return frames;
}

// The flag is a negative one: an entry waits for an answer as long as kNoAnswer is not set.
bool WaitsForAnswer(const RequestEntry& entry)
{
    return (entry.flags & RequestFlag::kNoAnswer) == 0;
}

// Reads the category from the live widget, so it has to be called from a robot step while the
// editor is showing.
int SelectedCategory()
{
    return CommandEditor().ui.categories->GetSelectedValue();
}

// Returns the panel's widget by position. The meaning of an index depends on the family shown:
// child 1 is the raw-byte field in the programming panel but the threshold choice in the threshold
// panel. The callers cast without a check, so a changed widget order in a panel must be followed
// here.
Fl_Widget& PanelChild(int n)
{
    return *CommandEditor().ui.panel->child(n);
}

// Types into the programming-commands field as a keystroke would, then presses send.
ModalRobot::Step TypeRawBytesAndSend(std::string text)
{
    // The text is captured by value because the step runs later, inside the editor's modal loop,
    // when the caller's argument is gone.
    return [text](Fl_Window& dialog) {
        auto& field = static_cast<Fl_Input&>(PanelChild(1));
        field.value(text.c_str());
        // Setting an FLTK input's value from code does not run its callback, so it is called by
        // hand to let the editor react to the text before the send button is pressed.
        field.do_callback();
        FindByLabel(dialog, "T1447")->do_callback();
    };
}

// Step that picks a category the way a user does. The editor must be open when it runs, and the
// panel's child indexes change with it.
ModalRobot::Step ChooseCategory(int category)
{
    return [category](Fl_Window&) {
        KIVIndexChoice& choice = *CommandEditor().ui.categories;
        choice.SelectValue(category);
        // ASSERT returns from the lambda on failure, so a category that isn't offered stops here
        // and the callback does not run on a wrong selection.
        ASSERT_EQ(choice.GetSelectedValue(), category);
        choice.do_callback();
    };
}

// Shared setup and the two ways of opening the editor. Both helpers block until the dialog closes,
// so everything a test wants to do or read inside the editor must be passed as a step.
class CommandEditorTest : public CommandEditorFixture {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        // M5 is the usual source and M7 the usual target. Both must be known, as an unknown target
        // brings up a question box first and would shift every robot step by one.
        AddKnownModule(LiveModel(), kCommandEditorSegment, 5, 11, kCurrentFirmware);
        AddKnownModule(LiveModel(), kCommandEditorSegment, 7, 11, kCurrentFirmware);
    }

    // The editor as a module view opens it: M5's slot addressed to the target.
    bool EditSlot(int target, CommandRecord& slot, std::vector<ModalRobot::Step> steps, int segment = kCommandEditorSegment)
    {
        // The robot must exist before the modal call below, which returns only after the steps
        // have closed the dialog. Done() afterwards proves that no step was left over.
        ModalRobot robot(std::move(steps));
        // The slot is passed twice: by value or reference as the record to start from, and by
        // address as the place for the result. A cancelled edit must therefore leave it unchanged.
        const bool accepted = ShowCommandEditor(kCommandEditorSegment, 5, segment, target, false, "T1447", kSlotFlags, slot, &slot);
        EXPECT_TRUE(robot.Done());
        return accepted;
    }
    // The editor as F5 opens it, on the module or group.
    void SendFromProgram(int target, bool group, std::vector<ModalRobot::Step> steps)
    {
        ModalRobot robot(std::move(steps));
        CommandRecord output{};
        // The target also stands in as the source module, since the program itself is sending.
        // With no output slot there is nothing to accept, so the result must be false even after
        // successful sends.
        EXPECT_FALSE(ShowCommandEditor(kCommandEditorSegment, target, kCommandEditorSegment, target, group, "T1772", kProgramFlags, output,
                                       nullptr));
        EXPECT_TRUE(robot.Done());
    }
};

// Opens the editor on each record, notes the category it chose and presses OK at once. A record of
// a known family must survive decoding and encoding unchanged; one without a family must pass
// through untouched. An unprogrammed record is the exception: its last two bytes are normalised,
// so 00 12 34 comes back as 00 00 FF.
TEST_F(CommandEditorTest, OpensOnTheRecordsFamilyAndOkGivesItBack)
{
    // M8 gives the cases a target with old firmware, where the same bytes are read by other rules
    // than on M7.
    AddKnownModule(LiveModel(), kCommandEditorSegment, 8, 11, kOldFirmware);
    struct Case {
        const char* record;
        int target;
        int category;
        const char* accepted;
    };
    const Case cases[] = {
        {"FF FF FF", 7, Cat::kNone, "FF FF FF"},
        {"00 12 34", 7, Cat::kUnprogrammed, "00 00 FF"},
        {"14 29 03", 8, Cat::kNone, "14 29 03"},   // the relay timer is not offered below its firmware
        {"0E 01 02", 7, Cat::kNone, "0E 01 02"},   // a code the editor does not know stays as it is
        {"6D F7 02", 7, Cat::kNone, "6D F7 02"},   // the key-table command is for pseudo-module 2 only
        {"6D F7 02", 2, Cat::kKeyTable, "6D F7 02"},
        {"64 FB 05", 7, Cat::kDynamicGroup, "64 FB 05"},
        {"64 FD 00", 7, Cat::kDynamicGroup, "64 FD 00"},
        {"2B 99 F4", 7, Cat::kThreshold, "2B 99 F4"},
        {"2B 9B FF", 7, Cat::kThreshold, "2B 9B FF"},
        {"2C 19 F4", 7, Cat::kThreshold, "2C 19 F4"},
        {"2B 40 64", 8, Cat::kThreshold, "2B 40 64"},
        {"2B 40 00", 8, Cat::kThreshold, "2B 40 00"},
        {"29 20 FA", 7, Cat::kCounting, "29 20 FA"},
        {"2A 01 2C", 7, Cat::kCounting, "2A 01 2C"},
        {"2A BF FA", 7, Cat::kCounting, "2A BF FA"},
        {"29 0F A0", 8, Cat::kCounting, "29 0F A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CommandRecord slot = EditorRecord(c.record);
        // Starts at a value that none of the cases expects, so a step that did not run shows up as
        // a failure.
        int shown = -2;
        EXPECT_TRUE(EditSlot(c.target, slot, {[&](Fl_Window&) { shown = SelectedCategory(); }, Click("OK")}));
        EXPECT_EQ(shown, c.category);
        EXPECT_EQ(HexText(slot), c.accepted);
    }
}

// Checks the decoding half alone: what the widgets show right after opening. In the threshold
// cases the value is the low two bits of the second byte followed by the third: 99 F4 gives 1 *
// 256 + 244 = 500, and 9B FF gives 1023. For counting, 2A makes the amount negative: 01 2C is 300,
// shown as -300.
TEST_F(CommandEditorTest, PanelsShowTheDecodedSettings)
{
    AddKnownModule(LiveModel(), kCommandEditorSegment, 8, 11, kOldFirmware);
    // Both helpers cast blindly, so each index in the cases must match the widget type at that
    // place in the family's panel.
    const auto text = [](int child) { return std::string(static_cast<Fl_Input&>(PanelChild(child)).value()); };
    const auto item = [](int child) { return static_cast<Fl_Choice&>(PanelChild(child)).value(); };
    struct Case {
        const char* record;
        int target;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"64 FB 05", 7, [&] { EXPECT_EQ(item(0), 0); EXPECT_EQ(text(1), "5"); }},
        {"64 FB 00", 7, [&] { EXPECT_EQ(text(1), "0"); }},   // group 0 is named, not left empty
        {"64 FD 00", 7, [&] { EXPECT_EQ(item(0), 2); EXPECT_FALSE(PanelChild(1).active()); }},
        {"64 12 34", 7, [&] { EXPECT_EQ(item(0), 0); EXPECT_EQ(text(1), "0"); }},
        {"2B 99 F4", 7, [&] { EXPECT_EQ(item(0), 1); EXPECT_EQ(item(1), 2); EXPECT_EQ(text(2), "500"); EXPECT_EQ(item(3), 1); }},
        {"2B 9B FF", 7, [&] { EXPECT_EQ(text(2), "1023"); }},
        {"2B 40 64", 8, [&] { EXPECT_FALSE(PanelChild(0).visible()); EXPECT_EQ(item(1), 4); EXPECT_EQ(text(2), "100"); }},
        {"2A 01 2C", 7, [&] { EXPECT_EQ(item(0), 0); EXPECT_EQ(text(3), "-300"); }},
        {"2A 00 00", 7, [&] { EXPECT_EQ(text(3), ""); }},
        {"29 D0 05", 7, [&] { EXPECT_EQ(item(0), 0); EXPECT_EQ(text(3), "5"); }},   // no variable 14
        {"2A BF FA", 7, [&] {
             // The high half of BF is 11, which selects the twelfth variable because the choice
             // counts from 0. In the same way D0 would mean index 13, which does not exist, and
             // falls back to index 0.
             EXPECT_EQ(item(0), 11);
             EXPECT_EQ(static_cast<Fl_Button*>(static_cast<Fl_Group&>(PanelChild(2)).child(1))->value(), 1) << "the second mode";
             // With three children the last index is 2, so text(3) must not be used in this mode.
             EXPECT_EQ(CommandEditor().ui.panel->children(), 3) << "no amount field in the second mode";
         }},
        {"6D F7 02", 2, [&] { EXPECT_EQ(text(0), "3"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CommandRecord slot = EditorRecord(c.record);
        // The checks run while the panel exists, and the editor is then left through its ESC
        // button, so encoding plays no part in the result.
        EditSlot(c.target, slot, {[&](Fl_Window&) { c.check(); }, Click(LangText(239))});
    }
}

// Checks the encoding half: settings are entered in a fresh category and read back as bytes. Group
// 300 is 0x12C and keeps its low byte, 2C. Key tables are stored counted from 0, so 0 wraps to FF,
// while an empty field gives 00. An empty threshold becomes 1023, hence 03 FF.
TEST_F(CommandEditorTest, TypedSettingsEncodeAsTheFamilyLaysThemOut)
{
    const auto type = [](int child, const char* value) {
        // No callback is run after the text is set, so these cases also require OK to read the
        // inputs itself rather than rely on earlier change events.
        return [child, value](Fl_Window&) { static_cast<Fl_Input&>(PanelChild(child)).value(value); };
    };
    struct Case {
        const char* name;
        int target;
        std::vector<ModalRobot::Step> steps;
        const char* accepted;
    };
    const std::vector<Case> cases{
        {"group 300", 7, {ChooseCategory(Cat::kDynamicGroup), type(1, "300")}, "64 FB 2C"},
        {"threshold left empty", 7, {ChooseCategory(Cat::kThreshold)}, "2B 03 FF"},
        {"counting +250", 7, {ChooseCategory(Cat::kCounting), type(3, "250")}, "29 00 FA"},
        {"counting empty", 7, {ChooseCategory(Cat::kCounting)}, "2A 00 00"},
        {"key table 0", 2, {ChooseCategory(Cat::kKeyTable), type(0, "0")}, "6D F7 FF"},
        {"key table empty", 2, {ChooseCategory(Cat::kKeyTable), type(0, "")}, "6D F7 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRecord slot = kEmptyCommandRecord;
        // The case is const, so its steps are copied before OK is appended.
        std::vector<ModalRobot::Step> steps = c.steps;
        steps.push_back(Click("OK"));
        EXPECT_TRUE(EditSlot(c.target, slot, steps));
        EXPECT_EQ(HexText(slot), c.accepted);
    }
}

TEST_F(CommandEditorTest, CancelKeepsTheCallersSlotAndASecondOpenIsRefused)
{
    CommandRecord slot = EditorRecord("64 FB 05");
    // This accepted edit is what the second half relies on: it makes the dynamic group the command
    // edited last.
    EXPECT_TRUE(EditSlot(7, slot, {Click("OK")}));

    CommandRecord empty = kEmptyCommandRecord;
    // Starts true so that a step that did not run fails the test instead of passing as a refusal.
    bool secondOpen = true;
    int shown = -2;
    const bool accepted = EditSlot(7, empty, {[&](Fl_Window&) {
                                                  shown = SelectedCategory();
                                                  CommandRecord other = EditorRecord("00 00 FF");
                                                  // Called from inside the first editor's modal loop.
                                                  // The refusal must come back at once, without a
                                                  // second dialog, because the next robot step expects
                                                  // to find the first editor.
                                                  secondOpen = ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, 7, false,
                                                                                 "", kSlotFlags, other, &other);
                                              },
                                              Click(LangText(239))});
    EXPECT_FALSE(secondOpen);
    EXPECT_EQ(shown, Cat::kDynamicGroup) << "an empty slot shows the command edited last";
    EXPECT_FALSE(accepted);
    EXPECT_EQ(HexText(empty), "FF FF FF");
}

// A different category is chosen before each exit, so there is a pending change to discard;
// leaving an untouched editor would prove little.
TEST_F(CommandEditorTest, EveryWayOutButOkLeavesTheSlot)
{
    const std::vector<std::pair<const char*, ModalRobot::Step>> exits{
        {"ESC button", Click(LangText(239))}, {"Escape key", Key(FL_Escape, "\x1b")}, {"close box", CloseBox()}};
    for (const auto& [name, exit] : exits) {
        SCOPED_TRACE(name);
        CommandRecord slot = EditorRecord("2B 99 F4");
        EXPECT_FALSE(EditSlot(7, slot, {ChooseCategory(Cat::kCounting), exit}));
        EXPECT_EQ(HexText(slot), "2B 99 F4");
        // The open flag must be cleared on every exit, since a set flag makes the next
        // ShowCommandEditor call be refused.
        EXPECT_FALSE(CommandEditor().open);
    }
}

TEST_F(CommandEditorTest, PseudoTargetsOfferOnlyTheirFamily)
{
    for (int target : {2, 4}) {
        SCOPED_TRACE(target);
        const int only = target == 2 ? Cat::kKeyTable : Cat::kKeySend;
        std::vector<int> expected{Cat::kNone};
        // The family is expected only if a panel for it is registered; otherwise the list must
        // hold nothing but the empty entry.
        if (FindCommandPanelFamily(only))
            expected.push_back(only);
        std::vector<int> offered;
        CommandRecord slot = kEmptyCommandRecord;
        EditSlot(target, slot, {[&](Fl_Window&) {
                                    const KIVIndexChoice& choice = *CommandEditor().ui.categories;
                                    // An FLTK menu's size() counts the terminating item too, so
                                    // the last index is skipped. The values array runs parallel to
                                    // the visible entries.
                                    for (int i = 0; i < choice.size() - 1; ++i)
                                        offered.push_back(choice.values[static_cast<std::size_t>(i)]);
                                },
                                Click(LangText(239))});
        EXPECT_EQ(offered, expected);
    }
}

// The cases build on each other: with one segment the title leaves segment numbers out, and once a
// module in segment 6 exists every later title carries them. The escaped bytes are the UTF-8 form
// of a right arrow.
TEST_F(CommandEditorTest, TitleNamesSourceAndTargetWithSegmentsWhenThereAreSeveral)
{
    SetModuleName(LiveModel(), kCommandEditorSegment, 5, "Kitchen");
    SetModuleName(LiveModel(), kCommandEditorSegment, 7, "Hall");
    std::string title;
    // The label is copied into a string because the dialog is closed by the time the title is
    // compared.
    const auto readTitle = [&](Fl_Window& dialog) { title = dialog.label(); };
    CommandRecord slot = kEmptyCommandRecord;
    EditSlot(7, slot, {readTitle, Click(LangText(239))});
    EXPECT_EQ(title, "T1252: M5 Kitchen \xE2\x86\x92 M7 Hall");

    AddKnownModule(LiveModel(), 6, 9, 11, kCurrentFirmware);
    EditSlot(9, slot, {readTitle, Click(LangText(239))}, 6);
    // M9 was given no name, so the title ends with the space that would come before it.
    EXPECT_EQ(title, "T1252: S5 M5 Kitchen \xE2\x86\x92 S6 M9 ");

    SendFromProgram(7, false, {readTitle, Click(LangText(239))});
    EXPECT_EQ(title, "T1252: VEK+ \xE2\x86\x92 S5 M7 Hall");

    EditSlot(0, slot, {readTitle, Click(LangText(239))});
    EXPECT_EQ(title, "T1252: S5 M5 Kitchen \xE2\x86\x92 S5 M5 Kitchen") << "target 0 is the source itself";
}

// M40 is not in the model. The single step answers the question box, and since the robot finishes
// with it, no editor window can have needed a further step.
TEST_F(CommandEditorTest, UnknownTargetsAskFirstAndDecliningEndsTheEditor)
{
    CommandRecord slot = EditorRecord("64 FB 05");
    std::string question;
    const bool accepted = EditSlot(40, slot, {[&](Fl_Window& box) {
                                                  // Finding the T238 button tells this box apart from
                                                  // the editor; the click on T239 then declines.
                                                  question = FindByLabel(box, "T238") ? "asked" : "";
                                                  FindByLabel(box, "T239")->do_callback();
                                              }});
    EXPECT_EQ(question, "asked");
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(CommandEditor().open);
}

// Single digits count as whole bytes, so 78 1 2 is sent as 78 01 02. Clearing the answer box
// changes the second wire byte from 05 to 04 and sets the no-answer flag. Two bytes are too few:
// nothing is queued and the note T1446 appears.
TEST_F(CommandEditorTest, ProgramSourceSendsRawBytesAtTheHeadOfTheQueue)
{
    struct Case {
        const char* typed;
        bool answerChecked;
        const char* frame;   // empty: nothing is queued
        bool answered;
        const char* status;
    };
    const Case cases[] = {
        {"78 1 2", true, "80 05 7A 00 05 78 01 02", true, ""},
        {"78 1 2", false, "80 04 7A 00 05 78 01 02", false, ""},
        {"7C 03 00 11 22 33 44", true, "80 09 19 00 05 7C 03 00 11 22 33 44", true, ""},
        {"12 34", true, "", false, "T1446"},
        // Sixteen groups: the note stays, the first fifteen go out.
        {"1 2 3 4 5 6 7 8 9 A B C D E F 1", true, "80 0D B0 00 05 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", true,
         "T1446"},
        // Fails the frame check (command FF): sent, but no answer is waited for.
        {"FF 1 2", true, "80 05 4D 00 05 FF 01 02", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The queue is global and outlives the editor, so frames from the case before must go
        // first or the count of one would fail.
        GlobalRequestQueue().Clear();
        std::string status;
        SendFromProgram(5, false,
                        {ChooseCategory(Cat::kProgramming),
                         [&](Fl_Window&) { CommandEditor().ui.answerCheck->value(c.answerChecked ? 1 : 0); },
                         TypeRawBytesAndSend(c.typed),
                         [&](Fl_Window&) { status = PanelChild(2).label(); }, Click(LangText(239))});
        const auto entries = GlobalRequestQueue().TableEntries(0);
        EXPECT_EQ(status, c.status);
        // An empty expected frame means the input was refused; the checks below would index an
        // entry that isn't there.
        if (*c.frame == '\0') {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(WireFrames(), std::vector<std::string>{c.frame});
        EXPECT_EQ(WaitsForAnswer(entries[0]), c.answered);
    }
}

TEST_F(CommandEditorTest, ProgrammingModeIsForAModuleSourceOnly)
{
    bool groupButtonActive = true;
    bool fieldTakesFifteenGroups = false;
    bool fieldRefusesMore = false;
    // Group 9 has no known member, so the question box comes first and T238 confirms it before the
    // editor opens.
    SendFromProgram(9, true, {Click("T238"), ChooseCategory(Cat::kProgramming), [&](Fl_Window& editor) {
                                  groupButtonActive = FindByLabel(editor, "T409")->active() != 0;
                                  const auto& field = static_cast<const KIVInput&>(PanelChild(1));
                                  // Fifteen two-character groups with fourteen spaces make 44
                                  // characters; one more must be refused. X is no hex digit and
                                  // still passes, so this tests the length and not the content.
                                  const std::string full = "XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX";
                                  fieldTakesFifteenGroups = field.Accepts(full);
                                  fieldRefusesMore = !field.Accepts(full + " ");
                              },
                              Click(LangText(239))});
    EXPECT_FALSE(groupButtonActive) << "a group has no one module to put into programming mode";
    EXPECT_TRUE(fieldTakesFifteenGroups);
    EXPECT_TRUE(fieldRefusesMore);

    SendFromProgram(5, false, {ChooseCategory(Cat::kProgramming), Click("T409"), Click(LangText(239))});
    // Checks just that something was queued, not which frame.
    EXPECT_FALSE(GlobalRequestQueue().TableEntries(0).empty()) << "the source is asked into programming mode";
}

TEST_F(CommandEditorTest, ProgramSourceSendsTheKeyTableCommandToPseudoModuleTwo)
{
    // Pseudo-module 2 needs no confirmation, so the first step already meets the editor, which
    // opens without a category.
    SendFromProgram(2, false, {[](Fl_Window&) { EXPECT_EQ(SelectedCategory(), Cat::kNone); },
                               ChooseCategory(Cat::kKeyTable),
                               [](Fl_Window&) { static_cast<Fl_Input&>(PanelChild(0)).value("3"); }, Click("T1447"),
                               Click(LangText(239))});
    // The typed 3 is sent as 02, as key tables count from 0 in the record. QueuedFrames shows the
    // frame in another form than WireFrames, with 01 in front and 00 in third place.
    EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)), std::vector<std::string>{"01 05 00 00 02 6D F7 02"});
}

TEST_F(CommandEditorTest, ProgramSourceSendsTheEditedRecordButNoEmptyOne)
{
    // The second press of send happens with no category selected and must add nothing, so one
    // frame is left. The group number was not typed and goes out as 00.
    SendFromProgram(7, false, {ChooseCategory(Cat::kDynamicGroup), Click("T1447"), ChooseCategory(Cat::kNone),
                               Click("T1447"), Click(LangText(239))});
    EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)), std::vector<std::string>{"01 05 00 00 07 64 FB 00"});
}

TEST_F(CommandEditorTest, TestSendGoesToTheSlotsTarget)
{
    // The same module number in a second segment shows that the segment, and not just the number,
    // decides where the test send goes.
    AddKnownModule(LiveModel(), 6, 7, 11, kCurrentFirmware);
    CommandRecord slot = EditorRecord("04 00 1E");
    EditSlot(7, slot, {Click("T1448"), Click(LangText(239))});
    EditSlot(7, slot, {Click("T1448"), Click(LangText(239))}, 6);
    const auto own = GlobalRequestQueue().TableEntries(0);
    ASSERT_EQ(own.size(), 2u);
    // The later send stands first, so test sends also go to the head of the queue. For segment 6
    // the frame has 45 instead of 05 and carries 06 in the fourth byte; within the source's own
    // segment that byte is 00.
    EXPECT_EQ(WireFrames(), (std::vector<std::string>{"80 45 BC 06 07 04 00 1E", "80 05 CC 00 07 04 00 1E"}));
    EXPECT_TRUE(WaitsForAnswer(own[0]));
    EXPECT_EQ(HexText(slot), "04 00 1E") << "the test send leaves the slot";

    GlobalRequestQueue().Clear();
    ModalRobot robot({Click("T238"), Click("T1448"), Click(LangText(239))});   // group 9 has no known member
    ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, 9, true, "", kSlotFlags, slot, &slot);
    const auto group = GlobalRequestQueue().TableEntries(0);
    ASSERT_EQ(group.size(), 1u);
    // Compares the first two bytes alone, as five characters of text: 06 takes the place of the 05
    // seen for a single module.
    EXPECT_EQ(WireFrames()[0].substr(0, 5), "80 06") << "a group acknowledges nothing";
    EXPECT_FALSE(WaitsForAnswer(group[0]));
}

// Runs the whole way from the key press through the module choice to a queued frame. The first
// robot step accepts the choice as offered, which is M5, as the target byte 05 in the frame shows.
TEST_F(CommandEditorTest, F5OpensTheEditorOnTheChosenModuleAndSendsFromTheProgram)
{
    auto window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+");
    SetMainWindowPtr(window.get());
    window->show();
    Pump(0.01);
    // The user-interface tick makes the entry active while the bus is connected.
    const int entry = window->menuBar->find_index(MainWindowCommands::cb_command);
    ASSERT_GE(entry, 0);
    // Clears the inactive bit and keeps the entry's other mode bits; an inactive menu entry would
    // ignore its shortcut.
    window->menuBar->mode(entry, window->menuBar->mode(entry) & ~FL_MENU_INACTIVE);
    std::string caption;
    ModalRobot robot({Click("OK"),
                      [&](Fl_Window&) { caption = CommandEditor().ui.caption->label(); },
                      ChooseCategory(Cat::kProgramming), TypeRawBytesAndSend("78 1 2"), Click(LangText(239))});
    // The key press returns only after both dialogs are closed, so the robot has to be ready
    // before it.
    PressKey(window.get(), FL_F + 5, "");
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(caption, "T1772");
    EXPECT_EQ(WireFrames(), std::vector<std::string>{"80 05 7A 00 05 78 01 02"});

    // The global pointers are cleared before the window is destroyed, so later tests can't reach a
    // dead window through them.
    SetMainWindowPtr(nullptr);
    SetDialogMainWindow(nullptr);
    window->hide();
    window.reset();
}

}  // namespace

namespace {

TEST_F(CommandEditorTest, HelpOpensTheCategorysPageAndTheNoteHoldsOk)
{
    std::vector<std::string> opened;
    // Over the editor the help window is modal, so it can be read while the editor waits; it is
    // closed before the editor goes on.
    const auto help = [&] {
        // The view is null when no help window is open. An empty name is stored then, which keeps
        // the count right and makes the file name check fail instead of crashing.
        const Fl_Help_View* view = ShownHelpView();
        opened.emplace_back(view != nullptr ? view->filename() : "");
        EXPECT_TRUE(view != nullptr && view->window()->modal());
        CloseHelpWindow();
    };
    CommandRecord slot = EditorRecord("64 FB 05");
    bool stillOpen = false;
    bool panelIsChild22 = false;
    // Three steps, as the windows change: the editor, the message box raised by the refused OK,
    // and the editor again. Leaving the category and coming back builds a fresh panel, so the
    // accepted record ends in 00 and not in the 05 it was opened with.
    const bool accepted = EditSlot(7, slot,
                                   {[&](Fl_Window& editor) {
                                        // The child count is tested first, so child(22) is read
                                        // only when it exists.
                                        panelIsChild22 = editor.children() == 23 && editor.child(22) == CommandEditor().ui.panel;
                                        PressKey(&editor, FL_F + 1, "");
                                        help();
                                        // The step is called directly with the editor, because the
                                        // whole sequence has to happen within one robot step.
                                        ChooseCategory(Cat::kNone)(editor);
                                        FindByLabel(editor, "?")->do_callback();
                                        help();
                                        ShowUnavailableNote(90, 168);
                                        FindByLabel(editor, "OK")->do_callback();   // the note refuses: a message box
                                    },
                                    [&](Fl_Window& box) {
                                        EXPECT_NE(FindByLabel(box, "T1257"), nullptr);
                                        FindByLabel(box, "OK")->do_callback();
                                    },
                                    [&](Fl_Window& editor) {
                                        stillOpen = editor.shown() && editor.visible();
                                        ChooseCategory(Cat::kDynamicGroup)(editor);   // a new panel hides the note
                                        EXPECT_FALSE(UnavailableNoteShown());
                                        FindByLabel(editor, "OK")->do_callback();
                                    }});
    EXPECT_TRUE(panelIsChild22);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::filesystem::path(opened[0]).filename(), "Kommando_Dynamische_Gruppen.htm") << opened[0];
    EXPECT_EQ(std::filesystem::path(opened[1]).filename(), "Kommandoeditor.htm") << "no category: the editor's page";
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(HexText(slot), "64 FB 00");
}

TEST_F(CommandEditorTest, CommentLabelsNameTheTargetsElementsButNotAGroupsMembers)
{
    // Element indexes count from 0: register index 1 and threshold index 2 are the ones the record
    // 2B 99 F4 selects.
    SetElementComment(LiveModel(), kCommandEditorSegment, 7, CommentKind::kThresholdRegister, 1, 0, "Sun");
    SetElementComment(LiveModel(), kCommandEditorSegment, 7, CommentKind::kThreshold, 1, 2, "Bright");
    // Builds a step that collects the texts of the visible labels. It keeps a reference to the
    // vector, which must outlive the editor call. A label without text counts as an empty string,
    // so a placed but empty label is still seen.
    const auto readLabels = [](std::vector<std::string>& texts) {
        return [&texts](Fl_Window&) {
            for (const KIVLabel* label : CommandEditor().ui.commentLabels)
                if (label->visible())
                    texts.emplace_back(label->label() ? label->label() : "");
        };
    };
    std::vector<std::string> module;
    CommandRecord slot = EditorRecord("2B 99 F4");   // register 2, threshold 3
    EditSlot(7, slot, {readLabels(module), Click(LangText(239))});
    EXPECT_EQ(module, (std::vector<std::string>{"Sun", "Bright"}));

    std::vector<std::string> group;
    ModalRobot robot({Click("T238"), readLabels(group), Click(LangText(239))});
    // Group 7 shares its number with module M7, so a lookup that ignored the group flag would show
    // Sun and Bright here.
    ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, 7, true, "", kSlotFlags, slot, &slot);
    EXPECT_EQ(group, (std::vector<std::string>{"", ""})) << "placed for a group too, without the module's comments";
}

// Has no fixture, so it starts the user interface itself. The editor state and inputs it changes
// are global and are set before each check that depends on them.
TEST(CommandPanelKit, SharedValuesSnapAndToggle)
{
    StartUi(kLightTheme);
    Fl_Window window(300, 200);
    auto* input = new Fl_Input(10, 10, 80, 18);
    auto* row = new Fl_Group(10, 40, 200, 100);
    auto* first = new Fl_Check_Button(10, 40, 40, 16);
    auto* second = new Fl_Check_Button(10, 60, 40, 16);
    auto* toggle = new Fl_Button(10, 80, 100, 18);
    // FLTK adds new widgets to the open group. Ending the row closes that group, and the toggle
    // button lies in it beside the check buttons, which matters because the toggle function
    // receives nothing but the button.
    row->end();
    window.end();

    // In fifty-step mode a percentage falls to the even value below, so 33.3 becomes 32; otherwise
    // the fraction is dropped and 33 remains.
    for (const auto& [fiftySteps, stored] : {std::pair{true, 32.0f}, std::pair{false, 33.0f}}) {
        CommandEditor().fiftySteps = fiftySteps;
        input->value("33.3");
        StoreEditorInputValue(*input, kPercentInput);
        EXPECT_FLOAT_EQ(EditorInputs().percentage, stored) << fiftySteps;
    }
    input->value("");
    // A value other than 0 is stored first, so the check below proves that the empty text
    // overwrote it.
    EditorInputs().rampSeconds = 7;
    StoreEditorInputValue(*input, kRampTimeInput);
    EXPECT_FLOAT_EQ(EditorInputs().rampSeconds, 0.0f) << "an empty ramp time is 0 s";
    EXPECT_STREQ(input->value(), "") << "the input keeps its text";

    std::int64_t ms = 945;
    int range = -1, steps = -1;
    // All three arguments are outputs: 945 ms moves to the time of code 32, which splits into
    // range 1 and step 0.
    EXPECT_TRUE(SnapToTimeCode(ms, range, steps));
    EXPECT_EQ(ms, GetTimeCodeValue(32));
    EXPECT_EQ(range, 1);
    EXPECT_EQ(steps, 0);

    // A mixed state is the interesting case: one clear button is enough to set both, and the next
    // press, with both set, clears them.
    second->value(1);
    ToggleAllCheckButtons(toggle, nullptr);
    EXPECT_EQ(first->value() + second->value(), 2) << "the first was clear: all set";
    ToggleAllCheckButtons(toggle, nullptr);
    EXPECT_EQ(first->value() + second->value(), 0);
}

TEST(CommentLabelPlaces, FollowTheTargetsElements)
{
    const ModuleIdentity twoOutputs = MakeTestIdentity(11, 0x100101);
    // Two outputs are the basis for the pairs of places below, so this is checked first.
    EXPECT_EQ(twoOutputs.GetOutputCount(), 2);
    EXPECT_EQ(CommentLabelPlaces(Cat::kOutput, 9, twoOutputs),
              (std::vector<CommentLabelPlace>{{0, 370, 150}, {1, 370, 184}}));
    EXPECT_EQ(CommentLabelPlaces(Cat::kOutput, 0, twoOutputs),
              (std::vector<CommentLabelPlace>{{0, 145, 88}, {1, 145, 104}}));
    // Some choices within a family have no labels at all; the result is then an empty list and not
    // a default place.
    EXPECT_TRUE(CommentLabelPlaces(Cat::kOutput, 8, twoOutputs).empty());
    EXPECT_EQ(CommentLabelPlaces(Cat::kDynamicGroup, 0, twoOutputs), (std::vector<CommentLabelPlace>{{0, 220, 96}}));
    EXPECT_TRUE(CommentLabelPlaces(Cat::kDynamicGroup, 1, twoOutputs).empty());
    EXPECT_EQ(CommentLabelPlaces(Cat::kStatusCommand, 3, twoOutputs),
              (std::vector<CommentLabelPlace>{{0, 310, 65}, {1, 140, 103}, {2, 140, 127}}));
    EXPECT_EQ(CommentLabelPlaces(Cat::kLightScene, 2, twoOutputs), (std::vector<CommentLabelPlace>{{0, 260, 97}}));
}

}  // namespace
