// actuatorpaneltests.cpp — the actuator panels of the command editor reached through the program's installation: records shown and written back, typed settings encoded, and the note that holds OK.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/rampcodes.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/modelcomponents.h"
#include "database/moduleareas.h"
#include "database/moduledata.h"
#include "database/moduleitem.h"
#include "database/codecs/actuatorcodec.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/commandeditor/commandeditorrecord.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/kit/inputchecks.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"

namespace {

namespace Cat = CommandCategory;

constexpr int kActuatorSegment = kCommandEditorSegment;
// The two targets differ in their config word alone, so the same percentage gives different bytes:
// 100 % is 200 (C8) for this one and 50 (32) for the other.
constexpr int kTwoHundredStepTarget = 7;
constexpr int kFiftyStepTarget = 9;
constexpr std::int32_t kActuatorFirmware = 0x200101;


// Text with fewer than three bytes makes at() throw, so a mistyped record stops the test instead
// of passing as a shorter command; bytes after the third are ignored.
CommandRecord PanelRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// Looks the panel up again at each call. A step may change the category or mode and have the panel
// rebuilt, so a reference kept from before such a change must not be used afterwards.
Fl_Group& Panel()
{
    return *CommandEditor().ui.panel;
}

// Addresses a widget by its position in the panel, and what sits at a position depends on the
// category and mode shown. A step must therefore make those choices before it touches the later
// children; the index is not checked here.
Fl_Widget& Child(int n)
{
    return *Panel().child(n);
}

// The cast is unchecked: the caller must know that this position holds a group, such as a row of
// radio buttons.
Fl_Group& GroupChild(int n)
{
    return static_cast<Fl_Group&>(Child(n));
}

// Copies the text, because FLTK returns a pointer into the field's own buffer, which does not
// outlast a later edit or the closing of the editor.
std::string TextOf(Fl_Widget& input)
{
    return static_cast<Fl_Input&>(input).value();
}

bool IsSet(Fl_Widget& button)
{
    return static_cast<Fl_Button&>(button).value() != 0;
}

// Setting a value in code does not run an FLTK callback, so it is called by hand. Without it the
// panel would not learn of the change or update the controls that depend on it.
void SetAndRun(Fl_Widget& button, bool set)
{
    static_cast<Fl_Button&>(button).value(set ? 1 : 0);
    button.do_callback();
}

// Replaces the whole text at once and then reports it. No key events are involved, so checks made
// while typing are passed over; tests of those use TypeText instead.
void Type(Fl_Widget& input, const char* text)
{
    static_cast<Fl_Input&>(input).value(text);
    input.do_callback();
}

// Selects by position in the list, whereas SelectValue goes by the value an item stands for. The
// two differ as soon as a panel leaves out or reorders items.
void SelectItem(Fl_Widget& choice, int index)
{
    static_cast<Fl_Choice&>(choice).value(index);
    choice.do_callback();
}

void SelectValue(Fl_Widget& choice, int value)
{
    auto& indexChoice = static_cast<KIVIndexChoice&>(choice);
    indexChoice.SelectValue(value);
    // A value the panel does not offer ends the helper here, before the callback. The ASSERT
    // returns from this function alone, so the calling step still goes on.
    ASSERT_EQ(indexChoice.GetSelectedValue(), value);
    choice.do_callback();
}

ModalRobot::Step Choose(int category)
{
    // The editor is looked up when the step runs, not when it is made, because the steps are put
    // together before the editor is open.
    return [category](Fl_Window&) { SelectValue(*CommandEditor().ui.categories, category); };
}

// Holds only while the output panel is shown, where the first child is the mode choice.
int SelectedOutputModeItem()
{
    return static_cast<KIVIndexChoice&>(Child(0)).GetSelectedValue();
}

// The category-1 output check buttons A1-A4 as a mask.
int CheckedOutputs()
{
    int mask = 0;
    // Child 0 is the mode choice, so A1 is child 1 and gives bit 0; A1 and A3 checked give 0b0101.
    for (int i = 0; i < 4; ++i)
        mask |= IsSet(Child(1 + i)) ? 1 << i : 0;
    return mask;
}

void ChooseOutputs(int mask)
{
    // Clears the unwanted outputs as well as setting the wanted ones, since the panel may open
    // with a choice left from an earlier use. Each button's callback runs in turn, so the panel
    // passes through the sets in between.
    for (int i = 0; i < 4; ++i)
        SetAndRun(Child(1 + i), ((mask >> i) & 1) != 0);
}

// The colour chooser of the colour mode, after the four output check buttons and its title.
Fl_Color_Chooser& Chooser()
{
    return static_cast<Fl_Color_Chooser&>(Child(6));
}

// Switches the chooser's display as its own mode choice does; the panel rebuilds.
void ChooseColourDisplay(int mode)
{
    // As with the other widgets, changing the mode in code is silent, and the callback below is
    // what starts the rebuild. Widgets fetched before this call must be fetched again.
    Chooser().mode(mode);
    Chooser().do_callback();
}

// Runs the real editor modally over a live model with three known modules. Each helper first gives
// a ModalRobot its list of steps and then opens the editor, whose modal loop lets the steps act on
// the windows. Robot.Done() is checked afterwards, because a step that did not run would leave its
// expectations untested. M5 is the source in these helpers; the target decides the step scale.
class ActuatorPanelTest : public CommandEditorFixture {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        AddKnownModule(LiveModel(), kActuatorSegment, 5, 11, kActuatorFirmware);
        AddKnownModule(LiveModel(), kActuatorSegment, kTwoHundredStepTarget, 11, kActuatorFirmware);
        AddKnownModule(LiveModel(), kActuatorSegment, kFiftyStepTarget, 11, kActuatorFirmware);
        // A config word of 0 gives the 200-step scale and kStepModeBit the 50-step one; the
        // expected bytes in the tests rest on this.
        SetConfigWord(LiveModel(), kActuatorSegment, kTwoHundredStepTarget, 0);
        SetConfigWord(LiveModel(), kActuatorSegment, kFiftyStepTarget, kStepModeBit);
    }

