// familypaneltests.cpp — every command family of the editor reached through the program's installation: its panel shows in the editor window, OK stores what the panel shows, and F5 sends the command the editor remembers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Valuator.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/languagetext.h"
#include "database/access/areaaccess.h"
#include "database/access/parameteraccess.h"
#include "database/allmoduledata.h"
#include "database/moduleareas.h"
#include "database/moduledata.h"
#include "database/moduleitem.h"
#include "database/codecs/commandcategories.h"
#include "kivelements/kivchoice.h"
#include "tests/support/hexbytes.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/ui/commandeditorfixture.h"
#include "tests/ui/fieldwalk.h"
#include "tests/ui/modalrobot.h"
#include "ui/commandeditor/commandeditor.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/kit/inputchecks.h"

namespace {

namespace Cat = CommandCategory;

constexpr int kFamilyFirmware = 0x200101;
constexpr int kModuleTarget = 7;
constexpr int kWstvDevice = 57;
constexpr int kFamilyProgramFlags = CommandEditorFlag::kProgramSource | CommandEditorFlag::kProgrammingCommands;

void ChooseFamily(int category)
{
    KIVIndexChoice& choice = *CommandEditor().ui.categories;
    choice.SelectValue(category);
    ASSERT_EQ(choice.GetSelectedValue(), category);
    choice.do_callback();
}

std::vector<int> OfferedFamilies()
{
    const KIVIndexChoice& choice = *CommandEditor().ui.categories;
    std::vector<int> families;
    for (int i = 0; i < choice.size() - 1; ++i)
        if (FindCommandPanelFamily(choice.values[static_cast<std::size_t>(i)]))
            families.push_back(choice.values[static_cast<std::size_t>(i)]);
    return families;
}

// What the user reads of the panel's settings: every shown field, choice, button and slider, in order.
void CollectShownSettings(Fl_Group& group, std::string& shown)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        if (!w->visible())
            continue;
        if (const auto* input = dynamic_cast<const Fl_Input*>(w))
            shown += std::string("[") + input->value() + "]";
        else if (const auto* choice = dynamic_cast<const Fl_Choice*>(w))
            shown += "<" + std::to_string(choice->value()) + ">";
        else if (const auto* button = dynamic_cast<const Fl_Button*>(w))
            shown += button->value() != 0 ? "x" : "o";
        else if (const auto* valuator = dynamic_cast<const Fl_Valuator*>(w))
            shown += "~" + std::to_string(valuator->value());
        else if (Fl_Group* inner = w->as_group())
            CollectShownSettings(*inner, shown);
    }
}

std::string ShownSettings()
{
    std::string shown;
    CollectShownSettings(*CommandEditor().ui.panel, shown);
    return shown;
}

// Two panels open on defaults that are no command or one another family shares: a light scene
// gets its first setting, a motor is lowered (a motor command changing nothing reads back as the
// relays' one, which changes nothing either).
void MakeACommandOfTheDefaults(int category)
{
    Fl_Group& panel = *CommandEditor().ui.panel;
    if (category == Cat::kLightScene) {
        auto& set = static_cast<Fl_Button&>(*panel.child(3)->as_group()->child(0));
        set.value(1);
        set.do_callback();
    } else if (category == Cat::kMotor) {
        auto& motor = static_cast<Fl_Choice&>(*panel.child(1));
        motor.value(2);
        motor.do_callback();
    }
}

// The output panel keeps its checks from its last use: a walk starts from output 1 alone.
void StartFromTheFirstOutput()
{
    Fl_Group& panel = *CommandEditor().ui.panel;
    for (int output = 1; output <= 4; ++output) {
        auto& check = static_cast<Fl_Button&>(*panel.child(output));
        check.value(output == 1 ? 1 : 0);
        check.do_callback();
    }
}

