// iportkeytabletests.cpp — a display key panel's key-command page, its switching-time window and its calendars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/calendar.h"
#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "platform/localtime.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/iport/iportkeyblock.h"
#include "ui/iport/iporttimerholiday.h"
#include "ui/iport/iporttimerinput.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/moduleviews.h"

namespace {

// All tests in the fixture address this one segment and module, so the block helpers below need no
// address arguments. The clock year goes with them, because calendar base years are written
// relative to it.
constexpr int kKeySeg = 5;
constexpr int kKeyModule = 12;
constexpr int kClockYear = 2026;

// Copies count bytes starting at index at, so a test can compare a stretch of the block with a
// literal list. The range must lie inside the block, as nothing here checks it.
std::vector<std::uint8_t> BytesAt(const IPortExtendedBlockRecord& block, std::size_t at, std::size_t count)
{
    return {block.bytes.begin() + static_cast<std::ptrdiff_t>(at), block.bytes.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// Fetches the block as the model holds it now, not as an open view has edited it. The type has to
// match the one the device was given; 76 is what SetUp gives slot 0, and a test that sets another
// type passes it here and to PutModelBlock.
IPortExtendedBlockRecord ModelBlock(std::uint8_t type = 76)
{
    IPortExtendedBlockRecord block;
    LiveModel().GetIPortDeviceExtendedBlock(kKeySeg, kKeyModule, type, false, block);
    return block;
}

// Writes straight into the model, past any view. An open view keeps its own copy in keyBlock, so a
// test calls this before OpenKeyPage, whose Load picks the new bytes up.
void PutModelBlock(const IPortExtendedBlockRecord& block, std::uint8_t type = 76)
{
    LiveModel().SetIPortDeviceExtendedBlock(kKeySeg, kKeyModule, type, block);
}

// Pins the program's date at noon of the given day; month and day count from 1 here, while the
// calendar helpers take months from 0. The fixed time stays in force until it is set again, which
// is why TearDown resets it.
void FixClock(int year, int month, int day)
{
    LocalTime now;
    now.year = static_cast<std::uint16_t>(year);
    now.month = static_cast<std::uint16_t>(month);
    now.day = static_cast<std::uint16_t>(day);
    now.hour = 12;
    SetFixedLocalTime(now);
}

// Types the text into the field as the user would: the field's change callback runs.
void TypeKeyText(KIVInput& field, const std::string& text)
{
    field.value(text.c_str());
    field.do_callback();
}

// In FLTK, value() only changes the widget's state and does not run its callback. The explicit
// do_callback() is what lets the page update its block and the row's other fields, as a real click
// would.
void ToggleKeyCheck(Fl_Check_Button& check, bool on)
{
    check.value(on ? 1 : 0);
    check.do_callback();
}

// Tests one day in a calendar table that starts at table. yearIndex counts from the calendar's
// base year and month from 0, but day from 1, so 10 March of the second year is (1, 2, 10) and
// reads bit 0x40 of byte 57.
bool DayMarked(const std::uint8_t* table, int yearIndex, int month, int day)
{
    return (table[CalendarDayByte(yearIndex, month, day)] & CalendarDayBit(day)) != 0;
}

// Gives each test a module window with a type 76 device in slot 0 and a clock fixed at 15 March
// 2026. That date decides which year and month a calendar opens on, so the expected values in the
// calendar tests depend on it.
class KeyTablePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterModuleViews();
        SetModelQueries({[] { return false; }, nullptr});
        FixClock(kClockYear, 3, 15);
        window = ShowModuleArea(area, kKeySeg, kKeyModule, 0x160901);
        SetIPortDevice(LiveModel(), kKeySeg, kKeyModule, 0, 76);
    }
    // Passing std::nullopt drops the fixed date again, so tests that run later in the same process
    // do not inherit March 2026.
    void TearDown() override
    {
        CloseModuleArea(window);
        SetFixedLocalTime(std::nullopt);
    }
    // The device view of slot 0 opened through the view pool, showing the key-command page.
    ModuleIPortDevice* OpenKeyPage()
    {
        OpenAllocPoolGroup(kKeySeg, kKeyModule, kIPortDeviceViewKind, 0, 0, area, 0);
        auto* view = ViewPool().empty() ? nullptr : dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
        if (view != nullptr) {
            view->Load(kKeySeg, kKeyModule, 0, 0);   // a view kept in the pool reads the model's edits anew
            // Selecting the value alone does not switch pages; the callback on the next line does,
            // in the same way as a pick by the user.
            view->pageChoice->SelectValue(kKeyTablePage);
            view->pageChoice->do_callback();
        }
        return view;
    }
    // The key index counts from 0, so key 8 on the panel is row 7.
    KeyRowWidgets& Row(ModuleIPortDevice& view, int key) { return view.keyTables.rows[static_cast<std::size_t>(key)]; }

    std::unique_ptr<ModuleAreaWindow> window;
    KIVTabs* area = nullptr;
};

}  // namespace

// ---- The block's parts ----------------------------------------------------------------------

