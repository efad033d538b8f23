// wkxbeditortests.cpp — the display page of the display key panels in a real device view: the
// elements by layout, the general settings and the display's command in their bytes, the stores
// that write only what changed, right-to-left lines, display templates and the preview.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include "common/displaycolors.h"
#include "common/templatesinifile.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/moduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/arabicshaping.h"
#include "kivelements/colorchooser.h"
#include "kivelements/colortheme.h"
#include "kivelements/displayimages.h"
#include "kivelements/imageselector.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/damagedbytes.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/moduleviews.h"
#include "ui/displayeditor/wkxbeditor.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

constexpr int kPanelSeg = 5;
constexpr int kPanelModule = 12;
// A second module for tests that need two panels side by side. Some tests count up from
// kPanelModule instead, so 13 and the numbers after it may also be opened by them.
constexpr int kOtherPanelModule = 13;
constexpr std::uint8_t kTallPanel = 76;
constexpr std::uint8_t kSquarePanel = 64;

using Bytes = std::vector<int>;

// Copies bytes from through to, both ends included, so Slice(ext, 0, 4) gives five values. They
// are widened to int so that they compare with a Bytes literal and a failure prints them as
// numbers. The caller keeps to below N, as the range is not checked.
template <std::size_t N>
Bytes Slice(const ByteRecord<N>& record, std::size_t from, std::size_t to)
{
    return {record.bytes.begin() + static_cast<std::ptrdiff_t>(from),
            record.bytes.begin() + static_cast<std::ptrdiff_t>(to) + 1};
}

// Puts one module area on the screen and lets each test open device views in it. A test works the
// widgets as a user would, by setting a value and running the callback, then stores and compares
// the records that the live model holds. FLTK does not run a callback when value() is set from
// code, so each edit that the editor must notice needs both steps.
class DisplayEditor : public ::testing::Test {
protected:
    // The fixture texts make text n read "Tn", for example "T1864". Pick and the label checks
    // depend on that. The texts and the module views are set before the window is shown.
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterModuleViews();
        SetModelQueries({[] { return false; }, nullptr});
        window = ShowModuleArea(area, kPanelSeg, kPanelModule, 0x160901);
    }
    void TearDown() override { CloseModuleArea(window); }

    // Opens the device view of a display key panel in slot 0 of the module; from firmware 0.13 on
    // the panels have a gauge and a light background.
    WKxBEditor* Open(std::uint8_t type, int module = kPanelModule, std::uint8_t subVersion = 13)
    {
        // SetUp already passed kPanelModule to ShowModuleArea, so only other module numbers are
        // added to the model here.
        if (module != kPanelModule)
            AddKnownModule(LiveModel(), kPanelSeg, module, 1, 0x160901);
        SetIPortDevice(LiveModel(), kPanelSeg, module, 0, type);
        {
            // GetModuleUnlocked takes no lock itself, so it is held here. The block ends before
            // the view is opened, and the firmware subversion is then already in place when the
            // editor first reads the device.
            auto lock = LiveModel().Lock();
            ModuleData* data = LiveModel().GetModuleUnlocked(kPanelSeg, module);
            EXPECT_NE(data, nullptr);
            // A fatal assertion cannot be used in a function that returns a value, so the EXPECT
            // above does not stop the function and a null module has to be handled here too.
            if (auto* device = data ? dynamic_cast<IPortFlashDeviceData*>(data->devices[0].get()) : nullptr)
                device->subVersion = subVersion;
        }
        OpenAllocPoolGroup(kPanelSeg, module, kIPortDeviceViewKind, 0, 0, area, 0);
        // The pool can hold the views of several modules, so the one just opened is found by its
        // module number. From here on view means the panel opened last; a test that still needs
        // the earlier view keeps its own pointer before calling Open again.
        for (const auto& entry : ViewPool()) {
            if (auto* device = dynamic_cast<ModuleIPortDevice*>(entry.view); device && device->module == module)
                view = device;
        }
        EXPECT_NE(view, nullptr);
        Pump(0.02);
        return view ? view->displayEditor : nullptr;
    }
    // The records as the device holds them; a record never written is read with its defaults.
    static IPortExtSettingsRecord Ext(std::uint8_t type, int module = kPanelModule)
    {
        IPortExtSettingsRecord ext;
        // A failed first read is no test failure; it only means that the second read, with the
        // flag set, has to supply the record.
        if (!LiveModel().GetIPortDeviceExtSettings(kPanelSeg, module, type, false, ext)) {
            EXPECT_TRUE(LiveModel().GetIPortDeviceExtSettings(kPanelSeg, module, type, true, ext));
        }
        return ext;
    }
    static IPortPageRecord Page(std::uint8_t type, int page, int module = kPanelModule)
    {
        IPortPageRecord record;
        if (!LiveModel().GetIPortDevicePage(kPanelSeg, module, type, page, false, record)) {
            EXPECT_TRUE(LiveModel().GetIPortDevicePage(kPanelSeg, module, type, page, true, record));
        }
        return record;
    }
    // Finds the menu item by its text number and picks it as a click would: picked() sets the
    // item's state and runs its callback. Pick(editor, 1864) looks for "T1864". When the item is
    // missing, the assertion leaves only this helper, and the test runs on with the failure
    // recorded.
    static void Pick(WKxBEditor& editor, int text)
    {
        const int index = editor.MenuItemIndex(("T" + std::to_string(text)).c_str());
        ASSERT_GE(index, 0) << text;
        editor.menu->picked(&editor.menu->menu()[index]);
    }
    static void Type(WKxBEditorObj& row, int line, const std::string& text)
    {
        KIVInput& field = *row.row.line[static_cast<std::size_t>(line)];
        field.value(text.c_str());
        field.do_callback();
    }
    // The time stamp of the device image in slot 0.
    static std::uint64_t Stamp(int module)
    {
        // Gives 0 both for an empty slot and for an image that carries no stamp yet, so a caller
        // that expects 0 cannot tell the two apart.
        auto lock = LiveModel().Lock();
        ModuleData* data = LiveModel().GetModuleUnlocked(kPanelSeg, module);
        return data != nullptr && data->devices[0] ? data->devices[0]->GetTimeStamp() : 0;
    }
    // Marks the view as changed even when the test edited nothing. What gets written then depends
    // on the marks of the single elements, which is what the test of a second store looks at.
    void Store()
    {
        view->SetChanged(true);
        view->SaveContent(false);
    }

    // The fixture owns the window and hands it to CloseModuleArea in TearDown. The two plain
    // pointers below refer to widgets inside it and are not deleted here.
    std::unique_ptr<ModuleAreaWindow> window;
    KIVTabs* area = nullptr;
    ModuleIPortDevice* view = nullptr;
    // Stands in for the user. Files and answers are queued before the action that asks for them;
    // answer 0 agrees and 1 declines. Questions, messages and the chooser's starting paths are
    // recorded for checks afterwards.
    RecordingUi ui;
};

