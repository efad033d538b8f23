// bustoolstests.cpp — the bus tools: start target, status windows found again by module and kind, titles, diagnosis registration, the 50/200 survey.
#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/recordingtoolwindows.h"
#include "tests/ui/uievents.h"
#include "ui/status/bustools.h"
#include "ui/firmwarecheckcommand.h"

namespace {

// Runs the bus tool commands without a bus. A recording tool-window object answers the module
// chooser with its chosen target and notes the headings asked, the windows made, the registrations
// and the thread starts; posted requests are read from the send mailbox. This switch is the
// connection the commands see, by way of Connected and the model queries. Own segment, live model
// and mailbox are shared across tests, so the fixture brings them to a known state before a test
// runs.
bool online = false;
bool Connected() { return online; }

class BusTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        savedOwnSegment = OwnSegmentId();
        SetOwnSegmentId(10);
        SetToolWindows(&tools);
        SetModelQueries({Connected, nullptr});
        online = true;
        SendRequestItem item;
        // Empties what an earlier test left in the mailbox, so the survey test reads its own
        // request.
        while (SendRequestMailbox.TryPop(item)) {
        }
    }
    void TearDown() override
    {
        // The installed pointer leads to a member of this fixture, so it is taken away before the
        // fixture is destroyed.
        SetToolWindows(nullptr);
        SetModelQueries({});
        SetOwnSegmentId(savedOwnSegment);
        LiveModel().Clear();
        LiveModel().ClearFlags(~ModelFlag::kEmpty);   // the model keeps its flags through Clear
        online = false;
    }
    RecordingToolWindows tools;
    int savedOwnSegment = 0;
};

TEST_F(BusTools, StartTargetIsTheSelectedItemElseTheOwnSegmentsLowestModule)
{
    // An item's text holds label, segment and module between tabs; an empty module becomes 255.
    EXPECT_EQ(StartCommandTarget("Bad\t11\t20"), (CommandTargetBytes{0, 11, 20}));
    EXPECT_EQ(StartCommandTarget("Segment\t11\t"), (CommandTargetBytes{0, 11, 255}));
    EXPECT_EQ(StartCommandTarget(nullptr), (CommandTargetBytes{0, 255, 255})) << "no module in the own segment";
    AddKnownModule(LiveModel(), 10, 30, 11, 0x200101);
    AddKnownModule(LiveModel(), 10, 21, 11, 0x200101);
    // Module 30 was added first, yet the lower 21 is taken. The own segment appears as 255, not as
    // its id 10.
    EXPECT_EQ(StartCommandTarget(nullptr), (CommandTargetBytes{0, 255, 21}));
}

TEST_F(BusTools, OneStatusWindowPerModuleAndKind)
{
    AddKnownModule(LiveModel(), 10, 20, 11, 0x200101);
    tools.chosen = CommandTargetBytes{0, 10, 20};
    StatusTool(kStatusWindowKind, nullptr, nullptr);
    StatusTool(kStatusWindowKind, nullptr, nullptr);
    ASSERT_EQ(tools.made.size(), 1u);
    EXPECT_EQ(tools.made[0]->shows, 2) << "the second F6 raises the window";
    StatusTool(kAnalogStatusWindowKind, nullptr, nullptr);
    ASSERT_EQ(tools.made.size(), 2u);
    // Three calls leave two registrations: raising the open window adds none. The same holds for
    // the thread starts below.
    ASSERT_EQ(tools.registry.size(), 2u);
    EXPECT_EQ(tools.registry[0].second, 1);
    EXPECT_EQ(tools.registry[1].second, 60);
    EXPECT_EQ(tools.threadStarts, 2);
    EXPECT_EQ(tools.headings[0], "T1758");
    EXPECT_EQ(tools.modes[0], 1);
    EXPECT_EQ(tools.made[1]->title, "T1720 M20") << "one segment: no prefix";
}