TEST(KeyBlockBytes, SwitchingTimesPackTheirWordBigEndianWithTheDayByte)
{
    struct Case {
        SwitchingTime time;
        std::vector<std::uint8_t> bytes;
    };
    // The low 11 bits of the word hold the minute, bits 12 and 13 the first choice, bits 14 and 15
    // the second. For 07:30 the minute is 450 = 0x1C2; first choice 1 adds 0x1000 and second
    // choice 2 adds 0x8000, which gives 0x91C2. No time is stored as 0x7FF, so with both choices
    // at 3 the word is 0xF7FF.
    const Case cases[] = {
        {{7 * 60 + 30, 1, 2, 0x1F}, {0x91, 0xC2, 0x1F}},
        {{kNoSwitchingTime, 3, 3, 0}, {0xF7, 0xFF, 0x00}},
        {{0, 0, 0, 0xFF}, {0x00, 0x00, 0x7F}},           // day bit 7 never set
        {{1439, 5, 0, 0x40}, {0x15, 0x9F, 0x40}},        // a first choice beyond 3 keeps its two bits
    };
    for (const Case& c : cases) {
        IPortExtendedBlockRecord block;
        WriteSwitchingTime(block, 7, 2, 3, c.time);
        EXPECT_EQ(BytesAt(block, 292, 3), c.bytes) << c.time.minuteOfDay;
        const SwitchingTime back = ReadSwitchingTime(block, 7, 2, 3);
        EXPECT_EQ(back.minuteOfDay, c.time.minuteOfDay);
        // The field is two bits wide, so the 5 of the last case comes back as 5 & 3 = 1.
        EXPECT_EQ(back.firstChoice, c.time.firstChoice & 3);
    }
    // Entries take three bytes each from byte 7 on, ordered by key, then event, then time. The
    // last one is number 7 * 12 + 2 * 4 + 3 = 95, so it starts at 7 + 3 * 95 = 292 and ends right
    // before the texts at 295.
    EXPECT_EQ(SwitchingTimeOffset(0, 0, 0), 7u);
    EXPECT_EQ(SwitchingTimeOffset(7, 2, 3), 292u) << "key 8, release, fourth time";
}

TEST(KeyBlockBytes, KeyTextsStayInsideTheirAreaAndCutAtWholeCharacters)
{
    IPortExtendedBlockRecord block;
    // Without a terminator, reading must stop at the end of the 768-byte area (bytes 295 to 1062)
    // instead of running on into the bytes behind it.
    block.bytes.fill('x');   // no terminator anywhere: the first string ends with the area
    KeyTexts texts = ReadKeyTexts(block);
    EXPECT_EQ(texts[0].size(), kKeyTextAreaSize);
    EXPECT_TRUE(texts[1].empty());

    KeyTexts big;
    big.fill(std::string(30, 'a'));            // 32 x 31 bytes: beyond the area
    big[31] = "\xC3\xA4\xC3\xA4\xC3\xA4";      // "äää"
    // Each 30-character string takes 31 bytes with its terminator, so strings 0 to 23 fill 744
    // bytes. String 24 finds 24 bytes left, which is 23 characters and a terminator, and the
    // strings after it come back empty.
    WriteKeyTexts(block, big);
    // The 'x' fill from above doubles as a guard: bytes 294 and 1063 are the neighbours of the
    // area and must still hold it after the write.
    EXPECT_EQ(block.bytes[294], 'x') << "written before the area";
    EXPECT_EQ(block.bytes[1063], 'x') << "written past the area";
    EXPECT_EQ(block.bytes[1062], 0) << "the area ends with a terminator";
    const KeyTexts back = ReadKeyTexts(block);
    EXPECT_EQ(back[23], std::string(30, 'a'));
    EXPECT_EQ(back[24], std::string(23, 'a')) << "the string that reaches the area's end is cut";
    EXPECT_TRUE(back[25].empty() && back[31].empty());

    // 31 strings of 23 bytes and a 32nd being typed: 31 x 24 = 744, so 23 bytes are left for it.
    KeyTexts typed;
    typed.fill(std::string(23, 'b'));
    typed[9] = std::string(22, 'c') + "\xC3\xA4\xC3\xA4";
    // The edited string has 22 + 4 = 26 bytes but only 23 fit. A cut at 23 would keep the first
    // half of a two-byte character, so the limit falls back to 22. The set then needs 744 + 23 =
    // 767 bytes, one less than the area.
    LimitKeyText(typed, 9);
    EXPECT_EQ(typed[9], std::string(22, 'c')) << "a character cut in half";
    EXPECT_EQ(KeyTextsSize(typed), kKeyTextAreaSize - 1);
    typed[9] = std::string(23, 'c');
    LimitKeyText(typed, 9);
    EXPECT_EQ(typed[9].size(), 23u) << "a set that fits exactly is kept";
}

TEST(KeyBlockBytes, CalendarDayBitsAndMovedYearsKeepTheirDates)
{
    // A month takes four bytes and a year 48, and day 1 is the highest bit of a month's first
    // byte. For 10 March of the second year that is 48 + 2 * 4 + 9 / 8 = 57, with bit 0x80 >> 1 =
    // 0x40.
    EXPECT_EQ(CalendarDayByte(1, 2, 10), 57u) << "10 March of the second year";
    EXPECT_EQ(CalendarDayBit(10), 0x40);
    EXPECT_EQ(CalendarDayByte(0, 11, 31), 47u);

    std::vector<std::uint8_t> table(kHolidayTableSize, 0);
    table[CalendarDayByte(0, 0, 1)] = 0x80;    // 1 January of the first year: falls out
    table[CalendarDayByte(3, 9, 3)] = 0x20;    // 3 October of the fourth year
    // A positive shift moves the base year forward, so marks slide towards the start: the fourth
    // year becomes the second, and the first two years drop out. The date itself stays the same
    // because the base year moves by the same amount.
    ShiftCalendarYears(table.data(), table.size(), 2);
    EXPECT_EQ(table[CalendarDayByte(1, 9, 3)], 0x20);
    EXPECT_EQ(std::count(table.begin(), table.end(), 0), static_cast<std::ptrdiff_t>(table.size() - 1));
    // A negative shift moves the base year back, so the mark goes from the second year to the
    // third and zeros fill the space it leaves.
    ShiftCalendarYears(table.data(), table.size(), -1);
    EXPECT_EQ(table[CalendarDayByte(2, 9, 3)], 0x20);
    ShiftCalendarYears(table.data(), kSecondCalendarSize, 2);
    EXPECT_TRUE(std::all_of(table.begin(), table.begin() + kSecondCalendarSize, [](std::uint8_t b) { return b == 0; }));
}

