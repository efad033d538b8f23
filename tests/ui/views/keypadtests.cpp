// keypadtests.cpp — the keypad picture: assignment names, the mapping built from a layout and matched against a stored one, cell sizes, and the picture's choices in a window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>

#include "database/queries/panelkeylayout.h"
#include "database/parameterrecords.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/views/keyboarddisplay.h"
#include "ui/views/keymapping.h"

namespace {

// Follows a panel type from its layout to the port mapping built from it and the picture drawn for
// it. PanelOf and StoredMapping supply a layout and a hand-made mapping, which the KeyMapping
// tests pass to the building, matching and sizing functions without a window. The KeypadPicture
// tests put a KeyboardDisplay into a shown window, load it through SetPanel and work its choices
// by callback. Cell positions are set while drawing, so those tests pump events before they read
// them.
PanelKeyLayout PanelOf(int type, const TPortMapping& mapping = TPortMapping{})
{
    PanelKeyLayout layout;
    layout.InitForPanelType(type, mapping);
    return layout;
}

// A mapping of the type's first layout with the entries (position code, key code).
TPortMapping StoredMapping(int type, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> entries)
{
    TPortMapping mapping;
    mapping.byte2 = static_cast<std::uint8_t>(type);
    mapping.bytes34[0] = 0;
    std::size_t i = 0;
    for (const auto& [position, key] : entries) {
        mapping.mapping[i] = position;
        // Entry i is split over the array: its position code at i, its key code
        // kTPortMappingLength further on. The caller must pass no more than kTPortMappingLength
        // entries, or the key codes run past the second half.
        mapping.mapping[kTPortMappingLength + i] = key;
        ++i;
    }
    mapping.length = static_cast<std::int32_t>(i);
    return mapping;
}

}  // namespace

// Neighbouring keys of one table merge into its letter and K turns the separator into a plus. Only
// neighbours merge: C1, A1 to A8, C2 gives "C,A,C", with C named twice.
TEST(KeyMapping, AssignmentNamesFollowTheLettersAndTheSeparator)
{
    struct Case {
        const char* assignment;
        const char* name;
    };
    const Case cases[] = {
        {"A1,A2,A3,A4,A5,A6,K,D7,D8", "A+D"},
        {"B1,A1,A2,A3,A4,A5,A6,A7,A8,K,D3,D4,D5,D6,D7,D8", "B,A+D"},
        {"A1,A2,A3,A4,A5,A6,A7,A8,B1,B2,B3,B4,K,D1,D2,D3,D4,D5,D6,D7,D8", "A,B+D"},
        {"C1,A1,A2,A3,A4,A5,A6,A7,A8,C2,K,D1,D2", "C,A,C+D"},
        {"B1,B2,B3", "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignmentItemText(c.assignment), c.name) << c.assignment;
}

TEST(KeyMapping, TwelveKeyPanelMapsItsPositionsThenItsPairs)
{
    const PanelKeyLayout layout = PanelOf(197);
    ASSERT_EQ(layout.layoutNumber, 12);
    ASSERT_EQ(layout.selectedIndex, 0);
    TPortMapping mapping;
    ASSERT_TRUE(BuildTPortMapping(layout, mapping));
    std::uint8_t head[6];
    std::memcpy(head, &mapping, sizeof head);
    // Copying the raw bytes pins the order and size of the leading fields. The length 20 (0x14,
    // twelve positions and eight pairs) comes first as four little-endian bytes, then the panel
    // type, 197 being 0xC5.
    EXPECT_EQ(std::vector<int>(head, head + 6), (std::vector<int>{0x14, 0, 0, 0, 0xC5, 0}));
    const std::uint8_t positions[] = {0x08, 0x80, 0x0C, 0xC0, 0x0A, 0xA0, 0x0E, 0xE0, 0x09, 0x90, 0x0D, 0xD0};
    // The high digit is the table and the low digit the key, so the codes run A1 to A8 and go on
    // at 0x10 with B1.
    const std::uint8_t keys[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13};
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        EXPECT_EQ(mapping.mapping[i], positions[i]) << i;
        EXPECT_EQ(mapping.mapping[kTPortMappingLength + i], keys[i]) << i;
    }
    // A pair's code is the OR of its two positions: 0x08 and 0x80 give 0x88. The last two join
    // opposite corners: 0x08 with 0xD0 gives 0xD8, and 0x80 with 0x0D gives 0x8D. They take the
    // keys D1 to D8, 0x30 to 0x37.
    const std::uint8_t pairs[] = {0x88, 0xCC, 0xAA, 0xEE, 0x99, 0xDD, 0xD8, 0x8D};
    for (std::size_t j = 0; j < std::size(pairs); ++j) {
        EXPECT_EQ(mapping.mapping[12 + j], pairs[j]) << j;
        EXPECT_EQ(mapping.mapping[kTPortMappingLength + 12 + j], 0x30 + j) << j;
    }
    EXPECT_EQ(mapping.mapping[20], 0xFF);
}

TEST(KeyMapping, GroupsGiveTheirNeighbourPairsTheGroupsKeyAndNeverPassThirtyEntries)
{
    PanelKeyLayout grouped = PanelOf(194);
    ASSERT_TRUE(grouped.SelectLayout(2));   // positions 0-3 one button, then 4 and 5
    grouped.selectedIndex = 0;
    TPortMapping mapping;
    ASSERT_TRUE(BuildTPortMapping(grouped, mapping));
    // 0: itself, with 1 and with 3; 1 alone; 2: itself, with 1 and with 3; 3 alone; then 4, 5, two pairs.
    const std::uint8_t positions[] = {0x01, 0x03, 0x09, 0x02, 0x04, 0x06, 0x0C, 0x08, 0x10, 0x20, 0x21, 0x12};
    const std::uint8_t keys[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x36, 0x37};
    EXPECT_EQ(mapping.length, static_cast<std::int32_t>(std::size(positions)));
    // The second layout is stored as 1, because the stored number counts from zero.
    EXPECT_EQ(mapping.bytes34[0], 1);
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        EXPECT_EQ(mapping.mapping[i], positions[i]) << i;
        EXPECT_EQ(mapping.mapping[kTPortMappingLength + i], keys[i]) << i;
    }

    PanelKeyLayout crowded = PanelOf(197);
    crowded.groupMasks = {4095};   // every position one button: 28 entries before the pairs
    TPortMapping full;
    ASSERT_TRUE(BuildTPortMapping(crowded, full));
    // 28 group entries and eight pairs would make 36, so the list is cut at its capacity. The
    // first pair still fits, as entry 28, and takes the key after the group's 0x00.
    EXPECT_EQ(full.length, kTPortMappingLength);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(full.mapping[static_cast<std::size_t>(kTPortMappingLength + i)], 0x00) << i;
    EXPECT_EQ(full.mapping[kTPortMappingLength + 28], 0x01);

    TPortMapping untouched = StoredMapping(199, {{1, 2}});
    // A refused build must leave the caller's mapping as it was, which the position entered
    // beforehand shows.
    EXPECT_FALSE(BuildTPortMapping(PanelOf(199), untouched));
    EXPECT_EQ(untouched.mapping[0], 1);
}

