// messageboxtests.cpp — notices, questions and the two input dialogs, answered by the modal robot.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/fltkuserinterface.h"
#include "ui/kit/messageboxes.h"

namespace {

// Opens the real notices, questions and input dialogs and answers them through a ModalRobot. A
// dialog call blocks until its window closes, so a robot with its list of steps is set up first
// and works while the call waits. Afterwards the test checks the returned value and what the steps
// recorded. The fixture's texts read T and their number, which is why titles are expected as T79
// or T236.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
    }
    void TearDown() override { Pump(0.01); }
};

// Records the size and title of the dialog the robot met, then closes it with a step.
struct Seen {
    int w = 0;
    int h = 0;
    std::string title;
};

// Only measures and leaves the dialog open, so a closing step must follow it in the robot's list.
// The step holds a reference to seen, which must outlive the robot.
ModalRobot::Step Measure(Seen& seen)
{
    return [&seen](Fl_Window& dialog) {
        seen.w = dialog.w();
        seen.h = dialog.h();
        seen.title = dialog.label() ? dialog.label() : "";
    };
}

// Empties the first entry field and types by key events, so the field's own limits and refused
// characters take effect. Setting the value directly would go round them.
ModalRobot::Step TypeInto(const std::string& text)
{
    return [text](Fl_Window& dialog) {
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<Fl_Input*>(dialog.child(i))) {
                field->take_focus();
                field->value("");
                TypeText(&dialog, text);
                return;
            }
        ADD_FAILURE() << "no entry field";
    };
}

ModalRobot::Step ExpectFieldText(const std::string& expected)
{
    return [expected](Fl_Window& dialog) {
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<Fl_Input*>(dialog.child(i))) {
                EXPECT_EQ(std::string(field->value()), expected);
                // A refused entry must leave the dialog open, not just empty its field.
                EXPECT_TRUE(dialog.shown());
                return;
            }
    };
}

TEST_F(MessageBoxes, QuestionAnswersByButtonIndexAndCloseBoxGivesMinusOne)
{
    struct Case {
        const char* name;
        ModalRobot::Step answer;
        int expected;
    };
    const Case cases[] = {
        {"button 1 clicked", Click("No"), 1},
        {"Enter answers the default", Key(FL_Enter, "\r"), 0},
        {"close box", CloseBox(), -1},
        {"Cancel is not the default: Escape presses it", Key(FL_Escape, "\x1b"), 2},
    };
    // Cancel is recognised by its label, so the test has to use the program's own text 239 and not
    // a word of its own.
    const std::string cancel = LangText(239);
    for (const Case& c : cases) {
        ModalRobot robot({c.answer});
        EXPECT_EQ(AskQuestion("Q", "Go?", "Yes", "No", cancel.c_str(), 0), c.expected) << c.name;
    }
    // With the default button labelled Cancel nothing answers Escape: the box closes with -1.
    ModalRobot robot({Key(FL_Escape, "\x1b")});
    // Here Cancel is button 1 and also the default, yet Escape gives -1 and not 1.
    EXPECT_EQ(AskQuestion("Q", "Go?", "Yes", cancel.c_str(), nullptr, 1), -1);
}

TEST_F(MessageBoxes, QuestionWidthFollowsButtonCountAndText)
{
    Seen two;
    Seen three;
    Seen wide;
    {
        ModalRobot robot({Measure(two), Key(FL_Enter, "\r")});
        AskQuestion("Q", "Go?", "Yes", "No", nullptr, 0);
    }
    {
        ModalRobot robot({Measure(three), Key(FL_Enter, "\r")});
        AskQuestion("Q", "Go?", "Yes", "No", "Later", 0);
    }
    // 40 times five characters make 200, too long for one line of 400 pixels.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "word ";
    {
        ModalRobot robot({Measure(wide), Key(FL_Enter, "\r")});
        AskWarningQuestion(longText, "Yes", "No");
    }
    // The widths come to 90 pixels a button: 180 for two and 270 for three.
    EXPECT_EQ(two.w, 180);
    EXPECT_EQ(two.h, 144);
    EXPECT_EQ(three.w, 270);
    EXPECT_GT(wide.w, 400);   // wrapped at 400 pixels of text plus 128
    EXPECT_LE(wide.w, 528);
    EXPECT_EQ(wide.title, "T236");
    EXPECT_EQ(QuestionButtonWidth("OK"), 80);
    EXPECT_EQ(QuestionButtonWidth(nullptr), 0);
    EXPECT_GT(QuestionButtonWidth("A much longer button label"), 80);
}

