// inputtests.cpp — entry fields refuse typed and pasted text that breaks their limits; number helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <vector>

#include "kivelements/inputdouble.h"
#include "kivelements/kivinput.h"
#include "tests/ui/uievents.h"

namespace {

// Sends keys, pastes and clicks to entry fields in a shown window and checks the text, the cursor
// and the callbacks that result. A table pairs each limit with an input and the text that must
// remain, and one test runs it through a fresh field per case. Further tests cover what a refused
// key leaves behind and the helpers that write and read numbers. The last group reads pixels back
// from the window, because scrolling, selection and cursor place in right-to-left fields show only
// in the drawing.
enum class Entry { Typed, Pasted };

// One row of the table: configure sets the limits on a new field before any input, text is what is
// typed or pasted, and expected is what the field must hold afterwards.
struct InputCase {
    const char* name;
    void (*configure)(KIVInput&);
    Entry entry;
    const char* text;
    const char* expected;
};

// A byte limit of n takes n - 1 bytes: with 16, the fifteenth letter is accepted and the sixteenth
// refused.
void Bytes16(KIVInput& in) { in.maxBytes = 16; }
// Counts characters rather than bytes and takes all four: four umlauts are eight bytes in UTF-8
// and still fit.
void Chars4(KIVInput& in) { in.maxChars = 4; }
void Byte0To255(KIVInput& in)
{
    in.numeric = true;
    in.minValue = 0;
    in.maxValue = 255;
}
// Comma and point both work as the decimal sign. In "-10,5" the text "-10," still stands for -10
// and stays, while the five would make it -10.5, below the minimum.
void PlusMinus10Decimals(KIVInput& in)
{
    in.numeric = true;
    in.allowDecimals = true;
    in.minValue = -10;
    in.maxValue = 10;
}
// A lowest value above zero makes partial numbers matter: 2 is below 10 but can still become 20,
// so it stays, whereas 3 could only become 30 or more and is refused at once.
void From10To20(KIVInput& in)
{
    in.numeric = true;
    in.minValue = 10;
    in.maxValue = 20;
}
// A 1 is below 5 yet may grow to 10 or 127, so it stays; 128 loses its last digit and 1000 its
// fourth.
void From5To127(KIVInput& in)
{
    in.numeric = true;
    in.minValue = 5;
    in.maxValue = 127;
}
void FileName(KIVInput& in) { in.noFileNameChars = true; }

// Typed text is judged key by key, so a refused key is dropped and the next ones still count:
// "1a2" leaves "12". A paste is taken whole or not at all, which is why refused pastes expect an
// empty field.
const InputCase kInputCases[] = {
    {"15 bytes fit a 16-byte limit", Bytes16, Entry::Typed, "abcdefghijklmno", "abcdefghijklmno"},
    {"the 16th byte is refused", Bytes16, Entry::Typed, "abcdefghijklmnop", "abcdefghijklmno"},
    {"four umlauts fit four characters", Chars4, Entry::Typed, "äöüß", "äöüß"},
    {"a fifth character is refused", Chars4, Entry::Typed, "äöüßx", "äöüß"},
    {"256 refused at the last digit", Byte0To255, Entry::Typed, "256", "25"},
    {"minus refused without negative range", Byte0To255, Entry::Typed, "-1", "1"},
    {"letters refused in a number", Byte0To255, Entry::Typed, "1a2", "12"},
    {"minus nine comma five accepted", PlusMinus10Decimals, Entry::Typed, "-9,5", "-9,5"},
    {"minus ten comma five refused at the five", PlusMinus10Decimals, Entry::Typed, "-10,5", "-10,"},
    {"a second point refused", PlusMinus10Decimals, Entry::Typed, "1.2.", "1.2"},
    {"a partial value that more digits bring into the range is kept", From5To127, Entry::Typed, "17", "17"},
    {"a lone 1 below the range is kept", From5To127, Entry::Typed, "1", "1"},
    {"no more digits bring 128 into the range", From5To127, Entry::Typed, "128", "12"},
    {"a fourth digit is refused", From5To127, Entry::Typed, "1000", "100"},
    {"25 refused at the five in 10..20", From10To20, Entry::Typed, "25", "2"},
    {"3 can never reach 10..20", From10To20, Entry::Typed, "3", ""},
    {"a colon refused wherever it comes", FileName, Entry::Typed, ":ab:c:", "abc"},
    {"other file-name characters refused", FileName, Entry::Typed, "a\\/*?\"<>|b", "ab"},
    {"paste longer than the byte limit refused", Bytes16, Entry::Pasted, "0123456789abcdefgh", ""},
    {"paste within the byte limit accepted", Bytes16, Entry::Pasted, "0123456789", "0123456789"},
    {"paste over the character limit refused", Chars4, Entry::Pasted, "ääääx", ""},
    {"pasted number out of range refused", Byte0To255, Entry::Pasted, "300", ""},
    {"pasted number in range accepted", Byte0To255, Entry::Pasted, "200", "200"},
    {"pasted file name with a slash refused", FileName, Entry::Pasted, "dir/file", ""},
};

class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        window_ = std::make_unique<Fl_Window>(300, 100);
        // Created while the window is the current group, so the window owns the field and deletes
        // it; input_ must not be used once window_ is gone.
        input_ = new KIVInput(100, 20, 150, 24, 10, 80, "Name");
        window_->end();
        window_->show();
        Pump();
    }
    std::unique_ptr<Fl_Window> window_;
    KIVInput* input_ = nullptr;
};

