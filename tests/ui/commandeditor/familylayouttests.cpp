// familylayouttests.cpp — in English and German, every command family's panel in each of its modes keeps its labels, and the target's element comments beside them, apart from each other and inside the editor window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/languagefile.h"
#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandrecord.h"
#include "database/comments/commentaccess.h"
#include "database/comments/commentlines.h"
#include "kivelements/kivchoice.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanels.h"

namespace {

// Opens the command editor once per language and lets a single robot step walk through the offered
// families and their modes, measuring the window after each change. The fixture first adds a
// target module with long element comments and then loads the shipped texts, so the panels are
// laid out with real label lengths. Layout faults are gathered over the whole walk and reported
// together at the end, so one bad panel does not hide the next.
constexpr int kLayoutTarget = 7;
constexpr std::int32_t kLayoutFirmware = 0x200101;

// The parameter is the language code handed to LoadLanguageTexts.
class FamilyLayout : public CommandEditorFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        // The module goes in before its comments, which are stored under its segment and number.
        AddKnownModule(LiveModel(), kCommandEditorSegment, kLayoutTarget, 11, kLayoutFirmware);
        // Every element the panels name carries a comment as long as the store lets an installer type.
        const std::string comment = "Wohnzimmer Deckenleuchte Fensterseite links";
        for (int kind : {CommentKind::kOutput, CommentKind::kRelay, CommentKind::kVariable, CommentKind::kRegulator,
                         CommentKind::kThresholdRegister, CommentKind::kLamp, CommentKind::kSum,
                         CommentKind::kSceneMemory, CommentKind::kLightScene})
            for (int number = 0; number < kCommentLineMax; ++number)
                SetElementComment(LiveModel(), kCommandEditorSegment, kLayoutTarget, kind, number, 0, comment);
        // Key comments are told apart by the last index, with the number fixed at 0, the other way
        // round from the loop above.
        for (int key = 0; key < 8; ++key)
            SetElementComment(LiveModel(), kCommandEditorSegment, kLayoutTarget, CommentKind::kKey, 0, key, comment);
        // The assertion stops the test here if the texts did not load, since measuring other words
        // would prove nothing.
        ASSERT_TRUE(LoadLanguageTexts(GetParam(), KIV_RESOURCES_DIR).loaded);
    }
    void TearDown() override
    {
        CommandEditorFixture::TearDown();
        // The texts are shared by the whole program, so later tests need the fixture's back.
        UseFixtureLanguageTexts();
    }
};

// The panel's mode choice: the first index choice inside it, if any.
KIVIndexChoice* ModeChoice(Fl_Group& panel)
{
    // Looks at direct children only; a choice inside a nested group is not found.
    for (int i = 0; i < panel.children(); ++i)
        if (auto* choice = dynamic_cast<KIVIndexChoice*>(panel.child(i)))
            return choice;
    return nullptr;
}

}  // namespace

TEST_P(FamilyLayout, EveryFamilyAndModeKeepsItsLabelsApartAndInsideTheWindow)
{
    std::vector<std::string> faults;
    const auto check = [&faults](Fl_Window& editor, const std::string& where) {
        // Gives the window a moment to process pending events before it is measured.
        Pump(0.01);
        // The help key's button is a zero-sized shortcut, drawn nowhere.
        for (const std::string& line : WindowFaults(where, editor))
            if (line.find("\"?\" of (-10, -10) 0 x 0") == std::string::npos)
                faults.push_back(line);
    };
    const auto eachFamily = [&](Fl_Window& editor) {
        KIVIndexChoice& families = *CommandEditor().ui.categories;
        std::vector<int> offered;
        // An FLTK menu's size counts its closing entry, so a choice of 5 has 4 real items, at 0 to
        // 3.
        for (int i = 0; i < families.size() - 1; ++i)
            if (FindCommandPanelFamily(families.values[static_cast<std::size_t>(i)]))
                offered.push_back(families.values[static_cast<std::size_t>(i)]);
        // The walk runs over a copied list, so the callbacks below cannot disturb it.
        for (int family : offered) {
            ASSERT_NE(families.SelectValue(family), 0) << family;
            families.do_callback();
            const std::string name = families.text() != nullptr ? families.text() : std::to_string(family);
            // Read after the callback, because choosing a family can put another panel in place.
            Fl_Group* panel = CommandEditor().ui.panel;
            KIVIndexChoice* modes = panel != nullptr ? ModeChoice(*panel) : nullptr;
            // A panel without a mode choice has a single layout, so it is checked once.
            if (modes == nullptr) {
                check(editor, name);
                continue;
            }
            // Copied, because a rebuilt choice would take its own list of values with it.
            std::vector<int> values(modes->values.begin(), modes->values.begin() + (modes->size() - 1));
            for (int mode : values) {
                if (mode < 0)
                    continue;
                // The panel may rebuild its mode choice with each mode.
                modes = ModeChoice(*CommandEditor().ui.panel);
                // Leaves the whole walk if the choice has gone, before the null pointer is used.
                ASSERT_NE(modes, nullptr) << name;
                modes->SelectValue(mode);
                modes->do_callback();
                check(editor, name + ", " + (modes->text() != nullptr ? modes->text() : std::to_string(mode)));
            }
        }
    };
    // The walk is one step; the second closes the editor. The button's label is looked up after
    // SetUp has loaded the language, so it matches the one on screen.
    ModalRobot robot({eachFamily, Click(LangText(239))});
    // The call needs a record to write to, but the test does not look at it.
    CommandRecord output{};
    (void)ShowCommandEditor(kCommandEditorSegment, kLayoutTarget, kCommandEditorSegment, kLayoutTarget, false, "",
                            CommandEditorFlag::kProgramSource | CommandEditorFlag::kProgrammingCommands, output, nullptr);
    // Shows that the walk came to its end and the closing click ran; an empty fault list alone
    // would not prove that.
    EXPECT_TRUE(robot.Done());
    std::string report;
    for (const std::string& line : faults)
        report += line + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

// Each language is a test of its own, with its own SetUp and its own fault report.
INSTANTIATE_TEST_SUITE_P(Languages, FamilyLayout, ::testing::Values("ENG", "GER"));
