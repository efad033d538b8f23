// commandtargettests.cpp — the command target dialog: what each way of closing writes, and the pick lists by mode.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "ui/commandeditor/commandtarget.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"

namespace {

// Opens the modal target dialog under scripted robot steps and checks its return value and the
// three bytes it leaves in the target: group flag, segment, then module or group. A robot is built
// before SelectCommandTarget is called, because that call returns only once the dialog has closed.
// The steps run in list order: one presses a field to open the shared selector, the next picks a
// line there, and a last one closes the dialog. The pick lists are also checked without a window,
// through ModuleTargetLines and SegmentTargetLines. Both kinds of test read the live model that
// the fixture refills before each test.
constexpr int kOwnerSegment = 5;
constexpr int kOwner = 20;

// Picks the selector line with the value, as a click on it does.
ModalRobot::Step PickValue(int value)
{
    // The window passed in is ignored: the pick goes through the shared selector, which the step
    // before must have opened.
    return [value](Fl_Window&) {
        KIVSelector& selector = Selector();
        // The second condition passes over a value whose index has no line in the browser.
        for (std::size_t i = 0; i < selector.values.size(); ++i)
            if (selector.values[i] == value && static_cast<int>(i) < selector.browser->size()) {
                selector.browser->value(static_cast<int>(i) + 1);
                selector.browser->do_callback();
                return;
            }
        ADD_FAILURE() << "no line with value " << value;
    };
}

ModalRobot::Step PressField(const std::string& label)
{
    // The label is captured by copy, because the step runs after the argument may be gone.
    return [label](Fl_Window& dialog) {
        Fl_Widget* field = FindByLabel(dialog, label);
        // On a missing field this leaves the step before the null pointer is used.
        ASSERT_NE(field, nullptr);
        field->do_callback();
    };
}

// The module field is the pick field without a label.
ModalRobot::Step PressModuleField()
{
    return [](Fl_Window& dialog) {
        // Only direct children are searched, and the first match is pressed.
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<KIVIndexedInput*>(dialog.child(i)); field && !field->label()) {
                field->do_callback();
                return;
            }
        ADD_FAILURE() << "no module field";
    };
}

// Keeps the order of the lines, so comparing the result checks order and count as well as content.
std::vector<int> Values(const std::vector<TargetLine>& lines)
{
    std::vector<int> values;
    for (const TargetLine& line : lines)
        values.push_back(line.value);
    return values;
}

class CommandTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        // The tests find the segment field by "T281", so these texts must be in place before a
        // dialog opens.
        UseFixtureLanguageTexts();
        AllModuleData& model = LiveModel();
        // The live model is shared by the tests, so each one starts by emptying it.
        model.Clear();
        // The owner 20 and its neighbour 30 sit in segment 5, and module 40 alone in segment 7.
        AddKnownModule(model, kOwnerSegment, kOwner, 9, 0x200101);
        AddKnownModule(model, kOwnerSegment, 30, 9, 0x200101);
        AddKnownModule(model, 7, 40, 9, 0x200101);
    }
    void TearDown() override
    {
        LiveModel().Clear();
        Pump(0.01);
    }
};

TEST_F(CommandTargetTest, SegmentThreeGivesGroupThreeOfAllSegments)
{
    // Picking segment 3 turns a module target into a group one: {0, 0, 30} becomes {1, 3, 3},
    // although the user never picks a group.
    CommandTargetBytes target{0, 0, 30};
    ModalRobot robot({PressField("T281"), PickValue(3), Click("OK")});
    EXPECT_TRUE(SelectCommandTarget(kOwnerSegment, kOwner, target, "", TargetMode::ModuleOrGroup));
    EXPECT_EQ(target, (CommandTargetBytes{1, 3, 3}));
}

