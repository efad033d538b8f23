// moduletimer.cpp — the timer view (kind 18): the running flag, the key the timer presses and its period.
#include "ui/views/moduletimer.h"

#include <algorithm>
#include <charconv>

#include <FL/Fl_Check_Button.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr std::int64_t kMsPerHour = 3'600'000;
constexpr std::int64_t kMsPerMinute = 60'000;

// The view's own marker on a field's callback: every change of the text is an edit.
void* const kTimerAlwaysChanged = reinterpret_cast<void*>(1);

// The view points into the caller's string, so that string has to outlive it. Spaces alone are
// skipped, not tabs, and a blank or empty text gives an empty view.
std::string_view SkipLeadingBlanks(const std::string& text)
{
    std::string_view rest(text);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return rest;
}

// Reads as far as the number goes: "12abc" gives 12 and "-5" gives -5. With no digit at the start
// std::from_chars leaves value untouched, so an empty field counts as 0.
std::int64_t LeadingWholeNumber(const std::string& text)
{
    const std::string_view rest = SkipLeadingBlanks(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // std::from_chars does not write value on overflow, so without this branch a huge number would
    // read as 0. The sign has to come from the text, and front() is valid because overflow needs
    // at least one digit.
    if (error == std::errc::result_out_of_range)
        return rest.front() == '-' ? -kLongestTimerPeriodMs : kLongestTimerPeriodMs;
    return value;
}

// Seconds with up to three decimals as whole milliseconds, counted in decimal digits, so
// "2.3" is 2300 and never a binary 2299.99...
std::int64_t LeadingSecondsAsMs(const std::string& text)
{
    std::string_view rest = SkipLeadingBlanks(text);
    // The sign is kept apart from the digits, so "-0.5" still comes out as -500 although its whole
    // part is 0.
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative)
        rest.remove_prefix(1);
    std::int64_t ms = 0;
    std::size_t at = 0;
    // Here ms still counts whole seconds. The cap in each step keeps a long row of digits from
    // overflowing, and even the capped value times 1000 fits 64 bits.
    for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at)
        ms = std::min<std::int64_t>(ms * 10 + (rest[at] - '0'), kLongestTimerPeriodMs);
    ms *= 1000;
    if (at < rest.size() && rest[at] == '.') {
        // The unit runs 100, 10, 1 and then 0, which ends the loop after three decimals. "2.3456"
        // becomes 2000 + 300 + 40 + 5 = 2345; later digits are dropped, not rounded.
        std::int64_t unit = 100;
        for (++at; at < rest.size() && rest[at] >= '0' && rest[at] <= '9' && unit > 0; ++at, unit /= 10)
            ms += (rest[at] - '0') * unit;
    }
    return negative ? -ms : ms;
}

KIVInput* AddTimerField(int x, int y, int labelX, int labelWidth, int text)
{
    auto* field = new KIVInput(x, y, 40, 18, labelX, labelWidth, LangText(text).c_str());
    // With FL_WHEN_CHANGED the callback comes with each edit of the text, not just when the field
    // loses the focus, so the view counts as changed while the user is still typing.
    field->when(FL_WHEN_CHANGED);
    field->callback(PoolGroupChangedCallback, kTimerAlwaysChanged);
    return field;
}

KIVLabel* AddTimerLimit(int x, int y, int text)
{
    auto* label = new KIVLabel(x, y, 220, 18, nullptr);
    // copy_label gives the widget its own copy, so the language text need not outlive this call.
    label->copy_label(LangText(text).c_str());
    label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    return label;
}

}  // namespace

std::int64_t TimerPeriodFromFields(const std::string& hoursText, const std::string& minutesText,
                                   const std::string& secondsText)
{
    // The bounds keep the products small, yet a single part at its bound is still far beyond the
    // longest period: 1000 hours are 3,600,000,000 ms. "1", "48" and "20" give (60 + 48) * 60,000
    // + 20,000 = 6,500,000. A negative part is subtracted, and the sum stays unclamped so that
    // CheckPlausibility can see a wrong period.
    const std::int64_t hoursValue = std::clamp<std::int64_t>(LeadingWholeNumber(hoursText), -1000, 1000);
    const std::int64_t minutesValue = std::clamp<std::int64_t>(LeadingWholeNumber(minutesText), -100000, 100000);
    return (hoursValue * 60 + minutesValue) * kMsPerMinute + LeadingSecondsAsMs(secondsText);
}