// What one panel type has to offer. The mode lists hold menu text numbers, and 1874 is offered by
// both types because it is the free layout, stored as mode 15.
struct PanelCase {
    std::uint8_t type;
    int previewHeight;
    bool keys;
    std::vector<int> modeTexts;      // offered
    std::vector<int> missingTexts;   // not offered
};

TEST_F(DisplayEditor, BothPanelTypesOpenOnTheDisplayPageWithTheirPreviewKeysAndPanelModes)
{
    const PanelCase cases[] = {
        {kTallPanel, 336, true, {1866, 1869, 1867, 1870, 1868, 1871, 1874}, {1872, 1873}},
        {kSquarePanel, 168, false, {1872, 1873, 1874}, {1866, 1869, 1867, 1870, 1868, 1871}},
    };
    // Each type gets its own module, 12 and then 13. After the loop view is therefore the square
    // panel on kOtherPanelModule, which the last part of the test relies on.
    int module = kPanelModule;
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.type);
        WKxBEditor* editor = Open(c.type, module++);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->deviceType, c.type);
        EXPECT_EQ(std::string(view->pageChoice->text(0)), "T2165");
        EXPECT_EQ(view->pageChoice->GetSelectedValue(), kDisplayPage);
        EXPECT_TRUE(editor->visible());
        EXPECT_EQ(editor->previewW, 168);
        EXPECT_EQ(editor->previewH, c.previewHeight);
        for (int k = 0; k < kDisplayKeys; ++k)
            EXPECT_EQ(editor->Element(kFirstDisplayKey + k)->active() != 0, c.keys) << k;
        for (int text : c.modeTexts)
            EXPECT_GE(editor->MenuItemIndex(("T" + std::to_string(text)).c_str()), 0) << text;
        for (int text : c.missingTexts)
            EXPECT_LT(editor->MenuItemIndex(("T" + std::to_string(text)).c_str()), 0) << text;
    }
    // A tall panel's mode stored for the square panel shows as the free layout.
    IPortExtSettingsRecord ext = Ext(kSquarePanel, kOtherPanelModule);
    // Byte 2 holds the panel mode. The square panel's menu has no item for mode 3, so the load
    // falls back to 15 rather than leaving no mode chosen.
    ext[2] = 3;
    LiveModel().SetIPortDeviceExtSettings(kPanelSeg, kOtherPanelModule, kSquarePanel, ext);
    view->displayEditor->LoadFromDevice(false, 0);
    EXPECT_EQ(view->displayEditor->PanelMode(), 15);
}

TEST_F(DisplayEditor, AnotherDeviceTypeGetsItsOwnEditorOrNone)
{
    WKxBEditor* tall = Open(kTallPanel);
    ASSERT_NE(tall, nullptr);
    SetIPortDevice(LiveModel(), kPanelSeg, kPanelModule, 0, kSquarePanel);
    // The same view is rebuilt for the new type, so the editor has to be read from the view again;
    // the pointer in tall must not be used after this. A single child in the page group shows that
    // the old editor did not stay beside the new one.
    view->BuildPages(kSquarePanel, 0);
    ASSERT_NE(view->displayEditor, nullptr);
    EXPECT_EQ(view->displayEditor->deviceType, kSquarePanel);
    EXPECT_EQ(view->displayEditor->previewH, 168);
    EXPECT_EQ(view->PageGroup(kDisplayPage)->children(), 1);
    // A type without a display: the view must clear its editor pointer and leave the display page
    // empty instead of keeping the square panel's editor.
    constexpr std::uint8_t kKeyPanel = 100;
    SetIPortDevice(LiveModel(), kPanelSeg, kPanelModule, 0, kKeyPanel);
    view->BuildPages(kKeyPanel, 0);
    EXPECT_EQ(view->displayEditor, nullptr);
    EXPECT_EQ(view->PageGroup(kDisplayPage)->children(), 0);
    Pump(0.02);
}

// The square panel's gauge stands beside fewer rows than the tall one's: its picture stays in
// its place, and below it the preview shows nothing.
TEST_F(DisplayEditor, TheSquarePanelsGaugeIsDrawnWithinItsPlace)
{
    WKxBEditor* editor = Open(kSquarePanel);
    ASSERT_NE(editor, nullptr);
    for (int layout : {3, 4}) {
        editor->SetLayout(layout);
        const WKxBEditorObj& gauge = *editor->Element(kDisplayGaugeElement);
        ASSERT_TRUE(gauge.active());
        EXPECT_LE(gauge.previewY + gauge.previewH, editor->previewH) << "layout " << layout;
        window->window->redraw();
        Pump(0.02);
        // Preview coordinates count from the preview's own corner. The editor's position and the
        // preview offset turn them into window pixels.
        const int x = editor->x() + DisplayEditorFrame::kPreviewOffsetX + gauge.previewX;
        const int below = editor->y() + DisplayEditorFrame::kPreviewOffsetY + gauge.previewY + gauge.previewH + 1;
        const std::vector<unsigned char> band = WindowPixels(*window->window, x, below, gauge.previewW, 8);
        ASSERT_FALSE(band.empty());
        // The band has three bytes per pixel. Each byte is compared with the same channel of the
        // first pixel, so byte 7 is checked against byte 1. Any part of the picture reaching below
        // the gauge breaks the single colour, whatever that colour is.
        for (std::size_t i = 3; i < band.size(); ++i)
            ASSERT_EQ(band[i], band[i % 3]) << "layout " << layout << ": the gauge runs below its place";
    }
}