    // The editor as a module view opens it: M5's slot addressed to the target; OK at the end.
    std::string Accepted(int target, std::string_view record, std::vector<ModalRobot::Step> steps)
    {
        // The slot is both the record the editor starts from and the place where OK stores its
        // result, so after acceptance it holds what the panel encoded.
        CommandRecord slot = PanelRecord(record);
        steps.push_back([](Fl_Window& editor) {
            // The note would answer OK with a message box; the test fails instead of waiting on it.
            ASSERT_FALSE(UnavailableNoteShown()) << "the panel refuses OK";
            FindByLabel(editor, "OK")->do_callback();
        });
        // The robot must exist before the editor opens, since ShowCommandEditor does not return
        // until the editor has been closed.
        ModalRobot robot(std::move(steps));
        const bool accepted = ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, target, false, "T1447",
                                                CommandEditorFlag::kSlotMode, slot, &slot);
        EXPECT_TRUE(robot.Done());
        // The word for a cancelled editor can match no hex text, so an unexpected cancel shows up
        // plainly in the comparison.
        return accepted ? HexText(slot) : "cancelled";
    }

    // The record shown and checked; ESC ends the editor.
    void ExpectShown(int target, std::string_view record, const std::function<void()>& check)
    {
        // For records that are to be looked at but not written back. The editor must report that
        // nothing was accepted.
        CommandRecord slot = PanelRecord(record);
        ModalRobot robot({[&](Fl_Window&) { check(); }, Click(LangText(239))});
        EXPECT_FALSE(ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, target, false, "T1447",
                                       CommandEditorFlag::kSlotMode, slot, &slot));
        EXPECT_TRUE(robot.Done());
    }

    // The record shown, checked, and written back unchanged by OK.
    void ExpectRoundTrip(int target, std::string_view record, const std::function<void()>& check)
    {
        SCOPED_TRACE(std::string(record) + " for M" + std::to_string(target));
        int category = -2;
        EXPECT_EQ(Accepted(target, record,
                           {[&](Fl_Window&) {
                               // Read while the editor is open, as its widgets are not to be used
                               // after it closes.
                               category = CommandEditor().ui.categories->GetSelectedValue();
                               check();
                           }}),
                  record);
        // An unrecognised record could come back unchanged without any panel having understood it,
        // so the bytes alone do not prove a round trip.
        EXPECT_NE(category, Cat::kNone);
    }

    // The panel refuses OK with its note at the place given, and stays open until ESC.
    void ExpectRefused(int target, std::vector<ModalRobot::Step> steps, int noteX, int noteY)
    {
        bool noteAtPlace = false;
        bool boxShown = false;
        // Both findings are noted in flags and checked after the editor has closed. Position and
        // visibility are read before OK is pressed, so the note must be there without OK having
        // called it up.
        steps.push_back([&](Fl_Window& editor) {
            const KIVLabel* note = CommandEditor().ui.unavailableNote;
            noteAtPlace = UnavailableNoteShown() && note->x() == noteX && note->y() == noteY;
            FindByLabel(editor, "OK")->do_callback();
        });
        // This step receives the message box that OK brought up, not the editor. Its own OK must
        // be pressed before the next step can reach the editor again.
        steps.push_back([&](Fl_Window& box) {
            boxShown = FindByLabel(box, "T1257") != nullptr;
            FindByLabel(box, "OK")->do_callback();
        });
        // Finding the cancel button here shows that the refused OK left the editor open.
        steps.push_back(Click(LangText(239)));
        CommandRecord slot = kEmptyCommandRecord;
        ModalRobot robot(std::move(steps));
        EXPECT_FALSE(ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, target, false, "T1447",
                                       CommandEditorFlag::kSlotMode, slot, &slot));
        EXPECT_TRUE(robot.Done());
        EXPECT_TRUE(noteAtPlace);
        EXPECT_TRUE(boxShown);
    }
};

}  // namespace

// Reads stored bytes into the output panel and back. The first byte and the outputs go together:
// 04 is A1 alone, 05 is A2 alone and 01 begins the forms for several outputs. For one output the
// second byte is a level or a special code, and the third a time or a further value.
TEST_F(ActuatorPanelTest, OutputRecordsShowTheirModeOutputsAndTimes)
{
    const int t200 = kTwoHundredStepTarget;
    ExpectRoundTrip(t200, "04 00 1E", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 0);
        EXPECT_EQ(CheckedOutputs(), 0b0001);
        EXPECT_EQ(TextOf(Child(5)), FormatRampTime(0x1E));
    });
    // C8 is 200, the full level of this target, so the panel shows mode 1, on, rather than a
    // brightness of 100 %. The same holds for 32, which is 50, on the 50-step target below.
    ExpectRoundTrip(t200, "05 C8 0A", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 1);
        EXPECT_EQ(CheckedOutputs(), 0b0010);
    });
    ExpectRoundTrip(kFiftyStepTarget, "05 32 0A", [] { EXPECT_EQ(SelectedOutputModeItem(), 1); });
    ExpectRoundTrip(t200, "01 FA FF", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 0);
        EXPECT_EQ(CheckedOutputs(), 0b1111);
        EXPECT_FALSE(IsSet(Child(6))) << "no ramp for all four";
        EXPECT_FALSE(Child(5).active());
        EXPECT_EQ(TextOf(Child(5)), "");
    });
    ExpectRoundTrip(t200, "01 00 00", [] {
        EXPECT_EQ(CheckedOutputs(), 0b0011);
        EXPECT_TRUE(IsSet(Child(6)));
        EXPECT_EQ(TextOf(Child(5)), "0.5");
    });
    // The pair form has no time byte of its own: 00 00 above shows a ramp of 0.5 and FC FC shows
    // 0.0, so the code used in the two level bytes also tells the ramp.
    ExpectRoundTrip(t200, "01 FC FC", [] { EXPECT_EQ(TextOf(Child(5)), "0.0"); });
    ExpectRoundTrip(t200, "04 FE 7F", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 7);
        EXPECT_EQ(TextOf(Child(5)), "2400");
        EXPECT_EQ(static_cast<Fl_Choice&>(Child(6)).value(), 0);
    });
    ExpectRoundTrip(t200, "04 E1 1E", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 6);
        EXPECT_EQ(TextOf(Child(6)), "50");
    });
    // In the pair form each output has its own level: 0A is 10 of 200 steps, which is 5.0 %, and
    // 14 is 20 of 200, which is 10.0 %.
    ExpectRoundTrip(t200, "01 0A 14", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 3);
        EXPECT_EQ(TextOf(Child(5)), "5.0");
        EXPECT_EQ(TextOf(Child(6)), "10.0");
    });
    ExpectRoundTrip(t200, "01 F6 02", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 8);
        EXPECT_TRUE(IsSet(Child(3)));
    });
    ExpectRoundTrip(t200, "01 F7 AF", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 10);
        EXPECT_EQ(CheckedOutputs(), 0b0101);
    });

    // Written back by OK, the defaults would not give these bytes, so the record is only shown
    // here.
    ExpectShown(kFiftyStepTarget, "05 C8 0A", [] {
        EXPECT_EQ(SelectedOutputModeItem(), 0) << "200 is no level of a 50-step target: the panel keeps its defaults";
    });
}

