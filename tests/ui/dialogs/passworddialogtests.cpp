// passworddialogtests.cpp — the password change and question dialogs, the character check of every password input and the password field of the coupler overview.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <spdlog/sinks/ostream_sink.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "kivelements/kivinput.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/views/coupleroverviews.h"
#include "ui/dialogs/modulepassworddialogs.h"
#include "ui/dialogs/passwordfieldcheck.h"
#include "ui/dialogs/passwordquestionmemory.h"

namespace {

// Exercises the module password dialogs by handing a ModalRobot a list of steps and then making
// the call that opens the modal window. That call blocks, so the robot has to exist first, and its
// steps do the typing and clicking while the call waits. Results are read from the live model,
// from the drained send requests and from the widgets themselves. The model, its flag that stops
// questions and the memory of modules already asked outlive a single dialog, so the fixture sets
// them back before each test.
constexpr int kPasswordSeg = 5;
constexpr int kPasswordMod = 20;
// Five 0xFF bytes mean that no password is set. A short password looks different, because it is
// filled up with spaces: "ab" is held as a, b and three spaces.
constexpr ModulePassword kNoModulePassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The @ is doubled because FLTK reads a single @ in a label as the start of a symbol.
const std::string kRefusedNotice = "T329\nT330\n!\"#$%&'()*+,-./:;<=>?@@[\\]^_{|}~\n0 - 9, a - z, A - Z";

// The dialog's inputs in the order they were built.
std::vector<Fl_Input*> Inputs(Fl_Window& window)
{
    std::vector<Fl_Input*> inputs;
    // Only direct children are looked at, and FLTK keeps them in the order they were added, so an
    // index here depends on the order in which the dialog builds its inputs.
    for (int i = 0; i < window.children(); ++i)
        if (auto* input = dynamic_cast<Fl_Input*>(window.child(i)))
            inputs.push_back(input);
    return inputs;
}

// The show button is recognised by having no label at all, so a second unlabelled button placed
// before it would be returned instead. The result is null when each button has a label.
Fl_Button* ShowButton(Fl_Window& window)
{
    for (int i = 0; i < window.children(); ++i)
        if (auto* button = dynamic_cast<Fl_Button*>(window.child(i)); button && button->label() == nullptr)
            return button;
    return nullptr;
}

// Fills the inputs in order and presses OK.
ModalRobot::Step Enter(std::vector<const char*> texts)
{
    // The texts are captured by copy because the step runs after Enter has returned. Only the
    // pointers are copied, so callers pass literals.
    return [texts](Fl_Window& window) {
        const std::vector<Fl_Input*> inputs = Inputs(window);
        // Fewer texts than inputs are allowed and leave the remaining inputs as they are. A failed
        // ASSERT leaves only this step, and OK is then not pressed.
        ASSERT_GE(inputs.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            inputs[i]->value(texts[i]);
        Click("OK")(window);
    };
}

ModulePassword Password(int module, ModuleData::PasswordKind which)
{
    // Starts as no password, so a lookup that fills in nothing reads as none.
    ModulePassword held = kNoModulePassword;
    GetModulePassword(LiveModel(), kPasswordSeg, module, held, which);
    return held;
}

class PasswordDialogs : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
        // The live model is shared between tests, and a test that ticks the box for all modules
        // leaves this flag set, which would suppress the questions of the next one.
        LiveModel().ClearFlags(ModelFlag::kPasswordForAll);
        AddKnownModule(LiveModel(), kPasswordSeg, kPasswordMod, 1, 0x160101);
        // The name is part of the question's expected heading, "T2394 S5 M20 (Flur)".
        SetModuleName(LiveModel(), kPasswordSeg, kPasswordMod, "Flur");
        ForgetModulePasswordQuestions();   // as a connect does
    }
};

TEST_F(PasswordDialogs, EveryPasswordInputRefusesTheSameCharacters)
{
    Fl_Window holder(100, 40);
    Fl_Input own(10, 10, 60, 18);
    own.callback(cb_checkPasswordInput);
    // Ends the group, since FLTK would otherwise add widgets built later to this window.
    holder.end();
    Connect& connect = MakeConnectDialog("T1646", 0, 0);
    for (Fl_Input* input : {&own, connect.accessCode}) {
        // One value holds a space, the other a two-byte UTF-8 letter outside ASCII. Both must
        // bring the notice and leave the input empty.
        for (const char* refused : {"a b", "\xC3\xA4"}) {
            SCOPED_TRACE(refused);
            bool seen = false;
            input->value(refused);
            {
                ModalRobot robot({OkSeeing(kRefusedNotice, seen)});
                input->do_callback();
            }
            EXPECT_TRUE(seen);
            EXPECT_STREQ(input->value(), "");
        }
        // No steps are queued, because neither of the next two values may open a window.
        ModalRobot silent({});
        input->value("abcdef");
        input->do_callback();
        EXPECT_STREQ(input->value(), "") << "a sixth character empties without a word";
        // Five characters are exactly the limit, and ! and ~ are the first and last printable
        // ASCII characters after the space.
        input->value("a!~9Z");
        input->do_callback();
        EXPECT_STREQ(input->value(), "a!~9Z");
    }
}