TEST_F(CommandTargetTest, OkDelEscAndCloseBoxWriteWhatTheyShould)
{
    struct Case {
        const char* name;
        std::vector<ModalRobot::Step> steps;
        bool result;
        CommandTargetBytes written;
    };
    // Segment byte 0 stands for the owner's own segment, so this is module 30 beside the owner.
    const CommandTargetBytes start{0, 0, 30};
    // DEL counts as an accepted answer and writes 255 to both segment and module, while ESC and
    // the close box return false and leave the start bytes alone.
    const std::vector<Case> cases{
        {"ok keeps", {Click("OK")}, true, {0, 0, 30}},
        {"del", {Key(FL_Delete)}, true, {0, 255, 255}},
        {"esc", {Key(FL_Escape, "\x1b")}, false, start},
        {"other segment", {PressField("T281"), PickValue(7), PressModuleField(), PickValue(40), Click("OK")}, true, {0, 7, 40}},
        // A new segment empties the module: OK stays open, the close box returns nothing.
        {"segment without module", {PressField("T281"), PickValue(7), Click("OK"), CloseBox()}, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that what one case writes does not reach the next.
        CommandTargetBytes target = start;
        ModalRobot robot(c.steps);
        EXPECT_EQ(SelectCommandTarget(kOwnerSegment, kOwner, target, "", TargetMode::ModuleOrGroup), c.result);
        EXPECT_EQ(target, c.written);
        // Catches a dialog that ended before its last step, such as an OK that closes in the last
        // case while the close box step is still waiting.
        EXPECT_TRUE(robot.Done());
    }
}

TEST_F(CommandTargetTest, ModuleListsFollowTheMode)
{
    AllModuleData& model = LiveModel();
    // The module number carries the type: type 12 becomes module 112 and type 34 module 134.
    for (const int type : {12, 16, 33, 34})
        AddKnownModule(model, kOwnerSegment, 100 + type, static_cast<std::uint8_t>(type), 0x200101);
    AddKnownModule(model, kOwnerSegment, 150, 12, 0x220101);   // a 12 with newer firmware is a 212
    const std::vector<int> modules{20, 30, 112, 116, 133, 134, 150};
    // The expected order is 255, then 0, the segment's modules by rising number, and last the
    // pseudo stations 2 and 4.
    std::vector<int> any{255, 0};
    any.insert(any.end(), modules.begin(), modules.end());
    any.insert(any.end(), {2, 4});
    EXPECT_EQ(Values(ModuleTargetLines(kOwnerSegment, kOwnerSegment, kOwner, TargetMode::AnyModule)), any);
    // This mode keeps the type 9 modules 20 and 30, and drops 112 to 150 together with 2 and 4.
    EXPECT_EQ(Values(ModuleTargetLines(kOwnerSegment, kOwnerSegment, kOwner, TargetMode::ModuleOnly)),
              (std::vector<int>{255, 0, 20, 30}));
    // An old owner gets no "0" line; another segment neither; segment 3 offers only the pseudo stations.
    AddKnownModule(model, kOwnerSegment, 21, 9, 0x16020B);
    // Index 1 is where "0" would stand, so finding 20 there shows that the line is missing.
    EXPECT_EQ(Values(ModuleTargetLines(kOwnerSegment, kOwnerSegment, 21, TargetMode::ModuleOnly))[1], 20);
    EXPECT_EQ(Values(ModuleTargetLines(7, kOwnerSegment, kOwner, TargetMode::AnyModule)), (std::vector<int>{255, 40, 2, 4}));
    EXPECT_EQ(Values(ModuleTargetLines(3, kOwnerSegment, kOwner, TargetMode::AnyModule)), (std::vector<int>{255, 2, 4}));
    // Segment 9 has no modules, and unlike segment 3 it does not even get the 255 line.
    EXPECT_TRUE(ModuleTargetLines(9, kOwnerSegment, kOwner, TargetMode::AnyModule).empty());
    EXPECT_EQ(Values(SegmentTargetLines(kOwnerSegment, TargetMode::ModuleOrGroup)), (std::vector<int>{255, 3, 5, 7}));
    EXPECT_EQ(Values(SegmentTargetLines(kOwnerSegment, TargetMode::AnyModule)), (std::vector<int>{255, 5, 7}));
}

// The owner's lines keep a blank between the name and the mark, in the shipped words, and the
// segment field names the owner's segment as its line does.
TEST_F(CommandTargetTest, TheOwnMarkStandsApartFromTheNameAndTheOwnSegmentReadsAlike)
{
    SetModuleName(LiveModel(), kOwnerSegment, kOwner, "Living");
    const auto textOf = [](const std::vector<TargetLine>& lines, int value) {
        for (const TargetLine& line : lines)
            if (line.value == value)
                return line.text;
        // A missing line yields this text, so the comparison fails with a readable message.
        return std::string("no line");
    };
    const std::tuple<const char*, const char*, const char*> words[] = {
        {"ENG", "20 Living (Own module)", "5 (Own segment)"},
        {"GER", "20 Living (Eigenes Modul)", "5 (Eigenes Segment)"},
    };
    for (const auto& [language, module, segment] : words) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(LoadLanguageTexts(language, KIV_RESOURCES_DIR).loaded);
        EXPECT_EQ(textOf(ModuleTargetLines(kOwnerSegment, kOwnerSegment, kOwner, TargetMode::AnyModule), kOwner), module);
        EXPECT_EQ(textOf(SegmentTargetLines(kOwnerSegment, TargetMode::AnyModule), kOwnerSegment), segment);
        // Module 30 was given no name, so its text is the number and the blank alone.
        EXPECT_EQ(textOf(ModuleTargetLines(kOwnerSegment, kOwnerSegment, kOwner, TargetMode::AnyModule), 30), "30 ")
            << "other modules keep their lines";
        // A target stored in the owner's segment shows that segment as its list line does.
        std::string field;
        // The field is read while the dialog is open, then ESC closes it. The string is declared
        // before the robot because the step writes to it by reference.
        ModalRobot robot({[&field](Fl_Window& dialog) {
                              // The shipped texts are loaded here, so the label is looked up in
                              // the current language instead of as "T281".
                              auto* input = dynamic_cast<Fl_Input*>(FindByLabel(dialog, LangText(Text::kSegment)));
                              ASSERT_NE(input, nullptr);
                              field = input->value();
                          },
                          Key(FL_Escape, "\x1b")});
        CommandTargetBytes target{0, 0, 30};
        EXPECT_FALSE(SelectCommandTarget(kOwnerSegment, kOwner, target, "", TargetMode::ModuleOrGroup));
        EXPECT_EQ(field, segment);
    }
    // Loading a language replaces the texts for the whole program, so the fixture's are put back.
    UseFixtureLanguageTexts();
}