// Starts from FF FF FF, lets steps fill in a panel and compares the bytes OK stores. The panels
// keep some choices between uses, so a case sets what its result depends on and does not rely on
// the order of the list.
TEST_F(ActuatorPanelTest, TypedOutputSettingsEncode)
{
    struct Case {
        const char* name;
        int target;
        std::vector<ModalRobot::Step> steps;
        const char* accepted;
    };
    const std::vector<Case> cases{
        {"flicker A3, second speed, 50 %, count 5", kTwoHundredStepTarget,
         {Choose(Cat::kFlicker), [](Fl_Window&) {
              // Radio indexes count from 0, so 2 is A3 and the 1s below are the second speed and
              // 50 %.
              CheckRadioButton(GroupChild(0), 2);
              CheckRadioButton(GroupChild(1), 1);
              CheckRadioButton(GroupChild(2), 1);
              Type(Child(3), "5");
          }},
         "03 65 FD"},
        {"relative A2, second direction, 12.5", kTwoHundredStepTarget,
         {Choose(Cat::kRelativeDim), [](Fl_Window&) {
              CheckRadioButton(GroupChild(0), 1);
              CheckRadioButton(GroupChild(1), 1);
              // 12.5 % of 200 steps is 25, which is the 19 in the second byte. The direction is in
              // the third byte: FB for the second, FC for the first.
              Type(Child(2), "12.5");
          }},
         "05 19 FB"},
        {"timer on A1 for 2400 s", kTwoHundredStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 7);
              ChooseOutputs(0b0001);
              Type(Child(5), "2400");
          }},
         "04 FE 7F"},
        {"timer of 2000 s never spills into the minutes bit", kTwoHundredStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 7);
              ChooseOutputs(0b0001);
              // Gives the same 7F as 2400 s. 7F is the highest value below the top bit, and one
              // more would turn the time into one in minutes.
              Type(Child(5), "2000");
          }},
         "04 FE 7F"},
        {"level 30 % on A4 at 50 steps", kFiftyStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 3);
              ChooseOutputs(0b1000);
              // An empty ramp field encodes as 00, and the level is counted on the target's own
              // scale: 30 % of 50 steps is 15, or 0F.
              Type(Child(5), "");
              Type(Child(6), "30");
          }},
         "23 0F 00"},
        {"colour on A2 shown as HSV sends the saturation", kTwoHundredStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 9);
              ChooseOutputs(0b0010);
              ChooseColourDisplay(3);
              // The display decides which parts of the colour the outputs carry. For 1.0, 0.5, 0.5
              // the saturation is (1.0 - 0.5) / 1.0 = 0.5; A2 stands for the second part, so it
              // gets 100 of 200 steps, or 64.
              Chooser().rgb(1.0, 0.5, 0.5);
          }},
         "05 64 01"},
        {"colour on A2 shown as bytes sends the green part", kTwoHundredStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 9);
              ChooseOutputs(0b0010);
              Chooser().rgb(1.0, 0.25, 0.5);
              // The colour is set before the display changes, so this case also needs the colour
              // to outlast the rebuild. The green part, 0.25 of 200 steps, is 50, or 32.
              ChooseColourDisplay(1);
              EXPECT_EQ(Child(1).y(), 150) << "A1 moves to the red row";
          }},
         "05 32 01"},
        {"all four on with the ramp switched off", kTwoHundredStepTarget,
         {Choose(Cat::kOutput), [](Fl_Window&) {
              SelectValue(Child(0), 1);
              ChooseOutputs(0b1111);
              // Comes after the outputs are chosen, because child 6 is the ramp check button only
              // in this layout. Switching it off puts FF in the third byte.
              SetAndRun(Child(6), false);
          }},
         "01 F8 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accepted(c.target, "FF FF FF", c.steps), c.accepted);
    }
    ExpectRoundTrip(kTwoHundredStepTarget, "03 65 FD", [] {
        EXPECT_EQ(GetCheckedRadioIndex(GroupChild(0)), 2);
        EXPECT_EQ(GetCheckedRadioIndex(GroupChild(2)), 1);
        EXPECT_EQ(TextOf(Child(3)), "5");
    });
    // Here the first direction is read back, with C8, 200 steps, shown as 100.0.
    ExpectRoundTrip(kTwoHundredStepTarget, "05 C8 FC", [] {
        EXPECT_EQ(GetCheckedRadioIndex(GroupChild(1)), 0);
        EXPECT_EQ(TextOf(Child(2)), "100.0");
    });
}

TEST_F(ActuatorPanelTest, OutputSetsTheModeCannotTakeHoldOk)
{
    // The step captures mode and mask by value, since it runs long after this lambda has returned.
    const auto outputs = [](int mode, int mask) {
        return std::vector<ModalRobot::Step>{Choose(Cat::kOutput), [=](Fl_Window&) {
                                                 SelectValue(Child(0), mode);
                                                 ChooseOutputs(mask);
                                             }};
    };
    // No output at all, all four in mode 4 and three in the colour mode are each refused. The
    // colour mode has its note at another place, so the position is part of what is expected.
    ExpectRefused(kTwoHundredStepTarget, outputs(0, 0), 90, 168);
    ExpectRefused(kTwoHundredStepTarget, outputs(4, 0b1111), 90, 168);
    ExpectRefused(kTwoHundredStepTarget, outputs(9, 0b0111), 100, 320);
}