TEST_F(DisplayEditor, LayoutsPlaceTheElementsAndSwitchRowThreeAgainstTheSplitFields)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    // The positions expected in one layout, in preview pixels. separatorItems counts the separator
    // choices including the last one, which draws no lines.
    struct Placement {
        int layout;
        int iconY;
        int rowY;
        int gaugeY;
        int gaugeH;
        bool splitFields;
        int separatorItems;
    };
    // Text rows are 18 high and 20 apart, and the gauge covers them all: three rows in layout 3
    // make 2 * 20 + 18 = 58, four rows in layout 4 make 3 * 20 + 18 = 78. The third row therefore
    // starts 40 below the first.
    for (const Placement& p : {Placement{3, 43, 65, 65, 58, true, 5}, Placement{4, 33, 55, 55, 78, false, 9}}) {
        SCOPED_TRACE(p.layout);
        Pick(*editor, p.layout == 3 ? 1864 : 1865);
        EXPECT_TRUE(view->changed);
        EXPECT_EQ(editor->layout, p.layout);
        EXPECT_EQ(editor->LayoutFourChosen(), p.layout == 4);
        EXPECT_EQ(editor->Element(5)->previewX, 19 + 22 * 5);
        EXPECT_EQ(editor->Element(5)->previewY, p.iconY);
        EXPECT_EQ(editor->pageRows[2]->previewY, p.rowY + 40);
        EXPECT_EQ(editor->Element(kDisplayGaugeElement)->previewY, p.gaugeY);
        EXPECT_EQ(editor->Element(kDisplayGaugeElement)->previewH, p.gaugeH);
        // The fourth row and the split fields share one place, so exactly one of them is active.
        // With the split fields shown, the third row has no row below to grow into, and its large
        // text check is hidden.
        EXPECT_EQ(editor->pageRows[3]->active() != 0, !p.splitFields);
        EXPECT_EQ(editor->pageRows[2]->row.largeText->visible() != 0, !p.splitFields);
        for (int s = 0; s < kDisplaySplitFields; ++s)
            EXPECT_EQ(editor->Element(kFirstDisplaySplitField + s)->active() != 0, p.splitFields);
        // The size of an FLTK menu includes the closing entry, hence the 1 taken off. Changing the
        // layout selects the last item, index 4 of 5 or 8 of 9, because an index chosen for one
        // layout means other lines in the other.
        EXPECT_EQ(editor->settings.separators->size() - 1, p.separatorItems);
        EXPECT_EQ(editor->settings.separators->value(), p.separatorItems - 1);
        EXPECT_EQ(editor->Element(kFirstDisplayKey + 5)->previewX, 24 + 65);
        EXPECT_EQ(editor->Element(kFirstDisplayKey + 5)->previewY, 180 + 100);
    }
    // The gauge on the right side keeps its side through a layout change, and edits made before
    // the change are stored.
    WKxBEditorObj& gauge = *editor->Element(kDisplayGaugeElement);
    // The gauge is switched on and moved to the right before two layout changes. Each change
    // places the elements anew, so the chosen side and the typed text have to be carried through
    // both.
    gauge.activeCheck->value(1);
    gauge.activeCheck->do_callback();
    gauge.gauge.side->value(1);
    gauge.gauge.side->do_callback();
    Type(*editor->pageRows[0], 0, "vorher");
    Pick(*editor, 1864);
    EXPECT_EQ(gauge.previewX, 151);
    Pick(*editor, 1865);
    Store();
    EXPECT_EQ(ReadDisplayPageTexts(Page(kTallPanel, 0))[0], "vorher");
    IPortExtraRecord extra;
    ASSERT_TRUE(LiveModel().GetIPortDeviceExtraRecord(kPanelSeg, kPanelModule, kTallPanel, false, extra));
    // Byte 8 of the extra record holds the gauge's side, 1 for the right.
    EXPECT_EQ(extra[8], 1);
    // A layout set by a load shows in the menu, which the store reads.
    editor->SetLayout(3);
    EXPECT_FALSE(editor->LayoutFourChosen());
}

TEST_F(DisplayEditor, LargeTextTakesTheRowBelowAndTheCheckAbove)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    // One row to be enlarged, with the neighbours it affects. Row 1 in layout 4 covers row 2,
    // which is disabled, and row 0 loses its check because it could no longer grow into row 1.
    struct LargeCase {
        int layout;
        int row;
        int aboveCheck;   // the check hidden while the row is large; -1 none
        int below;        // the row disabled while the row is large; -1 none
    };
    for (const LargeCase& c : {LargeCase{4, 0, -1, 1}, LargeCase{4, 1, 0, 2}, LargeCase{4, 2, 1, 3},
                               LargeCase{3, 1, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " row " << c.row);
        Pick(*editor, c.layout == 3 ? 1864 : 1865);
        Fl_Check_Button& check = *editor->pageRows[static_cast<std::size_t>(c.row)]->row.largeText;
        // Switching on and then off shows that the neighbours come back as well. A large row is 38
        // high: its own 18 plus the 20 to the next row.
        for (int large : {1, 0}) {
            check.value(large);
            check.do_callback();
            EXPECT_EQ(editor->pageRows[static_cast<std::size_t>(c.row)]->previewH, large ? 38 : 18);
            if (c.aboveCheck >= 0) {
                EXPECT_EQ(editor->pageRows[static_cast<std::size_t>(c.aboveCheck)]->row.largeText->visible() != 0,
                          large == 0);
            }
            if (c.below >= 0) {
                EXPECT_EQ(editor->pageRows[static_cast<std::size_t>(c.below)]->active() != 0, large == 0);
            }
        }
    }
    // A large row loaded from the device takes its neighbours as a click would.
    IPortPageRecord page = Page(kTallPanel, 1);
    // The first four bytes of a page hold its large text flag, and byte 1 of the extended settings
    // set to 1 means layout 4. This is the table's case of layout 4, row 1, arriving through a
    // load instead of a click.
    page.Put<std::uint32_t>(0, 1);
    LiveModel().SetIPortDevicePage(kPanelSeg, kPanelModule, kTallPanel, 1, page);
    IPortExtSettingsRecord ext = Ext(kTallPanel);
    ext[1] = 1;
    LiveModel().SetIPortDeviceExtSettings(kPanelSeg, kPanelModule, kTallPanel, ext);
    editor->LoadFromDevice(false, 0);
    EXPECT_FALSE(editor->pageRows[2]->active());
    EXPECT_FALSE(editor->pageRows[0]->row.largeText->visible());
}

