// iconsettests.cpp — the icon pairs, their sizes and theme members, the display pictures and the tool bar swap.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <cstdlib>
#include <cstring>

#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>

#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtoolbar.h"
#include "tests/ui/uievents.h"

namespace {

// Checks the themed icon table, the display symbol and scale tables and the single images, then a
// tool bar that shows such icons. The icon table holds two neighbouring entries for each pair, the
// dark theme's at twice the pair number and the light theme's right after it. The expected sizes
// and the set of shared pairs drive one loop over that table, while two pixel helpers judge from
// the raw bytes whether a picture shows anything and how bright it is. Tests that depend on the
// theme set it through StartUi before they ask for an image.
struct PairSize {
    int pair, w, h;
};

// Every pair that the program shows, with its picture size.
const PairSize kShownPairs[] = {
    {0, 16, 16},  {1, 20, 20},  {2, 16, 16},  {3, 32, 17},  {5, 16, 16},  {6, 16, 16},  {7, 16, 16},
    {8, 16, 16},  {9, 16, 16},  {10, 16, 16}, {11, 16, 16}, {12, 16, 16}, {13, 16, 16}, {14, 16, 16},
    {15, 16, 16}, {16, 48, 48}, {18, 16, 16}, {19, 16, 16}, {20, 16, 16}, {21, 16, 16}, {22, 16, 16},
    {23, 16, 16}, {24, 48, 48}, {25, 16, 16}, {26, 16, 16}, {27, 16, 16}, {28, 16, 16}, {29, 48, 48}, {31, 16, 16}, {33, 16, 16},
    {34, 16, 16}, {35, 32, 16}, {36, 16, 16}, {37, 16, 16}, {38, 16, 16}, {40, 16, 16}, {41, 16, 16},
    {42, 32, 16}, {43, 16, 16}, {44, 16, 16}, {45, 16, 16}, {46, 16, 16}, {49, 16, 16}, {50, 16, 16},
    {51, 16, 16}, {52, 16, 16}, {53, 16, 16}, {54, 16, 16}, {55, 16, 16}, {56, 16, 16}, {57, 16, 16},
    {58, 16, 16}, {59, 16, 16}, {60, 16, 16}, {61, 16, 16}, {63, 16, 16}, {64, 32, 16}, {65, 48, 48},
    {67, 16, 16},
};

// Coloured pictures that suit both themes: one image in both entries.
const std::set<int> kSharedPairs = {1, 2, 3, 16, 23, 36, 43, 49};

// Takes the first data pointer as packed pixel bytes, which holds for an RGB image; a pixmap keeps
// a text header there, so it must not be passed in.
const uchar* Pixels(Fl_Image* image) { return reinterpret_cast<const uchar*>(image->data()[0]); }

// The share of the picture's pixels that show something.
double Covered(Fl_Image* image)
{
    // The walk advances by the image's depth and never skips padding at a row's end, so it needs
    // four channels with alpha last and rows that follow each other directly.
    const uchar* p = Pixels(image);
    int shown = 0;
    for (int i = 0; i < image->w() * image->h(); ++i, p += image->d())
        shown += p[3] > 0 ? 1 : 0;
    // The cast comes before the division, as two integers would give 0 for every picture that is
    // not completely covered.
    return static_cast<double>(shown) / (image->w() * image->h());
}

// Mean brightness of the visible pixels; -1 for an empty picture.
double Brightness(Fl_Image* image)
{
    const uchar* p = Pixels(image);
    double sum = 0, weight = 0;
    for (int i = 0; i < image->w() * image->h(); ++i, p += image->d()) {
        // Alpha serves as the weight, so faint edge pixels count little: an opaque black pixel and
        // a white one with alpha 51 give 51 / 1.2 = 42.5, not 127.5.
        const double a = p[3] / 255.0;
        sum += a * (p[0] + p[1] + p[2]) / 3.0;
        weight += a;
    }
    // No real mean can be negative, so -1 keeps a fully transparent picture apart from a visible
    // black one, which gives 0.
    return weight > 0 ? sum / weight : -1;
}

TEST(IconSet, EveryShownPairExistsInBothThemesWithItsSize)
{
    const auto& table = ThemedIconTable();
    for (const PairSize& s : kShownPairs) {
        SCOPED_TRACE(s.pair);
        // Pair 9, for example, has its dark image at entry 18 and its light one at 19.
        Fl_Image* dark = table[2 * s.pair];
        Fl_Image* light = table[2 * s.pair + 1];
        // A missing image ends the whole test here, because the checks below dereference both
        // pointers.
        ASSERT_NE(dark, nullptr);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(dark->w(), s.w);
        EXPECT_EQ(dark->h(), s.h);
        EXPECT_EQ(light->w(), s.w);
        EXPECT_EQ(light->h(), s.h);
        EXPECT_EQ(dark->d(), 4);
        // A picture, not an empty box of the right size; the placeholder keeps a row's room empty.
        if (s.pair != kIconPlaceholder) {
            // For a 16 by 16 icon this asks for at least 13 of the 256 pixels to have some alpha.
            EXPECT_GT(Covered(dark), 0.05);
            EXPECT_GT(Covered(light), 0.05);
        }
        // The pointers are compared, not the pixels: a shared pair must hold the very same image
        // object twice, and a separate copy would fail.
        if (kSharedPairs.contains(s.pair)) {
            EXPECT_EQ(dark, light);
        } else {
            EXPECT_NE(dark, light);
            // The dark theme's member is the light-coloured glyph.
            EXPECT_GT(Brightness(dark), Brightness(light));
        }
    }
    // Pairs 9 and 53 are two numbers for one icon, so both theme entries must point to the same
    // images.
    EXPECT_EQ(table[2 * 9], table[2 * 53]);
    EXPECT_EQ(table[2 * 9 + 1], table[2 * 53 + 1]);
}

TEST(IconSet, ThemedIconFollowsTheThemeFlag)
{
    StartUi(kLightTheme);
    const auto& table = ThemedIconTable();
    EXPECT_EQ(GetThemedIcon(59), table[2 * 59 + 1]);
    // Pair 23 is a shared one, so entries 46 and 47 are the same image and this holds in either
    // theme; pair 59 is what shows the switch.
    EXPECT_EQ(GetThemedIcon(23), table[2 * 23]);
    // Kept from the light theme so that the track returned after the change can be compared with
    // it.
    Fl_Image* lightSwitch = SwitchTrackImage();
    StartUi(kDarkTheme);
    EXPECT_EQ(GetThemedIcon(59), table[2 * 59]);
    EXPECT_EQ(GetThemedIcon(23), table[2 * 23 + 1]);
    EXPECT_NE(GetThemedIcon(59), table[2 * 59 + 1]);
    EXPECT_NE(SwitchTrackImage(), lightSwitch);
}

TEST(IconSet, DisplaySymbolsMatchBetweenThePositiveAndNegativeSets)
{
    const auto& positive = DisplaySymbolsPositive();
    const auto& negative = DisplaySymbolsNegative();
    // The first four entries are not symbols but strips one pixel wide, 20, 40, 60 and 80 pixels
    // high.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(positive[i]->w(), 1);
        EXPECT_EQ(positive[i]->h(), 20 * (i + 1));
    }
    for (int symbol : {4, 100, 147, 170, 172, 178}) {
        SCOPED_TRACE(symbol);
        Fl_Image* pos = positive[symbol];
        Fl_Image* neg = negative[symbol];
        ASSERT_EQ(pos->w(), 20);
        ASSERT_EQ(neg->h(), 20);
        // The same symbol with ink and ground swapped.
        const uchar* p = Pixels(pos);
        const uchar* n = Pixels(neg);
        int mismatches = 0;
        // Only the first colour channel is compared, with a tolerance of 2 for rounding: 250
        // against 3 sums to 253 and passes, 250 against 2 does not. Both pixels must also be fully
        // opaque.
        for (int k = 0; k < 20 * 20 * 4; k += 4)
            mismatches += std::abs(p[k] + n[k] - 255) > 2 || p[k + 3] != 255 || n[k + 3] != 255;
        EXPECT_EQ(mismatches, 0);
    }
    // Two different symbols differ.
    EXPECT_NE(std::memcmp(Pixels(positive[10]), Pixels(positive[11]), 20 * 20 * 4), 0);

