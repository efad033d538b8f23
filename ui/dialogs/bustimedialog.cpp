// bustimedialog.cpp — the bus date and time dialog and the telegram it sends.
#include "protocol/commandcodes.h"
#include "ui/dialogs/bustimedialog.h"

#include <algorithm>
#include <ctime>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "buscommunication/requestqueue.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/ownsender.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivlabel.h"
#include "platform/localtime.h"
#include "protocol/commandframe.h"
#include "protocol/telegramframe.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/messageboxes.h"

namespace {

// Lets the user send the computer's local time, shifted by hours and minutes, as a telegram to the
// bus. SetBusTimeDialog keeps a small state struct on its stack, which the preview timer and the
// OK callback reach through a raw pointer. Both work out the moment afresh from the clock and the
// two spinners, so the telegram carries the time of the click and not the text last shown. The
// timer must be removed before that struct and its label go away.
constexpr std::uint8_t kTimeAllSegments = 3;
constexpr std::uint8_t kTimeGroup = 4;
constexpr std::uint8_t kTimeMarker = 0xBC;
constexpr double kPreviewSeconds = 1.0;
constexpr int kBusTimeMinWidth = 190;
constexpr int kTitleBarButtons = 110;

// localtime_r writes into the caller's own struct, so a conversion on another thread cannot
// overwrite the result.
std::tm LocalParts(std::int64_t t)
{
    const auto seconds = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

struct BusTimeDialog {
    Fl_Spinner* hours = nullptr;
    Fl_Spinner* minutes = nullptr;
    KIVLabel* preview = nullptr;

    std::int64_t Moment() const
    {
        // Hours and minutes carry their own signs and are simply added: -1 hour and 30 minutes
        // give (-60 + 30) * 60 = -1800 seconds. The 64-bit casts also drop any fraction from the
        // spinners' double values.
        const auto offset = (static_cast<std::int64_t>(hours->value()) * 60 + static_cast<std::int64_t>(minutes->value())) * 60;
        return CurrentCalendarTime() + offset;
    }
};

void ShowBusTimePreview(void* data)
{
    auto& dialog = *static_cast<BusTimeDialog*>(data);
    dialog.preview->copy_label(FormatBusTimePreview(dialog.Moment()).c_str());
    // A FLTK timeout fires once, so it is set again here. repeat_timeout counts from the time the
    // last one was due, which keeps the seconds from drifting.
    Fl::repeat_timeout(kPreviewSeconds, ShowBusTimePreview, data);
}

// A sent telegram closes the dialog; one the queue refuses is told and leaves it open.
void SendBusTime(Fl_Widget* widget, void* data)
{
    const auto& dialog = *static_cast<BusTimeDialog*>(data);
    const StoreResult result = GlobalRequestQueue().Append(BuildBusTimeTelegram(dialog.Moment()), 0xFFFF, 0, 0, 0);
    // A duplicate counts as success, so pressing OK when the queue reports the same telegram does
    // not raise a warning.
    if (result == StoreResult::Stored || result == StoreResult::Duplicate)
        widget->window()->hide();
    else
        ShowMessageBox(kWarningBox, LangText(Text::kBusTimeCouldNotBeSent));
}

// Wide enough for the title beside the window manager's buttons.
int BusTimeDialogWidth(const std::string& title)
{
    // fl_width measures with the current font, so the font has to be set first.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    // A title 60 pixels wide needs 170 and gets the minimum of 190; one of 120 pixels gets 230.
    return std::max(kBusTimeMinWidth, static_cast<int>(fl_width(title.c_str())) + kTitleBarButtons);
}

}  // namespace

Telegram BuildBusTimeTelegram(std::int64_t t)
{
    const std::tm parts = LocalParts(t);
    // Segment 3 is the own segment's id: then the frame carries no segment addressing.
    const bool ownIsThree = LiveModel().OwnSegment() == kTimeAllSegments;
    Telegram telegram;
    auto& b = telegram.bytes;
    b[0] = OwnBusId();
    // The two values differ only in bit 0x40, which is set when byte 3 names a segment.
    b[1] = ownIsThree ? 0x0E : 0x4E;
    b[3] = ownIsThree ? 0 : kTimeAllSegments;
    b[4] = kTimeGroup;
    b[5] = Command::kDateTime;
    b[6] = 0x02;
    b[7] = 0x00;
    b[8] = static_cast<std::uint8_t>(parts.tm_sec);
    b[9] = static_cast<std::uint8_t>(parts.tm_min);
    b[10] = static_cast<std::uint8_t>(parts.tm_hour);
    b[11] = static_cast<std::uint8_t>(parts.tm_mday);
    // tm_mon counts from 0, so October, stored as 9, is sent as 10.
    b[12] = static_cast<std::uint8_t>(parts.tm_mon + 1);
    // Only the years since 2000 are sent: 2025 is stored as 125 and becomes 25.
    b[13] = static_cast<std::uint8_t>(parts.tm_year + 1900 - 2000);
    // The C library counts Sunday as 0; the telegram has Monday as 1 to Sunday as 7.
    b[14] = static_cast<std::uint8_t>(parts.tm_wday == 0 ? 7 : parts.tm_wday);
    b[15] = kTimeMarker;
    // Bytes 16..19 stay zero: a stale buffer would otherwise reach the bus.
    FinaliseTelegram(telegram);
    return telegram;
}

std::string FormatBusTimePreview(std::int64_t t)
{
    const std::tm p = LocalParts(t);
    // Leading zeros keep the width constant while the preview runs, as in "05.03.2024 09:07:00".
    return PrintfText("%02d.%02d.%4d %02d:%02d:%02d", p.tm_mday, p.tm_mon + 1, p.tm_year + 1900, p.tm_hour, p.tm_min,
                      p.tm_sec);
}

void SetBusTimeDialog()
{
    ClosePopupMenus();
    // Lives on the stack for the whole modal loop; the callbacks below keep its address.
    BusTimeDialog dialog;
    const std::string title = LangText(Text::kSetBusTime);
    const int width = BusTimeDialogWidth(title);
    auto* window = new Fl_Window(width, 176);
    window->copy_label(title.c_str());
    AddDialogTopBar(window->w());
    auto* frame = new Fl_Box(FL_ENGRAVED_FRAME, 10, 24, width - 20, 64, nullptr);
    frame->copy_label(LangText(Text::kOffset).c_str());
    frame->align(FL_ALIGN_TOP_LEFT);
    // Builds one offset field that starts at 0 and runs evenly in both directions, so the time can
    // be moved back as well as forward.
    const auto spinner = [](int y, int limit, int text) {
        auto* field = new Fl_Spinner(90, y, 40, 18);
        field->copy_label(LangText(text).c_str());
        field->type(FL_INT_INPUT);
        field->range(-limit, limit);
        field->step(1);
        field->value(0);
        // Enter belongs to the OK button: the field takes every change at once instead of
        // keeping the key for itself.
        field->child(0)->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
        return field;
    };
    dialog.hours = spinner(32, 23, Text::kHours);
    dialog.minutes = spinner(64, 59, Text::kMinutes);
    // The text is a placeholder, shown until the timer first fires after one second.
    dialog.preview = new KIVLabel(20, 112, width - 30, 18, "06.11.2023 11:47:12");
    dialog.preview->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new KIV_Button_shortcut(10, 144, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(SendBusTime, &dialog);
    auto* esc = new Fl_Button(width - 90, 144, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(HideWindowCallback);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    Fl::add_timeout(kPreviewSeconds, ShowBusTimePreview, &dialog);
    RunModalLoop(*window);
    // Has to come before the window is deleted and this function returns; a later tick would write
    // to a label and a struct that no longer exist.
    Fl::remove_timeout(ShowBusTimePreview, &dialog);
    // FLTK puts the deletion off until its event loop can do it without harm, and the child
    // widgets go with the window.
    Fl::delete_widget(window);
}