// F6 and F7 on a module selected in the tree open its window without asking; a segment selected
// still asks which module.
TEST_F(BusTools, StatusTakesTheModuleSelectedInTheTree)
{
    AddKnownModule(LiveModel(), 10, 20, 11, 0x200101);
    AddKnownModule(LiveModel(), 10, 21, 11, 0x200101);
    // The chooser would answer 21, so windows for module 20 prove that the selection was used.
    tools.chosen = CommandTargetBytes{0, 10, 21};
    for (const int kind : {kStatusWindowKind, kAnalogStatusWindowKind})
        StatusTool(kind, "Hall relay\t10\t20", nullptr);
    EXPECT_TRUE(tools.headings.empty()) << "asked although a module was selected";
    ASSERT_EQ(tools.made.size(), 2u);
    EXPECT_EQ(tools.made[0]->module, 20);
    EXPECT_EQ(tools.made[1]->module, 20);
    // The item names no module, so the chooser is asked and its answer 21 opens a third window.
    StatusTool(kStatusWindowKind, "Segment\t10\t", nullptr);
    EXPECT_EQ(tools.headings.size(), 1u);
    ASSERT_EQ(tools.made.size(), 3u);
    EXPECT_EQ(tools.made[2]->module, 21);
}

TEST_F(BusTools, StatusTitlesNameTheOwnSegmentByItsIdAndAddressItAsZero)
{
    // Modules in two segments make the titles carry the segment. Segment 10 is the own one and is
    // addressed as 0; 11 keeps its number.
    AddKnownModule(LiveModel(), 10, 20, 11, 0x200101);
    AddKnownModule(LiveModel(), 11, 20, 11, 0x200101);
    tools.chosen = CommandTargetBytes{0, 10, 20};
    StatusTool(kStatusWindowKind, nullptr, nullptr);
    tools.chosen = CommandTargetBytes{0, 11, 20};
    StatusTool(kStatusWindowKind, nullptr, nullptr);
    ASSERT_EQ(tools.made.size(), 2u);
    EXPECT_EQ(tools.made[0]->title, "T1719 S10 M20");
    EXPECT_EQ(tools.made[0]->segment, 0);
    EXPECT_EQ(tools.made[1]->title, "T1719 S11 M20");
    EXPECT_EQ(tools.made[1]->segment, 11);
}

