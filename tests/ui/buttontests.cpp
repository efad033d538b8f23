// buttontests.cpp — dialog button shortcuts, hover reports, the hotkey recorder and the image button.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <vector>

#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivhotkeyinput.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivimagebutton.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselectbutton.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/uievents.h"

namespace {

// The data pointer must point to an int that lives as long as the widget can fire; the tests pass
// the address of a local counter.
void Count(Fl_Widget*, void* data) { ++*static_cast<int*>(data); }

TEST(ButtonShortcut, EnterAndKeypadEnterEachFireOnce)
{
    StartUi(kLightTheme);
    // Widgets created between the window's constructor and end() become its children, which is how
    // key presses sent to the window can reach the buttons.
    Fl_Window window(200, 100);
    KIV_Button_shortcut ok(10, 10, 80, 25, "OK");
    KIV_Button_shortcut other(100, 10, 80, 25, "&Other");
    window.end();
    int okFired = 0;
    int otherFired = 0;
    ok.callback(Count, &okFired);
    ok.shortcut(FL_Enter);
    // The main shortcut holds a single key, so the keypad's Enter goes into the second one.
    ok.altShortcut = FL_KP_Enter;
    other.callback(Count, &otherFired);
    window.show();
    Pump();

    // The counters are never reset, so each check covers the sum so far: 1 after Enter, 2 after
    // keypad Enter, and still 2 after an unrelated key.
    PressKey(&window, FL_Enter, "\r");
    EXPECT_EQ(okFired, 1);
    PressKey(&window, FL_KP_Enter, "\r");
    EXPECT_EQ(okFired, 2);
    PressKey(&window, 'x', "x");
    EXPECT_EQ(okFired, 2);
    // A button without a main shortcut answers its underlined letter once, not twice.
    PressKey(&window, 'o', "o", FL_ALT);
    EXPECT_EQ(otherFired, 1);
    EXPECT_EQ(okFired, 2);
}

TEST(ButtonShortcut, DefaultFrameInTheThemeHighlight)
{
    StartUi(kDarkTheme);
    Fl_Window window(100, 40);
    KIV_Button_shortcut ok(10, 5, 80, 30, "OK");
    ok.isDefault = true;
    window.end();
    window.show();
    Pump();
    const std::vector<uchar> pixel = WindowPixels(window, 10 + 2, 5, 4, 1);   // along the top edge, 2 pixels in from the corner
    // WindowPixels gives three bytes per pixel, so these are the red, green and blue of the first
    // of the four pixels read: 255, 217, 0.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 217);
    EXPECT_EQ(pixel[2], 0);
}

TEST(HoverButton, ReportsEnterWithItsDataAndLeaveWithMinusOne)
{
    StartUi(kLightTheme);
    Fl_Window window(200, 100);
    KIVHoverButton button(10, 10, 80, 25, "Hover");
    window.end();
    std::vector<fl_intptr_t> seen;
    // A lambda without captures is needed to serve as an FLTK callback. Its data argument already
    // carries the reported value, so the list is reached through the user data of the first shown
    // window, which must be set before the events below.
    button.callback([](Fl_Widget*, void* data) { static_cast<std::vector<fl_intptr_t>*>(Fl::first_window()->user_data())->push_back(reinterpret_cast<fl_intptr_t>(data)); },
                    reinterpret_cast<void*>(fl_intptr_t{7}));
    window.user_data(&seen);
    window.show();
    Pump();
    EXPECT_EQ(button.handle(FL_ENTER), 1);
    EXPECT_EQ(button.handle(FL_LEAVE), 1);
    EXPECT_EQ(button.handle(FL_ENTER), 1);
    EXPECT_EQ(button.handle(FL_LEAVE), 1);
    // The second 7 shows that reporting -1 on leave does not replace the data the button was
    // given.
    EXPECT_EQ(seen, (std::vector<fl_intptr_t>{7, -1, 7, -1}));
}

TEST(HotkeyInput, RecordsTheReleasedKey)
{
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    Fl_Window window(200, 100);
    KIVHotkeyInput hotkey(10, 10, 120, 25);
    hotkey.ShowState();
    EXPECT_STREQ(hotkey.label(), "T2214");
    window.end();
    window.show();
    Pump();
    // The click at (20, 20) lies inside the field, which starts at (10, 10), and puts it into
    // listening mode.
    Mouse(&window, FL_PUSH, 20, 20);
    EXPECT_TRUE(hotkey.recording);
    EXPECT_STREQ(hotkey.label(), "T2243");
    // The press is only consumed; the key is stored on release, which also ends the listening.
    EXPECT_EQ(PressKey(&window, FL_F + 5, ""), 1);   // swallowed while listening
    ReleaseKey(&window, FL_F + 5);
    EXPECT_FALSE(hotkey.recording);
    EXPECT_EQ(hotkey.recordedKey, FL_F + 5);
    EXPECT_STREQ(hotkey.label(), "T2252");
    ReleaseKey(&window, FL_F + 6);   // not listening: ignored
    EXPECT_EQ(hotkey.recordedKey, FL_F + 5);
}

// Position 10 becomes 7, a shift of 3. Position 2 stays as it is, where the same shift would give
// -1.
TEST(Label, MovesLeftOnlyAwayFromTheEdge)
{
    KIVLabel nearEdge(2, 0, 50, 20, "a");
    KIVLabel inside(10, 0, 50, 20, "b");
    EXPECT_EQ(nearEdge.x(), 2);
    EXPECT_EQ(inside.x(), 7);
    EXPECT_STREQ(inside.label(), "b");
}

// A push and release flip the selection, but the callback stays silent, so code using the button
// has to read rightSelected itself.
TEST(SelectButton, ReleaseTogglesWithoutCallback)
{
    KIVSelectButton sw(0, 0, 200, 18, "rechts");
    int fired = 0;
    sw.callback(Count, &fired);
    EXPECT_EQ(sw.handle(FL_PUSH), 1);
    EXPECT_TRUE(sw.pressed);
    EXPECT_EQ(sw.handle(FL_RELEASE), 1);
    EXPECT_FALSE(sw.pressed);
    EXPECT_TRUE(sw.rightSelected);
    EXPECT_EQ(fired, 0);
}

// Counts pixels of the window that differ from the background inside a rectangle.
int InkedPixels(Fl_Window& window, int x, int y, int w, int h)
{
    const std::vector<uchar> pixels = WindowPixels(window, x, y, w, h);
    uchar r, g, b;
    // The background is looked up in FLTK's colour table, so the comparison follows the theme in
    // use.
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    int inked = 0;
    // Steps by three bytes, one pixel at a time; a difference in a single channel is enough to
    // count the pixel once.
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        inked += pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b;
    return inked;
}

TEST(ImageButton, ShowsTheIconOnlyWhenTextFitsBeside)
{
    StartUi(kLightTheme);
    Fl_Window window(400, 80);
    KIVImageButton wide(10, 10, 200, 26, "Open");
    KIVImageButton narrow(10, 45, 26, 26, "ii");
    for (KIVImageButton* b : {&wide, &narrow}) {
        b->image(GetThemedIcon(kIconOpenFolder));
        // Without a box, no button face or frame is drawn that would count as ink.
        b->box(FL_NO_BOX);
    }
    window.end();
    window.show();
    Pump();
    // The area holds 16 x 16 = 256 pixels; asking for more than 30 proves an icon is there without
    // depending on its exact shape.
    EXPECT_GT(InkedPixels(window, 13, 13, 16, 16), 30);   // the folder at (x + 3, y + 3)
    // The strip covers x 10 to 17. An icon drawn at x + 3 = 13 would reach into it, so zero ink
    // means it was left out.
    EXPECT_EQ(InkedPixels(window, 10, 46, 8, 20), 0);     // no icon; the text is centred further right
}

}  // namespace