    // The first argument picks the negative set. Symbol 255 leads to the same entry in both sets,
    // transparent in the positive one and black in the negative one.
    Fl_Image* none = DisplaySymbol(false, 255);
    EXPECT_EQ(none, positive[kNoSymbolEntry]);
    EXPECT_EQ(Brightness(none), -1);   // draws nothing
    Fl_Image* black = DisplaySymbol(true, 255);
    EXPECT_EQ(black, negative[kNoSymbolEntry]);
    EXPECT_EQ(Brightness(black), 0);
}

TEST(IconSet, ScalesLineStylesAndSingleImagesHaveTheirSizes)
{
    for (Fl_Image* strip : ScaleStripTable()) {
        EXPECT_EQ(strip->w(), 13);
        EXPECT_EQ(strip->h(), 80);
    }
    // The last entry is left out because it is null, as checked after the loop.
    for (int i = 0; i < kDisplayScaleEntries - 1; ++i) {
        EXPECT_EQ(DisplayScaleTable()[i]->w(), 20);
        EXPECT_EQ(DisplayScaleTable()[i]->h(), 128);
    }
    EXPECT_EQ(DisplayScaleTable().back(), nullptr);
    for (Fl_Image* style : DisplayLineStyleTable()) {
        EXPECT_EQ(style->w(), 20);
        EXPECT_EQ(style->h(), 7);
    }
    EXPECT_EQ(LogoImage()->w(), 346);
    EXPECT_EQ(LogoImage()->h(), 99);
    EXPECT_EQ(NoEntryCursorImage()->w(), 16);
    EXPECT_EQ(SwitchTrackImage()->w(), 36);
    EXPECT_EQ(SwitchTrackImage()->h(), 18);
    EXPECT_EQ(SwitchKnobImage()->w(), 14);
    EXPECT_EQ(ModulePicture(0)->w(), 22);
    EXPECT_EQ(ModulePicture(1)->w(), 32);
    EXPECT_EQ(ModulePicture(2)->w(), 41);
    EXPECT_EQ(ModulePicture(2)->h(), 16);
    EXPECT_EQ(ModulePicture(3), nullptr);
}

