// iporttimerinput.cpp — the switching-time window: hour, minute, two calendar choices and weekdays for four times.
#include "ui/iport/iporttimerinput.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/iport/iporttexts.h"

namespace {

// Runs the window in which a user edits the switching times of one key event. The constructor
// decodes the times from the extended block into rows of widgets, and StoreRows encodes the rows
// back. In between, the widgets hold the sole copy of the edits, and EditSwitchingTimesModal calls
// StoreRows after OK alone, so a cancelled window leaves the block as it was. Empty hour and
// minute fields stand for no time, and an unselected choice stands for the stored value 3.
constexpr int kEventNameTexts[kKeyBlockEvents] = {Text::kShort, Text::kPressed, Text::kReleased};
constexpr std::size_t kTimerTitleMax = 79;
constexpr int kTimerWidth = 550;
constexpr int kTimerHeight = 304;
constexpr int kSwitchingRowHeight = 64;

// The number in a time field, or -1 when it holds none or one beyond its range.
int SwitchingFieldValue(const KIVInput& field, int highest)
{
    // strtol must use up the whole text, so an empty field and "12x" both give -1. A number too
    // long for a long comes back as its largest value and fails the range check.
    const char* text = field.value();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > highest)
        return -1;
    return static_cast<int>(value);
}

// A time field left with something that is no hour or minute is emptied.
void cb_timerFieldLeft(Fl_Widget* widget, void* highest)
{
    auto* field = static_cast<KIVInput*>(widget);
    // An empty field is left alone because it means no time. With a highest value of 23, "24" is
    // emptied and "7" stays as typed.
    if (field->size() > 0 && SwitchingFieldValue(*field, static_cast<int>(reinterpret_cast<std::intptr_t>(highest))) < 0)
        field->value("");
}

KIVInput* SwitchingTimeField(int x, int y, int labelX, int labelWidth, const std::string& label, int highest)
{
    auto* field = new KIVInput(x, y, 30, 18, labelX, labelWidth, nullptr);
    field->copy_label(label.c_str());
    field->numeric = true;
    field->copy_tooltip(fmt::format("0 - {}", highest).c_str());
    field->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    // The limit travels as an integer inside the user-data pointer, which is not dereferenced;
    // cb_timerFieldLeft casts it back.
    field->callback(cb_timerFieldLeft, reinterpret_cast<void*>(static_cast<std::intptr_t>(highest)));
    return field;
}

KIVIndexChoice* SwitchingChoice(int y, Text::TextRange texts, int selected)
{
    auto* choice = new KIVIndexChoice(370, y, 170, 20);
    for (int i = 0; i < texts.count; ++i)
        choice->AddItem(i, LangText(texts[i]));
    // Stored values 0 to 2 select an entry; 3 selects nothing, and SwitchingChoiceIndex turns that
    // back into 3 when the row is stored.
    choice->value(selected < 3 ? selected : -1);
    return choice;
}

int SwitchingChoiceIndex(const KIVIndexChoice& choice)
{
    return choice.value() >= 0 ? choice.value() : 3;   // an unselected choice counts as the fourth value
}

}  // namespace

void cb_iportDialogButton(Fl_Widget* widget, void* result)
{
    if (auto* window = dynamic_cast<IPortDialogWindow*>(widget->window())) {
        // The result is set before hiding, since the caller reads it once the window is closed.
        // Closing in another way leaves it at 0, the same as ESC.
        window->result = static_cast<int>(reinterpret_cast<std::intptr_t>(result));
        window->hide();
    }
}

void AddIPortDialogButtons(int x, int y)
{
    // FLTK adds new widgets to the group being built, so this must run before the window's end().
    auto* ok = new KIV_Button_shortcut(x, y, 60, 22, "OK");
    MakeOkButton(*ok);
    ok->callback(cb_iportDialogButton, reinterpret_cast<void*>(std::intptr_t{1}));
    auto* esc = new KIV_Button_shortcut(x + 70, y, 80, 22);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(cb_iportDialogButton, nullptr);
}

