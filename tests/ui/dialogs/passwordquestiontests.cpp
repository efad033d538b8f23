// passwordquestiontests.cpp — a module that asks for its password on the bus is asked in the question's body, by the name and segment the tree shows, again when it refused the password, never after Escape until the next connect, and never after the link is lost.
#include <gtest/gtest.h>

#include <string>

#include <FL/Enumerations.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "common/awakeevent.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/modelqueries.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "ui/dialogs/passwordquestionmemory.h"
#include "ui/services/messages.h"

namespace {

constexpr int kAskingSegment = 5;
constexpr int kAskingModule = 20;

class PasswordQuestion : public AssembledProgram {
protected:
    MainWindow& StartWithModule(const std::string& language = "ENG")
    {
        const std::string path = (MakeTestFolder("passwordquestion") / "own.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kAskingSegment);
        EXPECT_TRUE(live.CreateSegment(kAskingSegment, 0));
        EXPECT_TRUE(live.CreateSegment(7, 0));
        AddKnownModule(live, kAskingSegment, kAskingModule, 1, 0x200515);
        SetModuleName(live, kAskingSegment, kAskingModule, "Kitchen");
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    // The module asks on the bus, which names the own segment 0; returns the question's title,
    // empty when none came. `answer` leaves the question, with Escape unless given; `body`, when
    // given, is set when the window shows it as a label.
    std::string ModuleAsks(ModalRobot::Step answer = Key(FL_Escape, "\x1b"), const std::string& body = "",
                           bool* bodyShown = nullptr)
    {
        std::string title;
        ModalRobot robot({[&](Fl_Window& dialog) {
            title = dialog.label() != nullptr ? dialog.label() : "";
            if (bodyShown != nullptr)
                *bodyShown = FindByLabel(dialog, body) != nullptr;
            answer(dialog);
        }});
        AwakeEvent event;
        event.code = AwakeCode::kPasswordQuery;
        event.argument = {0, kAskingModule, 0, 0};
        AwakeMailbox.TryPush(event);
        Tick();
        Tick();
        return title;
    }
    // The password typed into the question, confirmed with OK.
    static ModalRobot::Step Typing(const char* code)
    {
        return [code](Fl_Window& dialog) {
            for (int i = 0; i < dialog.children(); ++i)
                if (auto* input = dynamic_cast<Fl_Input*>(dialog.child(i)))
                    input->value(code);
            Click("OK")(dialog);
        };
    }
    // The messages tab's line that holds the text, empty when none does.
    std::string MessageLineWith(const std::string& text) const
    {
        Fl_Browser& list = *window->messages->List();
        for (int line = 1; line <= list.size(); ++line)
            if (std::string shown = list.text(line); shown.find(text) != std::string::npos)
                return shown;
        return {};
    }
};

}  // namespace

TEST_F(PasswordQuestion, AskedOnceAConnectionByTheTreesSegmentAndNeverOffline)
{
    StartWithModule();
    SetModelQueries({[] { return true; }, nullptr});
    ForgetModulePasswordQuestions();
    EXPECT_EQ(ModuleAsks(), "What is the password of module S5 M20 (Kitchen)?");
    EXPECT_EQ(ModuleAsks(), "") << "Escape skips the module until the next connect";
    ForgetModulePasswordQuestions();   // what the user's connect does
    EXPECT_EQ(ModuleAsks(), "What is the password of module S5 M20 (Kitchen)?");

    ForgetModulePasswordQuestions();
    SetModelQueries({[] { return false; }, nullptr});
    EXPECT_EQ(ModuleAsks(), "") << "a question from before the link was lost";
}

// A refused password: the messages tab says what the module answered, and the question, which asks
// in its body as well as in its cut title, comes again saying the password was not accepted.
TEST_F(PasswordQuestion, ARefusedPasswordIsNamedAndAskedAgainInTheBody)
{
    struct Words {
        const char* language;
        const char* question;
        const char* again;
        const char* message;
    };
    const Words words[] = {
        {"ENG", "What is the password of module S5 M20 (Kitchen)?",
         "The module did not accept the password entered. What is the password of module S5 M20 (Kitchen)?",
         "Error: Acknowledgement of the bus. The module did not accept the password: M20 (Code: 12)"},
        {"GER", "Wie lautet das Passwort von Modul S5 M20 (Kitchen)?",
         "Das Modul hat das eingegebene Passwort nicht angenommen. Wie lautet das Passwort von Modul S5 M20 (Kitchen)?",
         "Fehler: Quittung vom Bus. Das Modul hat das Passwort nicht angenommen: M20 (Code: 12)"},
    };
    for (const Words& w : words) {
        SCOPED_TRACE(w.language);
        StartWithModule(w.language);
        SetModelQueries({[] { return true; }, nullptr});
        ForgetModulePasswordQuestions();
        bool asked = false;
        EXPECT_EQ(ModuleAsks(Typing("abcde"), w.question, &asked), w.question);
        EXPECT_TRUE(asked) << "the body asks";
        // What the bus reports once the module refused the password it was sent.
        PostErrorMessageWithText(kError, kAckCategory, 270 + 12, "M20", 12);
        Tick();
        EXPECT_NE(MessageLineWith(w.message), "");
        bool askedAgain = false;
        EXPECT_EQ(ModuleAsks(Key(FL_Escape, "\x1b"), w.again, &askedAgain), w.question);
        EXPECT_TRUE(askedAgain) << "the module refused the password";
        EXPECT_EQ(ModuleAsks(), "") << "Escape skips the module until the next connect";
        ForgetModulePasswordQuestions();
        TearDown();
        SetUp();
    }
}