// Families and fills whose round trip is not a plain one: the command cannot hold what the walk
// typed, and OK and Send refuse it with a word; or it comes back in another form, and the walk
// passes it.
enum class Outcome { Refused, Open };
struct UnusualRoundTrip {
    int category;
    Fill fill;
    Outcome outcome;
    const char* why;
    const char* word = "";   // what a refusal says
};
constexpr UnusualRoundTrip kUnusualRoundTrips[] = {
    {Cat::kOutput, Fill::Other, Outcome::Refused, "outputs 2-4, the walk's toggle of output 1 alone, are no set an \"On\" command names", "T1257"},
    {Cat::kOutput, Fill::Lowest, Outcome::Refused, "the walk clears every output check: the command names no output", "T1257"},
    {Cat::kOutput, Fill::Half, Outcome::Refused, "outputs 1, 2 and 4 are no set an \"On\" command names", "T1257"},
    {Cat::kLightScene, Fill::Lowest, Outcome::Refused, "the first items set nothing: the command is not complete", "T1257"},
    {Cat::kLightScene, Fill::Half, Outcome::Refused, "a ramp of 25 s is none the command holds", "T2687"},
    {Cat::kMotor, Fill::Lowest, Outcome::Refused, "every relay pair at \"---\" moves no motor: the command is not complete", "T1257"},
    {Cat::kRegulator, Fill::Other, Outcome::Refused, "the walk's regulator settings make no command: not complete", "T1257"},
    {Cat::kRelayTimer, Fill::Other, Outcome::Refused, "the typed time is none the command holds", "T2720"},
    {Cat::kRelayTimer, Fill::Half, Outcome::Refused, "the typed time is none the command holds", "T2720"},
    {Cat::kRelayTimer, Fill::Highest, Outcome::Refused, "3 min 60 s 1000 ms is beyond the longest time the command holds", "T2720"},
    {Cat::kDali, Fill::Lowest, Outcome::Refused, "address 0 names no device: not complete", "T1257"},
    {Cat::kDali, Fill::Highest, Outcome::Open, "the raw bytes FF FF are the broadcast \"Mask\" command and reopen as it"},
};

const UnusualRoundTrip* Unusual(int category, Fill fill)
{
    const auto* row = std::ranges::find_if(kUnusualRoundTrips, [&](const UnusualRoundTrip& r) { return r.category == category && r.fill == fill; });
    return row != std::end(kUnusualRoundTrips) ? row : nullptr;
}

// The panels show a stored number with its tenth (46.0 for a typed 46): the same value, so
// fields are compared by the number they read where both read as one.
std::vector<ShownField> AsNumbersRead(std::vector<ShownField> fields)
{
    for (ShownField& field : fields) {
        char* end = nullptr;
        const double number = std::strtod(field.value.c_str(), &end);
        if (!field.value.empty() && *end == '\0')
            field.value = std::to_string(number);
    }
    return fields;
}

std::string ReadingDifferences(const std::vector<ShownField>& want, const std::vector<ShownField>& got)
{
    return FieldDifferences(AsNumbersRead(want), AsNumbersRead(got));
}

class FamilyPanelTest : public CommandEditorFixture {
protected:
    void SetUp() override
    {
        CommandEditorFixture::SetUp();
        for (int module : {5, kModuleTarget})
            AddKnownModule(LiveModel(), kCommandEditorSegment, module, 11, kFamilyFirmware);
        // A WSTV, so that the periphery family has a device to command.
        ASSERT_TRUE(SetIPortDevice(LiveModel(), kCommandEditorSegment, kModuleTarget, 0, kWstvDevice));
        GlobalRequestQueue().Clear();
    }

    // Whether the module's relays drive motors: the motor and the relay family share their
    // command code, and the source's setting decides which family a record reads back into.
    static void DriveMotorsWithRelays(int module, bool motors)
    {
        PPortRecord pport{};
        pport.relayPart = 1;
        pport.shutterMode1To4 = motors ? 1 : 0;
        pport.shutterMode5To8 = motors ? 1 : 0;
        ModuleData& source = *LiveModel().GetModuleUnlocked(kCommandEditorSegment, module);
        source.items[Item::kPPort].MarkEdited(false);
        source.SetPPortConfig(pport);
    }

    // The editor as F5 opens it on the target; the steps run in it, ESC ends it.
    void FromProgram(int target, std::vector<ModalRobot::Step> steps)
    {
        steps.push_back(Click(LangText(239)));
        ModalRobot robot(std::move(steps));
        CommandRecord output{};
        EXPECT_FALSE(ShowCommandEditor(kCommandEditorSegment, target, kCommandEditorSegment, target, false, "T1772",
                                       kFamilyProgramFlags, output, nullptr));
        EXPECT_TRUE(robot.Done());
    }

    // The editor as a module view opens it on M5's slot for the target; true when OK ended it.
    bool EditSlot(CommandRecord& slot, std::vector<ModalRobot::Step> steps)
    {
        ModalRobot robot(std::move(steps));
        const bool accepted = ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, kModuleTarget, false,
                                                "T1447", CommandEditorFlag::kSlotMode, slot, &slot);
        EXPECT_TRUE(robot.Done());
        return accepted;
    }
};