std::string ShortDayName(int day)
{
    const std::string name = LangText(Text::kWeekdays[day]);
    std::size_t end = 0;
    for (int characters = 0; characters < 2 && end < name.size(); ++characters) {
        ++end;
        // Skips UTF-8 continuation bytes, which have the form 10xxxxxx, so a letter is not cut in
        // half. One plain letter followed by a two-byte letter gives three bytes.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    return name.substr(0, end);
}

IPortTimerInput::IPortTimerInput(int tableIndex, int key, int event, const IPortExtendedBlockRecord& block)
    : IPortDialogWindow(kTimerWidth, kTimerHeight)
{
    const std::string head = FormatLangText(Text::kTableKey, static_cast<char>('A' + tableIndex), key + 1);
    // The event name is appended after the cut, so a long translation of the key text cannot push
    // it out of the title.
    copy_label((head.substr(0, kTimerTitleMax) + LangText(kEventNameTexts[event])).c_str());
    AddDialogTopBar(kTimerWidth);
    for (int i = 0; i < kTimesPerEvent; ++i) {
        TimerRowWidgets& row = rows[static_cast<std::size_t>(i)];
        const SwitchingTime time = ReadSwitchingTime(block, key, event, i);
        auto* group = new Fl_Group(5, 8 + kSwitchingRowHeight * i, 540, kSwitchingRowHeight);
        group->box(FL_ENGRAVED_FRAME);
        const int y = 16 + kSwitchingRowHeight * i;
        row.hour = SwitchingTimeField(210, y, 120, 85, FormatLangText(Text::kTimeRow, i + 1), 23);
        row.minute = SwitchingTimeField(260, y, 245, 12, ":", 59);
        // Minute 450 shows as 07 and 30. Without a time both fields stay empty, which StoreRows
        // reads back as no time.
        if (time.minuteOfDay != kNoSwitchingTime) {
            row.hour->value(fmt::format("{:02d}", time.minuteOfDay / 60).c_str());
            row.minute->value(fmt::format("{:02d}", time.minuteOfDay % 60).c_str());
        }
        row.first = SwitchingChoice(y, Text::kHolidayChoices, time.firstChoice);
        row.second = SwitchingChoice(y + 24, Text::kCalendar2Choices, time.secondChoice);
        for (int j = 0; j < 7; ++j) {
            auto* day = new Fl_Check_Button(10 + 50 * j, y + 24, 46, 18);
            day->copy_label(ShortDayName(j).c_str());
            day->copy_tooltip(LangText(Text::kWeekdays[j]).c_str());
            // Bit 0 is Monday, so a days value of 5 checks Monday and Wednesday.
            day->value((time.days >> j & 1) != 0 ? 1 : 0);
            row.days[static_cast<std::size_t>(j)] = day;
        }
        group->end();
    }
    AddIPortDialogButtons(220, 272);
    end();
    PlaceDialog(*this, DialogPlace::OnWorkArea);
    set_modal();
}

void IPortTimerInput::StoreRows(int key, int event, IPortExtendedBlockRecord& block) const
{
    for (int i = 0; i < kTimesPerEvent; ++i) {
        const TimerRowWidgets& row = rows[static_cast<std::size_t>(i)];
        SwitchingTime time;
        // A stored time beyond the day shows an hour of 24 or more and stays; what the eleven
        // minute bits cannot hold is no time, so it never spills into the choices.
        const int hour = SwitchingFieldValue(*row.hour, kNoSwitchingTime / 60);
        const int minute = SwitchingFieldValue(*row.minute, 59);
        // One empty or unreadable field makes the whole row no time. Hour 7 and minute 30 give
        // 450.
        time.minuteOfDay = hour < 0 || minute < 0 ? kNoSwitchingTime : std::min(hour * 60 + minute, kNoSwitchingTime);
        time.firstChoice = SwitchingChoiceIndex(*row.first);
        time.secondChoice = SwitchingChoiceIndex(*row.second);
        for (int j = 0; j < 7; ++j)
            if (row.days[static_cast<std::size_t>(j)]->value() != 0)
                time.days = static_cast<std::uint8_t>(time.days | 1 << j);
        WriteSwitchingTime(block, key, event, i, time);
    }
}

bool EditSwitchingTimesModal(int tableIndex, int key, int event, IPortExtendedBlockRecord& block)
{
    IPortTimerInput window(tableIndex, key, event, block);
    RunModalLoop(window);
    if (window.result != 1)
        return false;
    window.StoreRows(key, event, block);
    FILE_LOG->info("EditSwitchingTimes key {} event {}: stored", key + 1, event);
    return true;
}
