// displayelementstests.cpp — the display page's elements in an editor frame on a real device view:
// image and colour pickers, status icons, gauges and keys with their device records.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/queries/variablekind.h"
#include "database/moduleareas.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colorchooser.h"
#include "kivelements/colortheme.h"
#include "kivelements/displayimages.h"
#include "kivelements/kivlabel.h"
#include "kivelements/imageselector.h"
#include "kivelements/iconcanvas.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/displayeditor/displayeditorframe.h"
#include "ui/displayeditor/displayformuladialog.h"
#include "ui/iport/moduleiport.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/moduleviews.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

// Places display editor elements in an editor frame on a real device view, works them through
// their fields and callbacks, and compares the records they store byte by byte. The usual path
// sets fields, runs the matching rule callback by hand, stores a record, loads it into a second
// element and stores again, so loading and storing check each other. The DisplayElements fixture
// sets up window, view and editor for each of its tests, and the fixtures derived from it add text
// row helpers or put the gauge unit back. Calls that wait for a window are served by a ModalRobot
// or, for the icon picker, by WhenShown.
constexpr int kDisplaySeg = 5;
constexpr int kDisplayModule = 12;
constexpr std::uint8_t kDisplayPanelType = 76;

using DisplayBytes = std::vector<int>;

// Widening the bytes to int lets them be compared with plain number lists, and a failed check
// prints numbers instead of characters.
template <std::size_t N>
DisplayBytes RecordBytes(const ByteRecord<N>& record)
{
    return {record.bytes.begin(), record.bytes.end()};
}

// Lists the fields in the order the expected vectors use: position 2 is channelMode, position 3 is
// byte3, and the last three are the mode rows.
DisplayBytes KeyBytes(const IPortChannelRecord& r)
{
    return {r.first, r.second, r.channelMode, r.byte3, r.valid, r.bits5, r.bits6, r.bits7};
}

// Runs the action once the window shows inside a waiting call; a window still waiting after
// 200 polls is hidden, so no test hangs.
struct WhenShown {
    Fl_Window* window = nullptr;
    std::function<void()> action;
    int polls = 0;
    bool ran = false;

    // Static because FLTK timeouts take a plain function and a pointer. That pointer is this
    // object, so it must live until the waiting call has returned.
    static void Poll(void* self)
    {
        auto* w = static_cast<WhenShown*>(self);
        if (w->window->shown()) {
            // Set before the action, which may itself close the window.
            w->ran = true;
            w->action();
        } else if (++w->polls < 200) {
            Fl::repeat_timeout(0.02, Poll, self);
        } else {
            // Ends the wait after about 4 seconds, 200 polls of 0.02 s. The flag ran stays false,
            // so a check on it fails.
            w->window->hide();
        }
    }
    // Call this before the call that waits; nothing after that call runs until the window has
    // closed.
    void Arm() { Fl::add_timeout(0.02, Poll, this); }
};

// A device view of a display key panel whose display page holds a bare editor frame.
class DisplayElements : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterModuleViews();
        SetModelQueries({[] { return false; }, nullptr});
        window = ShowModuleArea(area, kDisplaySeg, kDisplayModule, 0x160901);
        // The device is written to the model before its view is opened two lines below, so the
        // view finds the panel type there.
        SetIPortDevice(LiveModel(), kDisplaySeg, kDisplayModule, 0, kDisplayPanelType);
        OpenAllocPoolGroup(kDisplaySeg, kDisplayModule, kIPortDeviceViewKind, 0, 0, area, 0);
        view = dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
        // A fatal failure here skips the test body, but TearDown still runs and closes the window
        // opened above.
        ASSERT_NE(view, nullptr);
        Fl_Group* page = view->PageGroup(kDisplayPage);
        // Makes the page the current group, so the new editor frame becomes its child and is
        // deleted with it.
        page->begin();
        editor = new DisplayEditorFrame(page->x(), page->y(), 700, 400);
        page->end();
        // Ending the page makes its parent current. Without this reset, widgets created later,
        // such as a picker's, could land in that parent.
        Fl_Group::current(nullptr);
        // Building the page is no edit; starting from a cleared flag lets a test see whether its
        // own action marks the view.
        view->SetChanged(false);
    }
    void TearDown() override { CloseModuleArea(window); }

    // Creates an element as a child of the editor, which owns it, so the tests keep plain
    // pointers. Elements made by several calls share the same place, which does no harm because
    // the tests address them directly.
    WKxBEditorObj* Element(int kind)
    {
        editor->begin();
        auto* element = new WKxBEditorObj(editor->x() + 150, editor->y() + 40, 520, 250, kind, "Element");
        editor->end();
        Fl_Group::current(nullptr);
        return element;
    }

    std::unique_ptr<ModuleAreaWindow> window;
    KIVTabs* area = nullptr;
    ModuleIPortDevice* view = nullptr;
    DisplayEditorFrame* editor = nullptr;
};

// ---- Image picker ---------------------------------------------------------------------------

class ImagePicker : public ::testing::Test {
protected:
    void SetUp() override { StartUi(kLightTheme); }

    // Buttons show images without owning them: the test keeps them.
    Fl_Image* Picture(int w, int h)
    {
        // Only the size and the identity of a picture matter to these tests, so an unpainted
        // canvas is enough.
        pictures_.emplace_back(IconCanvas(w, h).ToImage());
        return pictures_.back().get();
    }
    // Held by the fixture and so alive longer than the pickers, which are local to the test
    // bodies.
    std::vector<std::unique_ptr<Fl_Image>> pictures_;
    // The i-th image button, the scroll's own scrollbars left out.
    static Fl_Button* Button(ImageSelector& picker, int i)
    {
        // The scrollbars of an Fl_Scroll are children too. The count i goes down only for other
        // children, because the comparisons before it cut the expression short. An index past the
        // last button gives null.
        for (int c = 0; c < picker.scroll->children(); ++c) {
            Fl_Widget* w = picker.scroll->child(c);
            if (w != &picker.scroll->scrollbar && w != &picker.scroll->hscrollbar && i-- == 0)
                return static_cast<Fl_Button*>(w);
        }
        return nullptr;
    }
};

