// selectortests.cpp — the pick-list popup: size, placement, type-ahead, picks into the anchor.
#include <gtest/gtest.h>

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "tests/ui/uievents.h"

namespace {

// Drives the pick-list popup with keys, clicks and direct calls and checks where it opens, which
// line it selects and what a pick writes. Selector() is one popup shared by the tests, while the
// window with its fields is new for each of them. So SetUp empties the popup's lines and values,
// and a test fills it before opening it on an anchor field.
class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        Selector().browser->clear();
        Selector().values.clear();
        window = new Fl_Window(50, 50, 300, 200);
        plain = new Fl_Input(150, 20, 80, 18);
        indexed = new KIVIndexedInput(150, 60, 80, 18);
        toggle = new Fl_Button(10, 100, 60, 20, "t");
        window->end();
        window->show();
        Pump();
    }
    void TearDown() override
    {
        // Closed before the window goes, because the open popup refers to an anchor field that the
        // window deletes.
        if (Selector().shown())
            Selector().Close();
        delete window;
        Pump(0.01);
    }
    void Fill(int lines)
    {
        // Line i gets the value i * 10, so Fill(3) gives 10, 20 and 30.
        for (int i = 1; i <= lines; ++i)
            Selector().AddItem(i * 10, ("line " + std::to_string(i)).c_str());
    }

    Fl_Window* window = nullptr;
    Fl_Input* plain = nullptr;
    KIVIndexedInput* indexed = nullptr;
    Fl_Button* toggle = nullptr;
};

TEST_F(SelectorTest, HeightShowsAtMostTenRows)
{
    struct Case {
        int lines;
        int height;
    };
    // The heights fit 16 pixels a row plus 6: 3 rows give 54, and 12 lines are cut to 10 rows,
    // which gives 166 and not 198.
    for (const Case c : {Case{12, 166}, Case{3, 54}}) {
        Selector().browser->clear();
        Fill(c.lines);
        Selector().Open(plain, nullptr, -1, nullptr);
        EXPECT_EQ(Selector().h(), c.height) << c.lines;
        EXPECT_EQ(Selector().y(), window->y_root() + plain->y() + plain->h());
        // Right edges align: with the window at x 50 both end at 50 + 150 + 80 = 280.
        EXPECT_EQ(Selector().x() + Selector().w(), window->x_root() + plain->x() + plain->w());
        Selector().Close();
    }
}

TEST_F(SelectorTest, AnchorNearTheScreenBottomOpensAbove)
{
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    // The field ends 20 + 18 = 38 below the window's top, which leaves 22 pixels of the screen
    // height. Five rows need 5 * 16 + 6 = 86, so the popup has to go above.
    window->position(50, sh - 60);
    Pump();
    Fill(5);
    Selector().Open(plain, nullptr, -1, nullptr);
    EXPECT_EQ(Selector().y() + Selector().h(), window->y_root() + plain->y());
}

TEST_F(SelectorTest, TypedKeysSelectTheFirstLineStartingWithThem)
{
    for (const char* text : {"3 Drei", "1 Eins", "12 Zwoelf", "120 Hundert", "2 Zwei"})
        Selector().AddItem(0, text);
    Selector().Open(plain, nullptr, -1, nullptr);
    Selector().typeAheadActive = false;
    PressKey(&Selector(), '1', "1");
    EXPECT_EQ(Selector().browser->value(), 2);
    PressKey(&Selector(), '2', "2");
    EXPECT_EQ(Selector().browser->value(), 3);
    EXPECT_EQ(Selector().typeAheadText, "12");
    // The pause timer ends the text; the next key starts a new one.
    Pump(0.7);
    PressKey(&Selector(), '3', "3");
    EXPECT_EQ(Selector().browser->value(), 1);
    // After a single key no timer runs: a late second key still extends the text.
    Pump(0.7);
    PressKey(&Selector(), ' ', " ");
    EXPECT_EQ(Selector().typeAheadText, "3 ");
}

TEST_F(SelectorTest, PickWritesTheAnchorAndSwitchesTheToggle)
{
    // Static because the callback is a plain function pointer, and a lambda with captures does not
    // convert to one.
    static int calls = 0;
    static Fl_Widget* calledWith = nullptr;
    calls = 0;
    auto callback = [](Fl_Widget* anchor, void*) {
        ++calls;
        calledWith = anchor;
    };
    Selector().AddItem(255, "none");
    Selector().AddItem(42, "forty-two");
    plain->value("old");

    // The third argument is the value that switches the toggle off: picking 255 deactivates it,
    // picking 42 activates it again.
    Selector().Open(plain, toggle, 255, callback);
    Selector().browser->value(1);
    KIVSelector::Choose(Selector().browser, nullptr);
    EXPECT_EQ(std::string(plain->value()), "");   // 255 is no value for a plain field
    EXPECT_FALSE(toggle->active());
    EXPECT_FALSE(Selector().shown());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledWith, plain);

    Selector().Open(indexed, toggle, 255, nullptr);
    Selector().browser->value(2);
    PressKey(&Selector(), FL_Enter, "\r");
    EXPECT_EQ(indexed->selectedValue, 42);
    EXPECT_EQ(std::string(indexed->value()), "forty-two");
    EXPECT_TRUE(toggle->active());
    EXPECT_EQ(calls, 1);   // the one-shot callback is gone
}

TEST_F(SelectorTest, EscapeAndOutsideClicksCloseButTheAnchorDoesNot)
{
    Fill(3);
    Selector().Open(plain, nullptr, -1, nullptr);
    PressKey(&Selector(), FL_Escape, "\x1b");
    EXPECT_FALSE(Selector().shown());

    Selector().Open(plain, nullptr, -1, nullptr);
    Pump();
    auto pushAtRoot = [](int x, int y) {
        Fl::e_x_root = x;
        Fl::e_y_root = y;
        // Event positions are relative to the window that gets them. A push 2 pixels into the
        // anchor lies above the popup, at y 2 - 18 = -16.
        Fl::e_x = x - Selector().x();
        Fl::e_y = y - Selector().y();
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        return Selector().handle(FL_PUSH);
    };
    pushAtRoot(window->x_root() + plain->x() + 2, window->y_root() + plain->y() + 2);
    EXPECT_TRUE(Selector().shown());
    pushAtRoot(window->x_root() + 5, window->y_root() + 5);
    EXPECT_FALSE(Selector().shown());
}

TEST_F(SelectorTest, ValuesGrowInTensAndMarksAreReplaced)
{
    Fill(11);
    EXPECT_EQ(Selector().values.size(), 20u);
    EXPECT_EQ(Selector().values[10], 110);
    Selector().ReserveValues(25);
    // An explicit reserve takes the exact size, 25 and not 30, and keeps the values already
    // stored.
    EXPECT_EQ(Selector().values.size(), 25u);
    EXPECT_EQ(Selector().values[10], 110);
    Selector().ReplaceMarkChar(' ', '*');
    EXPECT_EQ(std::string(Selector().browser->text(1)), "line*1");
}

}  // namespace
