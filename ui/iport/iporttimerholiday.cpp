// iporttimerholiday.cpp — the calendar window: a month of day boxes, years from the clock, public holidays by region.
#include "ui/iport/iporttimerholiday.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "common/calendar.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "platform/localtime.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/iportpagewidgets.h"

namespace {

// Shows one month at a time of a calendar kept as one bit per day, and lets the user mark days by
// hand or fill in public holidays. The window edits its own copy of the table, whose bytes are
// counted from baseYear, so table and baseYear must change together. The constructor loads both,
// FillYears settles the year range, and RefreshDays redraws the boxes after a change of month,
// year or table. EditCalendarModal writes the result back only when the dialog ends with result 1.
constexpr int kCalendarWidth = 360;
constexpr int kCalendarHeight = 320;
// One more than the 11 years the holiday list offers; AddPublicHolidays drops days whose byte lies
// beyond the table.
constexpr int kHolidayYearsFilled = 12;
// The values double as item positions in the scope choice and as offsets into
// Text::kCalendarScopes, so all three must keep the same order.
enum CalendarScope { kScopeMonth = 0, kScopeYear = 1, kScopeAll = 2 };

// The name a day's box shows as its tooltip: the holidays that move with Easter...
struct EasterHolidayTip {
    // Negative before Easter. In 2024 Easter Sunday is day 91 of the year, so Good Friday, day 89,
    // gives -2 and Whit Sunday, day 140, gives 49.
    int daysAfterEaster;
    int text;
};
constexpr EasterHolidayTip kEasterHolidayTips[] = {
    {-2, Text::kGoodFriday}, {0, Text::kEasterSunday}, {1, Text::kEasterMonday}, {39, Text::kAscensionDay}, {49, Text::kWhitSunday}, {50, Text::kWhitMonday}, {60, Text::kCorpusChristi},
};
// In 2024 the fourth Sunday of Advent is 22 December, day 357; 32 days earlier is day 325, 20
// November.
constexpr int kRepentanceBeforeAdvent = 32;   // days before the fourth Sunday of Advent
// ...and those on a fixed date.
struct DateHolidayTip {
    int month;
    int day;
    int text;
};
constexpr DateHolidayTip kDateHolidayTips[] = {
    {1, 1, Text::kNewYearsDay},   {1, 6, Text::kEpiphany},   {5, 1, Text::kLabourDay},   {8, 8, Text::kAugsburgPeaceFestival},   {8, 15, Text::kAssumptionDay},
    {10, 3, Text::kGermanUnityDay}, {10, 31, Text::kReformationDay}, {11, 1, Text::kAllSaintsDay}, {12, 25, Text::kChristmasDay}, {12, 26, Text::kBoxingDay},
};

// Takes month and day counted from 1 and returns 1 for 1 January. For 1 March 2024 it adds 31 + 29
// + 1 = 61, so leap years come in through GetDaysInMonth.
int CalendarDayOfYear(int year, int month, int day)
{
    int before = 0;
    for (int m = 1; m < month; ++m)
        before += GetDaysInMonth(year, m);
    return before + day;
}

// Returns a text number, or -1 for a day without a name. It looks only at the date, not at region
// or marks, so an unmarked day has its tooltip too. The Easter table is searched first and wins
// when two holidays meet: 1 May 2008 was 39 days after Easter and yields Ascension Day, not Labour
// Day.
int HolidayTipText(int year, int month, int day)
{
    const int dayOfYear = CalendarDayOfYear(year, month, day);
    const int easter = GetEasterSundayDayOfYear(year);
    for (const EasterHolidayTip& tip : kEasterHolidayTips)
        if (dayOfYear - easter == tip.daysAfterEaster)
            return tip.text;
    if (dayOfYear + kRepentanceBeforeAdvent == GetFourthAdventDayOfYear(year))
        return Text::kDayOfRepentanceAndPrayer;
    for (const DateHolidayTip& tip : kDateHolidayTips)
        if (tip.month == month && tip.day == day)
            return tip.text;
    return -1;
}

// The cast holds because the calendar's widgets sit directly in the IPortTimerHoliday window; a
// widget inside a nested window would break it.
IPortTimerHoliday& HolidayWindowOf(Fl_Widget* widget)
{
    return *static_cast<IPortTimerHoliday*>(widget->window());
}

void cb_calendarStep(Fl_Widget* widget, void* direction)
{
    HolidayWindowOf(widget).StepMonth(static_cast<int>(reinterpret_cast<std::intptr_t>(direction)));
}

void cb_calendarRefresh(Fl_Widget* widget, void*) { HolidayWindowOf(widget).RefreshDays(); }

void cb_calendarDay(Fl_Widget* widget, void* day)
{
    // FLTK changes the check button before it runs the callback, so value() is already the new
    // state.
    HolidayWindowOf(widget).ToggleDay(static_cast<int>(reinterpret_cast<std::intptr_t>(day)),
                                      static_cast<Fl_Check_Button*>(widget)->value() != 0);
}

void cb_calendarClear(Fl_Widget* widget, void*) { HolidayWindowOf(widget).ClearDays(); }

void cb_calendarAdd(Fl_Widget* widget, void*) { HolidayWindowOf(widget).AddPublicHolidays(); }

Fl_Box* CalendarFrameBox(int x, int y, int w, int h)
{
    auto* box = new Fl_Box(x, y, w, h);
    box->box(FL_ENGRAVED_FRAME);
    return box;
}

Fl_Button* CalendarButton(int x, int y, const char* label, Fl_Callback* callback, void* data)
{
    auto* button = new Fl_Button(x, y, 20, 20);
    button->copy_label(label);
    button->callback(callback, data);
    return button;
}

}  // namespace