TEST_F(ImagePicker, ImageSetsHoldTheirCountsAndVariants)
{
    EXPECT_EQ(DisplayIcons(true).size(), 197u);
    EXPECT_EQ(DisplayIcons(false).size(), 179u);
    // 255 is the byte a record holds for no icon, so it has to lead to the no-icon image instead
    // of an index.
    EXPECT_EQ(DisplayIcon(true, 255), NoIconImage(true));
    EXPECT_EQ(DisplayIcon(false, 179), NoIconImage(false));   // past the black variant
    // Index 179 is valid here because this variant has 197 images and the other one 179.
    EXPECT_NE(DisplayIcon(true, 179), NoIconImage(true));
    EXPECT_NE(NoIconImage(true), NoIconImage(false));
    EXPECT_NE(InactiveIconImage(true), InactiveIconImage(false));
    EXPECT_EQ(GaugePreviewImages()[kGaugeScales], GaugePlaceholder());
    for (Fl_Image* image : GaugeScaleImages())
        EXPECT_NE(image, nullptr);
    for (Fl_Image* image : GaugePointerImages())
        EXPECT_NE(image, nullptr);
    for (SeparatorLine line : {kSeparatorA, kSeparatorB, kSeparatorC}) {
        EXPECT_NE(SeparatorLineImage(line, true), SeparatorLineImage(line, false));
        EXPECT_EQ(SeparatorLineImage(line, true)->w(), 1);
    }
    // Line D is the same image in both variants, unlike A, B and C above.
    EXPECT_EQ(SeparatorLineImage(kSeparatorD, true), SeparatorLineImage(kSeparatorD, false));
}

TEST_F(ImagePicker, ButtonsFollowTheImageSizeAndStepAlongTheScroll)
{
    Fl_Image* none = Picture(20, 20);
    std::array<Fl_Image*, 3> table{Picture(10, 10), Picture(30, 40), Picture(18, 25)};
    ImageSelector column(36, 200, Fl_Scroll::VERTICAL, "Images");
    // Starts at table index 1 and takes two images, so the 10 x 10 picture is left out. The none
    // image comes first and takes place 0.
    column.Fill(table.data(), 1, 2, none);
    ASSERT_GE(column.scroll->children(), 3);
    EXPECT_EQ(Button(column, 0)->image(), none);
    EXPECT_EQ(Button(column, 0)->box(), FL_NO_BOX);
    // Place p x (button width + 4), down the column: 1 x (30 + 4), then 2 x (22 + 4).
    EXPECT_EQ(Button(column, 1)->w(), 30);
    EXPECT_EQ(Button(column, 1)->h(), 40);
    EXPECT_EQ(Button(column, 1)->y(), 34);
    EXPECT_EQ(Button(column, 1)->box(), FL_BORDER_BOX);
    // The 18 pixel wide picture gets a button 22 wide, while the 30 pixel one keeps its width; the
    // heights follow the pictures.
    EXPECT_EQ(Button(column, 2)->w(), 22);
    EXPECT_EQ(Button(column, 2)->h(), 25);
    EXPECT_EQ(Button(column, 2)->y(), 52);
    EXPECT_EQ(Button(column, 2)->x(), 0);

    ImageSelector row(130, 35, Fl_Scroll::HORIZONTAL, "Pointer");
    // Without a none image the first picture takes place 0 itself, and the places run along x
    // instead of y.
    row.Fill(table.data(), 0, 2, nullptr);
    EXPECT_EQ(Button(row, 0)->x(), 0);
    EXPECT_EQ(Button(row, 1)->x(), 34);   // place 1 x (30 + 4)
    EXPECT_EQ(Button(row, 1)->y(), 0);
}

TEST_F(ImagePicker, PickReportsTheLastIndexOfAnImageAndTheNoneButton)
{
    Fl_Image* none = Picture(20, 20);
    Fl_Image* twice = Picture(20, 20);
    std::array<Fl_Image*, 5> table{twice, Picture(20, 20), twice, Picture(20, 20), twice};
    ImageSelector picker(36, 200, Fl_Scroll::VERTICAL, "Images");
    // Offers the indexes 1 to 3. The picture at 0, 2 and 4 is therefore reported as 2, an index
    // into the whole table and not a position within the offered range.
    picker.Fill(table.data(), 1, 3, none);
    picker.Pick(twice);
    EXPECT_EQ(picker.result, 2);   // index 4 lies past start + count
    picker.Pick(none);
    EXPECT_EQ(picker.result, ImageSelector::kPickedNone);
    // Button 0 is the none button, so button 2 stands for table index 2; a click gives the same
    // result as Pick.
    Button(picker, 2)->do_callback();
    EXPECT_EQ(picker.result, 2);
}

TEST_F(DisplayElements, IconPickerClosesOnAPickAndOnAClickOutside)
{
    WKxBEditorObj* icon = Element(kStatusIconElement);
    icon->activeCheck->value(1);
    // Ticking the box from code does not run its callback, so the rule that enables the fields is
    // called by hand.
    WKxBEditorObj::ActiveRule(icon->activeCheck, nullptr);
    ImageSelector& picker = *editor->iconPicker;

    ASSERT_EQ(picker.start, DisplayEditorFrame::kFirstOfferedIcon);
    ASSERT_EQ(picker.count, 167);
    // The button callback below returns only when the picker has closed, so the pick is armed
    // first and runs from a timeout during that wait.
    WhenShown none{&picker, [&] { picker.Pick(NoIconImage(false)); }};
    none.Arm();
    icon->iconButtons[1]->do_callback();
    EXPECT_EQ(icon->icons[1], 255);
    EXPECT_EQ(icon->iconButtons[1]->image(), NoIconImage(false));

    WhenShown pick{&picker, [&] { picker.Pick(DisplayIcon(false, 20)); }};
    pick.Arm();
    // Cleared so that the check further down shows this pick setting the flag, not the one before.
    icon->modified = false;
    icon->iconButtons[1]->do_callback();
    EXPECT_TRUE(pick.ran);
    EXPECT_EQ(icon->icons[1], 20);
    EXPECT_EQ(icon->iconButtons[1]->image(), DisplayIcon(false, 20));
    EXPECT_TRUE(icon->modified);
    EXPECT_TRUE(view->changed);

    // A press on the main window reaches the picker through its grab and closes it unpicked.
    WhenShown outside{&picker, [&] { Mouse(window->window.get(), FL_PUSH, 900, 700); }};
    outside.Arm();
    icon->modified = false;
    icon->iconButtons[1]->do_callback();
    EXPECT_TRUE(outside.ran);
    EXPECT_FALSE(picker.shown());
    EXPECT_EQ(icon->icons[1], 20);
    EXPECT_FALSE(icon->modified);
}