TEST(KeyMapping, StoredMappingMatchesWhereItNamesTheBuiltPositions)
{
    TPortMapping built;
    ASSERT_TRUE(BuildTPortMapping(PanelOf(197), built));
    EXPECT_TRUE(MappingMatches(TPortMapping{}, built)) << "no stored entries";
    EXPECT_TRUE(MappingMatches(StoredMapping(197, {{0x08, 0x00}, {0x77, 0x25}}), built)) << "an unknown position";
    // Position 0x80 is among the built ones with key 0x01, so a stored 0x25 contradicts it. The
    // unknown 0x77 above has nothing to contradict.
    EXPECT_FALSE(MappingMatches(StoredMapping(197, {{0x08, 0x00}, {0x80, 0x25}}), built));
}

TEST(KeyMapping, CellSizesByPanelType)
{
    struct Case {
        int type;
        int positions;
        int height;
        int cellWidth;
        int cellHeight;
        int tallWidth;
        int tallHeight;
    };
    const Case cases[] = {
        {197, 12, 160, 21, 17, 0, 0}, {193, 12, 160, 21, 17, 0, 0}, {194, 6, 90, 21, 14, 0, 0},
        {200, 4, 90, 21, 23, 0, 0},   {196, 8, 90, 18, 14, 6, 23},  {232, 12, 160, 21, 17, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<PanelPicture> picture = PanelPictureOf(c.type, c.positions);
        // Has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(picture) << c.type;
        EXPECT_EQ(picture->width, 90) << c.type;
        EXPECT_EQ(picture->height, c.height) << c.type;
        EXPECT_EQ(picture->cellWidth, c.cellWidth) << c.type;
        EXPECT_EQ(picture->cellHeight, c.cellHeight) << c.type;
        EXPECT_EQ(picture->tallWidth, c.tallWidth) << c.type;
        EXPECT_EQ(picture->tallHeight, c.tallHeight) << c.type;
    }
    EXPECT_FALSE(PanelPictureOf(195, 8));
    EXPECT_FALSE(PanelPictureOf(230, 6));
}

class KeypadPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        window = std::make_unique<Fl_Window>(0, 0, 800, 600);
        // Created while the window is the current group, so FLTK makes it a child that the window
        // deletes. The raw pointer ends with window.reset().
        display = new KeyboardDisplay(20, 272, 1.0);
        window->end();
        window->show();
        // The picture places its cells as it draws; a loaded display exposes a new window late.
        window->wait_for_expose();
    }
    void TearDown() override
    {
        window.reset();
        Pump(0.01);
    }
    std::string AssignmentShown() const
    {
        // mvalue() is null as long as no item is picked, which is reported as an empty text.
        const Fl_Menu_Item* item = display->assignmentChoice->mvalue();
        return item != nullptr && item->label() != nullptr ? item->label() : "";
    }
    std::unique_ptr<Fl_Window> window;
    KeyboardDisplay* display = nullptr;
};