TEST_F(FamilyPanelTest, EveryFamilysPanelShowsInTheEditorWindowWithItsWidgets)
{
    struct Shown {
        bool inWindow = false;
        bool visible = false;
        int visibleWidgets = 0;
    };
    std::map<int, Shown> shown;
    const auto pickEach = [&](Fl_Window& editor) {
        for (int category : OfferedFamilies()) {
            ChooseFamily(category);
            const Fl_Group* panel = CommandEditor().ui.panel;
            ASSERT_NE(panel, nullptr) << category;
            Shown& s = shown[category];
            s.inWindow = panel->parent() == &editor && editor.find(panel) < editor.children();
            s.visible = panel->visible_r() != 0;
            for (int i = 0; i < panel->children(); ++i)
                s.visibleWidgets += panel->child(i)->visible_r() ? 1 : 0;
        }
    };
    // Pseudo-modules 2 and 4 are offered the key-table and key-send families alone.
    for (int target : {kModuleTarget, 2, 4})
        FromProgram(target, {pickEach});

    for (int category = Cat::kUnprogrammed + 1; category <= Cat::kLast; ++category) {
        if (!FindCommandPanelFamily(category))
            continue;
        SCOPED_TRACE(LangText(FindCommandCategory(category)->itemText) + " (" + std::to_string(category) + ")");
        ASSERT_EQ(shown.count(category), 1u) << "the family was offered on no target";
        EXPECT_TRUE(shown[category].inWindow);
        EXPECT_TRUE(shown[category].visible);
        EXPECT_GT(shown[category].visibleWidgets, 0);
    }
}

// The families whose panels once stayed out of the window and let OK store defaults nobody saw.
TEST_F(FamilyPanelTest, OkStoresTheCommandThePanelShows)
{
    DriveMotorsWithRelays(5, true);
    for (int category : {Cat::kLightScene, Cat::kMotor, Cat::kRegulator}) {
        SCOPED_TRACE(LangText(FindCommandCategory(category)->itemText) + " (" + std::to_string(category) + ")");
        CommandRecord slot = kEmptyCommandRecord;
        std::string beforeOk;
        const bool accepted = EditSlot(slot, {[&](Fl_Window& editor) {
                                                  ChooseFamily(category);
                                                  MakeACommandOfTheDefaults(category);
                                                  beforeOk = ShownSettings();
                                                  ASSERT_FALSE(UnavailableNoteShown());
                                                  Click("OK")(editor);
                                              }});
        ASSERT_TRUE(accepted);
        std::string reopened;
        int reopenedCategory = -2;
        EditSlot(slot, {[&](Fl_Window&) {
                            reopenedCategory = CommandEditor().ui.categories->GetSelectedValue();
                            reopened = ShownSettings();
                        },
                        Click(LangText(239))});
        EXPECT_EQ(reopenedCategory, category) << HexText(slot);
        EXPECT_EQ(reopened, beforeOk) << HexText(slot);
    }
}

// A light scene with nothing set writes no command: OK says so and the slot keeps its command.
TEST_F(FamilyPanelTest, OkOnAPanelThatWritesNothingIsRefusedWithAWord)
{
    const CommandRecord kept{0x04, 0x00, 0x00};
    CommandRecord slot = kept;
    bool told = false;
    const bool accepted = EditSlot(slot, {[&](Fl_Window& editor) {
                                              ChooseFamily(Cat::kLightScene);
                                              Click("OK")(editor);
                                          },
                                          OkSeeing("T1257", told), Click(LangText(239))});
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(told);
    EXPECT_EQ(HexText(slot), HexText(kept));
}

TEST_F(FamilyPanelTest, F5SendsTheRememberedCommandAsItSentItBefore)
{
    std::vector<int> families;
    FromProgram(kModuleTarget, {[&](Fl_Window&) { families = OfferedFamilies(); }});
    for (int category : families) {
        if (category == Cat::kProgramming)
            continue;   // its typed bytes are no command the editor remembers
        SCOPED_TRACE(LangText(FindCommandCategory(category)->itemText) + " (" + std::to_string(category) + ")");
        DriveMotorsWithRelays(kModuleTarget, category == Cat::kMotor);
        GlobalRequestQueue().Clear();
        bool refused = false;
        FromProgram(kModuleTarget, {[&](Fl_Window& editor) {
                                        ChooseFamily(category);
                                        MakeACommandOfTheDefaults(category);
                                        refused = UnavailableNoteShown();
                                        if (!refused)
                                            Click("T1447")(editor);
                                    }});
        if (refused)
            continue;
        const std::vector<std::string> picked = QueuedFrames(GlobalRequestQueue().TableEntries(0));
        ASSERT_EQ(picked.size(), 1u);
        GlobalRequestQueue().Clear();
        int shownCategory = -2;
        FromProgram(kModuleTarget, {[&](Fl_Window&) { shownCategory = CommandEditor().ui.categories->GetSelectedValue(); },
                                    Click("T1447")});
        EXPECT_EQ(shownCategory, category);
        EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)), picked) << "the remembered command goes out again";
    }
}