// ---- The key-command page ---------------------------------------------------------------------

TEST_F(KeyTablePage, KeysOneAndThreeKeepFourEmptyStringsForKeyTwoAndReloadInTheirFields)
{
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->PageGroup(kKeyTablePage)->visible());
    EXPECT_EQ(view->keyTables.table->value(), -1) << "byte 0 = 0 selects no table";
    // The order matters: an event is enabled only after its key, and texts are typed only after
    // their event, because checking an event empties its text.
    ToggleKeyCheck(*Row(*view, 0).key, true);
    ToggleKeyCheck(*Row(*view, 2).key, true);
    EXPECT_FALSE(Row(*view, 1).name->active());
    ToggleKeyCheck(*Row(*view, 0).events[0], true);
    ToggleKeyCheck(*Row(*view, 2).events[2], true);
    TypeKeyText(*Row(*view, 0).name, "Light");
    TypeKeyText(*Row(*view, 0).texts[0], "on");
    TypeKeyText(*Row(*view, 2).name, "Blind");
    TypeKeyText(*Row(*view, 2).texts[2], "stop");
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);

    const IPortExtendedBlockRecord stored = ModelBlock();
    EXPECT_EQ(stored.bytes[0], 0) << "no table stays none";
    // Byte 1 has one bit per key, so keys 1 and 3 give 0x01 | 0x04 = 0x05. Bytes 2 to 4 have the
    // same key bits, one byte per event: key 1 has the first event, none has the second, key 3 has
    // the third.
    EXPECT_EQ(BytesAt(stored, 1, 4), (std::vector<std::uint8_t>{0x05, 0x01, 0x00, 0x04}));
    const KeyTexts texts = ReadKeyTexts(stored);
    // Each key owns four consecutive strings: its name, then one text per event. Key 3 therefore
    // starts at index 8 and its third event sits at 11, whether or not key 2 is in use. The
    // entries not listed here are empty strings.
    const KeyTexts expected = {"Light", "on", "", "", "", "", "", "", "Blind", "", "", "stop"};
    EXPECT_EQ(texts, expected);

    // Loading again fills the widgets from the model, so the checks below prove that the stored
    // strings find their way back to the right rows and not just that the fields kept what was
    // typed.
    view->Load(kKeySeg, kKeyModule, 0, 0);
    view->pageChoice->SelectValue(kKeyTablePage);
    view->pageChoice->do_callback();
    EXPECT_STREQ(Row(*view, 2).name->value(), "Blind");
    EXPECT_STREQ(Row(*view, 2).texts[2]->value(), "stop");
    EXPECT_STREQ(Row(*view, 1).name->value(), "");
    EXPECT_FALSE(Row(*view, 2).texts[0]->active()) << "an event not enabled";
}

TEST_F(KeyTablePage, CheckingAnEventEmptiesItsTextAndUncheckingAKeyEmptiesTheRow)
{
    IPortExtendedBlockRecord block;
    block.bytes[0] = 2;
    block.bytes[1] = 0x01;
    block.bytes[2] = 0x01;
    // Byte 3, the mask of the second event, stays 0 on purpose. The block then carries the text
    // "held" for an event that is off, which the page must not show.
    block.bytes[4] = 0x01;
    WriteKeyTexts(block, KeyTexts{"Door", "open", "held", "shut"});
    PutModelBlock(block);
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);
    // The block counts tables from 1 with 0 for none, while the choice counts from 0 with -1 for
    // none, so a stored 2 selects item 1.
    EXPECT_EQ(view->keyTables.table->value(), 1);
    EXPECT_STREQ(Row(*view, 0).texts[0]->value(), "open");
    EXPECT_STREQ(Row(*view, 0).texts[1]->value(), "") << "the long press is not enabled";

    // Enabling the event must not bring the leftover "held" back: the text starts empty and the
    // field becomes editable.
    ToggleKeyCheck(*Row(*view, 0).events[1], true);
    EXPECT_STREQ(Row(*view, 0).texts[1]->value(), "");
    EXPECT_TRUE(Row(*view, 0).texts[1]->active());
    EXPECT_STREQ(Row(*view, 0).texts[2]->value(), "shut") << "another event kept its text";

    ToggleKeyCheck(*Row(*view, 0).key, false);
    EXPECT_STREQ(Row(*view, 0).name->value(), "");
    for (std::size_t e = 0; e < 3; ++e) {
        EXPECT_STREQ(Row(*view, 0).texts[e]->value(), "") << e;
        EXPECT_FALSE(Row(*view, 0).events[e]->active()) << e;
    }
    // Unchecking the key clears its bit in the key mask and in all three event masks, so no event
    // stays enabled for a key that is off.
    EXPECT_EQ(BytesAt(view->keyBlock, 1, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(view->keyBlock.bytes[0], 2) << "a toggle kept the table";
}

TEST_F(KeyTablePage, TypingBeyondTheAreaCutsTheEditedFieldAtAWholeCharacter)
{
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);
    // Every check is set before the first text is typed, since checking an event would empty its
    // text again and spoil the byte count below.
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        ToggleKeyCheck(*Row(*view, k).key, true);
        for (std::size_t e = 0; e < 3; ++e)
            ToggleKeyCheck(*Row(*view, k).events[e], true);
    }
    for (int k = 0; k < kKeyBlockKeys; ++k) {
        TypeKeyText(*Row(*view, k).name, std::string(23, 'n'));
        for (std::size_t e = 0; e < 3; ++e)
            if (k != 7 || e != 2)
                TypeKeyText(*Row(*view, k).texts[e], std::string(23, 't'));
    }
    // The other 31 fields take 31 * 24 = 744 of the 768 bytes, which leaves 23 for this text. It
    // has 26, and byte 23 is the first half of a two-byte character, so 22 remain. The cut has to
    // show in the field as well as in the block.
    TypeKeyText(*Row(*view, 7).texts[2], std::string(22, 'r') + "\xC3\xA4\xC3\xA4");
    EXPECT_EQ(std::string(Row(*view, 7).texts[2]->value()), std::string(22, 'r'));
    EXPECT_LE(KeyTextsSize(ReadKeyTexts(view->keyBlock)), kKeyTextAreaSize);
    EXPECT_EQ(ReadKeyTexts(view->keyBlock)[31], std::string(22, 'r'));
}

