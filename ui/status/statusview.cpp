// statusview.cpp — the status window's fast work: the module's stored status values shown in its widgets.
#include <algorithm>

#include <fmt/format.h>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>

#include "buscommunication/scanrequests.h"
#include "common/rampcodes.h"
#include "database/allmoduledata.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "ui/kit/powerbutton.h"
#include "ui/status/statuswindow.h"

namespace {

// 49 is an index into FLTK's colour map. The two blues carry RGB in their upper three bytes and
// need a zero low byte: 0x044BFF00 is red 0x04, green 0x4B, blue 0xFF.
constexpr Fl_Color kStatusBackground = 49;
constexpr Fl_Color kStatusBlue = 0x044BFF00;
constexpr Fl_Color kStatusLightBlue = 0x02C0FF00;
constexpr std::uint8_t kPositionUnknownBit = 0x80;
constexpr double kSecondsPerHour = 3600.0;

// Redraws only when the colour really changes, because every refresh calls this for each lamp, key
// and relay. A button also gets the colour as its selection colour, otherwise it would flash
// another colour while pressed.
void PaintStatusWidget(Fl_Widget* widget, bool on, Fl_Color onColor = kStatusBlue)
{
    const Fl_Color color = on ? onColor : kStatusBackground;
    if (widget->color() != color) {
        widget->color(color);
        widget->redraw();
    }
    if (auto* button = dynamic_cast<Fl_Button*>(widget))
        button->selection_color(color);
}

// The std::string comparison looks at the contents, so a field whose text has not changed is not
// written again.
void ShowStatusText(KIVOutput* field, const std::string& text)
{
    if (text != field->value())
        field->value(text.c_str());
}

// Levels count in half percent and are capped at 200: 137 gives "68.5%", and both 200 and 255 give
// "100.0%".
std::string StatusPercent(std::uint8_t level)
{
    return fmt::format("{:.1f}%", std::min<int>(level, 200) * 0.5);
}

// Gives 0, 4 or 6. The hardware type rules first; only then does the firmware date decide, with
// the six-sum limit tested before the lamp limit so that a date reaching both gets 6.
int StatusSumCount(const ModuleIdentity& identity)
{
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    if (type == 4 || type == 6 || type == 9 || type == 10 || IsCouplerOrInterfaceType(type))
        return 0;
    const std::int32_t firmware = identity.GetFirmwareDate();
    return firmware >= kFirstWithSixSums ? 6 : firmware >= kFirstWithLamps ? 4 : 0;
}

// Couplers and interfaces have no outputs; every other module has at least two, however old its
// firmware. ShowOutputs uses the count as the bound for its rows.
int StatusOutputCount(const ModuleIdentity& identity)
{
    if (IsCouplerOrInterfaceType(identity.GetEffectiveHardwareType()))
        return 0;
    const std::int32_t firmware = identity.GetFirmwareDate();
    return firmware >= kFirstWithFourOutputs ? 4 : firmware >= kFirstWithThreeOutputs ? 3 : 2;
}

// Fl_Widget::active() reads the widget's own flag, not its parents'. A field can therefore be set
// here on its own and still be unusable while its section is inactive.
void SetStatusActive(Fl_Widget* widget, bool active)
{
    if (active && !widget->active())
        widget->activate();
    else if (!active && widget->active())
        widget->deactivate();
}

}  // namespace

std::string FormatRunTime(std::int64_t milliseconds)
{
    // Fractions of a second are cut off. A unit that is 0 is left out, even between others:
    // 3605999 ms is 3605 s and gives "1h5s", and 0 gives "0s".
    std::int64_t s = milliseconds / 1000;
    std::string text;
    const std::pair<std::int64_t, char> units[] = {{86400, 'd'}, {3600, 'h'}, {60, 'm'}};
    for (const auto& [size, letter] : units) {
        if (s / size > 0)
            text += fmt::format("{}{}", s / size, letter);
        s %= size;
    }
    return text + fmt::format("{}s", s);
}