TEST_F(BusTools, StatusNeedsARealModuleAndAConnection)
{
    struct Case {
        const char* name;
        bool connected;
        std::optional<CommandTargetBytes> chosen;
        bool asked;
    };
    // Offline stops before the chooser opens. In the other cases it is asked and the result turned
    // down: no answer, module 4, module 255 or segment 255.
    const Case cases[] = {
        {"offline", false, CommandTargetBytes{0, 10, 20}, false},
        {"cancelled", true, std::nullopt, true},
        {"pseudo participant", true, CommandTargetBytes{0, 10, 4}, true},
        {"segment without module", true, CommandTargetBytes{0, 10, 255}, true},
        {"no segment", true, CommandTargetBytes{0, 255, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online = c.connected;
        tools.chosen = c.chosen;
        // The recorder adds up over the loop, so the headings are cleared per case; the windows
        // are not, and must stay none to the end.
        tools.headings.clear();
        StatusTool(kStatusWindowKind, nullptr, nullptr);
        EXPECT_EQ(tools.headings.size(), c.asked ? 1u : 0u);
        EXPECT_TRUE(tools.made.empty());
    }
}

TEST_F(BusTools, CommandEditorSendsFromTheProgramToTheChosenTarget)
{
    tools.chosen = CommandTargetBytes{1, 10, 7};   // group 7, pseudo ids and groups allowed
    CommandTool("Bad\t10\t20");
    // The tree item sets where the chooser starts; the command goes to the group chosen there.
    EXPECT_EQ(tools.startTargets.at(0), (CommandTargetBytes{0, 10, 20}));
    EXPECT_EQ(tools.modes.at(0), 0);
    EXPECT_EQ(tools.headings.at(0), "T1771");
    ASSERT_EQ(tools.editorCalls.size(), 1u);
    EXPECT_EQ(tools.editorCalls[0], "10 7 10 7 1 T1772 129");
    online = false;
    CommandTool(nullptr);
    EXPECT_EQ(tools.editorCalls.size(), 1u);
}

TEST_F(BusTools, DiagnosisOpensOfflineAndRegistersOnceConnected)
{
    online = false;
    DiagnosticTool(nullptr);
    ASSERT_EQ(tools.made.size(), 1u);
    EXPECT_EQ(tools.made[0]->title, "T1722");
    EXPECT_EQ(tools.made[0]->shows, 1);
    EXPECT_TRUE(tools.registry.empty());
    EXPECT_EQ(tools.threadStarts, 0);

    // The window already exists, so the first call online catches up on the registration and the
    // second finds it done. Both still show the window: 1 + 2 = 3.
    online = true;
    DiagnosticTool(nullptr);
    DiagnosticTool(nullptr);
    EXPECT_EQ(tools.made.size(), 1u) << "one diagnosis window for the run";
    ASSERT_EQ(tools.registry.size(), 1u);
    EXPECT_EQ(tools.registry[0].second, 180);
    EXPECT_EQ(tools.made[0]->shows, 3);

    tools.registry.clear();   // hidden: it left the registry
    // The registration depends on what the registry holds now, not on an earlier call, so a window
    // that left it is entered again.
    DiagnosticTool(nullptr);
    EXPECT_EQ(tools.registry.size(), 1u);
}

TEST_F(BusTools, FiftyTwoHundredStepsPostsTheSurveyOnlyOnline)
{
    SendRequestItem item;
    online = false;
    FiftyTwoHundredStepsTool();
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kStepQuery), 0u);
    EXPECT_FALSE(SendRequestMailbox.TryPop(item));

    online = true;
    // The flag and the request belong together: offline neither may appear, online both do.
    FiftyTwoHundredStepsTool();
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kStepQuery), ModelFlag::kStepQuery);
    ASSERT_TRUE(SendRequestMailbox.TryPop(item));
    EXPECT_EQ(item, (SendRequestItem{SendRequestKind::RequestAllProperties, 0, 0, 0, 0}));
}

TEST_F(BusTools, FirmwareCheckShowsTheTypeBoxOnlyForSeveralTypes)
{
    std::string message;
    std::string list;
    // The robot's step: reads the modal box's message and, if the fourth child is a group, the
    // list inside it, then hides the box so that the command can return.
    const auto readBox = [&](Fl_Window& box) {
        if (!box.modal())
            return;
        message = box.child(2)->label();   // bar, icon, message
        if (Fl_Widget* scroll = box.child(3); scroll->as_group())
            if (auto* output = dynamic_cast<KIVMultilineOutput*>(scroll->as_group()->child(0)))
                list = output->value();
        box.hide();
    };
    AddKnownModule(LiveModel(), 10, 20, 12, 0x210B02);
    {
        ModalRobot robot({readBox});
        CheckFirmwareCommand();
    }
    EXPECT_EQ(message, "") << "one type: no box";

    // Same hardware type 12, but the firmware's last byte differs, 01 against 02, and that makes
    // two types in the list.
    AddKnownModule(LiveModel(), 10, 21, 12, 0x210B01);
    online = false;
    {
        ModalRobot robot({readBox});
        CheckFirmwareCommand();   // offline: nothing happens
    }
    EXPECT_EQ(message, "");
    online = true;
    {
        ModalRobot robot({readBox});
        CheckFirmwareCommand();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(message, "T2020 2");
    EXPECT_EQ(list, "VH: 1x\nVHZ: 1x\n");
}

}  // namespace