TEST_F(KeyTablePage, SwitchingTimesTextListsTimesBelowOneDayWithLineBreaksByEntry)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, SwitchingTime>> entries;
        std::string text;
    };
    const std::string monday = ShortDayName(0);
    const std::string friday = ShortDayName(4);
    // Choice values 1 and 2 print as *- and *+ for the first choice in the first and last case,
    // and #- and #+ for the second. Only the lowest marked day is named: 0x1F lists Monday, and
    // 0x50, bits 4 and 6, lists Friday. A third or fourth entry on its own gets one line break in
    // front, not one for each entry skipped.
    const Case cases[] = {
        {"one time", {{0, {450, 1, 2, 0x1F}}}, "07:30 " + monday + " *- #+"},
        {"lowest day only", {{0, {0, 0, 0, 0x50}}}, "00:00 " + friday + " "},
        {"third entry alone", {{2, {1439, 3, 1, 0}}}, "\n23:59 *+ #-"},
        {"a day or more is none", {{0, {1440, 0, 0, 0}}, {1, {kNoSwitchingTime, 0, 0, 1}}, {3, {60, 2, 0, 0}}}, "\n01:00 *+ "},
    };
    IPortExtendedBlockRecord block;
    block.bytes[1] = 0x01;
    block.bytes[3] = 0x01;
    for (const Case& c : cases) {
        // The block is reused from case to case, so all four entries go back to no time before the
        // case writes its own.
        for (int i = 0; i < kTimesPerEvent; ++i)
            WriteSwitchingTime(block, 0, 1, i, SwitchingTime{});
        for (const auto& [entry, time] : c.entries)
            WriteSwitchingTime(block, 0, 1, entry, time);
        PutModelBlock(block);
        ModuleIPortDevice* view = OpenKeyPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->FormatSwitchingTimes(0, 1), c.text) << c.name;
        KIVOutput& field = *Row(*view, 0).times[1];
        // The field has room for one line and shows the text up to the first line break. For a
        // third entry on its own that line is empty, and only the tooltip carries the time.
        // Without a break, find() returns npos and substr() takes the whole text.
        EXPECT_EQ(std::string(field.value()), c.text.substr(0, c.text.find('\n'))) << c.name;
        // Building a std::string from a null pointer is undefined, so the test must stop here when
        // there is no tooltip.
        ASSERT_NE(field.tooltip(), nullptr) << c.name;
        EXPECT_EQ(std::string(field.tooltip()), c.text) << c.name;
        EXPECT_EQ(view->FormatSwitchingTimes(0, 0), "") << "a disabled event lists nothing";
        view->SetChanged(false);
    }
}

TEST_F(KeyTablePage, DelAllClearsKeysTimesAndTextsButKeepsOptionsAndCalendars)
{
    IPortExtendedBlockRecord block;
    // Fills everything from the table byte to the last text byte, 0 to 1062, with a value that is
    // not zero, so a byte the button fails to reset shows up. The calendars are written separately
    // after it.
    std::fill_n(block.bytes.begin(), 1063, std::uint8_t{0x11});
    SetCalendarBaseYear(block, kClockYear);
    block.bytes[KeyBlockByte::kHolidayTable + 57] = 0x40;
    block.bytes[KeyBlockByte::kSecondCalendar + 3] = 0x01;
    PutModelBlock(block);
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);
    // Gives the two options different states before the clear: the first is now off, the second
    // still on from its 0x11. Byte 6 is then stored as 1, because the page writes the check's
    // state and not the byte it had read.
    ToggleKeyCheck(*view->keyTables.firstOption, false);
    view->keyTables.clearAll->do_callback();
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    const IPortExtendedBlockRecord stored = ModelBlock();
    EXPECT_EQ(BytesAt(stored, 0, 7), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 1}))
        << "the two options as the page shows them";
    // 8 keys with 3 events and 4 times make 96 entries. Each must read 0x07FF and no days, which
    // is no time with both choices 0; plain zeros would mean 00:00.
    for (int i = 0; i < 96; ++i)
        EXPECT_EQ(BytesAt(stored, 7 + 3 * static_cast<std::size_t>(i), 3), (std::vector<std::uint8_t>{0x07, 0xFF, 0})) << i;
    EXPECT_TRUE(std::all_of(stored.bytes.begin() + 295, stored.bytes.begin() + 1063, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(CalendarBaseYear(stored), kClockYear);
    EXPECT_EQ(stored.bytes[KeyBlockByte::kHolidayTable + 57], 0x40);
    EXPECT_EQ(stored.bytes[KeyBlockByte::kSecondCalendar + 3], 0x01);
    EXPECT_EQ(Row(*view, 0).key->value(), 0);
}

TEST_F(KeyTablePage, UntouchedPageStoresNothingAPickedTableIsStoredAndEveryPanelTypeOffersThePage)
{
    for (std::uint8_t type : {std::uint8_t{76}, std::uint8_t{64}}) {
        SetIPortDevice(LiveModel(), kKeySeg, kKeyModule, 0, type);
        IPortExtendedBlockRecord block;
        block.bytes[1] = 0x01;
        WriteKeyTexts(block, KeyTexts{"Key"});
        PutModelBlock(block, type);
        ModuleIPortDevice* view = OpenKeyPage();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->pageChoice->GetSelectedValue(), kKeyTablePage) << int(type);
        EXPECT_STREQ(view->pageChoice->text(), FixtureText(2163).c_str());
        ASSERT_NE(view->keyTables.table, nullptr);
        EXPECT_STREQ(Row(*view, 0).name->value(), "Key");
        // Read from the model after the page has opened, so the comparison below is about the save
        // alone.
        const IPortExtendedBlockRecord before = ModelBlock(type);
        // The display page of the same view stamps the device's clock on every store, so the
        // module's edit marks say nothing here: the block itself must be as it was.
        view->SaveContent(false);
        EXPECT_EQ(ModelBlock(type).bytes, before.bytes) << int(type) << ": an untouched page wrote the block";
        // No callback runs here, so the pick reaches the block only because the save takes it from
        // the choice. Item 2 is stored as 3, since 0 in the block stands for no table.
        view->keyTables.table->value(2);
        view->SaveContent(false);
        EXPECT_EQ(ModelBlock(type).bytes[0], 3) << int(type) << ": table C";
        view->keyTables.table->value(3);
        // Leaving the page before the save must not lose a pick that has not been stored yet.
        view->ShowPage(kDisplayPage);
        view->SaveContent(false);
        EXPECT_EQ(ModelBlock(type).bytes[0], 4) << int(type) << ": table D, picked before another page was shown";
    }
}