TEST_F(KeypadPicture, EightKeyPanelDrawsTallCellsLeftAndOffersSixLeds)
{
    display->SetPanel(196, TPortMapping{});
    EXPECT_TRUE(display->visible());
    EXPECT_EQ(display->pictureWidth, 135);
    Pump(0.01);
    for (int r = 0; r < 3; ++r)
        EXPECT_LT(display->cellX[6], display->cellX[static_cast<std::size_t>(2 * r)]) << r;
    EXPECT_EQ(display->cellX[6], display->cellX[7]);
    EXPECT_LT(display->cellY[6], display->cellY[7]);
    // Changing an FLTK button by code does not run its callback, so the test calls it.
    display->ledsRadio->setonly();
    display->ledsRadio->do_callback();
    // FLTK's menu size counts the terminating item, hence the minus one.
    EXPECT_EQ(display->elementChoice->size() - 1, 7) << "\"---\" and six LEDs";
    display->elementChoice->value(3);
    display->elementChoice->do_callback();
    // Item 0 is "---", so item 3 stands for LED 2 and item 0 for no LED, -1.
    EXPECT_EQ(display->selectedLed, 2);
    display->elementChoice->value(0);
    display->elementChoice->do_callback();
    EXPECT_EQ(display->selectedLed, -1);
}

TEST_F(KeypadPicture, ChoosingAnElementHighlightsItsButtonOrPair)
{
    display->SetPanel(197, TPortMapping{});
    EXPECT_EQ(AssignmentShown(), "A,B+D");
    EXPECT_EQ(display->elementChoice->size() - 1, 21) << "\"---\", twelve buttons and eight pairs";
    // Items 1 to 12 are the buttons, so item 13 is pair 0.
    display->elementChoice->value(13);
    display->elementChoice->do_callback();
    EXPECT_EQ(display->selectedCombination, 0);
    EXPECT_EQ(display->selectedButton, -1);
    display->elementChoice->value(2);
    display->elementChoice->do_callback();
    EXPECT_EQ(display->selectedButton, 1);
    EXPECT_EQ(display->elementChoice->GetSelectedValue(), 0x01);
    Pump(0.01);
}

TEST_F(KeypadPicture, StoredMappingPicksItsAssignmentOrIsReported)
{
    TPortMapping stored;
    stored.byte2 = 197;
    stored.bytes34[0] = 0;
    display->SetPanel(197, stored);
    // An empty mapping matches whatever is built, so no assignment is ruled out and the choice
    // ends on index 2.
    EXPECT_EQ(display->assignmentChoice->value(), 2) << "an empty mapping keeps the last assignment";

    // Position 0x09 is the ninth button. After A1 to A8 it has key 0x20, C1, only in the
    // assignment that goes on with table C.
    display->SetPanel(197, StoredMapping(197, {{0x08, 0x00}, {0x09, 0x20}}));
    EXPECT_EQ(AssignmentShown(), "A,C+D");

    bool seen = false;
    {
        // The message box blocks SetPanel, so the robot that closes it must exist before the call.
        ModalRobot robot({[&seen](Fl_Window& box) {
            seen = FindByLabel(box, "T235") != nullptr;
            Click("OK")(box);
        }});
        display->SetPanel(197, StoredMapping(197, {{0x08, 0x25}}));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(display->assignmentChoice->value(), 0);
}

TEST_F(KeypadPicture, TheKeyPanelShowsTwelveButtonsAndTheirLeds)
{
    display->SetPanel(232, TPortMapping{});
    EXPECT_TRUE(display->visible());
    EXPECT_GT(display->pictureHeight, 200);
    EXPECT_LE(display->pictureHeight, 232) << "a tall panel shrinks to the room above the view's buttons";
    EXPECT_LE(display->layoutChoice->size(), 1) << "no layouts to choose";
    Pump(0.01);
    EXPECT_LT(display->cellY[0], display->cellY[10]);
    EXPECT_LT(display->cellX[10], display->cellX[11]);
    display->ledsRadio->setonly();
    display->ledsRadio->do_callback();
    EXPECT_EQ(display->elementChoice->size() - 1, 13) << "\"---\" and twelve LEDs";
    TPortMapping mapping;
    EXPECT_FALSE(display->BuildMapping(mapping)) << "no position codes to write";
}

TEST_F(KeypadPicture, PanelsWithoutPictureHideTheDisplay)
{
    for (int type : {195, 230, 255}) {
        // Shows the display first, so that each type has something to hide.
        display->SetPanel(197, TPortMapping{});
        display->SetPanel(type, TPortMapping{});
        EXPECT_FALSE(display->visible()) << type;
    }
}