TEST_F(InputFieldTest, TypedAndPastedTextKeepsTheLimits)
{
    for (const InputCase& c : kInputCases) {
        SCOPED_TRACE(c.name);
        // The window was closed for new children in SetUp, so a field made here has no parent
        // until it is added. A new one per case keeps limits and text from carrying over.
        auto* field = new KIVInput(100, 50, 150, 24);
        window_->add(field);
        c.configure(*field);
        field->take_focus();
        if (c.entry == Entry::Typed)
            TypeText(window_.get(), c.text);
        else
            PasteText(window_.get(), c.text);
        // A mismatch is only recorded, so the field is still removed and the other cases run.
        EXPECT_STREQ(field->value(), c.expected);
        window_->remove(field);
        delete field;
    }
}

TEST_F(InputFieldTest, PasteInsertsAtTheCursorWhenAllowed)
{
    // A limit of 8 leaves room for seven bytes: "aXYb" uses four, so three more would fit but not
    // the four of the second paste.
    input_->maxBytes = 8;
    input_->take_focus();
    TypeText(window_.get(), "ab");
    input_->position(1);
    PasteText(window_.get(), "XY");
    EXPECT_STREQ(input_->value(), "aXYb");
    PasteText(window_.get(), "1234");   // would make 8 bytes: refused, cursor kept
    EXPECT_STREQ(input_->value(), "aXYb");
    EXPECT_EQ(input_->position(), 3);
}

// A refused key must leave the field as it was, including what the field owes its callback.
TEST_F(InputFieldTest, RefusedKeyKeepsTheCallbackState)
{
    std::vector<std::string> seen;
    // The lambda captures nothing, so it converts to the plain function pointer FLTK takes; the
    // list to fill travels as the callback's data.
    auto record = [](Fl_Widget* w, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(static_cast<Fl_Input*>(w)->value());
    };
    input_->numeric = true;
    input_->minValue = 0;
    input_->maxValue = 255;
    input_->callback(record, &seen);
    auto* next = new KIVInput(100, 50, 150, 24);
    window_->add(next);

    // Called when the field is left: the edit before the refused key still counts.
    input_->take_focus();
    TypeText(window_.get(), "12x");
    // The refused x must not clear the changed mark that "12" set, or leaving the field would skip
    // the callback.
    EXPECT_TRUE(input_->changed());
    next->take_focus();
    EXPECT_EQ(seen, std::vector<std::string>{"12"});

    // Called on every change: the refused text never reaches the callback.
    seen.clear();
    input_->when(FL_WHEN_CHANGED);
    // Setting the value from code does not run the callback, so the list stays empty and typing
    // starts from no text instead of from "12".
    input_->value("");
    input_->take_focus();
    TypeText(window_.get(), "256");
    // The 6 would make 256, above the maximum, so there is neither a third call nor one with a
    // text that is taken back later.
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "25"}));
    EXPECT_STREQ(input_->value(), "25");
}