TEST_F(MessageBoxes, MessageBoxTitlesAndHeights)
{
    struct Case {
        int kind;
        const char* title;
    };
    // The kind 9 is none of the known ones and gets an empty title.
    const Case cases[] = {{kInformationBox, "T245"}, {kWarningBox, "T79"}, {kErrorBox, "T244"},
                          {kFatalBox, "T80"}, {9, ""}};
    // One line of text is about the minimum of 144 (the font's line height decides the last pixels).
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    // fl_height answers for the font set just before. A line of 16 pixels or less gives the
    // minimum of 144; a line of 18 would give 146.
    const int oneLine = std::max(fl_height() + 128, 144);
    for (const Case& c : cases) {
        Seen seen;
        ModalRobot robot({Measure(seen), Key(FL_KP_Enter, "\r")});
        ShowMessageBox(c.kind, "Word");
        EXPECT_EQ(seen.title, c.title) << c.kind;
        EXPECT_EQ(seen.h, oneLine) << c.kind;
    }
    Seen details;
    Seen wrapped;
    {
        ModalRobot robot({Measure(details), Click("OK")});
        ShowMessageBox(kErrorBox, "Word", "line 1\nline 2");
    }
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "word ";
    {
        ModalRobot robot({Measure(wrapped), Click("OK")});
        ShowMessageBox(kErrorBox, longText);
    }
    // The details add a fixed 128 pixels to the height of the box.
    EXPECT_EQ(details.h, oneLine + 128);
    EXPECT_LE(wrapped.w, 400 + 138);   // wrapped at 400 pixels
    EXPECT_GT(wrapped.h, oneLine);
}

TEST_F(MessageBoxes, FatalBoxWithoutLanguageTextsSaysFatalError)
{
    // The fatal box has a title of its own for the time before any texts are loaded. SetUp loads
    // the fixture's texts again for the next test.
    ClearLanguageText();
    Seen seen;
    ModalRobot robot({Measure(seen), Key(FL_Enter, "\r")});
    ShowMessageBox(kFatalBox, "x");
    EXPECT_EQ(seen.title, "Fatal error");
}

TEST_F(MessageBoxes, CoreRequestsReachTheDialogs)
{
    FltkUserInterface ui;
    SetUserInterface(&ui);
    Seen seen;
    {
        ModalRobot robot({Measure(seen), Key(FL_Enter, "\r")});
        Ui().ShowMessageBox(MessageKind::Warning, "careful", "");
    }
    EXPECT_EQ(seen.title, "T79");
    {
        ModalRobot robot({Click("B")});
        EXPECT_EQ(Ui().ShowQuestion("Q", "?", {"A", "B", "C"}, 0), 1);
    }
    // The interface is a local object, so it has to be unregistered before it goes out of scope.
    SetUserInterface(nullptr);
}

TEST_F(MessageBoxes, KeptCommentsReachTheViewUndoList)
{
    FltkUserInterface ui;
    SetUserInterface(&ui);
    // The list outlives the test, so it is emptied before and after.
    CommentUndoList().clear();
    Ui().KeepCommentForUndo(7, 100, 3, "before");
    Ui().KeepCommentForUndo(7, 100, 3, "later");   // the first text kept wins
    ASSERT_EQ(CommentUndoList().size(), 1u);
    EXPECT_EQ(CommentUndoList().front().viewKey, 7u);
    EXPECT_EQ(CommentUndoList().front().elementId, 100);
    EXPECT_EQ(CommentUndoList().front().sub, 3);
    EXPECT_EQ(CommentUndoList().front().earlierText, "before");
    CommentUndoList().clear();
    SetUserInterface(nullptr);
}