TEST_F(PasswordDialogs, ChangeReportsWrongCurrentAndMismatchAndStaysOpen)
{
    SetModulePassword(LiveModel(), kPasswordSeg, kPasswordMod, ModulePassword{'a', 'b', ' ', ' ', ' '},
                      ModuleData::PasswordKind::Current);
    bool wrong = false;
    bool differ = false;
    ModulePassword fresh = kNoModulePassword;
    bool accepted = false;
    {
        // All five steps belong to one call. "xy" is not the stored "ab" and brings T443, "cd"
        // against "ce" brings T442, and the third entry is accepted in the dialog that stayed
        // open.
        ModalRobot robot({Enter({"xy", "cd", "cd"}), OkSeeing("T443", wrong), Enter({"ab", "cd", "ce"}),
                          OkSeeing("T442", differ), Enter({"ab", "cd", "cd"})});
        accepted = ChangeModulePassword(kPasswordSeg, kPasswordMod, fresh);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(wrong) << "a wrong current password is said";
    EXPECT_TRUE(differ);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(fresh, (ModulePassword{'c', 'd', ' ', ' ', ' '}));
}

TEST_F(PasswordDialogs, ChangeWithShownPasswordsSkipsTheRepetitionAndEscChangesNothing)
{
    ModulePassword fresh = kNoModulePassword;
    bool accepted = false;
    {
        ModalRobot robot({[](Fl_Window& window) {
            Fl_Button* show = ShowButton(window);
            ASSERT_NE(show, nullptr);
            show->do_callback();
            // The order is current password, new password, repetition.
            const std::vector<Fl_Input*> inputs = Inputs(window);
            EXPECT_EQ(inputs[0]->input_type(), FL_NORMAL_INPUT);
            EXPECT_FALSE(inputs[2]->visible()) << "the repetition is hidden";
            EXPECT_STREQ(show->tooltip(), "T2307");
            // A repetition that differs from the empty new password would bring the mismatch
            // notice if it were still compared while hidden.
            inputs[2]->value("zz");
            Enter({"", ""})(window);   // a module without password: current left empty
        }});
        accepted = ChangeModulePassword(kPasswordSeg, kPasswordMod, fresh);
    }
    EXPECT_TRUE(accepted);
    EXPECT_EQ(fresh, kNoModulePassword) << "an empty new password removes it";

    // A value that is neither empty nor 0xFF shows that cancelling leaves the output untouched and
    // does not remove the password.
    fresh = {'q', 'q', 'q', 'q', 'q'};
    {
        ModalRobot robot({Click(LangText(239))});
        EXPECT_FALSE(ChangeModulePassword(kPasswordSeg, kPasswordMod, fresh));
    }
    EXPECT_EQ(fresh, (ModulePassword{'q', 'q', 'q', 'q', 'q'}));
}

TEST_F(PasswordDialogs, CouplerPasswordFieldExplainsOfflineAndChangesOnline)
{
    AddKnownModule(LiveModel(), kPasswordSeg, 21, 12, 0x210B02);
    auto* view = OpenModuleView<ModuleVhOverview>(area, kPasswordSeg, 21, kOverviewViewKind);
    ASSERT_NE(view, nullptr);
    bool seen = false;
    {
        // The view is still offline here, so the field may only explain itself, and no request may
        // be queued.
        ModalRobot robot({OkSeeing("T2305", seen)});
        view->password->do_callback();
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(DrainRequests().empty());

    viewOnline = true;
    {
        // The module has no password yet, so the current one is left empty.
        ModalRobot robot({Enter({"", "ab", "ab"})});
        view->password->do_callback();
    }
    EXPECT_EQ(Password(21, ModuleData::PasswordKind::New), (ModulePassword{'a', 'b', ' ', ' ', ' '}));
    EXPECT_EQ(Password(21, ModuleData::PasswordKind::Current), kNoModulePassword) << "current until the module took it";
    // Exactly one request is expected. Draining also empties the queue, so the check after the
    // cancelled change sees only what that change added.
    const SendRequestItem progMode{SendRequestKind::EnterProgMode, kPasswordSeg, 21, 5, 0};
    EXPECT_EQ(DrainRequests(), std::vector<SendRequestItem>{progMode});

    {
        ModalRobot robot({Click(LangText(239))});
        view->password->do_callback();
    }
    EXPECT_TRUE(DrainRequests().empty()) << "a cancelled change asks for nothing";
}

TEST_F(PasswordDialogs, AskStoresTheCodeAndPresetsTheNextQuestion)
{
    bool heading = false;
    {
        ModalRobot robot({[&heading](Fl_Window& window) {
            heading = window.label() != nullptr && std::string(window.label()) == "T2394 S5 M20 (Flur)";
            Enter({"ab"})(window);
        }});
        // The last argument is false for a known module and true for an unprogrammed component.
        EXPECT_TRUE(AskModulePassword(kPasswordSeg, kPasswordMod, false));
    }
    EXPECT_TRUE(heading);
    EXPECT_EQ(Password(kPasswordMod, ModuleData::PasswordKind::Current), (ModulePassword{'a', 'b', ' ', ' ', ' '}));

    std::string preset;
    ForgetModulePasswordQuestions();   // the next connect asks again
    {
        ModalRobot robot({[&preset](Fl_Window& window) {
            // The preset comes back as "ab", without the three spaces that fill the stored
            // password.
            preset = Inputs(window).at(0)->value();
            Click(LangText(239))(window);
        }});
        EXPECT_FALSE(AskModulePassword(kPasswordSeg, kPasswordMod, false));
    }
    EXPECT_EQ(preset, "ab");
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kPasswordForAll), 0u);
}