// A callback may close the field's view: the check after the key must not touch a deleted field.
TEST_F(InputFieldTest, EnterCallbackMayDeleteTheField)
{
    auto* field = new KIVInput(100, 50, 150, 24);
    window_->add(field);
    field->maxBytes = 16;
    // With this setting Enter runs the callback even for unchanged text, while the field is still
    // handling the key, so the deletion happens in the middle of that handling.
    field->when(FL_WHEN_ENTER_KEY_ALWAYS);
    field->callback([](Fl_Widget* w, void*) {
        w->parent()->remove(w);
        delete w;
    });
    field->take_focus();
    TypeText(window_.get(), "ab");
    PressKey(window_.get(), FL_Enter, "\r");
    EXPECT_EQ(window_->children(), 1);   // only the fixture's own field is left
}

TEST(InputDouble, WritesAndReadsNumbers)
{
    KIVInput field(0, 0, 100, 20);
    // The third argument is the number that stands for no value: a number equal to it is written
    // as empty text, and reading an empty field returns the caller's default, here 7.5.
    SetInputDouble(&field, -1000.0, -1000.0, "%.1f");
    EXPECT_STREQ(field.value(), "");
    EXPECT_EQ(GetInputDouble(&field, 7.5), 7.5);
    SetInputDouble(&field, 21.25, -1000.0, "%.2f");
    EXPECT_STREQ(field.value(), "21.25");
    // Without a format the number gets six decimals, as with "%f".
    SetInputDouble(&field, 1.5, -1000.0, nullptr);
    EXPECT_STREQ(field.value(), "1.500000");
    // Written with "%f" this takes 31 digits, the point and six decimals, 38 characters in all; a
    // cut text would read back as a smaller number.
    SetInputDouble(&field, 1e30, -1000.0, "%f");   // longer than the old 20-byte buffer: never cut
    EXPECT_EQ(GetInputDouble(&field, 0), 1e30);

    struct ReadCase {
        const char* text;
        double value;
    };
    // The default of 99 is for an empty field only: text without a number reads as 0. A comma
    // counts as the decimal point, a leading blank is skipped and letters after the number are
    // ignored.
    for (const ReadCase& c : {ReadCase{"3,25", 3.25}, ReadCase{"-0.5", -0.5}, ReadCase{"abc", 0.0},
                              ReadCase{" 12x", 12.0}}) {
        SCOPED_TRACE(c.text);
        field.value(c.text);
        EXPECT_DOUBLE_EQ(GetInputDouble(&field, 99.0), c.value);
    }
}

}  // namespace