TEST_F(ActuatorPanelTest, BrightnessBeyondAHundredIsRefusedAsItIsTyped)
{
    std::string shown;
    const auto typeInto = [](int child, const char* text) {
        return [=](Fl_Window& editor) {
            // The field is emptied first and then given the focus, so the key events go to it and
            // the typed characters make up the whole text. Using Type here would not exercise the
            // refusal of single characters.
            static_cast<Fl_Input&>(Child(child)).value("");
            Child(child).take_focus();
            TypeText(&editor, text);
        };
    };
    const auto level = [](int mask) {
        return [=](Fl_Window&) {
            SelectValue(Child(0), OutputMode::kLevel);
            // With all four outputs the brightness field becomes child 5, where the ramp field is
            // for a single output. The outputs must therefore be chosen before either field is
            // typed into.
            ChooseOutputs(mask);
        };
    };
    // 1 and 15 are taken, but 150 would pass 100, so the field stays at 15: 30 of 200 steps, or
    // 1E. A ramp of 1 second gives 04.
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kOutput), level(0b0001), typeInto(5, "1"), typeInto(6, "150"),
                        [&](Fl_Window&) { shown = TextOf(Child(6)); }}),
              "04 1E 04");
    EXPECT_EQ(shown, "15") << "the last 0 is refused";
    // 101 is cut to 10 in the same way: 20 of 200 steps, or 14.
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kOutput), level(0b1111), typeInto(5, "101"),
                        [&](Fl_Window&) { shown = TextOf(Child(5)); }}),
              "01 F9 14");
    EXPECT_EQ(shown, "10") << "all four take no more than 100 % either";
}

TEST_F(ActuatorPanelTest, ARampTimeTheCommandCannotHoldIsSaidAndShownBeforeOk)
{
    bool told = false;
    std::string shown;
    std::uint8_t twoSeconds = 0;
    std::string two = "2";
    // The code for 2 seconds comes from ParseRampTimeText, so the expectations below do not repeat
    // it as a number.
    ASSERT_TRUE(ParseRampTimeText(two, twoSeconds));
    const auto offWithRamp = [](const char* ramp) {
        return [=](Fl_Window&) {
            SelectValue(Child(0), OutputMode::kOff);
            ChooseOutputs(0b0001);
            Type(Child(5), ramp);
        };
    };
    CommandRecord slot = kEmptyCommandRecord;
    // The first OK brings the message and stores nothing yet; the field then shows the time that
    // can be held. Only the second OK closes the editor, so the user sees the changed value before
    // it is stored.
    ModalRobot robot({Choose(Cat::kOutput), offWithRamp("2.5"), Click("OK"), OkSeeing("T2687", told),
                      [&](Fl_Window& editor) {
                          shown = TextOf(Child(5));
                          FindByLabel(editor, "OK")->do_callback();
                      }});
    EXPECT_TRUE(ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, kTwoHundredStepTarget, false, "T1447",
                                  CommandEditorFlag::kSlotMode, slot, &slot));
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(told);
    EXPECT_EQ(shown, FormatRampTime(twoSeconds)) << "the field shows what OK then stores";
    EXPECT_EQ(slot[2], twoSeconds);

    // A comma serves as the decimal sign too. Half a second gives 02 and a quarter gives 01.
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF", {Choose(Cat::kOutput), offWithRamp("0,5")}), "04 00 02")
        << "a time the command holds goes through";
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF", {Choose(Cat::kOutput), offWithRamp("0.25")}), "04 00 01");
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kOutput), [&](Fl_Window&) {
                            // Read before anything in the panel is touched, so it is the text
                            // remembered from the call just before. That order matters: another
                            // accepted ramp in between would change the expected text and byte.
                            shown = TextOf(Child(5));
                            SelectValue(Child(0), OutputMode::kOff);
                            ChooseOutputs(0b0001);
                        }}),
              "04 00 01")
        << "the next use shows the remembered quarter second as it was typed, and takes it";
    EXPECT_EQ(shown, "0.25");

    // Cleared because the flag is still true from the first part and would hide a missing message.
    told = false;
    // With the program as source, the button T1447 sends instead of storing. After the message the
    // editor is cancelled, so an entry in the queue could only come from a send that should have
    // been held back.
    ModalRobot sending({Choose(Cat::kOutput), offWithRamp("2.5"), Click("T1447"), OkSeeing("T2687", told),
                        Click(LangText(239))});
    CommandRecord output{};
    ShowCommandEditor(kActuatorSegment, kTwoHundredStepTarget, kActuatorSegment, kTwoHundredStepTarget, false, "T1772",
                      CommandEditorFlag::kProgramSource, output, nullptr);
    EXPECT_TRUE(sending.Done());
    EXPECT_TRUE(told);
    EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty()) << "nor is it sent";
}