// The split fields have no record of their own: in layout 3 they are written as the lines of page
// 3, field s to line s. Byte 1 of the extended settings then tells the layouts apart, 0 for layout
// 3 and 1 for layout 4.
TEST_F(DisplayEditor, LayoutThreeStoresTheSplitFieldsAsRowThreeAndLayoutFourItsModes)
{
    WKxBEditor* editor = Open(kSquarePanel);
    ASSERT_NE(editor, nullptr);
    Pick(*editor, 1864);
    for (int s = 0; s < kDisplaySplitFields; ++s)
        Type(*editor->Element(kFirstDisplaySplitField + s), 0, "S" + std::to_string(s + 1));
    Store();
    const DisplayPageTexts texts = ReadDisplayPageTexts(Page(kSquarePanel, 3));
    EXPECT_EQ(texts[0], "S1");
    EXPECT_EQ(texts[3], "S4");
    EXPECT_EQ(Ext(kSquarePanel)[1], 0);

    Pick(*editor, 1865);
    Pick(*editor, 1874);
    Store();
    EXPECT_EQ(Ext(kSquarePanel)[1], 1);
    // Byte 2 takes the value of the chosen mode item, not its position in the menu: 1874 stores 15
    // and 1873 stores 11. The load afterwards finds the item again from that value.
    EXPECT_EQ(Ext(kSquarePanel)[2], 0x0F);
    Pick(*editor, 1873);
    Store();
    EXPECT_EQ(Ext(kSquarePanel)[2], 11);
    editor->LoadFromDevice(false, 0);
    EXPECT_EQ(editor->PanelMode(), 11);
    EXPECT_EQ(editor->layout, 4);
}

TEST_F(DisplayEditor, TheBottomRowKeepsItsEditsAcrossLayoutsAndLanguages)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    WKxBEditorObj& row = *editor->pageRows[3];
    WKxBEditorObj& firstField = *editor->Element(kFirstDisplaySplitField);
    Pick(*editor, 1864);
    Type(firstField, 0, "links");
    Pick(*editor, 1865);
    EXPECT_EQ(std::string(row.row.line[0]->value()), "links");
    Type(row, 1, "rechts");
    // A language switch in layout 4 leaves the row's lines to the row.
    row.row.language->value(1);
    row.row.language->do_callback();
    row.row.language->value(0);
    row.row.language->do_callback();
    EXPECT_EQ(std::string(row.row.line[0]->value()), "links");
    EXPECT_EQ(std::string(row.row.line[1]->value()), "rechts");
    Pick(*editor, 1864);
    EXPECT_EQ(std::string(editor->Element(kFirstDisplaySplitField + 1)->row.line[0]->value()), "rechts");
    Store();
    const DisplayPageTexts texts = ReadDisplayPageTexts(Page(kTallPanel, 3));
    EXPECT_EQ(texts[0], "links");
    EXPECT_EQ(texts[1], "rechts");
}

TEST_F(DisplayEditor, GeneralSettingsReachTheirBytesAndComeBack)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    Pick(*editor, 1865);
    // These four values are set without their callbacks, since the store reads them from the
    // widgets directly.
    editor->settings.enabled->value(1);
    editor->settings.extEnabled->value(1);
    editor->settings.option->value(1);
    editor->settings.symbolSet->value(4);
    editor->settings.separators->value(8);   // the last item: no lines
    editor->settings.separators->do_callback();
    EXPECT_TRUE(view->changed);
    Store();
    const IPortExtSettingsRecord ext = Ext(kTallPanel);
    // Byte 1 is layout 4, byte 2 the free mode 15, byte 3 the chosen symbol set 4 and byte 4 the
    // separator item 8.
    EXPECT_EQ(Slice(ext, 0, 4), (Bytes{1, 1, 15, 4, 8}));
    EXPECT_EQ(ext[16], 0);
    IPortSettingsRecord general;
    ASSERT_TRUE(LiveModel().GetIPortDeviceSettings(kPanelSeg, kPanelModule, kTallPanel, false, general));
    EXPECT_EQ(general.flag0, 1);
    EXPECT_EQ(general.mode, 1);

    // The widgets are moved away from the stored values first; otherwise the load could do nothing
    // and the checks below would still hold. The load itself must not mark the view as changed.
    editor->settings.enabled->value(0);
    editor->settings.symbolSet->value(0);
    editor->settings.separators->value(0);
    editor->LoadFromDevice(false, 0);
    EXPECT_EQ(editor->settings.enabled->value(), 1);
    EXPECT_EQ(editor->settings.symbolSet->value(), 4);
    EXPECT_EQ(editor->settings.separators->value(), 8);
    EXPECT_FALSE(view->changed);
}

// One setting of the command and the bytes it leaves. Bytes 5-7 are the target, so {0, 5, 30} ends
// in 0x1E. Bytes 8-10 hold type, parameter and action, bytes 11-14 the time with the low byte
// first, so 300 is 2C 01 00 00, and byte 15 the dim check.
struct CommandCase {
    const char* name;
    bool active;
    Bytes expected;   // extended settings bytes 5-15
};