// Every field of every family's panel, filled with another value, its lowest, its highest or
// every second field alone, is shown again when the stored command is opened anew; with the
// program as source, Send sends the command whose fields the editor shows again when it is opened
// next. What the command cannot hold is refused with a word and neither stored nor sent.
TEST_F(FamilyPanelTest, EveryFieldOfEveryFamilyComesBackAfterOkAndIsWhatSendSends)
{
    std::vector<int> families;
    CommandRecord none = kEmptyCommandRecord;
    EditSlot(none, {[&](Fl_Window&) { families = OfferedFamilies(); }, Click(LangText(239))});
    ASSERT_FALSE(families.empty());
    for (int category : families) {
        DriveMotorsWithRelays(5, category == Cat::kMotor);
        DriveMotorsWithRelays(kModuleTarget, category == Cat::kMotor);
        for (Fill fill : {Fill::Other, Fill::Lowest, Fill::Highest, Fill::Half}) {
            const UnusualRoundTrip* unusual = Unusual(category, fill);
            if (unusual != nullptr && unusual->outcome == Outcome::Open)
                continue;
            const bool refused = unusual != nullptr;
            SCOPED_TRACE(LangText(FindCommandCategory(category)->itemText) + " (" + std::to_string(category) + "), fill " +
                         std::to_string(static_cast<int>(fill)) + (refused ? std::string(", refused: ") + unusual->why : ""));
            std::vector<ShownField> typed;
            std::string said;
            const Fl_Window* editorWindow = nullptr;
            const auto fillAnd = [&](const std::string& button) {
                return [&, button](Fl_Window& editor) {
                    editorWindow = &editor;
                    ChooseFamily(category);
                    if (category == Cat::kOutput)
                        StartFromTheFirstOutput();
                    FillFields(*CommandEditor().ui.panel, fill);
                    typed = ShownFields(*CommandEditor().ui.panel);
                    Click(button)(editor);
                };
            };
            // A box after the button is a refusal of what was typed: it is read and closed; the
            // editor, still open, is cancelled.
            const ModalRobot::Step refusal = [&](Fl_Window& shown) {
                if (&shown == editorWindow)
                    return Click(LangText(239))(shown);
                said += AllLabels(shown);
                shown.hide();
            };
            CommandRecord slot = kEmptyCommandRecord;
            {
                ModalRobot robot({fillAnd("OK"), refusal, Click(LangText(239))});
                ShowCommandEditor(kCommandEditorSegment, 5, kCommandEditorSegment, kModuleTarget, false, "T1447",
                                  CommandEditorFlag::kSlotMode, slot, &slot);
            }
            if (refused) {
                EXPECT_NE(said.find(unusual->word), std::string::npos) << "OK took what the command cannot hold: " << said;
                EXPECT_EQ(HexText(slot), HexText(kEmptyCommandRecord)) << "a refused command is not stored";
            } else {
                EXPECT_EQ(said, "") << "OK refused what was typed";
                std::vector<ShownField> back;
                int backCategory = -2;
                EditSlot(slot, {[&](Fl_Window&) {
                                    backCategory = CommandEditor().ui.categories->GetSelectedValue();
                                    back = ShownFields(*CommandEditor().ui.panel);
                                },
                                Click(LangText(239))});
                EXPECT_EQ(backCategory, category) << HexText(slot);
                EXPECT_EQ(ReadingDifferences(typed, back), "") << HexText(slot);
            }

            if (category == Cat::kProgramming)
                continue;   // its typed bytes are no command the editor remembers
            GlobalRequestQueue().Clear();
            said.clear();
            {
                ModalRobot robot({fillAnd("T1447"), refusal, Click(LangText(239))});
                CommandRecord output{};
                ShowCommandEditor(kCommandEditorSegment, kModuleTarget, kCommandEditorSegment, kModuleTarget, false, "T1772",
                                  kFamilyProgramFlags, output, nullptr);
            }
            const std::vector<std::string> sent = QueuedFrames(GlobalRequestQueue().TableEntries(0));
            GlobalRequestQueue().Clear();
            if (refused) {
                EXPECT_NE(said.find(unusual->word), std::string::npos) << "Send took what the command cannot hold: " << said;
                EXPECT_TRUE(sent.empty()) << "a refused command is not sent";
                continue;
            }
            EXPECT_EQ(said, "") << "Send refused what was typed";
            std::vector<ShownField> back;
            FromProgram(kModuleTarget, {[&](Fl_Window&) { back = ShownFields(*CommandEditor().ui.panel); }, Click("T1447")});
            EXPECT_EQ(ReadingDifferences(typed, back), "") << "the sent command shows otherwise";
            EXPECT_EQ(QueuedFrames(GlobalRequestQueue().TableEntries(0)), sent) << "what is shown sends otherwise";
        }
    }
}