TEST_F(ActuatorPanelTest, LightScenesEncodeEveryFormAndReadBack)
{
    // Names the child positions of the scene panel, which the steps and the checks below share.
    enum { kModes = 0, kScenes = 1, kTargets = 2, kSet = 3, kRamp = 4, kNoRamp = 5 };
    struct Case {
        const char* record;
        std::function<void()> type;
    };
    const Case cases[] = {
        {"10 32 06", [] {
             // In this form the second byte holds the outputs in its upper half and the scene in
             // its lower half: outputs 0 and 1 give 10 + 20 and scene item 2 gives 2, together 32.
             // The ramp of 2 seconds is the 06.
             SetAndRun(*GroupChild(kSet).child(0), true);
             SetAndRun(*GroupChild(kSet).child(1), true);
             SelectItem(Child(kScenes), 2);
             Type(Child(kRamp), "2");
         }},
        {"10 90 FF", [] {
             // Mode 1 adds 80 to the byte, so output 0 and scene item 0 give 90. Having no ramp is
             // FF in the third byte.
             SelectValue(Child(kModes), 1);
             SetAndRun(*GroupChild(kSet).child(0), true);
             SetAndRun(Child(kNoRamp), true);
         }},
        {"10 04 81", [] {
             // The relay form moves the set into the third byte, one bit for each button: buttons
             // 0 and 7 give 81. The second byte then holds the scene alone.
             CheckRadioButton(GroupChild(kTargets), 1);
             SetAndRun(*GroupChild(kSet).child(0), true);
             SetAndRun(*GroupChild(kSet).child(7), true);
             SelectItem(Child(kScenes), 4);
         }},
        {"10 FF 09", [] {
             // Mode 2 fills the second byte with FF and puts the scene item in the third, so no
             // output has to be chosen.
             SelectValue(Child(kModes), 2);
             SelectItem(Child(kScenes), 9);
         }},
        {"10 1F 00", [] {
             SetAndRun(*GroupChild(kSet).child(0), true);
             // Item 10 is coded as F rather than as its own number. With output 0 that makes 1F,
             // and the empty ramp gives 00.
             SelectItem(Child(kScenes), 10);
             Type(Child(kRamp), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF", {Choose(Cat::kLightScene), [&](Fl_Window&) { c.type(); }}),
                  c.record);
        ExpectRoundTrip(kTwoHundredStepTarget, c.record, [] {});
    }
    ExpectRoundTrip(kTwoHundredStepTarget, "10 90 FF", [] {
        EXPECT_EQ(static_cast<KIVIndexChoice&>(Child(kModes)).GetSelectedValue(), 1);
        EXPECT_FALSE(GroupChild(kTargets).child(1)->active()) << "mode 1 has no relays form";
        EXPECT_TRUE(IsSet(*GroupChild(kSet).child(0)));
        EXPECT_TRUE(IsSet(Child(kNoRamp)));
        EXPECT_FALSE(Child(kRamp).active());
    });
    ExpectRoundTrip(kTwoHundredStepTarget, "10 1F 05", [] {
        EXPECT_EQ(static_cast<Fl_Choice&>(Child(kScenes)).value(), 10);
        EXPECT_EQ(TextOf(Child(kRamp)), FormatRampTime(5));
    });
    // The item index counts from 0 while the text counts from 1, so index 3 reads 4.
    ExpectRoundTrip(kTwoHundredStepTarget, "10 FF 03", [] {
        EXPECT_EQ(static_cast<Fl_Choice&>(Child(kScenes)).value(), 3);
        EXPECT_STREQ(static_cast<Fl_Choice&>(Child(kScenes)).text(), "T1336 4");
    });
    // Choosing the category alone leaves the set empty, and without an output the panel must
    // refuse.
    ExpectRefused(kTwoHundredStepTarget, {Choose(Cat::kLightScene)}, 90, 224);
}

TEST_F(ActuatorPanelTest, TheThirdSceneOutputFollowsTheTargetsFirmware)
{
    struct Case {
        std::int32_t firmware;
        const char* label;
        bool active;
    };
    // The versions lie on both sides of two limits: from 160100 to 160101 the label gains the
    // fourth output, and from 100600 to 100601 the third output becomes usable.
    const Case cases[] = {
        {0x160101, "T275 3/4", true},
        {0x160100, "T275 3", true},
        {0x100601, "T275 3", true},
        {0x100600, "T275 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + std::to_string(c.firmware));
        // The same module number is entered again with another firmware in each round, before the
        // editor opens and reads it.
        AddKnownModule(LiveModel(), kActuatorSegment, 11, 11, c.firmware);
        std::string label;
        bool active = false;
        std::string scene;
        // The result is of no interest here. Label, state and scene text are copied inside the
        // step, while the widgets still exist.
        Accepted(11, "10 10 00", {[&](Fl_Window&) {
                     Fl_Widget& third = *GroupChild(3).child(2);
                     label = third.label();
                     active = third.active() != 0;
                     scene = static_cast<Fl_Choice&>(Child(1)).text(0);
                 }});
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(active, c.active);
        EXPECT_EQ(scene, "T1337 1");
    }
}

TEST_F(ActuatorPanelTest, MotorCommandsOfEverySubMode)
{
    enum { kModes = 0 };
    // Selects the form within the motor panel. It must come after the category and before the
    // fields, because each form has its own children at the same positions.
    const auto subMode = [](int n) { return [n](Fl_Window&) { CheckRadioButton(GroupChild(kModes), n); }; };
    struct Case {
        const char* name;
        int target;
        std::vector<ModalRobot::Step> steps;
        const char* accepted;
    };
    const std::vector<Case> cases{
        {"motor 1 down, motor 3 group", kTwoHundredStepTarget,
         {Choose(Cat::kMotor), subMode(0), [](Fl_Window&) {
              // Each motor has two relay bits. Motor 1 down uses both its bits, 03, with 02 set;
              // motor 3 in group uses 10 with 10 set. Together that makes 13 for the relays
              // concerned and 12 for their states.
              SelectItem(Child(1), 2);
              SelectItem(Child(3), 4);
          }},
         "13 13 12"},
        {"M1+2 as relay pairs", kTwoHundredStepTarget,
         {Choose(Cat::kMotor), subMode(2), [](Fl_Window&) {
              // One choice drives both motors alike, so the bits of motor 1 down appear twice: 0F
              // for the four relays concerned and 0A for their states.
              SelectValue(Child(1), 3);
              SelectValue(Child(2), 2);
          }},
         "13 0F 0A"},
        {"M3 position 102", kTwoHundredStepTarget,
         {Choose(Cat::kMotor), subMode(2), [](Fl_Window&) {
              SelectValue(Child(1), 5);
              SelectValue(Child(2), 5);
              // The position is sent halved: 102 becomes 51, or 33, and is doubled again when read
              // back.
              Type(Child(3), "102");
          }},
         "1A 15 33"},
        {"all motors to the end", kTwoHundredStepTarget,
         {Choose(Cat::kMotor), subMode(2), [](Fl_Window&) {
              SelectValue(Child(1), 4);
              SelectValue(Child(2), 7);
          }},
         "1A 94 00"},
        {"motors 1 and 2, function 3", kTwoHundredStepTarget,
         {Choose(Cat::kMotor), subMode(3), [](Fl_Window&) {
              SetAndRun(Child(1), true);
              SetAndRun(Child(2), true);
              SelectValue(Child(5), 3);
              // Both values share the last byte in tens, one in each half: 55 becomes 5 and 100
              // becomes A. The units of 55 are lost, so the record reads back as 50.
              Type(Child(6), "55");
              Type(Child(7), "100");
          }},
         "24 33 5A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accepted(c.target, "FF FF FF", c.steps), c.accepted);
    }
    // Run times of different length end in different codes: the first two share E9, and 30000 ms
    // goes over to EE.
    for (const auto& [ms, record] : {std::pair{"1000", "04 E9 06"}, {"2500", "04 E9 09"}, {"30000", "04 EE 20"}}) {
        SCOPED_TRACE(ms);
        // The initialised capture copies the text pointer, as a structured binding cannot be
        // captured by its plain name before C++20.
        EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                           {Choose(Cat::kMotor), subMode(1), [ms = ms](Fl_Window&) {
                                SelectValue(Child(1), kMotorRunAction);
                                Type(Child(3), ms);
                            }}),
                  record);
    }
    // A run without a time is refused, as no duration could be encoded.
    ExpectRefused(kTwoHundredStepTarget,
                  {Choose(Cat::kMotor), subMode(1), [](Fl_Window&) {
                       SelectValue(Child(1), kMotorRunAction);
                       Type(Child(3), "");
                   }},
                  90, 264);
    // Every pair at "---" moves no motor: those bytes read back as a relay command switching nothing.
    ExpectRefused(kTwoHundredStepTarget, {Choose(Cat::kMotor), subMode(0)}, 90, 264);

    ExpectRoundTrip(kTwoHundredStepTarget, "1A 15 33", [] {
        EXPECT_EQ(static_cast<KIVIndexChoice&>(Child(2)).GetSelectedValue(), kShutterPositionAction);
        EXPECT_EQ(TextOf(Child(3)), "102");
    });
    ExpectRoundTrip(kTwoHundredStepTarget, "1A 94 00",
                    [] { EXPECT_EQ(static_cast<KIVIndexChoice&>(Child(2)).GetSelectedValue(), 7); });
    ExpectRoundTrip(kTwoHundredStepTarget, "24 33 5A", [] {
        EXPECT_EQ(TextOf(Child(6)), "50");
        EXPECT_EQ(TextOf(Child(7)), "100");
    });
    ExpectRoundTrip(kTwoHundredStepTarget, "01 E4 00",
                    [] { EXPECT_EQ(static_cast<KIVIndexChoice&>(Child(1)).GetSelectedValue(), 1); });

    // The source's port settings also decide how a relay record is read. Once M5 is set up to
    // drive motors with its relays, bytes of the relay command open in the motor panel. This must
    // come after the cases above, which expect M5 as SetUp left it.
    PPortRecord pport{};
    pport.relayPart = 1;
    pport.shutterMode1To4 = 1;
    ModuleData& source = *LiveModel().GetModuleUnlocked(kActuatorSegment, 5);
    source.items[Item::kPPort].MarkEdited(false);
    source.SetPPortConfig(pport);
    ExpectRoundTrip(kTwoHundredStepTarget, "13 13 12", [] {
        EXPECT_EQ(GetCheckedRadioIndex(GroupChild(0)), 0) << "the source drives motors with its relays";
        // Undoes the encoding of the first case: motor 1 at item 2, motor 3 at item 4, and motors
        // 2 and 4 at item 0, as none of their bits are in 13.
        const int items[] = {2, 0, 4, 0};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(static_cast<Fl_Choice&>(Child(1 + k)).value(), items[k]);
    });

    AddKnownModule(LiveModel(), kActuatorSegment, 12, 25, kActuatorFirmware);
    EXPECT_EQ(Accepted(12, "FF FF FF",
                       {Choose(Cat::kMotor), subMode(3), [](Fl_Window&) {
                            EXPECT_FALSE(Child(1).visible()) << "a single-motor target hides the motor choice";
                            // The hidden button is set all the same, and the expected bytes are
                            // what a single-motor target then gets.
                            SetAndRun(Child(1), true);
                            Type(Child(6), "");
                        }}),
              "24 18 FF");
    // F in the half byte stands for an empty field, so it must read back as empty text and not as
    // a number.
    ExpectRoundTrip(12, "24 18 FF", [] { EXPECT_EQ(TextOf(Child(6)), ""); });
}

TEST_F(ActuatorPanelTest, RelayStatesMasksAndTimes)
{
    // The eight relay rows are children 9 to 16, so relay 0 is child 9 and relay 7 is child 16.
    const auto rowState = [](int relay) { return GetCheckedRadioIndex(GroupChild(9 + relay)); };
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kRelay), [](Fl_Window&) {
                            // The second byte marks the relays concerned and the third those in
                            // state 3: relays 0 and 7 give 81, and relay 7 alone gives 80. Rows
                            // left at state 0 appear in neither.
                            CheckRadioButton(GroupChild(9), 2);
                            CheckRadioButton(GroupChild(16), 3);
                        }}),
              "13 81 80");
    ExpectRoundTrip(kTwoHundredStepTarget, "13 81 80", [&] {
        EXPECT_EQ(rowState(0), 2);
        EXPECT_EQ(rowState(7), 3);
        for (int relay = 1; relay < 7; ++relay)
            EXPECT_EQ(rowState(relay), 0);
    });
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kRelay), [](Fl_Window&) {
                            CheckRadioButton(GroupChild(0), 1);
                            // In the second form the children from 9 on are single check buttons
                            // instead of radio rows. Buttons 9 and 11 are bits 0 and 2, which
                            // makes 05.
                            SetAndRun(Child(9), true);
                            SetAndRun(Child(11), true);
                        }}),
              "01 F4 05");
    ExpectRoundTrip(kTwoHundredStepTarget, "01 F4 05", [] {
        EXPECT_EQ(GetCheckedRadioIndex(GroupChild(0)), 1);
        EXPECT_TRUE(IsSet(Child(11)));
    });

    enum { kChecks = 0, kMinutes = 2, kSeconds = 3, kMillis = 4 };
    // Joins the three fields so that an empty field stays distinct from a zero.
    const auto fields = [] {
        return TextOf(Child(kMinutes)) + "|" + TextOf(Child(kSeconds)) + "|" + TextOf(Child(kMillis));
    };
    const auto step = [](const char* label) { FindByLabel(*CommandEditor().ui.window, label)->do_callback(); };
    std::vector<std::string> shown;
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kRelayTimer), [&](Fl_Window&) {
                            SetAndRun(*GroupChild(kChecks).child(0), true);
                            SetAndRun(*GroupChild(kChecks).child(1), true);
                            Type(Child(kSeconds), "1");
                            Type(Child(kMillis), "500");
                            // The arrows move by 60 ms: 1500 goes down to 1440, and two steps up
                            // give 1560. The step after the snapshot returns to 1500.
                            step("<");
                            shown.push_back(fields());
                            step(">");
                            step(">");
                            shown.push_back(fields());
                            step("<");
                            Type(Child(kSeconds), "");
                            Type(Child(kMillis), "");
                            // With the fields empty, one step down wraps round to the longest
                            // time, 4 minutes and 960 ms, and the step up after it returns to
                            // empty fields.
                            step("<");
                            shown.push_back(fields());
                            step(">");
                            shown.push_back(fields());
                            Type(Child(kSeconds), "1");
                            Type(Child(kMillis), "500");
                        }}),
              "14 29 03");
    EXPECT_EQ(shown, (std::vector<std::string>{"|1|440", "|1|560", "4||960", "||"}));
    // Reading back writes out the zero minutes that were left blank when typing.
    ExpectRoundTrip(kTwoHundredStepTarget, "14 29 03", [&] { EXPECT_EQ(fields(), "0|1|500"); });
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF",
                       {Choose(Cat::kRelayTimer), [](Fl_Window&) { Type(Child(kSeconds), "1.5"); }}),
              "14 29 00")
        << "a second's tenths are kept, not its whole second";
}

