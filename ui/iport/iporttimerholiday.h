// iporttimerholiday.h — the calendar window of a display key panel: the holiday table or the second calendar.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ui/iport/iporttimerinput.h"

class Fl_Button;
class Fl_Check_Button;
class KIVIndexChoice;

// A region whose public holidays "+" fills in, with its bits for GetPublicHolidays.
struct HolidayRegion {
    std::uint32_t mask;
    const char* name;   // the region's own name; null: the language text for all of them
};
// "All" first, then the regions one by one.
std::span<const HolidayRegion> HolidayRegions();

enum class CalendarMode { Holidays = 0, Second = 1 };

class IPortTimerHoliday : public IPortDialogWindow {
public:
    // Copies the base year and the mode's calendar out of the block; the clock decides the years shown.
    IPortTimerHoliday(CalendarMode mode, const IPortExtendedBlockRecord& block);

    // check: restart only when the current year is not listed (and show the current month); else restart.
    void FillYears(bool check);
    void StepMonth(int direction);
    void RefreshDays();
    void ToggleDay(int day, bool on);
    void ClearDays();
    void AddPublicHolidays();
    // The years listed: 11 for the holiday table, 2 for the second calendar.
    int ListedYears() const;
    // The bytes of the calendar this window edits.
    std::size_t TableSize() const;

    CalendarMode mode;
    int baseYear = 0;
    std::array<std::uint8_t, kHolidayTableSize> table{};

    Fl_Button* previous = nullptr;
    KIVIndexChoice* month = nullptr;
    KIVIndexChoice* year = nullptr;
    Fl_Button* next = nullptr;
    std::array<Fl_Check_Button*, 31> days{};
    Fl_Button* add = nullptr;
    KIVIndexChoice* scope = nullptr;
    KIVIndexChoice* regions = nullptr;
    Fl_Button* remove = nullptr;
};

// Shows the window on the block, waits until it closes and on OK writes the base year and the
// calendar back; the other calendar's years move with a moved base year, so no day changes its date.
bool EditCalendarModal(CalendarMode mode, IPortExtendedBlockRecord& block);