IPortTimerHoliday::IPortTimerHoliday(CalendarMode calendarMode, const IPortExtendedBlockRecord& block)
    : IPortDialogWindow(kCalendarWidth, kCalendarHeight), mode(calendarMode)
{
    baseYear = CalendarBaseYear(block);
    const std::size_t from = mode == CalendarMode::Holidays ? KeyBlockByte::kHolidayTable : KeyBlockByte::kSecondCalendar;
    // The block is only read here, so leaving the dialog without storing needs no undo.
    std::memcpy(table.data(), block.bytes.data() + from, TableSize());
    copy_label(LangText(mode == CalendarMode::Holidays ? Text::kHolidayTable : Text::kCalendar2).c_str());
    AddDialogTopBar(kCalendarWidth);
    // The step direction, -1 or 1, travels inside the callback's data pointer and is unpacked by
    // cb_calendarStep.
    previous = CalendarButton(40, 16, "<", cb_calendarStep, reinterpret_cast<void*>(std::intptr_t{-1}));
    month = new KIVIndexChoice(70, 16, 110, 20);   // wide enough for every month name
    for (int m = 0; m < Text::kMonthNames.count; ++m)
        month->AddItem(m, LangText(Text::kMonthNames[m]));
    month->callback(cb_calendarRefresh);
    year = new KIVIndexChoice(185, 16, 95, 20);
    year->callback(cb_calendarRefresh);
    next = CalendarButton(290, 16, ">", cb_calendarStep, reinterpret_cast<void*>(std::intptr_t{1}));
    CalendarFrameBox(5, 40, 350, 176);
    for (int j = 0; j < 7; ++j) {
        auto* head = new KIVLabel(20 + 50 * j, 48, 50, 18, nullptr);
        head->copy_label(ShortDayName(j).c_str());
        head->copy_tooltip(LangText(Text::kWeekdays[j]).c_str());
    }
    // The 31 boxes start at the same spot; RefreshDays gives them their places and hides those the
    // month does not need.
    for (int d = 1; d <= 31; ++d) {
        auto* box = new Fl_Check_Button(10, 72, 50, 18);
        box->copy_label(std::to_string(d).c_str());
        box->callback(cb_calendarDay, reinterpret_cast<void*>(static_cast<std::intptr_t>(d)));
        days[static_cast<std::size_t>(d - 1)] = box;
    }
    CalendarFrameBox(5, 216, 350, 64);
    add = CalendarButton(50, 224, "+", cb_calendarAdd, nullptr);
    add->copy_tooltip(LangText(Text::kAddPublicHolidays).c_str());
    scope = new KIVIndexChoice(80, 224, 200, 20);
    for (int s = kScopeMonth; s <= kScopeAll; ++s)
        scope->AddItem(s, LangText(Text::kCalendarScopes[s]));
    // With this default the clear button empties the whole table unless the user first narrows the
    // scope.
    scope->value(kScopeAll);
    scope->copy_tooltip(LangText(Text::kScope).c_str());
    regions = new KIVIndexChoice(80, 248, 230, 20);   // the longest region name fits
    // Each item carries its region mask as its value, which AddPublicHolidays reads back; a region
    // without a name stands for all regions.
    for (const HolidayRegion& region : HolidayRegions())
        regions->AddItem(static_cast<int>(region.mask), region.name != nullptr ? region.name : LangText(Text::kAllRegions));
    regions->value(0);
    remove = CalendarButton(290, 224, "-", cb_calendarClear, nullptr);
    remove->copy_tooltip(LangText(Text::kClearDays).c_str());
    AddIPortDialogButtons(130, 288);
    end();
    // Only the holiday table can take public holidays: AddPublicHolidays limits its writes by that
    // table's size, not by TableSize().
    if (mode == CalendarMode::Second) {
        add->hide();
        regions->hide();
    }
    // Must run before RefreshDays, which reads the month and year choices set here.
    FillYears(true);
    RefreshDays();
    PlaceDialog(*this, DialogPlace::OnWorkArea);
    set_modal();
}