TEST_F(ActuatorPanelTest, RegulatorFunctionsAndValuesInTheSourcesUnit)
{
    // M5's variables: 1 a temperature (tenths), 2 a humidity, 8 a plain value.
    {
        auto lock = LiveModel().Lock();
        ModuleData& source = *LiveModel().GetModuleUnlocked(kActuatorSegment, 5);
        // The record is read, changed and stored as a whole, so the other variable settings of M5
        // stay as they were.
        VariablesRecord variables;
        source.GetVariables(variables);
        variables.item6 = {13, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(source.SetVariables(variables));
    }
    SetConfigWord(LiveModel(), kActuatorSegment, 5, 0);
    // Sets which variable regulators 1 and 2 read, counted from 0: 0 is variable 1 and 7 is
    // variable 8. The panel takes the unit and scale of a value from this source, so the same text
    // encodes differently after a call.
    const auto regulatorSources = [](std::uint8_t first, std::uint8_t second) {
        auto lock = LiveModel().Lock();
        ModuleData& source = *LiveModel().GetModuleUnlocked(kActuatorSegment, 5);
        RegulatorRecord record{};
        ASSERT_TRUE(source.GetRegulators(record));
        record.regulators[0].byte8 = first;
        record.regulators[1].byte8 = second;
        ASSERT_TRUE(source.SetRegulators(record));
    };
    regulatorSources(0, 7);   // temperature, plain value

    enum { kRadios = 0, kFunctions = 1, kParameter = 2, kPercent = 3 };
    const auto regulator = [](int r) { return [r](Fl_Window&) { CheckRadioButton(GroupChild(kRadios), r); }; };
    const auto function = [](int f) { return [f](Fl_Window&) { SelectValue(Child(kFunctions), f); }; };
    const auto typeValue = [](const char* text) { return [text](Fl_Window&) { Type(Child(kParameter), text); }; };
    struct Case {
        const char* name;
        int target;
        std::vector<ModalRobot::Step> steps;
        const char* accepted;
    };
    const std::vector<Case> cases{
        {"regulator 2, function 3, \"2\"", kTwoHundredStepTarget,
         {Choose(Cat::kRegulator), regulator(1), function(3), [](Fl_Window&) { SelectItem(Child(kParameter), 1); }},
         "1E 4F 81"},
        {"regulator 1, function 4, \"4\"", kTwoHundredStepTarget,
         {Choose(Cat::kRegulator), function(4), [](Fl_Window&) { SelectItem(Child(kParameter), 3); }}, "1E 0F 03"},
        {"50 % at 200 steps", kTwoHundredStepTarget,
         {Choose(Cat::kRegulator), function(5), [](Fl_Window&) {
              // The percentage field counts only once its check button is set. 50 % is 100 steps,
              // or 64, here and 25 steps, or 19, on the 50-step target.
              SetAndRun(Child(kParameter), true);
              Type(Child(kPercent), "50");
          }},
         "1E 07 64"},
        {"50 % at 50 steps", kFiftyStepTarget,
         {Choose(Cat::kRegulator), function(5), [](Fl_Window&) {
              SetAndRun(Child(kParameter), true);
              Type(Child(kPercent), "50");
          }},
         "1E 07 19"},
        {"-12.5 from the temperature", kTwoHundredStepTarget,
         {Choose(Cat::kRegulator), function(0), typeValue("-12.5")}, "1E 18 7D"},
        {"1500 from the plain value", kTwoHundredStepTarget,
         {Choose(Cat::kRegulator), regulator(1), function(1), typeValue("1500")}, "1E 61 F4"},
    };
    // The temperature goes out in tenths with the sign in its own bit: -12.5 is 125, or 7D, and 08
    // is added to the 10 of function 0. The plain value is sent less 1000, so 1500 becomes 500, or
    // 1F4, spread over both bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accepted(c.target, "FF FF FF", c.steps), c.accepted);
    }
    ExpectShown(kTwoHundredStepTarget, "1E 10 00", [] {
        EXPECT_EQ(static_cast<KIVInput&>(Child(kParameter)).unitText, GetUnitSymbol(1)) << "regulator 1 reads a temperature";
        EXPECT_EQ(TextOf(Child(kParameter)), "") << "a zero value shows empty";
    });

    ExpectRoundTrip(kTwoHundredStepTarget, "1E 18 7D", [] { EXPECT_EQ(TextOf(Child(kParameter)), "-12.5"); });
    ExpectRoundTrip(kTwoHundredStepTarget, "1E 61 F4", [] { EXPECT_EQ(TextOf(Child(kParameter)), "1500.0"); });
    ExpectRoundTrip(kFiftyStepTarget, "1E 07 19", [] {
        EXPECT_TRUE(IsSet(Child(kParameter)));
        EXPECT_EQ(TextOf(Child(kPercent)), "50.0");
    });
    ExpectRoundTrip(kTwoHundredStepTarget, "1E 4F FF", [] {
        EXPECT_EQ(static_cast<KIVIndexChoice&>(Child(kFunctions)).GetSelectedValue(), 6) << "no percentage form";
    });

    // 300 degrees is 3000 tenths, or BB8 in hex, which would run into the bit used for the sign.
    // The plain value 500 below it lies under the base of 1000 and is refused as well.
    ExpectRefused(kTwoHundredStepTarget, {Choose(Cat::kRegulator), function(0), typeValue("300")}, 90, 168);
    ExpectRefused(kTwoHundredStepTarget, {Choose(Cat::kRegulator), regulator(1), function(1), typeValue("500")}, 90, 168);

    regulatorSources(1, 7);   // humidity
    // Humidity is counted in halves: 40 becomes 80, or 50 in hex.
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF", {Choose(Cat::kRegulator), function(1), typeValue("40")}),
              "1E 20 50");
    ExpectRoundTrip(kTwoHundredStepTarget, "1E 20 50", [] { EXPECT_EQ(TextOf(Child(kParameter)), "40.0"); });

    regulatorSources(7, 1);   // the plain value on regulator 1
    // The same 1F4 as for regulator 2 before, but without its 40, so the second byte is 21 instead
    // of 61.
    EXPECT_EQ(Accepted(kTwoHundredStepTarget, "FF FF FF", {Choose(Cat::kRegulator), function(1), typeValue("1500")}),
              "1E 21 F4");
    ExpectRoundTrip(kTwoHundredStepTarget, "1E 21 F4", [] { EXPECT_EQ(TextOf(Child(kParameter)), "1500.0"); });
}