void Status::RefreshView()
{
    // hide() ends in the deletion of this window, so nothing further is done with it once the
    // connection is gone.
    if (!QueryConnected()) {
        AskToHide();
        return;
    }
    // The identity decides how nearly all values are shown. Without it only the request goes out,
    // and a later refresh tries again.
    if (!requests_.LookUpIdentity()) {
        SendIdentityRequest(Segment(), Module(), 0);
        return;
    }
    // When the model has no values for this module, the widgets keep what they showed before.
    ModuleStatusValues values;
    if (GetModuleStatusValues(LiveModel(), Segment(), Module(), values))
        ShowValues(values, *requests_.Identity());
    redraw();
}

void Status::ShowValues(const ModuleStatusValues& values, const ModuleIdentity& identity)
{
    const std::int32_t firmware = identity.GetFirmwareDate();
    // A column is lit in the row whose number equals the LED's state, so at most one of its four
    // buttons is blue. Firmware before kFirstWithLampStates leaves the whole grid in the
    // background colour.
    for (std::size_t c = 0; c < leds.size(); ++c)
        for (std::size_t s = 0; s < 4; ++s)
            PaintStatusWidget(leds[c][s], firmware >= kFirstWithLampStates && values.lampStates[c] == s);
    const int sumCount = StatusSumCount(identity);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const bool shown = static_cast<int>(i) < sumCount;
        for (Fl_Widget* w : {static_cast<Fl_Widget*>(sums[i]), static_cast<Fl_Widget*>(sumLabels[i])})
            shown ? w->show() : w->hide();
        const std::uint8_t v = values.sumStates[i];
        // 50 and 200 paint the strong blue, 25 and 100 the light one, and any other value the
        // background.
        PaintStatusWidget(sums[i], v == 50 || v == 200 || v == 25 || v == 100, v == 50 || v == 200 ? kStatusBlue : kStatusLightBlue);
    }
    // Rows beyond the module's key tables become inactive but are still painted. Bit k stands for
    // key k + 1: 0x05 colours keys 1 and 3.
    const int tables = identity.GetKeyTableCount();
    for (std::size_t r = 0; r < keys.size(); ++r)
        for (std::size_t k = 0; k < 8; ++k) {
            SetStatusActive(keys[r][k], static_cast<int>(r) < tables);
            PaintStatusWidget(keys[r][k], (values.keyLockBits[r] >> k & 1) != 0);
        }
    ShowStatusText(runTime, FormatRunTime(values.runTimeMs));
    ShowOutputs(values, identity);
    ShowMotors(values, identity);
    ShowRelays(values);
    // The counter section is built inactive and only ShowCounters activates it, so it stays grey
    // for modules without counters.
    if (identity.HasStatusCounters())
        ShowCounters(values);
}

void Status::ShowOutputs(const ModuleStatusValues& values, const ModuleIdentity& identity)
{
    const int count = StatusOutputCount(identity);
    for (std::size_t r = 0; r < outputs.size(); ++r) {
        OutputRow& row = outputs[r];
        // Comes before the check for presence, so the power buttons of absent rows learn the
        // firmware too.
        row.power->SetFirmware(identity.GetFirmwareDate());
        const bool present = static_cast<int>(r) < count;
        for (Fl_Widget* w : {static_cast<Fl_Widget*>(row.label), static_cast<Fl_Widget*>(row.levelA),
                             static_cast<Fl_Widget*>(row.power)})
            SetStatusActive(w, present);
        // An absent row keeps its old texts, and the value arrays are not read for it.
        if (!present)
            continue;
        ShowStatusText(row.levelA, StatusPercent(values.levelA[r]));
        ShowStatusText(row.levelB, StatusPercent(values.levelB[r]));
        ShowStatusText(row.ramp, fmt::format("{:.1f}s", GetRampTimeSeconds(values.rampCode[r])));
        ShowStatusText(row.valueE, fmt::format("{}", values.valueE[r]));
        ShowStatusText(row.valueD, StatusPercent(values.valueD[r]));
        // The check mark is the lowest bit of the same byte that valueD shows as a percentage: 101
        // gives "50.5%" and a set mark.
        row.flag->value(values.valueD[r] & 1);
    }
}