// ---- The switching-time window ----------------------------------------------------------------

TEST_F(KeyTablePage, TimerWindowShowsTheEntriesAndStoresWhatItShows)
{
    IPortExtendedBlockRecord block;
    WriteSwitchingTime(block, 2, 1, 0, {450, 1, 2, 0x1F});
    // 1500 minutes are 25 hours and 0 minutes. The window shows the value as it is, so that
    // storing an untouched window gives back the same bytes.
    WriteSwitchingTime(block, 2, 1, 1, {1500, 0, 0, 0});      // beyond a day: shown as hour 25
    WriteSwitchingTime(block, 2, 1, 2, SwitchingTime{});
    WriteSwitchingTime(block, 2, 1, 3, {60, 0, 3, 0});        // a choice without an item
    IPortTimerInput timer(-1, 2, 1, block);
    // The title takes the table letter as 'A' plus the index, so -1 gives '@'. The key index 2 is
    // shown as 3, and event 1 picks text 299.
    EXPECT_EQ(std::string(timer.label()), "T2131 @ 3" + FixtureText(299))
        << "no table: the character before 'A'";
    EXPECT_STREQ(timer.rows[0].hour->value(), "07");
    EXPECT_STREQ(timer.rows[0].minute->value(), "30");
    EXPECT_EQ(timer.rows[0].first->value(), 1);
    EXPECT_EQ(timer.rows[0].second->value(), 2);
    EXPECT_EQ(timer.rows[0].days[4]->value(), 1);
    EXPECT_EQ(timer.rows[0].days[5]->value(), 0);
    EXPECT_STREQ(timer.rows[1].hour->value(), "25");
    EXPECT_STREQ(timer.rows[2].hour->value(), "");
    EXPECT_EQ(timer.rows[3].second->value(), -1);

    IPortExtendedBlockRecord stored = block;
    timer.StoreRows(2, 1, stored);
    // This also covers the fourth row: its second choice of 3 has no item and shows as -1, and
    // storing has to turn -1 back into 3.
    EXPECT_EQ(stored.bytes, block.bytes) << "an untouched window changes nothing";

    // The widgets are set without their callbacks, which works because StoreRows reads them
    // directly. The checks on leaving a field are tested separately at the end.
    timer.rows[2].first->value(2);
    timer.rows[2].days[0]->value(1);
    timer.rows[2].minute->value("15");
    timer.rows[1].minute->value("");
    timer.rows[3].hour->value("");
    timer.rows[3].first->value(-1);
    timer.StoreRows(2, 1, stored);
    // Both choices at -1 are stored as 3, which fills the top bits to 0xF0, and the missing hour
    // gives 0x7FF.
    EXPECT_EQ(BytesAt(stored, SwitchingTimeOffset(2, 1, 3), 3), (std::vector<std::uint8_t>{0xF7, 0xFF, 0x00}))
        << "no hour, no choice, no day";
    EXPECT_EQ(BytesAt(stored, SwitchingTimeOffset(2, 1, 1), 3), (std::vector<std::uint8_t>{0x07, 0xFF, 0x00}))
        << "an empty minute is no time, whatever the choices";
    EXPECT_EQ(BytesAt(stored, SwitchingTimeOffset(2, 1, 2), 3), (std::vector<std::uint8_t>{0x27, 0xFF, 0x01}))
        << "no hour: no time, the choice and the day kept";

    // Whatever a field holds when OK is pressed, only a minute of day the word can hold is stored.
    for (const auto& [hour, minute, stored] : {std::tuple{"34", "06", 2046}, std::tuple{"34", "07", kNoSwitchingTime},
                                                 std::tuple{"99", "00", kNoSwitchingTime},
                                                 std::tuple{"07", "75", kNoSwitchingTime}}) {
        timer.rows[0].hour->value(hour);
        timer.rows[0].minute->value(minute);
        IPortExtendedBlockRecord written;
        timer.StoreRows(2, 1, written);
        EXPECT_EQ(ReadSwitchingTime(written, 2, 1, 0).minuteOfDay, stored) << hour << ":" << minute;
        EXPECT_EQ(ReadSwitchingTime(written, 2, 1, 0).firstChoice, 1) << "the choice kept its bits";
    }

    // Leaving a field with something that is no hour or minute empties it.
    for (const auto& [text, kept] : {std::pair{"23", true}, std::pair{"24", false}, std::pair{"x", false}}) {
        timer.rows[0].hour->value(text);
        // The field's own check is stricter than StoreRows: it accepts hours up to 23, although
        // StoreRows takes an hour of 34 that was put in without the callback.
        timer.rows[0].hour->do_callback();
        EXPECT_EQ(std::string(timer.rows[0].hour->value()), kept ? text : "") << text;
    }
}