// The function-5 check button says what checking it does: the percentage goes out, else none.
TEST_F(ActuatorPanelTest, TheRegulatorPercentageCheckSaysItSendsAPercentage)
{
    constexpr int kPercentCheck = 2;
    const std::pair<const char*, const char*> words[] = {{"ENG", "Send a percentage"}, {"GER", "Prozentwert senden"}};
    for (const auto& [language, label] : words) {
        SCOPED_TRACE(language);
        // The real texts replace the fixture's T numbers here, so the editor is closed with the
        // Escape key and not through a button label.
        ASSERT_TRUE(LoadLanguageTexts(language, KIV_RESOURCES_DIR).loaded);
        CommandRecord slot = PanelRecord("1E 07 64");
        ModalRobot robot({[label](Fl_Window&) { EXPECT_STREQ(Child(kPercentCheck).label(), label); }, Key(FL_Escape, "\x1b")});
        EXPECT_FALSE(ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, kTwoHundredStepTarget, false, "T1447",
                                       CommandEditorFlag::kSlotMode, slot, &slot));
        EXPECT_TRUE(robot.Done());
    }
    // The other tests find buttons by the fixture's texts, so these must be put back.
    UseFixtureLanguageTexts();
}

// Each output mode is offered under the word for what its command does.
TEST_F(ActuatorPanelTest, EveryOutputModeIsNamedForWhatItDoes)
{
    const std::pair<int, const char*> names[] = {
        {OutputMode::kOff, "Off"},           {OutputMode::kOn, "On"},
        {OutputMode::kToggle, "Toggle"},     {OutputMode::kLevel, "Brightness"},
        {OutputMode::kDimStep, "Dim"},       {OutputMode::kStop, "Stop"},
        {OutputMode::kRelativeLevel, "Relative brightness"}, {OutputMode::kTimer, "Timer"},
        {OutputMode::kScene, "Light scene"}, {OutputMode::kColour, "Colour"},
        {OutputMode::kLock, "Lock"},         {OutputMode::kInverted, "Inverted"}};
    ASSERT_TRUE(LoadLanguageTexts("ENG", KIV_RESOURCES_DIR).loaded);
    std::map<int, std::string> offered;
    CommandRecord slot = PanelRecord("04 00 00");
    ModalRobot robot({[&](Fl_Window&) {
                          const auto& modes = static_cast<KIVIndexChoice&>(Child(0));
                          // An FLTK menu counts its closing empty item in size(), so the last
                          // entry is left out.
                          for (int i = 0; i < modes.size() - 1; ++i)
                              offered[modes.values[static_cast<std::size_t>(i)]] = modes.text(i);
                      },
                      Key(FL_Escape, "\x1b")});
    EXPECT_FALSE(ShowCommandEditor(kActuatorSegment, 5, kActuatorSegment, kTwoHundredStepTarget, false, "T1447",
                                   CommandEditorFlag::kSlotMode, slot, &slot));
    EXPECT_TRUE(robot.Done());
    UseFixtureLanguageTexts();
    // A mode that was not offered yields an empty name from the map, and so fails the comparison.
    for (const auto& [mode, name] : names)
        EXPECT_EQ(offered[mode], name) << "mode " << mode;
}