TEST_F(DisplayEditor, TheDisplaysCommandStoresItsBytesAndLoadsBack)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    const CommandCase cases[] = {
        {"inactive", false, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"key state", true, {0x00, 0x05, 0x1E, 0x0E, 0x03, 0x02, 0x2C, 0x01, 0x00, 0x00, 0x01}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayCommandWidgets& command = editor->command;
        // Both cases fill in the whole command. The inactive one is switched off only afterwards,
        // which shows that values still standing in the widgets are not stored: the command's
        // bytes go back to their empty pattern.
        command.active->value(1);
        command.active->do_callback();
        // The target is set directly on the editor, as no dialog for choosing one takes part in
        // this test.
        editor->commandTarget = {0, 5, 30};
        command.type->value(1);
        command.type->do_callback();
        ASSERT_EQ(command.parameter->size() - 1, 8);
        command.parameter->value(2);
        ASSERT_EQ(command.action->SelectValue(2), 1);
        command.time->SelectValue(300);
        command.dim->value(1);
        if (!c.active) {
            command.active->value(0);
            command.active->do_callback();
            EXPECT_FALSE(command.type->active());
        }
        Store();
        EXPECT_EQ(Slice(Ext(kTallPanel), 5, 15), c.expected);
    }
    // Loading the active command back shows it; a time that is none of the items keeps the choice.
    IPortExtSettingsRecord ext = Ext(kTallPanel);
    ext[8] = 0x0E;
    ext[9] = 3;
    ext[10] = 2;
    ext.Put<std::int32_t>(11, 300);
    LiveModel().SetIPortDeviceExtSettings(kPanelSeg, kPanelModule, kTallPanel, ext);
    editor->LoadFromDevice(false, 0);
    DisplayCommandWidgets& command = editor->command;
    EXPECT_EQ(command.active->value(), 1);
    EXPECT_EQ(command.type->value(), 1);
    EXPECT_EQ(command.parameter->GetSelectedValue(), 3);
    EXPECT_EQ(command.action->GetSelectedValue(), 2);
    EXPECT_EQ(command.time->GetSelectedValue(), 300);
    // 45 is not offered as a time, so the choice stays at 300 from the load before. The store
    // below then writes that shown 300 over the 45 in the record. For an output, byte 8 names the
    // parameter itself, and 25 selects the item at index 3.
    ext.Put<std::int32_t>(11, 45);
    ext[8] = 25;   // the fourth output parameter
    LiveModel().SetIPortDeviceExtSettings(kPanelSeg, kPanelModule, kTallPanel, ext);
    editor->LoadFromDevice(false, 0);
    EXPECT_EQ(command.type->value(), 0);
    EXPECT_EQ(command.parameter->value(), 3);
    EXPECT_EQ(command.time->GetSelectedValue(), 300);
    Store();
    EXPECT_EQ(Ext(kTallPanel).Get<std::int32_t>(11), 300);
    EXPECT_EQ(Ext(kTallPanel)[8], 25);
}

// A new panel shows the version of its defaults, and a store of a text row keeps it.
TEST_F(DisplayEditor, TheVersionLabelStaysAfterAStoreOfATextRow)
{
    for (const std::uint8_t type : {kTallPanel, kSquarePanel}) {
        SCOPED_TRACE(static_cast<int>(type));
        const int module = type == kTallPanel ? kPanelModule : kPanelModule + 1;
        WKxBEditor* editor = Open(type, module);
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->versionLabel->label(), "V.10.00");
        Type(*editor->pageRows[0], 0, "Hallo");
        Store();
        view->Reload();
        // The editor is fetched from the view again after the reload instead of using the pointer
        // from Open.
        EXPECT_STREQ(view->displayEditor->versionLabel->label(), "V.10.00");
        IPortSettingsRecord general;
        ASSERT_TRUE(LiveModel().GetIPortDeviceSettings(kPanelSeg, module, type, false, general));
        // The label is made from this byte, 10 giving "V.10.00", so a store that cleared it would
        // show up at the next load.
        EXPECT_EQ(general.majorVersion, 10) << "the image's version byte";
    }
}

TEST_F(DisplayEditor, ASecondStoreWithoutEditsLeavesPagesIconsGaugeAndKeysAlone)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    WKxBEditorObj& icon = *editor->Element(0);
    icon.activeCheck->value(1);
    icon.activeCheck->do_callback();
    Type(*editor->pageRows[0], 0, "Hallo");
    WKxBEditorObj& key = *editor->Element(kFirstDisplayKey);
    key.activeCheck->value(1);
    key.activeCheck->do_callback();
    WKxBEditorObj& gauge = *editor->Element(kDisplayGaugeElement);
    gauge.activeCheck->value(1);
    gauge.activeCheck->do_callback();
    gauge.gauge.style->value(1);
    gauge.gauge.style->do_callback();
    // No store has happened yet, so the image has no stamp. That makes the nonzero stamp after the
    // store proof that it was written.
    EXPECT_EQ(Stamp(kPanelModule), 0u);
    Store();
    EXPECT_NE(Stamp(kPanelModule), 0u);
    EXPECT_EQ(ReadDisplayPageTexts(Page(kTallPanel, 0))[0], "Hallo");
    IPortPanelEntryRecord entry;
    ASSERT_TRUE(LiveModel().GetIPortDevicePanelEntry(kPanelSeg, kPanelModule, kTallPanel, 0, false, entry));
    // Byte 3 of an icon's entry is 0xFF while no icon is set; switching the icon on has to replace
    // it.
    EXPECT_NE(entry[3], 0xFF);

    // Records changed behind the editor's back stay as they are when nothing was edited.
    AllModuleData& model = LiveModel();
    // The markers go straight into the model, one each for a text page, an icon, the gauge and a
    // key, while the widgets keep their old contents. An element written without having been
    // edited would put its old value back over the marker.
    IPortPageRecord page = Page(kTallPanel, 0);
    page[100] = 'X';
    model.SetIPortDevicePage(kPanelSeg, kPanelModule, kTallPanel, 0, page);
    IPortPanelEntryRecord otherEntry = entry;
    otherEntry[5] = 77;
    model.SetIPortDevicePanelEntry(kPanelSeg, kPanelModule, kTallPanel, 0, otherEntry);
    IPortExtraRecord extra;
    ASSERT_TRUE(model.GetIPortDeviceExtraRecord(kPanelSeg, kPanelModule, kTallPanel, false, extra));
    // Byte 6 holds the gauge style, here the item 1 chosen above. The marker 3 differs from it, so
    // an unwanted write would be seen.
    EXPECT_EQ(extra[6], 1);
    extra[6] = 3;
    model.SetIPortDeviceExtraRecord(kPanelSeg, kPanelModule, kTallPanel, extra);
    IPortChannelRecord channel;
    ASSERT_TRUE(model.GetIPortDeviceChannel(kPanelSeg, kPanelModule, kTallPanel, 0, false, channel));
    channel.second = 99;
    model.SetIPortDeviceChannel(kPanelSeg, kPanelModule, kTallPanel, 0, channel);
    Store();
    EXPECT_EQ(Page(kTallPanel, 0)[100], 'X');
    ASSERT_TRUE(model.GetIPortDevicePanelEntry(kPanelSeg, kPanelModule, kTallPanel, 0, false, entry));
    EXPECT_EQ(entry[5], 77);
    ASSERT_TRUE(model.GetIPortDeviceExtraRecord(kPanelSeg, kPanelModule, kTallPanel, false, extra));
    EXPECT_EQ(extra[6], 3);
    ASSERT_TRUE(model.GetIPortDeviceChannel(kPanelSeg, kPanelModule, kTallPanel, 0, false, channel));
    EXPECT_EQ(channel.second, 99);
}