void Status::ShowMotors(const ModuleStatusValues& values, const ModuleIdentity& identity)
{
    const PPortRecord& p = requests_.PPort();
    // Both value arrays hold two halves of four: entry at fills columns 1 and 3, entry 4 + at
    // fills columns 2 and 4. The top bit of the second position means there is no number to show,
    // so 0x32 gives "50%" and 0xB2 gives "---".
    const auto showRow = [&](std::size_t motor, std::size_t at) {
        const std::uint8_t target = values.motorPositions[4 + at];
        ShowStatusText(motorFields[motor][0], fmt::format("{}%", values.motorPositions[at]));
        ShowStatusText(motorFields[motor][1], (target & kPositionUnknownBit) ? std::string("---") : fmt::format("{}%", target));
        ShowStatusText(motorFields[motor][2], fmt::format("{:.2f}s", values.motorTimes[at]));
        ShowStatusText(motorFields[motor][3], fmt::format("{:.2f}s", values.motorTimes[4 + at]));
    };
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    if (p.relayPart != 0 && p.shutterMode1To4 != 0 && p.sensorKind == 0) {
        SetStatusActive(motorSections[0], true);
        showRow(0, 0);
        showRow(1, 1);
        // Motors 3 and 4 depend on their own mode. When it is 0 their section turns inactive and
        // their old texts stay.
        const bool second = p.shutterMode5To8 != 0;
        SetStatusActive(motorSections[1], second);
        if (second) {
            showRow(2, 2);
            showRow(3, 3);
        }
    } else if (type == 25 || type == 27 || type == 31) {
        SetStatusActive(motorSections[0], false);
        SetStatusActive(motorSections[1], true);
        // These types use just the first field of the fourth row. The section must be active for
        // that, so its other fields and the label of the third row are switched off one by one.
        for (std::size_t motor = 2; motor < 4; ++motor)
            for (std::size_t f = 0; f < 4; ++f)
                SetStatusActive(motorFields[motor][f], motor == 3 && f == 0);
        SetStatusActive(motorLabels[2], false);
        ShowStatusText(motorFields[3][0], fmt::format("{}%", values.motorPositions[3]));
    } else {
        SetStatusActive(motorSections[0], false);
        SetStatusActive(motorSections[1], false);
    }
}

void Status::ShowRelays(const ModuleStatusValues& values)
{
    const PPortRecord& p = requests_.PPort();
    // Without a relay part the buttons are not repainted, only greyed with their section. Byte 0
    // of relayStatus holds the relays and byte 2 the inputs, with bit k for number k + 1.
    SetStatusActive(relaySection, p.relayPart != 0);
    if (p.relayPart != 0)
        for (std::size_t k = 0; k < relays.size(); ++k)
            PaintStatusWidget(relays[k], (values.relayStatus[0] >> k & 1) != 0);
    SetStatusActive(relayInputSection, p.sensorPart != 0);
    if (p.sensorPart != 0)
        for (std::size_t k = 0; k < relayInputs.size(); ++k)
            PaintStatusWidget(relayInputs[k], (values.relayStatus[2] >> k & 1) != 0);
}

void Status::ShowCounters(const ModuleStatusValues& values)
{
    SetStatusActive(counterSection, true);
    // The number of values sets how many fields are written. The first two rows have only four
    // fields and null pointers behind them, so their arrays must not be longer than that. Seconds
    // become hours: 5400 gives 1.50.
    const auto showRow = [&](std::size_t row, std::span<const std::uint32_t> numbers) {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            SetInputDouble(counters[row][i], numbers[i] / kSecondsPerHour, 0.0, "%.2f");
    };
    showRow(0, values.countersA);
    showRow(1, values.countersB);
    showRow(2, values.blockA);
    showRow(3, values.blockB);
}