// Wide enough for the frame's three store buttons side by side in either language.
ModuleTimer::ModuleTimer() : PoolGroup(0, 4, 420, 188)
{
    kind = kTimerViewKind;
    title = LangText(Text::kTimer);
    const int left = x();
    const int top = y();
    running = new Fl_Check_Button(left + 10, top + 16, 120, 18);
    running->copy_label(LangText(Text::kTimerRuns).c_str());
    running->callback(ViewCallback<ModuleTimer, &ModuleTimer::RunningToggled>);
    tableChoice = new KIVChoice(left + 115, top + 48, 40, 18, left + 7, 105, LangText(Text::kKeyTable).c_str());
    tableChoice->callback(ViewCallback<ModuleTimer, &ModuleTimer::KeyChosen>);
    keyChoice = new KIVChoice(left + 240, top + 48, 40, 18, left + 177, 60, LangText(Text::kPanelKey).c_str());
    FillKeyChoice(*keyChoice, 8);
    keyChoice->callback(ViewCallback<ModuleTimer, &ModuleTimer::KeyChosen>);
    caption = new KIVOutput(left + 80, top + 80, 300, 18, left + 10, 70, LangText(Text::kShort).c_str());
    caption->SetClickCallback(ViewCallback<ModuleTimer, &ModuleTimer::OpenChosenKey>, nullptr);
    caption->color(FL_WHITE);
    hours = AddTimerField(left + 80, top + 112, left + 10, 70, Text::kHours);
    minutes = AddTimerField(left + 210, top + 112, left + 150, 60, Text::kMinutes);
    seconds = AddTimerField(left + 340, top + 112, left + 262, 78, Text::kSeconds);
    KIVLabel* shortest = AddTimerLimit(left + 80, top + 144, Text::kMin03S);
    KIVLabel* longest = AddTimerLimit(left + 80, top + 160, Text::kMax1H48Min20);
    // ShowRunning walks this list. The check box itself is left out, as it must stay usable to
    // switch the timer on again.
    switched_ = {tableChoice, keyChoice, caption, hours, minutes, seconds, shortest, longest};
    // One table is a placeholder until Load knows the module's count and fills the choice anew.
    // Entry 0 is the blank one in both choices.
    FillKeyTableChoice(*tableChoice, 1);
    tableChoice->value(0);
    keyChoice->value(0);
    tableChoice->deactivate();
    keyChoice->deactivate();
    // Closes the group, so that widgets created later do not become children of this view. The
    // bindings come last because they take the widget pointers set above.
    end();
    BindFields();
}

void ModuleTimer::BindFields()
{
    BindCheck(fields_, running, [](auto& record) -> auto& { return record.enabled; });
    fields_.Bind<KIVChoice>(
        tableChoice,
        [](KIVChoice& choice, const TimerRecord& r) {
            // Entry 0 is blank, so table n is entry n + 1, and size() - 1 leaves out the menu's
            // closing item. With three tables there are four entries: keyTable 2 shows entry 3,
            // while 0xFF would be entry 256 and shows blank. Storing the blank entry gives -1,
            // which becomes 0xFF.
            choice.value(r.enabled != 0 && r.keyTable + 1 < choice.size() - 1 ? r.keyTable + 1 : 0);
        },
        [](const KIVChoice& choice, TimerRecord& r) { r.keyTable = static_cast<std::uint8_t>(choice.value() - 1); });
    // The record counts keys from 0 and the choice from 1 after its blank: key 7 shows entry 8,
    // and a key of 8 or more shows blank.
    fields_.Bind<KIVChoice>(
        keyChoice,
        [](KIVChoice& choice, const TimerRecord& r) { choice.value(r.enabled != 0 && r.key < 8 ? r.key + 1 : 0); },
        [](const KIVChoice& choice, TimerRecord& r) { r.key = static_cast<std::uint8_t>(choice.value() - 1); });
    // The three period fields read and show the period together.
    fields_.Bind<KIVInput>(
        seconds, [this](KIVInput&, const TimerRecord& r) { ShowPeriod(r.timeMs); },
        [this](const KIVInput&, TimerRecord& r) { r.timeMs = static_cast<std::uint32_t>(ReadTime()); });
}