TEST_F(MessageBoxes, InputTextKeepsTypedTextWithinTheBuffer)
{
    struct Case {
        const char* name;
        std::vector<ModalRobot::Step> steps;
        std::size_t bufferSize;
        std::string expected;
    };
    // The buffer size counts the closing zero, so 5 leaves room for four bytes. "abcdefgh" stops
    // at "abcd". In "abcä" the umlaut takes two bytes in UTF-8 and would need a fifth, so it is
    // left out whole.
    const Case cases[] = {
        {"OK keeps the text", {TypeInto("Haus"), Key(FL_Enter, "\r")}, 20, "Haus"},
        {"ESC empties it", {TypeInto("Haus"), Key(FL_Escape, "\x1b")}, 20, ""},
        {"the close box keeps it", {TypeInto("Haus"), CloseBox()}, 20, "Haus"},
        {"typing stops at the buffer", {TypeInto("abcdefgh"), Key(FL_Enter, "\r")}, 5, "abcd"},
        {"an umlaut is not split", {TypeInto("abcä"), Key(FL_Enter, "\r")}, 5, "abc"},
        {"file-name characters are refused", {TypeInto("a/b:c"), Key(FL_Enter, "\r")}, 20, "abc"},
    };
    for (const Case& c : cases) {
        std::string text = "start";
        ModalRobot robot(c.steps);
        InputTextDialog(20, "T", text, c.bufferSize);
        EXPECT_EQ(text, c.expected) << c.name;
    }
    // A start text longer than the buffer comes back cut at a whole character.
    std::string text = "abcäx";
    ModalRobot robot({Key(FL_Enter, "\r")});
    InputTextDialog(20, "T", text, 5);
    // Three letters and the two-byte umlaut already exceed the four usable bytes, so the cut falls
    // before the umlaut.
    EXPECT_EQ(text, "abc");
}

TEST_F(MessageBoxes, ModuleIdRefusesOutOfRangeAndStaysOpen)
{
    {
        // 4 is too low, 256 too high, and an empty field is refused as well. Each refusal empties
        // the field and keeps the dialog open until 255 is accepted.
        ModalRobot robot({TypeInto("4"), Click("OK"), ExpectFieldText(""), TypeInto("256"), Click("OK"),
                          ExpectFieldText(""), Click("OK"), ExpectFieldText(""), TypeInto("255"), Click("OK")});
        EXPECT_EQ(InputModuleIdDialog(7), 255);
        // Shows that all the steps ran, so the dialog did not close at one of the refused entries.
        EXPECT_TRUE(robot.Done());
    }
    {
        ModalRobot robot({TypeInto("17"), Key(FL_Escape, "\x1b")});
        // Escape gives 0 although 17 would have been valid.
        EXPECT_EQ(InputModuleIdDialog(7), 0);
    }
    {
        ModalRobot robot({TypeInto("5"), Key(FL_Enter, "\r")});
        EXPECT_EQ(InputModuleIdDialog(7), 5);
    }
}

// The watchdog every test runs under: a question nobody answers would hang the test program.
TEST_F(MessageBoxes, AQuestionNobodyAnswersFailsTheTestByItsTitleAndIsClosed)
{
    int answer = 0;
    // The macro catches the failure reported for the unanswered question and passes only if its
    // text names the title. The answer starts as 0, so the -1 below must come from the call.
    EXPECT_NONFATAL_FAILURE(answer = AskQuestion("Nobody answers", "T1", "T2", "T3", nullptr, 0), "\"Nobody answers\"");
    EXPECT_EQ(answer, -1) << "closed without a button";
    // A dialog left modal would keep taking the events of the tests that follow.
    EXPECT_EQ(Fl::modal(), nullptr);
}

}  // namespace