TEST_F(DisplayEditor, RightToLeftLinesAreReorderedOnLoadAndStoreWhateverLanguageIsShown)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    const std::string reading = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 12";   // Arabic word and digits
    std::string onDevice;
    ASSERT_GT(ReorderRtlText(reading, onDevice, true), 0);
    // The expected field text is made by turning the device text back, not taken from reading, as
    // the way there and back need not give the same bytes.
    std::string shapedReading;
    ASSERT_GT(ReorderRtlText(onDevice, shapedReading, false), 0);
    // If both forms were equal, the test could not tell whether any reordering took place.
    ASSERT_NE(onDevice, shapedReading);
    IPortPageRecord page = Page(kTallPanel, 0);
    DisplayPageTexts texts = ReadDisplayPageTexts(page);
    texts[kDisplayLines * kRightToLeftLanguage] = onDevice;
    texts[0] = "links";
    WriteDisplayPageTexts(page, texts);
    LiveModel().SetIPortDevicePage(kPanelSeg, kPanelModule, kTallPanel, 0, page);
    editor->LoadFromDevice(false, 0);
    WKxBEditorObj& row = *editor->pageRows[0];
    ASSERT_EQ(row.currentLanguage, 0);
    EXPECT_EQ(row.texts[kRightToLeftLanguage][0], shapedReading);
    // The edit is made in language 0, but it causes the whole page with all its languages to be
    // written. The right-to-left line, turned round on load and never shown, must be turned back
    // exactly once on the way out.
    Type(row, 1, "zwei");
    Store();
    const DisplayPageTexts stored = ReadDisplayPageTexts(Page(kTallPanel, 0));
    EXPECT_EQ(stored[kDisplayLines * kRightToLeftLanguage], onDevice);
    EXPECT_EQ(stored[0], "links");
    EXPECT_EQ(stored[1], "zwei");
}

TEST_F(DisplayEditor, AClickOnThePreviewSelectsTheElementsUnderIt)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    // Opens the command panel first, so that the click on the preview also has to close it and
    // return to the elements.
    editor->settings.commandButton->do_callback();
    EXPECT_TRUE(editor->commandPanel->visible());
    const WKxBEditorObj& icon = *editor->Element(2);
    const int px = editor->x() + DisplayEditorFrame::kPreviewOffsetX;
    const int py = editor->y() + DisplayEditorFrame::kPreviewOffsetY;
    // The icon's lower right corner belongs to it.
    Mouse(window->window.get(), FL_PUSH, px + icon.previewX + icon.previewW, py + icon.previewY + icon.previewH);
    Mouse(window->window.get(), FL_RELEASE, px + icon.previewX + icon.previewW, py + icon.previewY + icon.previewH);
    EXPECT_FALSE(editor->commandPanel->visible());
    EXPECT_FALSE(icon.deselected);
    EXPECT_TRUE(editor->Element(1)->deselected);
    EXPECT_TRUE(editor->pageRows[0]->deselected);
    const WKxBEditorObj& row = *editor->pageRows[1];
    // The second click selects by position inside a row and must drop the icon chosen before, so
    // the selection moves instead of growing.
    Mouse(window->window.get(), FL_PUSH, px + row.previewX + 5, py + row.previewY + 5);
    Mouse(window->window.get(), FL_RELEASE, px + row.previewX + 5, py + row.previewY + 5);
    EXPECT_FALSE(row.deselected);
    EXPECT_TRUE(icon.deselected);
}