namespace {

// Which pixels of the window inside a rectangle have exactly this colour, row by row.
std::vector<bool> PixelsMatching(Fl_Window& window, int x, int y, int w, int h, Fl_Color colour)
{
    const std::vector<uchar> pixels = WindowPixels(window, x, y, w, h);
    uchar r, g, b;
    // Turns the FLTK colour index into the RGB bytes a screen pixel holds. The match is exact, so
    // blended edge pixels of text do not count.
    Fl::get_color(colour, r, g, b);
    std::vector<bool> match(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < match.size(); ++i)
        match[i] = pixels[3 * i] == r && pixels[3 * i + 1] == g && pixels[3 * i + 2] == b;
    return match;
}

int PixelsOfColour(Fl_Window& window, int x, int y, int w, int h, Fl_Color colour)
{
    const std::vector<bool> match = PixelsMatching(window, x, y, w, h, colour);
    return static_cast<int>(std::ranges::count(match, true));
}

TEST_F(InputFieldTest, RightToLeftFieldScrollsToTheCursorAndShowsTheSelection)
{
    auto* field = new KIVInput(10, 60, 60, 24);
    window_->add(field);
    field->rightToLeft = true;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "\xD8\xA8";   // BEH
    field->value(text.c_str());
    field->take_focus();
    // Puts cursor and mark both at the first character, so nothing is selected and the count of
    // selection pixels below starts from zero.
    field->position(0);
    window_->redraw();
    Pump();
    EXPECT_GT(field->rtlScroll, 0);   // the first character is shown at the right end of the run
    EXPECT_EQ(PixelsOfColour(*window_, 12, 62, 56, 20, field->selection_color()), 0);

    // Selects the whole text. The rectangle is the field less two pixels on each side, 56 by 20 or
    // 1120 pixels, of which more than 200 must show the selection colour.
    field->position(0, field->size());
    field->redraw();
    Pump();
    EXPECT_GT(PixelsOfColour(*window_, 12, 62, 56, 20, field->selection_color()), 200);
}

// Window x of the first column inside the rectangle that holds a pixel of this colour; -1 when none.
int FirstColumnOfColour(Fl_Window& window, int x, int y, int w, int h, Fl_Color colour)
{
    // Columns form the outer loop, so the leftmost match wins in whatever row it lies; column col
    // of a row is found at row * w + col.
    const std::vector<bool> match = PixelsMatching(window, x, y, w, h, colour);
    for (int col = 0; col < w; ++col)
        for (int row = 0; row < h; ++row)
            if (match[static_cast<std::size_t>(row * w + col)])
                return x + col;
    return -1;
}

// The cursor at the end of the text stands where the next character will appear: left of an
// Arabic run, right of Latin text.
TEST_F(InputFieldTest, RightToLeftCursorAtTheEndFollowsTheLastCharacter)
{
    auto* field = new KIVInput(10, 60, 200, 24);
    window_->add(field);
    field->rightToLeft = true;
    // Red sets the cursor apart from text and background, so the first red column is the cursor's
    // place.
    field->cursor_color(FL_RED);
    field->take_focus();
    struct CursorCase {
        const char* name;
        const char* text;
        bool cursorAtLeft;
    };
    for (const CursorCase& c : {CursorCase{"Arabic", "\xD8\xA8\xD8\xA8\xD8\xA8", true},
                                CursorCase{"Latin", "abc", false}}) {
        SCOPED_TRACE(c.name);
        field->value(c.text);
        field->position(field->size());
        field->redraw();
        Pump();
        const int cursorX = FirstColumnOfColour(*window_, 11, 62, 198, 20, FL_RED);
        // Without this stop a cursor that was not drawn, reported as -1, would pass the Arabic
        // case's check for at most 12.
        ASSERT_GE(cursorX, 0);
        if (c.cursorAtLeft)
            EXPECT_LE(cursorX, 12);
        else
            EXPECT_GT(cursorX, 20);
    }
}

// A click on a right-aligned number puts the cursor where the click is, not where the text
// would stand left-aligned.
TEST_F(InputFieldTest, ClickInRightAlignedTextPlacesTheCursorThere)
{
    auto* field = new KIVInput(100, 50, 150, 24);
    window_->add(field);
    field->type(FL_NORMAL_INPUT | kRightAlignedInput);
    field->value("1234");
    window_->redraw();
    Pump();
    // fl_width measures in the current font, so the field's own font and size must be set first.
    fl_font(field->textfont(), field->textsize());
    const int digit = static_cast<int>(fl_width("1"));
    // On the boundary between "1" and "2".
    const int clickX = field->textX + digit;
    // Push and release come at the same point, halfway down the 24-pixel field, so the click sets
    // the cursor without dragging a selection.
    Mouse(window_.get(), FL_PUSH, clickX, 62);
    Mouse(window_.get(), FL_RELEASE, clickX, 62);
    EXPECT_EQ(field->position(), 1);
}

}  // namespace