// ---- Colour picker --------------------------------------------------------------------------

TEST_F(DisplayElements, ColourPopupKeepsTheTrueStartColourOnEscAndTakesTheChosenOneOnOk)
{
    WKxBEditorObj* gauge = Element(kGaugeElement);
    // The button takes its colour from the element's preset, FL_WHITE. That is a palette index in
    // FLTK and not an RGB value, so the popup has to resolve it before it shows or returns it.
    Fl_Button& button = *gauge->gauge.colour[0];
    ASSERT_EQ(button.color(), FL_WHITE);
    {
        ModalRobot robot({Key(FL_Escape)});
        button.do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(ToolkitRgb(button.color()), 0xFFFFFF00u);   // white stays white, not black
    // Closing the popup with Escape keeps the colour, yet the element and the view still count as
    // changed.
    EXPECT_TRUE(gauge->modified);
    EXPECT_TRUE(view->changed);
    {
        ModalRobot robot({[](Fl_Window& popup) {
            // The chooser works with parts from 0 to 1: 217 / 255 comes back as 0xD9, which gives
            // 0xFFD90000 with the lowest byte unused. The cast to a reference throws if another
            // window is in front.
            dynamic_cast<ColorChooser&>(popup).chooser->rgb(1.0, 217 / 255.0, 0.0);
            Click("OK")(popup);
        }});
        button.do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(ToolkitRgb(button.color()), 0xFFD90000u);
}

// ---- Status icons ---------------------------------------------------------------------------

TEST_F(DisplayElements, StatusIconStoresItsTargetTypeParameterAndIcons)
{
    WKxBEditorObj* icon = Element(kStatusIconElement);
    icon->activeCheck->value(1);
    WKxBEditorObj::ActiveRule(icon->activeCheck, nullptr);
    icon->target = {0, 5, 20};
    icon->typeChoice->value(1);
    // Fills the parameter list for the chosen type, so the parameter is selected after it. FLTK
    // counts the closing entry of a menu in size(), hence the - 1.
    WKxBEditorObj::TypeRule(icon->typeChoice, icon->parameterChoice);
    EXPECT_EQ(icon->parameterChoice->size() - 1, 8);
    EXPECT_FALSE(icon->iconButtons[2]->visible());
    icon->parameterChoice->value(4);
    icon->icons = {10, 11, 12};
    IPortPanelEntryRecord entry;
    ASSERT_TRUE(icon->StorePanelEntry(entry));
    // Byte by byte: the target 0, 5, 20; code 14 for type 1; item 4 stored as 5; icon 10; 0xFF;
    // then icons 11 and 12.
    EXPECT_EQ(RecordBytes(entry), (DisplayBytes{0x00, 0x05, 0x14, 0x0E, 0x05, 0x0A, 0xFF, 0x0B, 0x0C}));

    WKxBEditorObj* copy = Element(kStatusIconElement);
    copy->LoadPanelEntry(entry);
    EXPECT_EQ(copy->typeChoice->value(), 1);
    EXPECT_EQ(copy->parameterChoice->value(), 4);
    EXPECT_EQ(copy->icons, (std::array<int, 3>{10, 11, 12}));
    // The second element has seen nothing but the record, so equal bytes here mean that loading
    // took over every value that storing writes.
    IPortPanelEntryRecord again;
    copy->StorePanelEntry(again);
    EXPECT_EQ(RecordBytes(again), RecordBytes(entry));
}

TEST_F(DisplayElements, StatusIconCodesMapToTypeAndParameterBothWays)
{
    struct Case {
        int code;
        int parameterByte;
        int type;
        int parameter;
    };
    // Type 0 has a code of its own for each parameter and leaves the parameter byte at 0xFF. Types
    // 1 to 3 use the codes 14 to 16 and store the item plus one, so code 15 with byte 8 is type 2,
    // item 7.
    const Case cases[] = {{1, 0xFF, 0, 0}, {2, 0xFF, 0, 1}, {3, 0xFF, 0, 2}, {25, 0xFF, 0, 3},
                          {14, 3, 1, 2},   {15, 8, 2, 7},   {16, 1, 3, 0}};
    WKxBEditorObj* icon = Element(kStatusIconElement);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        IPortPanelEntryRecord entry;
        entry.bytes = {0, 0, 7, static_cast<std::uint8_t>(c.code), static_cast<std::uint8_t>(c.parameterByte),
                       4, 0xFF, 200, 0xFF};
        // The same element takes all cases in turn, so a value left over from the previous record
        // would show up as a wrong choice or byte.
        icon->LoadPanelEntry(entry);
        EXPECT_EQ(icon->typeChoice->value(), c.type);
        EXPECT_EQ(icon->parameterChoice->value(), c.parameter);
        // DisplayBytes of 149 and more show the no-icon image.
        EXPECT_EQ(icon->iconButtons[1]->image(), NoIconImage(false));
        IPortPanelEntryRecord stored;
        icon->StorePanelEntry(stored);
        // The icon byte 200 is shown as no icon but has to come back as 200, not as 255.
        EXPECT_EQ(RecordBytes(stored), RecordBytes(entry));
    }
}

TEST_F(DisplayElements, InactiveStatusIconLoadsDisabledKeepsItsFieldsAndStoresNothing)
{
    WKxBEditorObj* icon = Element(kStatusIconElement);
    IPortPanelEntryRecord active;
    active.bytes = {0, 5, 20, 15, 2, 30, 0xFF, 31, 32};
    icon->LoadPanelEntry(active);
    IPortPanelEntryRecord inactive;
    // The nines differ from the values loaded before, so any of them that reached a field would be
    // seen below.
    inactive.bytes = {1, 9, 9, 0xFF, 9, 9, 9, 9, 9};
    icon->LoadPanelEntry(inactive);
    EXPECT_EQ(icon->activeCheck->value(), 0);
    EXPECT_TRUE(icon->activeCheck->active());
    EXPECT_FALSE(icon->typeChoice->active());
    EXPECT_FALSE(icon->iconButtons[0]->active());
    // The fields still hold the active record: its target, type 2 from code 15, and its three
    // icons.
    EXPECT_EQ(icon->target, (CommandTargetBytes{0, 5, 20}));
    EXPECT_EQ(icon->typeChoice->value(), 2);
    EXPECT_EQ(icon->icons, (std::array<int, 3>{30, 31, 32}));
    IPortPanelEntryRecord stored;
    // Filled with zeros first, so the 0xFF bytes checked next must have been written by the call.
    stored.bytes.fill(0);
    icon->StorePanelEntry(stored);
    EXPECT_EQ(RecordBytes(stored), DisplayBytes(9, 0xFF));
}

// ---- Keys -----------------------------------------------------------------------------------

TEST_F(DisplayElements, KeyAlternativeFunctionStoresOnlyItsCodeAndLoadsDisabled)
{
    WKxBEditorObj* key = Element(kKeyElement);
    key->activeCheck->value(1);
    // This rule and AlternativeRule below take each other's checkbox, since the two settings
    // exclude one another.
    WKxBEditorObj::ActiveRule(key->activeCheck, key->alternative);
    key->target = {0, 3, 4};
    key->alternative->value(1);
    WKxBEditorObj::AlternativeRule(key->alternative, key->activeCheck);
    IPortChannelRecord record;
    ASSERT_TRUE(key->StoreKey(record));
    // The target 3, 4 set above does not appear: with the alternative function on, channelMode
    // 0x0F is the one byte that is not 0xFF.
    EXPECT_EQ(KeyBytes(record), (DisplayBytes{0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    WKxBEditorObj* loaded = Element(kKeyElement);
    loaded->LoadKey(record);
    EXPECT_EQ(loaded->alternative->value(), 1);
    // The alternative box has to stay usable, because it is the way back to a normal key.
    EXPECT_TRUE(loaded->alternative->active());
    EXPECT_EQ(loaded->activeCheck->value(), 0);
    EXPECT_FALSE(loaded->activeCheck->active());
    EXPECT_FALSE(loaded->targetField->active());
    EXPECT_FALSE(loaded->keyModes[0]->active());
}

TEST_F(DisplayElements, KeyTypeAndParameterGiveTheFunctionCodeAndRowThree)
{
    struct Case {
        int type;
        int parameter;
        DisplayBytes bytes;
    };
    // Modes as preset: row 1 item 0, row 2 item 2, row 3 item 1.
    const Case cases[] = {
        {0, 2, {7, 8, 0x70, 0xFF, 0xFF, 0, 2, 1}},
        {0, 0, {7, 8, 0x10, 0xFF, 0xFF, 0, 2, 1}},
        {1, 3, {7, 8, 0x30, 4, 0xFF, 0, 2, 0xFF}},
        {2, 7, {7, 8, 0x40, 8, 0xFF, 0, 2, 0xFF}},
        {3, 1, {7, 8, 0x50, 2, 0xFF, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WKxBEditorObj* key = Element(kKeyElement);
        key->activeCheck->value(1);
        WKxBEditorObj::ActiveRule(key->activeCheck, key->alternative);
        key->target = {0, 7, 8};
        key->typeChoice->value(c.type);
        // Run before the parameter is chosen, because the list of parameters depends on the type.
        WKxBEditorObj::TypeRule(key->typeChoice, key->parameterChoice);
        // Mode row 3 is shown for types 0 and 3 only; for the others the last byte of the record
        // is 0xFF. FLTK returns visible() as a number, hence the comparison with 0.
        EXPECT_EQ(key->keyModes[2]->visible() != 0, c.type == 0 || c.type == 3);
        key->parameterChoice->value(c.parameter);
        IPortChannelRecord record;
        key->StoreKey(record);
        EXPECT_EQ(KeyBytes(record), c.bytes);

        WKxBEditorObj* loaded = Element(kKeyElement);
        loaded->LoadKey(record);
        IPortChannelRecord again;
        loaded->StoreKey(again);
        EXPECT_EQ(KeyBytes(again), c.bytes);
    }
}

// ---- Gauge ----------------------------------------------------------------------------------

IPortExtraRecord GaugeRecord(std::uint16_t upper, std::uint16_t lower)
{
    IPortExtraRecord record;
    // Bytes not set below stay 0xFF, among them those of the second pointer, which byte 7 switches
    // off.
    record.bytes.fill(0xFF);
    record[0] = 1;
    record.Put<std::uint16_t>(2, upper);
    record.Put<std::uint16_t>(4, lower);
    record[6] = 2;
    record[7] = 0;
    record[8] = 1;
    record[9] = 3;
    record[11] = 5;
    // Colours are stored in 16 bits, with 5 bits for red, 6 for green and 5 for blue; white is
    // 0xFFFF.
    record.Put<std::uint16_t>(12, 0xFEA0);
    record[16] = 0;
    record[17] = 5;
    record[18] = 20;
    record.Put<std::int32_t>(20, -1);
    return record;
}

// The chosen gauge unit outlives the gauge and the test, so this fixture sets it back to 0 for the
// tests that follow.
class GaugeUnitReset : public DisplayElements {
protected:
    void SelectUnit(WKxBEditorObj& gauge, int unit)
    {
        // Selecting the entry does not tell the program about it; UnitChange does, and it also
        // converts the values on show.
        gauge.gauge.unit->SelectValue(unit);
        WKxBEditorObj::UnitChange(gauge.gauge.unit, nullptr);
    }
    void TearDown() override
    {
        // Needs a gauge of its own, because the hook cannot reach those of the test, and must run
        // before the base class closes the window with the editor in it.
        WKxBEditorObj* gauge = Element(kGaugeElement);
        SelectUnit(*gauge, 0);
        DisplayElements::TearDown();
    }
};

TEST_F(GaugeUnitReset, LimitsShowInTheProgramUnitAndAnUnitChangeReachesLaterGauges)
{
    struct Case {
        int unit;
        std::uint16_t raw;
        std::string shown;
    };
    // In unit 1 a raw value counts tenths above 1000: 1200 shows as (1200 - 1000) / 10 = 20, while
    // 990 lies below 1000 and shows as empty text. Unit 9 divides by ten without the offset, so
    // 1200 gives 120. Unit 0 shows the raw number.
    const Case cases[] = {{1, 1200, "20"}, {1, 990, ""}, {9, 1200, "120"}, {0, 1205, "1205"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        WKxBEditorObj* first = Element(kGaugeElement);
        SelectUnit(*first, c.unit);
        // A gauge built and loaded after the change shows the new unit.
        WKxBEditorObj* later = Element(kGaugeElement);
        later->LoadGauge(GaugeRecord(c.raw, 1000));
        EXPECT_EQ(later->gauge.unit->GetSelectedValue(), c.unit);
        EXPECT_EQ(later->gauge.upperValue->value(), c.shown);
    }
    // The change converts the values the gauge shows.
    WKxBEditorObj* gauge = Element(kGaugeElement);
    // The last case left unit 0 selected, so these are raw values. A change of unit writes them
    // with one decimal, "20.0", where loading a record gives "20".
    gauge->gauge.upperValue->value("1200");
    gauge->gauge.lowerValue->value("1000");
    SelectUnit(*gauge, 1);
    EXPECT_STREQ(gauge->gauge.upperValue->value(), "20.0");
    EXPECT_STREQ(gauge->gauge.lowerValue->value(), "0.0");
}

TEST_F(GaugeUnitReset, UneditedGaugeStoresItsRecordUnchanged)
{
    WKxBEditorObj* first = Element(kGaugeElement);
    SelectUnit(*first, 1);
    WKxBEditorObj* gauge = Element(kGaugeElement);
    gauge->leftX = 4;
    gauge->rightX = 151;
    const IPortExtraRecord record = GaugeRecord(1205, 990);
    gauge->LoadGauge(record);
    EXPECT_EQ(gauge->previewX, 151);
    // Changing the side moves the preview between leftX and rightX. It is set back to 1 before
    // storing, since the record is compared as a whole.
    gauge->gauge.side->value(0);
    WKxBEditorObj::SideRule(gauge->gauge.side, nullptr);
    EXPECT_EQ(gauge->previewX, 4);
    gauge->gauge.side->value(1);
    IPortExtraRecord stored;
    ASSERT_TRUE(gauge->StoreGauge(stored));
    // In unit 1 the lower limit 990 shows as empty text, so it can return unchanged only if an
    // unedited field stores its loaded value and not its text.
    EXPECT_EQ(RecordBytes(stored), RecordBytes(record));

    // Edited fields and colours are converted; the others keep their loaded values.
    gauge->gauge.upperValue->value("21");
    gauge->gauge.colour[0]->color(FL_WHITE);
    ASSERT_TRUE(gauge->StoreGauge(stored));
    // The typed 21 goes back through the unit: 21 x 10 + 1000 = 1210. The lower field was not
    // touched and keeps 990.
    EXPECT_EQ(stored.Get<std::uint16_t>(2), 1210);
    EXPECT_EQ(stored.Get<std::uint16_t>(4), 990);
    EXPECT_EQ(stored.Get<std::uint16_t>(12), 0xFFFF);
}

TEST_F(DisplayElements, GaugeWithSecondPointerAndDisabledGauge)
{
    WKxBEditorObj* gauge = Element(kGaugeElement);
    EXPECT_FALSE(gauge->gauge.secondGroup->visible());
    IPortExtraRecord record = GaugeRecord(0, 0);
    // Byte 7 switches the second pointer on and shows its group. Byte 10 then picks its image and
    // the 16 bits at 14 its colour.
    record[7] = 1;
    record[10] = 4;
    record[24] = 1;
    record[25] = 0;
    record[26] = 9;
    record.Put<std::uint16_t>(14, 0x7BEF);
    record.Put<std::int32_t>(28, 17);
    gauge->LoadGauge(record);
    EXPECT_TRUE(gauge->gauge.secondGroup->visible());
    // 0x7BEF splits into red 15, green 31 and blue 15. Scaled to 8 bits, 15 x 255 / 31 is 0x7B and
    // 31 x 255 / 63 is 0x7D.
    EXPECT_EQ(ToolkitRgb(gauge->gauge.colour[1]->color()), 0x7B7D7B00u);
    EXPECT_EQ(gauge->gauge.pointer[1]->image(), GaugePointerImages()[4]);
    IPortExtraRecord stored;
    ASSERT_TRUE(gauge->StoreGauge(stored));
    EXPECT_EQ(RecordBytes(stored), RecordBytes(record));

    gauge->deactivate();
    // A disabled gauge returns false and leaves the record alone; the zeros would reveal any byte
    // it wrote.
    stored.bytes.fill(0);
    EXPECT_FALSE(gauge->StoreGauge(stored));
    EXPECT_EQ(RecordBytes(stored), DisplayBytes(32, 0));
}

// ---- Text rows --------------------------------------------------------------------------------

class TextRows : public DisplayElements {
protected:
    WKxBEditorObj* TextRow() { return Element(kTextRowElement); }
    // The field callback does the work under test: it cuts the text, keeps the budget and stores
    // the line. Setting value() alone would skip all that.
    static void Type(WKxBEditorObj& row, int line, const std::string& text)
    {
        KIVInput& field = *row.row.line[static_cast<std::size_t>(line)];
        field.value(text.c_str());
        field.do_callback();
    }
    static void ChooseSource(WKxBEditorObj& row, int which, int code)
    {
        KIVIndexChoice& choice = *row.row.source[static_cast<std::size_t>(which)];
        choice.SelectValue(code);
        // Makes sure the code is offered before the callback runs; a failure ends this helper but
        // not the test that called it.
        ASSERT_EQ(choice.GetSelectedValue(), code);
        choice.do_callback();
    }
    static std::string Line(const WKxBEditorObj& row, int line) { return row.row.line[static_cast<std::size_t>(line)]->value(); }
    static std::string Budget(const WKxBEditorObj& row) { return row.row.budget->label(); }
};

TEST_F(TextRows, BudgetCountsEveryLanguageAndCutsWhatDoesNotFit)
{
    WKxBEditorObj* row = TextRow();
    ChooseSource(*row, 0, 16);   // lines 0-2 shown
    // Languages 0 to 2 with three full lines each: 9 x 64 = 576 would pass 462.
    for (int language = 0; language < 3; ++language) {
        // The second argument is -1 for a whole row; a split field passes the line it edits.
        row->SwitchLanguage(language, -1);
        for (int line = 0; line < 3; ++line)
            Type(*row, line, std::string(64, static_cast<char>('a' + language)));
    }
    // 7 x 64 = 448 fitted; the eighth text got 14 bytes, the ninth none.
    EXPECT_EQ(Line(*row, 1), std::string(14, 'c'));
    EXPECT_EQ(Line(*row, 2), "");
    EXPECT_EQ(Budget(*row), "0 Byte");
    // With no budget left even a single byte is refused, and the field goes back to empty.
    Type(*row, 2, "x");
    EXPECT_EQ(Line(*row, 2), "");
    EXPECT_EQ(Budget(*row), "0 Byte");
    // Languages not shown keep their texts and count.
    row->SwitchLanguage(0, -1);
    EXPECT_EQ(Line(*row, 2), std::string(64, 'a'));
    Type(*row, 2, "short");
    // Replacing 64 bytes by the 5 of "short" gives 59 back to the budget, although the texts of
    // the other two languages are not on show.
    EXPECT_EQ(Budget(*row), "59 Byte");
}

TEST_F(TextRows, LongTextsAreCutToSixtyFourBytesAtAWholeCharacter)
{
    WKxBEditorObj* row = TextRow();
    Type(*row, 0, std::string(70, 'p'));
    EXPECT_EQ(Line(*row, 0), std::string(64, 'p'));
    // 63 bytes and a two-byte umlaut: the umlaut does not fit and goes whole.
    Type(*row, 0, std::string(63, 'a') + "\xC3\xA4");
    EXPECT_EQ(Line(*row, 0), std::string(63, 'a'));
    // The new text replaces the old one in the count: 462 - 63 = 399.
    EXPECT_EQ(Budget(*row), "399 Byte");
}

TEST_F(TextRows, ValueSourcesMarkTheLinesAndFillTheUnits)
{
    WKxBEditorObj* row = TextRow();
    EXPECT_FALSE(row->row.line[1]->visible());
    EXPECT_FALSE(row->row.unit[0]->visible());
    // The second source offers a single entry until the first one is a variable.
    EXPECT_EQ(row->row.source[1]->size() - 1, 1);

    Type(*row, 0, "Temp");
    ChooseSource(*row, 0, 4);   // variable 0
    // A source that yields a value needs a place in the text, so " #" is appended to a line that
    // has none.
    EXPECT_EQ(Line(*row, 0), "Temp #");
    ChooseSource(*row, 0, 5);
    EXPECT_EQ(Line(*row, 0), "Temp #");   // a text holding '#' stays
    EXPECT_TRUE(row->row.unit[0]->visible());
    EXPECT_EQ(row->row.unit[0]->GetSelectedValue(), 0);
    EXPECT_GT(row->row.source[1]->size() - 1, 1);

    ChooseSource(*row, 0, 14);
    EXPECT_TRUE(row->row.line[2]->visible());
    EXPECT_FALSE(row->row.line[1]->visible());
    EXPECT_EQ(std::string(row->row.line[0]->label()), "T1007");
    EXPECT_EQ(std::string(row->row.line[2]->label()), "T1008");
    EXPECT_EQ(row->row.unit[0]->size() - 1, 8);
    EXPECT_EQ(row->row.unit[0]->value(), -1);
    EXPECT_EQ(row->row.source[1]->size() - 1, 1);

    ChooseSource(*row, 0, 17);
    const KIVIndexChoice& durations = *row->row.unit[0];
    // One endless entry followed by four runs of durations, from "1 s" up to "44 d", 243 in all.
    // The last one sits at size() - 2 because size() counts the closing entry. With endless at
    // index 0, index 10 is "10 s".
    ASSERT_EQ(durations.size() - 1, 1 + 60 + 89 + 49 + 44);
    EXPECT_STREQ(durations.text(0), "T1883");   // endless
    EXPECT_STREQ(durations.text(1), "1 s");
    EXPECT_STREQ(durations.text(durations.size() - 2), "44 d");
    EXPECT_EQ(durations.GetSelectedValue(), 10);
    EXPECT_STREQ(durations.text(durations.value()), "10 s");
}

TEST_F(TextRows, SourceCommentsComeFromTheTargetOrTheViewModule)
{
    SetElementComment(LiveModel(), kDisplaySeg, kDisplayModule, 4, 2, 0, "Outdoor");    // variable 2
    SetElementComment(LiveModel(), kDisplaySeg, kDisplayModule, 7, 5, 2, "Sunlight");   // threshold 5 of register 1
    WKxBEditorObj* row = TextRow();
    // Source 7 reads variable 2 and source 65 threshold 5 of register 1, the two elements given
    // comments above.
    ChooseSource(*row, 0, 7);
    EXPECT_STREQ(row->row.comment[0]->label(), "Outdoor");
    ChooseSource(*row, 1, 65);
    EXPECT_STREQ(row->row.comment[1]->label(), "Sunlight");
    // Another target module that does not exist shows no comment.
    row->target2 = {0, kDisplaySeg, 40};
    // The target was set directly, so the source is chosen again to make the row look up its
    // comment. The result is an empty label rather than the old comment.
    ChooseSource(*row, 1, 65);
    EXPECT_STREQ(row->row.comment[1]->label(), "");
}

TEST_F(TextRows, LanguageChoiceSwitchesEveryTextRowOfTheEditor)
{
    WKxBEditorObj* first = TextRow();
    WKxBEditorObj* second = TextRow();
    Type(*first, 0, "eins");
    Type(*second, 0, "zwei");
    // One language applies to the whole editor: a choice in the second row has to switch the first
    // as well, including its writing direction.
    second->row.language->value(kRightToLeftLanguage);
    second->row.language->do_callback();
    EXPECT_EQ(first->currentLanguage, kRightToLeftLanguage);
    EXPECT_EQ(first->row.language->value(), kRightToLeftLanguage);
    EXPECT_TRUE(first->row.line[0]->rightToLeft);
    // Empty because "eins" was typed for the language shown before; it comes back when the choice
    // returns to 0.
    EXPECT_EQ(Line(*first, 0), "");
    EXPECT_TRUE(view->changed);
    first->row.language->value(0);
    first->row.language->do_callback();
    EXPECT_FALSE(second->row.line[0]->rightToLeft);
    EXPECT_EQ(Line(*first, 0), "eins");
    EXPECT_EQ(Line(*second, 0), "zwei");
}

TEST_F(TextRows, LinearAndExponentialUnitsOfferTheirFormula)
{
    WKxBEditorObj* row = TextRow();
    ChooseSource(*row, 0, 4);
    EXPECT_FALSE(row->row.formula[0]->visible());
    for (int unit : {7, 8}) {
        SCOPED_TRACE(unit);
        row->row.unit[0]->SelectValue(unit);
        row->row.unit[0]->do_callback();
        ASSERT_TRUE(row->row.formula[0]->visible());
        bool linear = false;
        ModalRobot robot({[&linear](Fl_Window& dialog) {
            // The two formula dialogs are told apart by their width: the linear one, opened for
            // unit 7, is 300 wide.
            linear = dialog.w() == 300;
            Click("OK")(dialog);
        }});
        // Cleared before the dialog opens, so the check below shows that OK alone marks the row,
        // even with the numbers untouched.
        row->modified = false;
        row->row.formula[0]->do_callback();
        EXPECT_TRUE(robot.Done());
        EXPECT_EQ(linear, unit == 7);
        EXPECT_TRUE(row->modified);
    }
    row->row.unit[0]->SelectValue(1);
    row->row.unit[0]->do_callback();
    EXPECT_FALSE(row->row.formula[0]->visible());
}

TEST_F(TextRows, UnitFollowsTheKindOfTheVariableInADeviceView)
{
    VariablesRecord variables{};
    variables.item6[2] = 13;   // variable 2 reads a temperature sensor
    SetVariables(LiveModel(), kDisplaySeg, kDisplayModule, variables);
    // Checks the premise first: if the sensor code did not lead to kind 1, the unit check below
    // would say nothing about the row.
    ASSERT_EQ(GetVariableKind(kDisplaySeg, kDisplayModule, 2), 1);
    WKxBEditorObj* row = TextRow();
    ChooseSource(*row, 0, 7);
    EXPECT_EQ(row->row.unit[0]->GetSelectedValue(), 1);
    ChooseSource(*row, 0, 4);   // variable 0: no sensor, no unit
    EXPECT_EQ(row->row.unit[0]->GetSelectedValue(), 0);
}

TEST_F(TextRows, RegulatorSourcesStoreTheCodeOfTheirSourceVariable)
{
    struct Case {
        int source;
        int variable;
        int stored;
    };
    // Variable 1 for source 18 and variable 2 for source 19 keep the code of the source. The
    // others count up from 80 or 100 and leave that variable out: for source 18 variable 0 gives
    // 80 and variable 3 gives 82, for source 19 variable 5 gives 104.
    const Case cases[] = {{18, 3, 82}, {18, 0, 80}, {18, 1, 18}, {19, 2, 19}, {19, 0, 100}, {19, 5, 104}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.variable);
        RegulatorRecord regulators{};
        regulators.layout = 1;
        // Source 18 takes its variable from the first regulator and source 19 from the second.
        regulators.regulators[c.source == 18 ? 0 : 1].byte8 = static_cast<std::uint8_t>(c.variable);
        SetRegulators(LiveModel(), kDisplaySeg, kDisplayModule, regulators);
        WKxBEditorObj* row = TextRow();
        ChooseSource(*row, 0, c.source);
        IPortPageRecord page;
        ASSERT_TRUE(row->StorePage(page));
        EXPECT_EQ(page[7], c.stored);
        WKxBEditorObj* loaded = TextRow();
        loaded->LoadPage(page, -1);
        // Loading has to turn a stored code such as 82 or 104 back into the source it came from.
        EXPECT_EQ(loaded->row.source[0]->GetSelectedValue(), c.source);
    }
}

TEST_F(TextRows, PageRecordKeepsTextsLooksAndFormulas)
{
    WKxBEditorObj* row = TextRow();
    ChooseSource(*row, 0, 16);
    Type(*row, 0, "Null");
    row->SwitchLanguage(8, -1);
    Type(*row, 2, "Acht");
    const int items[] = {0, 1, 2, -1};   // left, right, centred, none
    for (int l = 0; l < 4; ++l)
        row->row.alignment[static_cast<std::size_t>(l)]->value(items[l]);
    row->formulas[1] = {true, 1.5, -2, 0};
    row->row.largeText->value(1);
    row->row.largeText->do_callback();
    EXPECT_EQ(row->previewH, 38);
    IPortPageRecord page;
    ASSERT_TRUE(row->StorePage(page));
    EXPECT_EQ((DisplayBytes{page[0], page[1], page[2], page[3]}), (DisplayBytes{1, 0, 0, 0}));
    EXPECT_EQ((DisplayBytes{page[88], page[89], page[90], page[91]}), (DisplayBytes{0xE4, 0, 0, 0}));
    EXPECT_EQ(page.Get<std::uint16_t>(80), 0xFFFF);
    EXPECT_EQ(page[7], 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&page[92])), "Null");
    // Language 0 lines 1-3 and languages 1-7 are empty: 3 + 28 zeros, then language 8's line 2 after two more.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&page[92 + 5 + 31 + 2])), "Acht");

    WKxBEditorObj* loaded = TextRow();
    loaded->LoadPage(page, -1);
    EXPECT_EQ(Line(*loaded, 0), "Null");
    EXPECT_EQ(loaded->row.alignment[3]->value(), 2);   // no item for 3: the preset stays
    EXPECT_EQ(loaded->row.largeText->value(), 1);
    EXPECT_TRUE(loaded->formulas[1].on);
    EXPECT_EQ(loaded->formulas[1].a, 1.5);
    loaded->SwitchLanguage(8, -1);
    EXPECT_EQ(Line(*loaded, 2), "Acht");
    IPortPageRecord again;
    // The preset 2 would be stored in place of the loaded 3, so the choice is cleared again before
    // the two records are compared.
    loaded->row.alignment[3]->value(-1);
    loaded->StorePage(again);
    EXPECT_EQ(RecordBytes(again), RecordBytes(page));
}

TEST_F(TextRows, EscOnAWhiteLineColourLeavesThePageUnchanged)
{
    IPortPageRecord page;
    page.Put<std::uint16_t>(80, 0xFFFF);
    page.Put<std::uint16_t>(82, 0xFEA0);
    // 0xAA is 2 in each pair of bits, so all four lines are centred, a value that loads and stores
    // without loss.
    page.Put<std::uint32_t>(88, 0xAA);
    page[7] = 0;
    page[12] = 0xFF;
    page[8] = 0xFF;
    page[13] = 0xFF;
    WKxBEditorObj* row = TextRow();
    row->LoadPage(page, -1);
    {
        ModalRobot robot({Key(FL_Escape)});
        row->row.colour[0]->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    // Escape still marks the row as modified, so the page will be stored again; that is why the
    // white line colour has to come back as exactly 0xFFFF.
    EXPECT_TRUE(row->modified);
    IPortPageRecord stored;
    row->StorePage(stored);
    EXPECT_EQ(RecordBytes(stored), RecordBytes(page));
}

TEST_F(TextRows, UntrustedTextAreaIsReadAndWrittenWithinItsBytes)
{
    IPortPageRecord page;
    page.Put<std::uint32_t>(88, 0xAA);
    page[8] = 0xFF;
    page[12] = 0xFF;
    page[13] = 0xFF;
    std::fill(page.bytes.begin() + 92, page.bytes.end(), 'z');   // no zero anywhere
    WKxBEditorObj* row = TextRow();
    row->LoadPage(page, -1);
    // Reading stops at 64 bytes, the longest line, even though no zero ends the text.
    EXPECT_EQ(Line(*row, 0), std::string(64, 'z'));
    for (int language = 0; language < 9; ++language) {
        for (int line = 0; line < 4; ++line)
            row->texts[static_cast<std::size_t>(language)][static_cast<std::size_t>(line)] = std::string(64, 'y');
    }
    row->SwitchLanguage(0, -1);
    IPortPageRecord stored;
    row->StorePage(stored);
    // The last byte of the page stays a closing zero however much text is waiting.
    EXPECT_EQ(stored[591], 0);
}

TEST_F(TextRows, SplitFieldEditsItsLineOfTheRowInTheCurrentLanguage)
{
    WKxBEditorObj* row = TextRow();
    WKxBEditorObj* split = TextRow();
    split->LinkToPage(row, 2);
    EXPECT_FALSE(split->row.source[0]->visible());
    EXPECT_TRUE(split->row.language->visible());
    row->SwitchLanguage(3, -1);
    split->SwitchLanguage(3, 2);
    Type(*split, 0, "Mitte");
    split->SwitchLanguage(0, 2);
    EXPECT_EQ(row->texts[3][2], "Mitte");
    EXPECT_EQ(row->lengths[3][2], 5);
}

TEST_F(TextRows, FormulaDialogTakesItsNumbersOnlyOnOk)
{
    DisplayFormula formula{true, 2, 3, 4};
    {
        ModalRobot robot({Key(FL_Escape)});
        // Escape returns false and must leave the caller's formula as it was, which c shows.
        EXPECT_FALSE(ShowExponentialFormulaDialog(formula));
    }
    EXPECT_EQ(formula.c, 4);
    {
        ModalRobot robot({[](Fl_Window& dialog) {
            auto* off = dynamic_cast<Fl_Check_Button*>(FindByLabel(dialog, "T1904"));
            ASSERT_NE(off, nullptr);
            off->value(1);
            Click("OK")(dialog);
        }});
        EXPECT_TRUE(ShowLinearFormulaDialog(formula));
    }
    // Ticking T1904 switches the formula off but keeps a and b. The linear formula has no third
    // number, so OK sets c to 0.
    EXPECT_FALSE(formula.on);
    EXPECT_EQ(formula.a, 2);
    EXPECT_EQ(formula.b, 3);
    EXPECT_EQ(formula.c, 0);
}

// ---- Preview ----------------------------------------------------------------------------------

TEST_F(DisplayElements, KeyPaintsItsMarkerInThePreviewUnlessDisabled)
{
    WKxBEditorObj* key = Element(kKeyElement);
    key->previewX = 10;
    key->previewY = 10;
    key->previewW = 40;
    key->previewH = 30;
    // The marker's centre: preview origin (5, 32) + (10 + 20, 10 + 30 - 14 + 3).
    const int mx = editor->x() + DisplayEditorFrame::kPreviewOffsetX + 30;
    const int my = editor->y() + DisplayEditorFrame::kPreviewOffsetY + 29;
    // An editor on a hidden page would not paint, and the pixel would say nothing about the
    // marker.
    ASSERT_TRUE(editor->visible_r());
    // Reads the window anew on each call, so the second reading shows the state after
    // deactivate().
    auto pixel = [&] { return WindowPixels(*window->window, mx, my, 1, 1); };
    EXPECT_EQ(pixel(), (std::vector<unsigned char>{255, 0, 0}));
    key->deactivate();
    EXPECT_NE(pixel(), (std::vector<unsigned char>{255, 0, 0}));
}

TEST_F(DisplayElements, ElementsRefuseTheRecordsOfOtherKinds)
{
    WKxBEditorObj* icon = Element(kStatusIconElement);
    WKxBEditorObj* gauge = Element(kGaugeElement);
    WKxBEditorObj* key = Element(kKeyElement);
    IPortPanelEntryRecord entry;
    // Filled with a value no call is expected to write, so any byte touched by a refused store
    // would be noticed.
    entry.bytes.fill(7);
    EXPECT_FALSE(key->StorePanelEntry(entry));
    EXPECT_FALSE(gauge->LoadPanelEntry(entry));
    EXPECT_EQ(RecordBytes(entry), DisplayBytes(9, 7));
    IPortExtraRecord extra;
    extra.bytes.fill(7);
    EXPECT_FALSE(icon->StoreGauge(extra));
    EXPECT_EQ(RecordBytes(extra), DisplayBytes(32, 7));
    IPortChannelRecord channel;
    EXPECT_FALSE(gauge->StoreKey(channel));
    IPortPageRecord page;
    page.bytes.fill(7);
    EXPECT_FALSE(key->StorePage(page));
    // An element without text lines has to ignore a page and a change of language and leave the
    // record as it is.
    icon->LoadPage(page, -1);
    icon->SwitchLanguage(3, -1);
    EXPECT_EQ(RecordBytes(page), DisplayBytes(592, 7));
}

// ---- Selection --------------------------------------------------------------------------------

TEST_F(DisplayElements, DeselectedElementTakesOnlyTheFocus)
{
    WKxBEditorObj* key = Element(kKeyElement);
    // For an element hide() means deselected: it stays visible, so it is still painted, and show()
    // selects it again.
    key->hide();
    EXPECT_TRUE(key->deselected);
    EXPECT_TRUE(key->visible());
    // Returning 0 lets FLTK offer the click to other widgets at the same place, while the focus is
    // still accepted.
    EXPECT_EQ(key->handle(FL_PUSH), 0);
    EXPECT_EQ(key->handle(FL_FOCUS), 1);
    key->show();
    EXPECT_FALSE(key->deselected);
}

}  // namespace