TEST_F(DisplayEditor, ADisplayTemplateCarriesTheConfigurationToTheOtherPanelType)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    Pick(*editor, 1865);
    Type(*editor->pageRows[2], 0, "Vorlage");
    WKxBEditorObj& icon = *editor->Element(3);
    icon.activeCheck->value(1);
    icon.activeCheck->do_callback();
    Store();
    const std::filesystem::path folder = MakeTestFolder("displaytemplates");
    // The chosen name ends in .kve, but the file is expected as Panel.wkxb: the editor replaces a
    // foreign extension with its own.
    ui.chosenFiles.push_back((folder / "Panel.kve").string());
    Pick(*editor, 1861);
    const std::filesystem::path file = folder / "Panel.wkxb";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The chooser proposes the template's comment as a file name in the templates folder.
    const std::filesystem::path proposed(ui.chooserStarts.front());
    EXPECT_EQ(proposed.parent_path(), std::filesystem::path(TemplatesIni().TemplatesFolder()));
    EXPECT_EQ(proposed.extension(), ".wkxb");
    EXPECT_EQ(proposed.stem().string().rfind("T1723 ", 0), 0u) << proposed;
    // Saving over it asks first; "No" keeps the file as it is.
    const auto written = std::filesystem::last_write_time(file);
    // The same file is chosen again and the question answered with 1. An unchanged write time
    // shows that the file was not written again, which equal contents alone would not prove.
    ui.chosenFiles.push_back(file.string());
    ui.answers.push_back(1);
    Pick(*editor, 1861);
    EXPECT_EQ(ui.questionTitles.back(), "T249");
    EXPECT_EQ(std::filesystem::last_write_time(file), written);

    // From here view is the square panel's view on the other module, while the tall panel's
    // records stay in the model for comparison.
    WKxBEditor* square = Open(kSquarePanel, kOtherPanelModule);
    ASSERT_NE(square, nullptr);
    ui.chosenFiles.push_back(file.string());
    ui.answers.push_back(0);
    Pick(*square, 1860);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(ui.chooserStarts.back(), TemplatesIni().TemplatesFolder());
    // There is no Store between the pick and these checks: loading a template writes the records
    // into the model itself, and the view is marked as changed as well.
    for (int p = 0; p < kDisplayTextRows; ++p)
        EXPECT_EQ(Page(kSquarePanel, p, kOtherPanelModule).bytes, Page(kTallPanel, p).bytes) << p;
    for (int i = 0; i < kDisplayStatusIcons; ++i) {
        IPortPanelEntryRecord from;
        IPortPanelEntryRecord to;
        ASSERT_TRUE(LiveModel().GetIPortDevicePanelEntry(kPanelSeg, kPanelModule, kTallPanel, i, false, from));
        ASSERT_TRUE(LiveModel().GetIPortDevicePanelEntry(kPanelSeg, kOtherPanelModule, kSquarePanel, i, false, to));
        EXPECT_EQ(from.bytes, to.bytes) << i;
    }
    EXPECT_EQ(square->pageRows[2]->texts[0][0], "Vorlage");
    EXPECT_EQ(square->layout, 4);

    // A file that does not load says so and leaves the device as it was.
    const IPortPageRecord before = Page(kSquarePanel, 2, kOtherPanelModule);
    const std::string missing = (folder / "missing.wkxb").string();
    ui.chosenFiles.push_back(missing);
    ui.answers.push_back(0);
    Pick(*square, 1860);
    ASSERT_FALSE(ui.shown.empty());
    // Searching from the end with a start of 0 can only match at the beginning, so this checks the
    // start of the message and leaves the reason after it open.
    EXPECT_EQ(ui.shown.back().text.rfind("<" + missing + ">\nT183: ", 0), 0u) << ui.shown.back().text;
    EXPECT_EQ(Page(kSquarePanel, 2, kOtherPanelModule).bytes, before.bytes);

    // A damaged one is named with what it is, and stays on disk as it was.
    const std::string healthy = ReadFileText(file);
    const std::filesystem::path damagedFile = folder / "damaged.wkxb";
    // Each kind of damage is made from the same healthy template text, so one case does not build
    // on another. For each, exactly one message may appear, and neither the file nor the panel's
    // page may change.
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        const std::string damaged = damage.make(healthy);
        WriteFileText(damagedFile, damaged);
        ui.shown.clear();
        ui.chosenFiles.push_back(damagedFile.string());
        ui.answers.push_back(0);
        Pick(*square, 1860);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "<" + damagedFile.string() + ">\nT251");
        EXPECT_EQ(ui.shown[0].details, "T2757");
        EXPECT_EQ(ReadFileText(damagedFile), damaged);
        EXPECT_EQ(Page(kSquarePanel, 2, kOtherPanelModule).bytes, before.bytes);
    }
}

TEST_F(DisplayEditor, CopyAndPasteCarryTheDisplayWithItsRightToLeftLinesToAnotherPanel)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    // The next Open moves view to the other panel, so the source is kept to check that a different
    // view receives the paste.
    ModuleIPortDevice* source = view;
    std::string onDevice;
    ASSERT_GT(ReorderRtlText("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", onDevice, true), 0);
    IPortPageRecord page = Page(kTallPanel, 1);
    DisplayPageTexts texts = ReadDisplayPageTexts(page);
    texts[kDisplayLines * kRightToLeftLanguage + 2] = onDevice;
    WriteDisplayPageTexts(page, texts);
    LiveModel().SetIPortDevicePage(kPanelSeg, kPanelModule, kTallPanel, 1, page);
    editor->LoadFromDevice(false, 0);
    // The edit is in another line and language than the Arabic text. It marks the row as edited,
    // and the right-to-left line has to pass through store, copy, paste and a second store
    // unharmed.
    Type(*editor->pageRows[1], 0, "kopiert");
    Store();
    source->Copy();

    WKxBEditor* target = Open(kTallPanel, kOtherPanelModule);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(view, source);
    view->Paste();
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(target->pageRows[1]->texts[0][0], "kopiert");
    // Saved directly and not through Store, because the paste itself has to have marked the view
    // as changed.
    view->SaveContent(false);
    EXPECT_EQ(Page(kTallPanel, 1, kOtherPanelModule).bytes, Page(kTallPanel, 1).bytes);
    EXPECT_EQ(ReadDisplayPageTexts(Page(kTallPanel, 1, kOtherPanelModule))[kDisplayLines * kRightToLeftLanguage + 2],
              onDevice);
    // A cut loads the defaults, which hold no gauge record: the gauge is disabled until the next load.
    view->Cut();
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(view->displayEditor, target);
    EXPECT_FALSE(target->Element(kDisplayGaugeElement)->active());
}