TEST_F(KeyTablePage, OkOnTheTimerWindowStoresTheRowsAndEscapeAndCloseChangeNothing)
{
    IPortExtendedBlockRecord block;
    block.bytes[0] = 1;
    // Bit 7 stands for key 8. With the same bit in byte 4 its third event is enabled, so the row's
    // third time field belongs to the last four entries of the table.
    block.bytes[1] = 0x80;
    block.bytes[4] = 0x80;
    for (int i = 0; i < kTimesPerEvent; ++i)
        WriteSwitchingTime(block, 7, 2, i, SwitchingTime{});
    PutModelBlock(block);
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);
    const auto before = view->keyBlock.bytes;
    for (ModalRobot::Step leave : {Click(LangText(239)), Key(FL_Escape), CloseBox()}) {
        // The robot has to exist before the callback, because the callback opens a modal window
        // and returns only when that is closed. The robot's step runs while the window is open.
        ModalRobot robot({leave});
        Row(*view, 7).times[2]->do_callback();
        EXPECT_TRUE(robot.Done());
        EXPECT_EQ(view->keyBlock.bytes, before);
        EXPECT_FALSE(view->changed);
    }
    ModalRobot robot({[](Fl_Window& window) {
        auto& timer = dynamic_cast<IPortTimerInput&>(window);
        EXPECT_EQ(std::string(timer.label()), "T2131 A 8" + FixtureText(300));
        // A single digit is enough for the hour; the list below shows it as 07.
        timer.rows[3].hour->value("7");
        timer.rows[3].minute->value("30");
        timer.rows[3].first->value(1);
        timer.rows[3].second->value(2);
        for (int j = 0; j < 5; ++j)
            timer.rows[3].days[static_cast<std::size_t>(j)]->value(1);
        // The click comes last because it closes the window, and the rows must be filled in by
        // then.
        Click("OK")(window);
    }});
    Row(*view, 7).times[2]->do_callback();
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(view->changed);
    // The fourth entry of key 8's third event is the last one, at byte 292. The bytes are those of
    // 07:30 with choices 1 and 2, Monday to Friday.
    EXPECT_EQ(BytesAt(view->keyBlock, 292, 3), (std::vector<std::uint8_t>{0x91, 0xC2, 0x1F}));
    EXPECT_EQ(std::string(Row(*view, 7).times[2]->value()), "");
    EXPECT_EQ(std::string(Row(*view, 7).times[2]->tooltip()), "\n07:30 " + ShortDayName(0) + " *- #+")
        << "one line break for the fourth entry";
}

// ---- The calendars ----------------------------------------------------------------------------

TEST_F(KeyTablePage, CalendarRestartsOnlyWhenTheCurrentYearIsNotListed)
{
    struct Case {
        CalendarMode mode;
        int age;
        bool restarts;
    };
    // A base year 10 years back is still accepted for the holidays and 11 is not; for the second
    // calendar the limits are 1 and 2. A base year in the future (-1) restarts too, as the current
    // year would lie before the first listed one.
    for (const Case& c : {Case{CalendarMode::Holidays, 10, false}, Case{CalendarMode::Holidays, 11, true},
                          Case{CalendarMode::Holidays, -1, true}, Case{CalendarMode::Second, 1, false},
                          Case{CalendarMode::Second, 2, true}}) {
        IPortExtendedBlockRecord block;
        SetCalendarBaseYear(block, kClockYear - c.age);
        block.bytes[KeyBlockByte::kHolidayTable] = 0x80;
        block.bytes[KeyBlockByte::kSecondCalendar] = 0x80;
        IPortTimerHoliday calendar(c.mode, block);
        EXPECT_EQ(calendar.baseYear, c.restarts ? kClockYear : kClockYear - c.age) << c.age;
        // The first byte carries a mark for 1 January of the base year. After a restart that year
        // is a different one, so the old marks must go instead of turning up under wrong dates.
        EXPECT_EQ(calendar.table[0], c.restarts ? 0 : 0x80) << c.age;
        EXPECT_EQ(calendar.year->GetSelectedValue(), kClockYear);
        EXPECT_EQ(calendar.month->value(), 2) << "the current month";
        // In FLTK, size() of a menu counts the terminating entry as well, hence the minus one.
        EXPECT_EQ(calendar.year->size() - 1, calendar.ListedYears());
        EXPECT_EQ(calendar.add->visible() != 0, c.mode == CalendarMode::Holidays);
        EXPECT_EQ(calendar.regions->visible() != 0, c.mode == CalendarMode::Holidays);
    }
}