// The year list and the check for an outdated base year both use this count.
int IPortTimerHoliday::ListedYears() const { return mode == CalendarMode::Holidays ? 11 : 2; }

std::size_t IPortTimerHoliday::TableSize() const
{
    return mode == CalendarMode::Holidays ? kHolidayTableSize : kSecondCalendarSize;
}

// With check set, the table survives if the current year is still listed; otherwise, or with check
// false, it is emptied and restarts at the current year. A holiday table based on 2020 lists 2020
// to 2030, so it is kept in 2030 and emptied in 2031.
void IPortTimerHoliday::FillYears(bool check)
{
    const LocalTime now = GetLocalTime();
    const int current = now.year;
    const bool listed = current >= baseYear && current <= baseYear + ListedYears() - 1;
    if (!check || !listed) {
        FILE_LOG->info("FillYears: calendar {} restarts at {} (base year was {})", static_cast<int>(mode), current, baseYear);
        table.fill(0);
        baseYear = current;
    }
    // Only the first fill jumps to the clock's month; clearing everything later leaves the month
    // as it is. The clock counts months from 1, the choice from 0.
    if (check)
        month->value(now.month >= 1 && now.month <= 12 ? now.month - 1 : 0);
    ClearIndexChoice(*year);
    for (int y = baseYear; y < baseYear + ListedYears(); ++y)
        year->AddItem(y, std::to_string(y));
    // The current year is in the list by now: either it was listed before or baseYear has just
    // been set to it.
    year->SelectValue(current);
}

// Moves through the listed years only. From December it goes to January of the next year, but in
// December of the last listed year no branch applies and the month stays; January of the first
// year behaves the same going back.
void IPortTimerHoliday::StepMonth(int direction)
{
    int m = month->value();
    int index = year->value();
    if (direction > 0 && m < 11) {
        ++m;
    } else if (direction > 0 && index < ListedYears() - 1) {
        m = 0;
        ++index;
    } else if (direction < 0 && m > 0) {
        --m;
    } else if (direction < 0 && index > 0) {
        m = 11;
        --index;
    }
    month->value(m);
    year->value(index);
    // Setting a choice by value() does not run its callback, so the days are refreshed here.
    RefreshDays();
}

void IPortTimerHoliday::RefreshDays()
{
    const int m = month->value();
    const int y = year->GetSelectedValue();
    const int shownDays = GetDaysInMonth(y, m + 1);
    // Turns the weekday number into a column: weekday 1 gives (1 + 6) % 7 = 0, and weekday 0 gives
    // 6, the last column.
    int column = (GetWeekday(y, m + 1, 1) + 6) % 7;
    int row = 0;
    for (int d = 1; d <= 31; ++d) {
        Fl_Check_Button& box = *days[static_cast<std::size_t>(d - 1)];
        // The month index counts from 0 and the day from 1, and the year is an offset from
        // baseYear; the other callers follow the same convention.
        const std::size_t at = CalendarDayByte(y - baseYear, m, d);
        if (d > shownDays || at >= TableSize()) {
            box.hide();
            continue;
        }
        // A month of 31 days starting in column 6 needs six rows; the last is at 72 + 24 * 5 = 192
        // and, with a height of 18, still ends above the frame's edge at 216.
        box.position(10 + 50 * column, 72 + 24 * row);
        box.value((table[at] & CalendarDayBit(d)) != 0 ? 1 : 0);
        const int tip = HolidayTipText(y, m + 1, d);
        box.copy_tooltip(tip >= 0 ? LangText(tip).c_str() : nullptr);
        box.show();
        if (++column == 7) {
            column = 0;
            ++row;
        }
    }
    // The whole window is redrawn because boxes that moved or were hidden leave their old image
    // behind.
    redraw();
}