TEST_F(PasswordDialogs, AskForAllModulesGivesTheAccessCodeAndAsksNoMore)
{
    Connect& connect = MakeConnectDialog("T1646", 0, 0);
    connect.accessCode->value("");
    std::ostringstream log;
    const auto logger = FileLogger("modulepassworddialogs");
    logger->sinks().push_back(std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    {
        ModalRobot robot({[](Fl_Window& window) {
            auto* forAll = dynamic_cast<Fl_Check_Button*>(FindByLabel(window, "T444"));
            ASSERT_NE(forAll, nullptr);
            forAll->value(1);
            Enter({"Qz7#"})(window);
        }});
        EXPECT_TRUE(AskModulePassword(kPasswordSeg, kPasswordMod, false));
    }
    {
        // The Unlocked accessor leaves locking to its caller. The block ends the lock before the
        // next dialog call.
        auto lock = LiveModel().Lock();
        EXPECT_EQ(LiveModel().PasswordForAllUnlocked(), (ModulePassword{'Q', 'z', '7', '#', ' '}));
    }
    EXPECT_STREQ(connect.accessCode->value(), "Qz7#");
    // The sink refers to the local stream, so it has to leave the logger before that stream is
    // destroyed.
    logger->sinks().pop_back();
    // Finding the module first proves that the log was captured. On an empty log the check for the
    // code would pass without meaning.
    EXPECT_NE(log.str().find("S5 M20"), std::string::npos) << "the log names the module";
    EXPECT_EQ(log.str().find("Qz7#"), std::string::npos) << "the code never reaches the log";
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kPasswordForAll), 0u);
    ModalRobot none({});
    EXPECT_FALSE(AskModulePassword(kPasswordSeg, kPasswordMod, false)) << "no question follows";
}

TEST_F(PasswordDialogs, AskCancelledForAllStopsQuestionsAndAComponentTakesItsCode)
{
    const std::array<std::uint8_t, 14> answer{0x7F, 1, 2, 3, 4, 5, 6, 30, 1, 1, 0, 11, 0x04, 0x35};
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), kPasswordSeg, 40, 0, answer));
    {
        auto lock = LiveModel().Lock();
        // Both bits are set beforehand, so the check below can tell that the answer clears
        // kLoginAsked and keeps kWantsPassword.
        LiveModel().GetSegmentUnlocked(kPasswordSeg)->components[0].bytes[21] =
            UnprogComponent::kLoginAsked | UnprogComponent::kWantsPassword;
    }
    {
        ModalRobot robot({Enter({"k9"})});
        EXPECT_TRUE(AskModulePassword(kPasswordSeg, 40, true));
    }
    UnprogComponent component;
    ASSERT_TRUE(GetUnprogComponent(LiveModel(), kPasswordSeg, 0, component));
    EXPECT_EQ(component.bytes[16], 'k');
    EXPECT_EQ(component.bytes[17], '9');
    EXPECT_EQ(component.bytes[21], UnprogComponent::kWantsPassword) << "its login is asked again";

    {
        ModalRobot robot({[](Fl_Window& window) {
            dynamic_cast<Fl_Check_Button*>(FindByLabel(window, "T444"))->value(1);
            Click(LangText(239))(window);
        }});
        EXPECT_FALSE(AskModulePassword(kPasswordSeg, kPasswordMod, false));
    }
    // Cancelling stores no password, yet the ticked box still takes effect through the flag.
    EXPECT_EQ(Password(kPasswordMod, ModuleData::PasswordKind::Current), kNoModulePassword);
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kPasswordForAll), 0u) << "later questions stop all the same";
}

}  // namespace