TEST_F(KeyTablePage, CalendarDaysFollowTheMonthWithTheirBitsAndHolidayNames)
{
    IPortExtendedBlockRecord block;
    SetCalendarBaseYear(block, 2025);
    block.bytes[KeyBlockByte::kHolidayTable + CalendarDayByte(6, 7, 8)] = CalendarDayBit(8);   // 8 August 2031
    IPortTimerHoliday calendar(CalendarMode::Holidays, block);

    // Day widgets are indexed from 0, so index 9 is the 10th. The window opens on the fixed
    // clock's month, March 2026, and with base year 2025 that is year index 1 and byte 57.
    calendar.days[9]->value(1);
    calendar.days[9]->do_callback();   // 10 March 2026, the second listed year
    EXPECT_EQ(calendar.table[57], 0x40);

    struct Shown {
        int year;
        int month;
        int lastDay;
        int firstColumn;   // Monday = 0
    };
    // Covers a leap year, a month starting on Monday and one starting on Sunday: 1 February 2028
    // is a Tuesday, 1 February 2027 a Monday and 1 March 2026 a Sunday. Columns are 50 pixels
    // apart, so the Sunday lands at 10 + 50 * 6 = 310.
    for (const Shown& s : {Shown{2028, 1, 29, 1}, Shown{2027, 1, 28, 0}, Shown{2026, 2, 31, 6}}) {
        calendar.year->SelectValue(s.year);
        calendar.month->value(s.month);
        calendar.RefreshDays();
        // Days 1 to 28 exist in every month, so the visible end can differ only from here on.
        for (int d = 28; d <= 31; ++d)
            EXPECT_EQ(calendar.days[static_cast<std::size_t>(d - 1)]->visible() != 0, d <= s.lastDay) << s.year << " " << d;
        EXPECT_EQ(calendar.days[0]->x(), 10 + 50 * s.firstColumn) << s.year;
    }
    calendar.year->SelectValue(2031);
    calendar.month->value(7);
    calendar.RefreshDays();
    EXPECT_EQ(calendar.days[7]->value(), 1) << "a year after the fifth shows its bits";
    EXPECT_EQ(std::string(calendar.days[7]->tooltip()), FixtureText(1639));

    struct Tip {
        int month;
        int day;
        int text;
    };
    // 2026: Easter Sunday 5 April, the fourth Sunday of Advent 20 December.
    calendar.year->SelectValue(2026);
    // Several dates move with Easter on 5 April: 3 April is two days before it, 6 April one day
    // after, 14 May 39 days after and 4 June 60 days after. 18 November lies 32 days before the
    // fourth Advent Sunday. The last three are fixed dates.
    for (const Tip& t : {Tip{3, 3, 402}, Tip{3, 6, 1630}, Tip{4, 14, 1634}, Tip{5, 4, 1638}, Tip{10, 18, 415},
                         Tip{0, 6, 401}, Tip{11, 26, 417}, Tip{9, 3, 1641}}) {
        calendar.month->value(t.month);
        calendar.RefreshDays();
        const char* tip = calendar.days[static_cast<std::size_t>(t.day - 1)]->tooltip();
        ASSERT_NE(tip, nullptr) << t.month << "/" << t.day;
        EXPECT_EQ(std::string(tip), FixtureText(t.text)) << t.month << "/" << t.day;
    }
    calendar.month->value(10);
    calendar.RefreshDays();
    // The same day widgets serve every month, so a day without a holiday must end up with no
    // tooltip at all, not an empty or an old one.
    EXPECT_EQ(calendar.days[16]->tooltip(), nullptr) << "17 November is no holiday";
}

TEST_F(KeyTablePage, CalendarStepsStopAtTheListedYears)
{
    IPortExtendedBlockRecord block;
    SetCalendarBaseYear(block, kClockYear);
    // The second calendar lists two years, here 2026 and 2027, so both ends can be reached in a
    // few steps.
    IPortTimerHoliday calendar(CalendarMode::Second, block);
    calendar.month->value(11);
    // A step from December goes to January of the following year, so month and year have to change
    // together.
    calendar.next->do_callback();
    EXPECT_EQ(calendar.month->value(), 0);
    EXPECT_EQ(calendar.year->GetSelectedValue(), kClockYear + 1);
    calendar.month->value(11);
    calendar.next->do_callback();
    EXPECT_EQ(calendar.month->value(), 11) << "December of the last year";
    calendar.year->value(0);
    calendar.month->value(0);
    calendar.previous->do_callback();
    EXPECT_EQ(calendar.month->value(), 0) << "January of the base year";
    EXPECT_EQ(calendar.year->GetSelectedValue(), kClockYear);
}