// Changes only the window's table. The box already shows the new state, so no refresh is needed.
void IPortTimerHoliday::ToggleDay(int day, bool on)
{
    const std::size_t at = CalendarDayByte(year->GetSelectedValue() - baseYear, month->value(), day);
    if (at >= TableSize())
        return;
    if (on)
        table[at] = static_cast<std::uint8_t>(table[at] | CalendarDayBit(day));
    else
        table[at] = static_cast<std::uint8_t>(table[at] & ~CalendarDayBit(day));
}

void IPortTimerHoliday::ClearDays()
{
    const int yearIndex = year->GetSelectedValue() - baseYear;
    // Cuts the count at the table's end, so a range that starts inside never writes past it, and
    // one that starts outside does nothing.
    const auto clear = [this](std::size_t from, std::size_t count) {
        if (from < TableSize())
            std::fill_n(table.begin() + static_cast<std::ptrdiff_t>(from), std::min(count, TableSize() - from), 0);
    };
    switch (scope->value()) {
    // A month takes 4 bytes, 32 bits for up to 31 days.
    case kScopeMonth: clear(CalendarDayByte(yearIndex, month->value(), 1), 4); break;
    case kScopeYear: clear(CalendarDayByte(yearIndex, 0, 1), kCalendarYearBytes); break;
    // Clearing everything also moves baseYear to the current year, so the year list may change.
    default: FillYears(false); break;
    }
    RefreshDays();
}

// Only sets bits: days already marked stay marked, and running it for a second region adds to the
// first.
void IPortTimerHoliday::AddPublicHolidays()
{
    const auto mask = static_cast<std::uint32_t>(regions->GetSelectedValue());
    const int shownYear = year->GetSelectedValue();
    int firstYear = shownYear;
    int lastYear = shownYear;
    int firstMonth = 0;
    int lastMonth = 11;
    if (scope->value() == kScopeMonth) {
        firstMonth = month->value();
        lastMonth = firstMonth;
    } else if (scope->value() == kScopeAll) {
        // Starts at the base year, not the shown one: from 2024 the loop runs to 2035.
        firstYear = baseYear;
        lastYear = baseYear + kHolidayYearsFilled - 1;
    }
    for (int y = firstYear; y <= lastYear; ++y) {
        // The list covers the whole year, so the month scope is applied by the test on m below.
        for (const HolidayDate& date : GetPublicHolidays(y, mask)) {
            const int m = date.month - 1;
            const std::size_t at = CalendarDayByte(y - baseYear, m, date.day);
            if (m >= firstMonth && m <= lastMonth && at < kHolidayTableSize)
                table[at] = static_cast<std::uint8_t>(table[at] | CalendarDayBit(date.day));
        }
    }
    RefreshDays();
}

// Returns true only if the block was changed; on any other result than 1 it is left untouched.
bool EditCalendarModal(CalendarMode mode, IPortExtendedBlockRecord& block)
{
    IPortTimerHoliday window(mode, block);
    RunModalLoop(window);
    if (window.result != 1)
        return false;
    // Has to be taken before SetCalendarBaseYear overwrites the old year in the block.
    const int moved = window.baseYear - CalendarBaseYear(block);
    const bool holidays = mode == CalendarMode::Holidays;
    std::uint8_t* own = block.bytes.data() + (holidays ? KeyBlockByte::kHolidayTable : KeyBlockByte::kSecondCalendar);
    std::uint8_t* other = block.bytes.data() + (holidays ? KeyBlockByte::kSecondCalendar : KeyBlockByte::kHolidayTable);
    // Both calendars share one base year, so the one not edited must shift with it to keep its
    // days in their years. If the base goes from 2022 to 2025, moved is 3; the edited table
    // already counts from the new base and is copied as it is.
    ShiftCalendarYears(other, holidays ? kSecondCalendarSize : kHolidayTableSize, moved);
    SetCalendarBaseYear(block, window.baseYear);
    std::memcpy(own, window.table.data(), window.TableSize());
    FILE_LOG->info("EditCalendar mode {}: stored, base year {} (moved {})", static_cast<int>(mode), window.baseYear, moved);
    return true;
}