// A segment planned offline (a placeholder coupler) shows as 0 in the tree; the target list names it alike.
TEST_F(CommandTargetTest, APlannedOwnSegmentReadsAsTheTreeShowsIt)
{
    SetSegmentFlags(LiveModel(), kOwnerSegment, SegmentFlag::kPlaceholderCoupler);
    ASSERT_TRUE(LoadLanguageTexts("ENG", KIV_RESOURCES_DIR).loaded);
    // Without this flag the test would pass when the list has no line for the segment at all.
    bool found = false;
    for (const TargetLine& line : SegmentTargetLines(kOwnerSegment, TargetMode::AnyModule))
        if (line.value == kOwnerSegment) {
            // Only the text changes to 0; the line's value is still 5.
            EXPECT_EQ(line.text, "0 (Own segment)");
            found = true;
        }
    EXPECT_TRUE(found);
    UseFixtureLanguageTexts();
}

TEST_F(CommandTargetTest, OneSegmentHidesTheSegmentRowAndGroupsAreTyped)
{
    // Leaves segment 5 as the only one, which is what hides the segment row.
    LiveModel().DeleteSegment(7);
    CommandTargetBytes target{1, 0, 255};
    ModalRobot robot({[](Fl_Window& dialog) {
                          // The group field sits left of the list button; type 4 (no group, kept as
                          // typed until OK), then 9.
                          for (int i = 0; i < dialog.children(); ++i)
                              if (auto* field = dynamic_cast<KIVInput*>(dialog.child(i));
                                  field && field->numeric && field->visible()) {
                                  field->value("4");
                                  // Setting a value from code does not run the callback, so it is
                                  // called by hand as typing would.
                                  field->do_callback();
                                  EXPECT_STREQ(field->value(), "4");
                                  field->value("9");
                                  field->do_callback();
                              }
                          // The hidden field is still a child of the dialog, so it can be found by
                          // its label and asked whether it shows.
                          EXPECT_FALSE(FindByLabel(dialog, "T281")->visible());
                      },
                      Click("OK")});
    EXPECT_TRUE(SelectCommandTarget(kOwnerSegment, kOwner, target, "", TargetMode::GroupOnly));
    // The last typed group, 9, replaces 255, while the group flag and the segment byte stay as
    // they were.
    EXPECT_EQ(target, (CommandTargetBytes{1, 0, 9}));
}

}  // namespace