TEST(ToolBar, ButtonsSwapTheirImagesOnlyWhenUpdated)
{
    StartUi(kLightTheme);
    Fl_Window window(300, 40);
    // The bar joins the window that is still open for children. Declared after it, the bar is
    // destroyed first and leaves the window, which would otherwise delete an object on the stack.
    KIVToolBar bar(0, 0, 300, 30);
    int clicks = 0;
    auto cb = [](Fl_Widget*, void* data) { ++*static_cast<int*>(data); };
    KIVIconButton* bin = bar.AddButton(kIconWasteBin, "Clear", cb, &clicks);
    KIVIconButton* rec = bar.AddButton(kIconRecord, "Record", cb, &clicks);
    // Each end() hands the current group back to the parent, so the bar must be closed before the
    // window for none to remain current.
    bar.end();
    window.end();
    EXPECT_EQ(Fl_Group::current(), nullptr);
    // A button is its picture plus 10 pixels each way: 16 + 10 = 26 for the bin, 32 + 10 = 42 and
    // 17 + 10 = 27 for the other.
    EXPECT_EQ(bin->w(), 26);
    EXPECT_EQ(rec->w(), 42);
    EXPECT_EQ(rec->h(), 27);
    EXPECT_STREQ(bin->tooltip(), "Clear");
    EXPECT_EQ(bin->image(), ThemedIconTable()[2 * 59 + 1]);

    StartUi(kDarkTheme);
    // A theme change alone leaves existing buttons with their old image until the bar is told to
    // update.
    EXPECT_EQ(bin->image(), ThemedIconTable()[2 * 59 + 1]);
    bar.UpdateIcons();
    EXPECT_EQ(bin->image(), ThemedIconTable()[2 * 59]);
    // Pair 3 is shared between the themes, so only the bin's image proves the swap.
    EXPECT_EQ(rec->image(), ThemedIconTable()[2 * 3]);

    window.show();
    Pump();
    Mouse(&window, FL_PUSH, 5, 5);
    Mouse(&window, FL_RELEASE, 5, 5);
    // Both buttons count into the same variable, so 1 means that a single callback ran for the
    // push and release together.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