TEST_F(ActuatorPanelTest, TheProgramAsSourceSendsWhatEveryActuatorPanelEncodes)
{
    const int categories[] = {Cat::kOutput,     Cat::kFlicker, Cat::kRelativeDim, Cat::kLightScene,
                              Cat::kMotor,      Cat::kRegulator, Cat::kRelay,     Cat::kRelayTimer};
    for (int category : categories) {
        SCOPED_TRACE(category);
        // Emptied for each category, so that the single entry expected below must come from this
        // round.
        GlobalRequestQueue().Clear();
        CommandRecord encoded = kEmptyCommandRecord;
        bool offered = false;
        ModalRobot robot({[&](Fl_Window& editor) {
                              // Whether the category is offered is noted first; the callback then
                              // builds its panel, and only after that can the children be set.
                              offered = CommandEditor().ui.categories->SelectValue(category) != 0;
                              CommandEditor().ui.categories->do_callback();
                              // The output panel remembers its chosen outputs between uses: output 1 alone.
                              if (category == Cat::kOutput)
                                  for (int output = 1; output <= 4; ++output)
                                      SetAndRun(Child(output), output == 1);
                              // The scene and motor panels refuse an empty choice, so each gets
                              // the least that makes a command: one output, or motor 1 at item 2.
                              if (category == Cat::kLightScene)
                                  SetAndRun(*GroupChild(3).child(0), true);
                              if (category == Cat::kMotor)
                                  SelectItem(Child(1), 2);
                              ASSERT_FALSE(UnavailableNoteShown());
                              // Encodes straight from the panel before the send button is pressed,
                              // which gives the bytes the telegram is compared with.
                              EncodeCommandFromEditor(encoded);
                              FindByLabel(editor, "T1447")->do_callback();
                          },
                          Click(LangText(239))});
        CommandRecord output{};
        // The module is both source and target, and no slot is passed, because in this mode the
        // command leaves through the queue instead of being stored.
        ShowCommandEditor(kActuatorSegment, kTwoHundredStepTarget, kActuatorSegment, kTwoHundredStepTarget, false,
                          "T1772", CommandEditorFlag::kProgramSource, output, nullptr);
        EXPECT_TRUE(robot.Done());
        EXPECT_TRUE(offered);
        const auto entries = GlobalRequestQueue().TableEntries(0);
        // Stops the round here unless there is exactly one entry, as the first one is read next.
        ASSERT_EQ(entries.size(), 1u);
        const auto& bytes = entries[0].telegram.bytes;
        // The three command bytes start at offset 5 of the telegram. The check below rules out
        // that both sides agree merely because nothing was encoded.
        EXPECT_EQ(HexText(std::span(bytes).subspan(5, 3)), HexText(encoded));
        EXPECT_NE(HexText(encoded), "FF FF FF");
    }
}