// A value the command cannot hold is refused with a word by OK; the fields then show the nearest
// value it holds, which the next OK stores.
TEST_F(FamilyPanelTest, AValueTheCommandCannotHoldIsSaidAndItsNearestShownBeforeOk)
{
    struct Case {
        int category;
        void (*prepare)(Fl_Group& panel);                 // what is chosen before typing
        std::vector<std::pair<int, const char*>> typed;   // panel child, text
        const char* word;                                 // what the refusal says
        const char* shown;                                // the typed children's texts after it
        const char* record;
    };
    enum { kMinutes = 2, kSeconds = 3, kMillis = 4, kRelativePercent = 2, kDaliLevel = 4, kShutterPosition = 3 };
    const auto nothing = [](Fl_Group&) {};
    const auto thirdMotorsPosition = [](Fl_Group& panel) {
        CheckRadioButton(static_cast<Fl_Group&>(*panel.child(0)), 2);
        for (Fl_Widget* choice : {panel.child(1), panel.child(2)}) {
            static_cast<KIVIndexChoice&>(*choice).SelectValue(5);
            choice->do_callback();
        }
    };
    const Case cases[] = {
        {Cat::kRelayTimer, nothing, {{kMillis, "945"}}, "T2720", "960|", "14 20 00"},   // a tie takes the higher code
        {Cat::kRelayTimer, nothing, {{kSeconds, "8"}, {kMillis, "74"}}, "T2720", "8|160|", "14 66 00"},   // between steps 240 ms apart
        {Cat::kRelayTimer, nothing, {{kMinutes, "3"}, {kSeconds, "60"}, {kMillis, "1000"}}, "T2720", "4|0|960|", "14 FF 00"},   // beyond the longest
        {Cat::kRelativeDim, nothing, {{kRelativePercent, "46.3"}}, "T2722", "46.5|", "04 5D FC"},   // half percents
        {Cat::kRelativeDim, nothing, {{kRelativePercent, "120"}}, "T2722", "100.0|", "04 C8 FC"},
        {Cat::kDali, nothing, {{kDaliLevel, "50"}}, "T2722", "49.80|", "21 00 7F"},   // 256 steps
        {Cat::kDali, nothing, {{kDaliLevel, "100"}}, "T2722", "99.61|", "21 00 FE"},   // 255 would be "no change"
        {Cat::kMotor, thirdMotorsPosition, {{kShutterPosition, "101"}}, "T2722", "100|", "1A 15 32"},   // sent halved
    };
    const auto texts = [](const Case& c) {
        std::string shown;
        for (const auto& [child, text] : c.typed)
            shown += std::string(static_cast<Fl_Input&>(*CommandEditor().ui.panel->child(child)).value()) + "|";
        return shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + " " + c.record);
        bool told = false;
        std::string shown;
        CommandRecord slot = kEmptyCommandRecord;
        const bool accepted = EditSlot(slot, {[&](Fl_Window& editor) {
                                                  ChooseFamily(c.category);
                                                  c.prepare(*CommandEditor().ui.panel);
                                                  for (const auto& [child, text] : c.typed)
                                                      static_cast<Fl_Input&>(*CommandEditor().ui.panel->child(child)).value(text);
                                                  Click("OK")(editor);
                                              },
                                              OkSeeing(c.word, told),
                                              [&](Fl_Window& editor) {
                                                  shown = texts(c);
                                                  Click("OK")(editor);
                                              }});
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(told);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(HexText(slot), c.record);
    }
}

TEST_F(FamilyPanelTest, APeripheryCommandWithoutADeviceIsRefusedWithAWord)
{
    bool noteShown = false;
    bool told = false;
    FromProgram(5, {[&](Fl_Window& editor) {
                        ChooseFamily(Cat::kPeriphery);
                        noteShown = UnavailableNoteShown();
                        Click("T1447")(editor);
                    },
                    OkSeeing("T1257", told)});
    EXPECT_TRUE(noteShown) << "M5 has no periphery device";
    EXPECT_TRUE(told);
    EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty());
}

}  // namespace