TEST_F(KeyTablePage, PlusMarksPublicHolidaysByScopeAndMinusClearsThem)
{
    IPortExtendedBlockRecord block;
    SetCalendarBaseYear(block, kClockYear);
    IPortTimerHoliday calendar(CalendarMode::Holidays, block);
    calendar.add->do_callback();   // scope all, every region
    int marked = 0;
    for (int y = 0; y < 12; ++y) {
        // The mask has every one of its 20 bits set except bit 2. The holidays returned for it are
        // the expected set, and 8 August is checked below not to be among the marks.
        for (const HolidayDate& date : GetPublicHolidays(kClockYear + y, 0xFFFFB)) {
            EXPECT_TRUE(DayMarked(calendar.table.data(), y, date.month - 1, date.day)) << kClockYear + y;
            ++marked;
        }
    }
    int bits = 0;
    for (std::uint8_t byte : calendar.table)
        bits += __builtin_popcount(byte);
    // Every expected day was found above, so equal totals leave no room for an extra mark. This
    // relies on no date being returned twice.
    EXPECT_EQ(bits, marked) << "nothing beyond the holidays of 12 years";
    EXPECT_FALSE(DayMarked(calendar.table.data(), 0, 7, 8)) << "the Augsburg holiday only with its region";

    calendar.scope->value(0);   // month
    calendar.remove->do_callback();
    // The window still shows March 2026, whose bytes are 8 to 11; bytes 8 and 9 cover the 1st to
    // the 16th.
    EXPECT_FALSE(DayMarked(calendar.table.data(), 0, 2, 1) || calendar.table[8] || calendar.table[9]);
    calendar.scope->value(1);   // year
    calendar.remove->do_callback();
    EXPECT_FALSE(DayMarked(calendar.table.data(), 0, 0, 1));
    EXPECT_TRUE(DayMarked(calendar.table.data(), 1, 0, 1)) << "the next year stays";

    calendar.regions->SelectValue(4);      // Bayern (Augsburg)
    calendar.month->value(7);
    // The scope is still the year from the step before, so the marks go into 2026 only, this time
    // with the chosen region's 8 August.
    calendar.add->do_callback();           // scope year
    EXPECT_TRUE(DayMarked(calendar.table.data(), 0, 7, 8));
    calendar.scope->value(2);
    calendar.remove->do_callback();
    EXPECT_TRUE(std::all_of(calendar.table.begin(), calendar.table.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(KeyTablePage, CalendarOkWritesItsTableAndMovesTheOtherCalendarWithTheBaseYear)
{
    IPortExtendedBlockRecord block;
    // The base year of 2024 serves both calendars. It is recent enough for the holidays but too
    // old for the second calendar, so opening the latter makes it restart at 2026.
    SetCalendarBaseYear(block, kClockYear - 2);
    block.bytes[KeyBlockByte::kHolidayTable + CalendarDayByte(2, 9, 3)] = CalendarDayBit(3);   // 3 October 2026
    block.bytes[KeyBlockByte::kSecondCalendar + CalendarDayByte(1, 0, 2)] = CalendarDayBit(2);  // 2 January 2025
    PutModelBlock(block);
    ModuleIPortDevice* view = OpenKeyPage();
    ASSERT_NE(view, nullptr);

    ModalRobot cancel({Click(LangText(239))});
    // The window restarts on its own copy of the table. Leaving it by the cancel button must keep
    // the old base year and both tables in the block.
    view->keyTables.secondCalendar->do_callback();
    EXPECT_EQ(view->keyBlock.bytes, ModelBlock().bytes);
    EXPECT_FALSE(view->changed);

    ModalRobot robot({[](Fl_Window& window) {
        auto& calendar = dynamic_cast<IPortTimerHoliday&>(window);
        EXPECT_EQ(calendar.baseYear, kClockYear) << "the second calendar's two years have passed";
        calendar.year->SelectValue(kClockYear + 1);
        calendar.month->value(11);
        calendar.RefreshDays();
        calendar.days[30]->value(1);
        // The callback is what carries the checked day into the window's table; OK then writes
        // that table to the block.
        calendar.days[30]->do_callback();
        Click("OK")(window);
    }});
    view->keyTables.secondCalendar->do_callback();
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(view->changed);
    const IPortExtendedBlockRecord& edited = view->keyBlock;
    EXPECT_EQ(CalendarBaseYear(edited), kClockYear);
    // 31 December 2027 is year index 1 from the new base year. The old mark for 2 January 2025
    // would have had the same year index, so the next check makes sure that it was dropped.
    EXPECT_TRUE(DayMarked(edited.bytes.data() + KeyBlockByte::kSecondCalendar, 1, 11, 31));
    EXPECT_FALSE(DayMarked(edited.bytes.data() + KeyBlockByte::kSecondCalendar, 1, 0, 2));
    // The base year moved from 2024 to 2026, so the holiday table had to shift by two years: year
    // index 2 became 0. Without the shift the mark would read as 3 October 2028.
    EXPECT_TRUE(DayMarked(edited.bytes.data() + KeyBlockByte::kHolidayTable, 0, 9, 3)) << "3 October 2026 kept its date";
    // Exactly one byte in this range may be set, the moved one, so the shift left no copy at the
    // old place.
    EXPECT_EQ(std::count_if(edited.bytes.begin() + KeyBlockByte::kHolidayTable, edited.bytes.begin() + 2027,
                            [](std::uint8_t b) { return b != 0; }),
              1);
    view->SaveContent(false);
    EXPECT_EQ(ModelBlock().bytes, edited.bytes);
}

// ---- Reached in the assembled program -------------------------------------------------------

class AssembledKeyTables : public AssembledProgram, public ::testing::WithParamInterface<const char*> {};

// Runs the whole program in the given language, with the device in slot 2 instead of 0. Texts are
// compared through LangText, because the program has its own language loaded here and not the
// fixture's texts.
TEST_P(AssembledKeyTables, DisplayPanelViewOffersTheKeyPageWhoseButtonsOpenTheCalendars)
{
    Start({"--no-start-dialog"}, GetParam());
    AddKnownModule(LiveModel(), kKeySeg, kKeyModule, 1, 0x160901);
    for (const std::uint8_t type : {std::uint8_t{64}, std::uint8_t{76}}) {
        SetIPortDevice(LiveModel(), kKeySeg, kKeyModule, 2, type);
        OpenAllocPoolGroup(kKeySeg, kKeyModule, kIPortDeviceViewKind, 0, 2, ModuleArea(), 2);
        auto* view = ViewPool().empty() ? nullptr : dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
        ASSERT_NE(view, nullptr) << int(type);
        view->Load(kKeySeg, kKeyModule, 2, 0);
        EXPECT_EQ(view->pageChoice->values[1], kKeyTablePage) << int(type);
        view->pageChoice->value(1);
        view->pageChoice->do_callback();
        EXPECT_STREQ(view->pageChoice->text(), LangText(2163).c_str());
        ASSERT_TRUE(view->PageGroup(kKeyTablePage)->visible());
        // The buttons are looked up each time: a tick during the first calendar may rebuild the page.
        for (const auto& [button, title] : {std::pair{&KeyTableWidgets::holidays, 434}, std::pair{&KeyTableWidgets::secondCalendar, 435}}) {
            // The cancel click alone would succeed in any window that has such a button, so the
            // title is recorded to tell the two calendars apart. The flag is declared before the
            // robot, whose step refers to it.
            bool seen = false;
            ModalRobot robot({[&seen, title](Fl_Window& window) {
                seen = std::string(window.label()) == LangText(title);
                Click(LangText(239))(window);
            }});
            (view->keyTables.*button)->do_callback();
            EXPECT_TRUE(robot.Done() && seen) << int(type) << " " << title;
        }
        // Opening both calendars and cancelling them must leave the view without unsaved edits.
        EXPECT_FALSE(view->changed);
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, AssembledKeyTables, ::testing::Values("ENG", "GER"));