TEST_F(DisplayEditor, FirmwareVersionChoosesTheOfferedIconsAndTheLightBackground)
{
    // What one firmware subversion has to offer. With icons at 0 the load must leave the picker's
    // count as it was, so it is compared with the count taken just before.
    struct VersionCase {
        std::uint8_t subVersion;
        int icons;          // 0: left as it was
        bool lightVariant;
        bool lightCheck;
    };
    // Every subversion gets a module of its own, 12 to 15, so that each editor is opened fresh
    // with its version already set.
    int module = kPanelModule;
    for (const VersionCase& c : {VersionCase{10, 103, false, false}, VersionCase{11, 133, false, false},
                                 VersionCase{12, 0, false, false}, VersionCase{13, 143, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.subVersion));
        WKxBEditor* editor = Open(kTallPanel, module++, c.subVersion);
        ASSERT_NE(editor, nullptr);
        const int before = editor->iconPicker->count;
        editor->LoadFromDevice(false, 0);
        EXPECT_EQ(editor->iconPicker->count, c.icons == 0 ? before : c.icons);
        if (c.icons != 0) {
            // Compares the address of the table and not its contents, so the picker must refer to
            // the very table that DisplayIcons returns for this variant.
            EXPECT_EQ(editor->iconPicker->table, DisplayIcons(c.lightVariant).data());
        }
        EXPECT_EQ(editor->settings.lightBackground->visible() != 0, c.lightCheck);
    }
}

TEST_F(DisplayEditor, ResetAsksAndLoadsTheDefaults)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    Type(*editor->pageRows[0], 0, "weg");
    Store();
    ui.answers.push_back(1);
    Pick(*editor, 1859);
    EXPECT_EQ(editor->pageRows[0]->texts[0][0], "weg");
    ui.answers.push_back(0);
    Pick(*editor, 1859);
    EXPECT_EQ(ui.questionTitles.back(), "T1899");
    // Only the disappearance of the typed text is checked, so the test does not depend on what the
    // default text is.
    EXPECT_NE(editor->pageRows[0]->texts[0][0], "weg");
    EXPECT_TRUE(view->changed);
    // The defaults reach the device with the next store.
    view->SaveContent(false);
    EXPECT_NE(ReadDisplayPageTexts(Page(kTallPanel, 0))[0], "weg");
}

// ---- Preview -------------------------------------------------------------------------------------

TEST_F(DisplayEditor, PreviewBackgroundFollowsTheLightCheckAndFlipsFadingLineColours)
{
    WKxBEditor* editor = Open(kTallPanel);
    ASSERT_NE(editor, nullptr);
    // A point two pixels inside the preview's upper left corner, where the background shows and no
    // element is drawn.
    const int px = editor->x() + DisplayEditorFrame::kPreviewOffsetX + 2;
    const int py = editor->y() + DisplayEditorFrame::kPreviewOffsetY + 2;
    auto background = [&] { return WindowPixels(*window->window, px, py, 1, 1); };
    Fl_Button& dark = *editor->pageRows[1]->row.colour[0];
    Fl_Button& middle = *editor->pageRows[1]->row.colour[1];
    // Hue is given in degrees, saturation and lightness from 0 to 1. The first colour is too dark
    // to be read on black; the second lies halfway and can be read on both backgrounds.
    const HslColor darkColour{200, 0.5, 0.1};
    const HslColor middleColour{120, 0.4, 0.5};
    dark.color(RgbToToolkit(HslToRgb(darkColour)));
    middle.color(RgbToToolkit(HslToRgb(middleColour)));
    Fl_Check_Button& light = *editor->settings.lightBackground;
    // Light comes first and dark second, so the test ends on black, where the dark line colour
    // fades. White gives 255 in all three channels and black gives 0.
    for (int on : {1, 0}) {
        light.value(on);
        light.do_callback();
        Pump(0.02);
        const std::vector<unsigned char> pixel = background();
        EXPECT_EQ(pixel, (std::vector<unsigned char>(3, on ? 255 : 0))) << on;
    }
    // Dark on black became light with the same hue and saturation; the middle one stays.
    const HslColor flipped = RgbToHsl(ToolkitRgb(dark.color()));
    // The lightness is mirrored, 1 - 0.1 = 0.9. The tolerances allow for rounding, since the
    // colour passes through 8-bit channels on its way to the button and back.
    EXPECT_NEAR(flipped.lightness, 0.9, 0.01);
    EXPECT_NEAR(flipped.hue, darkColour.hue, 2.0);
    EXPECT_NEAR(flipped.saturation, darkColour.saturation, 0.03);
    EXPECT_NEAR(RgbToHsl(ToolkitRgb(middle.color())).lightness, 0.5, 0.01);
    // The flip counts as an edit of the row, so the new colour is written with the next store.
    EXPECT_TRUE(editor->pageRows[1]->modified);
}

// SeparatorLinesOf needs only its two arguments, so this test runs without the window and the
// model.
TEST(DisplaySeparators, StyleIndexChoosesTheLinesOfTheLayout)
{
    constexpr int kNone = -1;
    struct SeparatorCase {
        int layout;
        int style;
        std::array<int, 4> lines;
    };
    // A style index has meaning only together with its layout: 4 draws three lines in layout 4 but
    // is the closing item without lines in layout 3. The entries of lines are four fixed places,
    // and an unused place holds kNone instead of being closed up.
    const SeparatorCase cases[] = {
        {4, 0, {kSeparatorD, kNone, kNone, kNone}},
        {4, 4, {kSeparatorA, kSeparatorB, kNone, kSeparatorA}},
        {4, 7, {kSeparatorC, kNone, kNone, kSeparatorA}},
        {4, 8, {kNone, kNone, kNone, kNone}},    // the last item
        {4, -1, {kNone, kNone, kNone, kNone}},   // none chosen
        {3, 0, {kSeparatorC, kNone, kNone, kNone}},
        {3, 3, {kSeparatorB, kNone, kSeparatorA, kNone}},
        {3, 4, {kNone, kNone, kNone, kNone}},
    };
    for (const SeparatorCase& c : cases)
        EXPECT_EQ(SeparatorLinesOf(c.layout, c.style), c.lines) << c.layout << " " << c.style;
}

}  // namespace