void ModuleTimer::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kTimer);
    AllModuleData& model = LiveModel();
    // Stands when the module is not found, so the choice still offers one table.
    int tables = 1;
    {
        // The lock covers the whole use of the module pointer and ends with this block, before
        // GetTimer is called on the model.
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(segment, module))
            tables = data->GetIdentity()->GetBaseKeyTableCount();
    }
    // The timer may come from another address than the view's own, depending on the mode, while
    // the table count above belongs to the module being edited.
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    TimerRecord record;
    GetTimer(model, source.segment, source.module, record);
    // Has to come before the bindings load, because the table binding checks the stored table
    // against the number of entries.
    FillKeyTableChoice(*tableChoice, tables);
    fields_.Load(record);
    // Setting a check box from code does not run its callback in FLTK, so the dependent widgets
    // are switched here by hand.
    ShowRunning();
    SetChanged(false);
    ShowChosenKeyCaption();
    redraw();
}

void ModuleTimer::ShowPeriod(std::uint32_t periodMs)
{
    // 6,500,000 ms leave 2,900,000 after one hour, which is 48 minutes and 20,000 ms, shown as
    // "1", "48" and "20.0".
    const std::int64_t within = periodMs % kMsPerHour;
    const std::int64_t wholeMinutes = within / kMsPerMinute;
    hours->value(std::to_string(periodMs / kMsPerHour).c_str());
    minutes->value(std::to_string(wholeMinutes).c_str());
    seconds->value(fmt::format("{:2.1f}", static_cast<double>(within - wholeMinutes * kMsPerMinute) / 1000.0).c_str());
}

void ModuleTimer::ShowRunning()
{
    // Deactivating does not clear a field, so what was typed is there again when the user switches
    // the timer back on.
    for (Fl_Widget* widget : switched_) {
        if (running->value() != 0)
            widget->activate();
        else
            widget->deactivate();
    }
}

void ModuleTimer::RunningToggled()
{
    ShowRunning();
    SetChanged(true);
}

void ModuleTimer::KeyChosen()
{
    SetChanged(true);
    ShowChosenKeyCaption();
}

void ModuleTimer::ShowChosenKeyCaption()
{
    // Taking 1 off turns the entries into numbers from 0; a blank choice is passed on as -1.
    ShowElementCaption(tableChoice->value() - 1, keyChoice->value() - 1, *caption);
    caption->redraw();
}

void ModuleTimer::OpenChosenKey()
{
    OpenViewModuleKey(*this, tableChoice->value() - 1, keyChoice->value() - 1);
}

std::int32_t ModuleTimer::ReadTime()
{
    const std::int64_t period = TimerPeriodFromFields(hours->value(), minutes->value(), seconds->value());
    // The clamp counts for a clipboard save, which skips the check: 100 ms becomes 300 there. It
    // also makes the cast to 32 bits lossless.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, kShortestTimerPeriodMs, kLongestTimerPeriodMs));
}

bool ModuleTimer::CheckPlausibility()
{
    // A timer that is switched off passes whatever its fields hold. Otherwise the key is checked
    // before the period, and the first problem ends the check with one message.
    if (running->value() == 0)
        return true;
    // Covers the blank entry 0 as well as -1, a choice with nothing selected.
    if (tableChoice->value() <= 0 || keyChoice->value() <= 0) {
        ShowMessageBox(kErrorBox, LangText(Text::kTimerRunsWithoutKeyChooseKey));
        return false;
    }
    // Uses the unclamped period on purpose; ReadTime would pull a wrong one into range and hide
    // it.
    const std::int64_t period = TimerPeriodFromFields(hours->value(), minutes->value(), seconds->value());
    if (period < kShortestTimerPeriodMs || period > kLongestTimerPeriodMs) {
        // The view shows the shortest and longest period beside the fields.
        ShowMessageBox(kErrorBox, LangText(Text::kValueLiesOutsideRange));
        return false;
    }
    return true;
}

void ModuleTimer::SaveContent(bool toClipboard)
{
    // The quick save skips the frame's check: a running timer without its key or with a period
    // out of range is refused here too, and the view keeps what was typed.
    if (!toClipboard && !CheckPlausibility())
        return;
    TimerRecord record;
    // The bindings fill the record from the widgets. When the timer is off or lacks its key, the
    // defaults then replace the whole record, so no key or period goes along with it.
    fields_.Store(record);
    // A timer without its key does not run.
    if (record.enabled == 0 || tableChoice->value() <= 0 || keyChoice->value() <= 0)
        record = TimerRecord{};
    ViewStore store(*this, toClipboard);
    store.Put(record, GetTimer, SetTimer);
    store.Finish();
}

PoolGroup* MakeModuleTimer() { return new ModuleTimer(); }
