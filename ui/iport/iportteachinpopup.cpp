// iportteachinpopup.cpp — the window that guides a radio teach-in while the gateway waits for a device.
#include <algorithm>
#include <iterator>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivchoice.h"
#include "ui/iport/iporttexts.h"
#include "ui/kit/callbackindex.h"
#include "ui/iport/moduleiportdevice.h"

namespace {

// Builds the modal popup for a teach-in step and takes it down again. BuildTeachInPopup picks
// texts, buttons and height by kind and keeps the window in teachInPopup_. The device travels as
// the window's user data, from which the button callbacks fetch it; a button then either closes
// the popup or hands a follow-up kind to StartTeachIn.
constexpr int kTeachInPopupWidth = 500;
constexpr int kTeachInPopupHeight = 112;

// The kinds that have a popup, and what it tells the user first.
struct TeachInPopupKind {
    int kind;
    int messageText;
};
// A kind without a row here gets no popup. That holds for 6, 7 and 8, the kinds the follow-up
// buttons send.
constexpr TeachInPopupKind kTeachInPopupKinds[] = {{3, Text::kPressKeyOnDevice}, {4, Text::kTeachInFinished}, {5, Text::kTeachInRunning}, {9, Text::kNoDeviceAnswered}};

// Works only for widgets inside the popup: window() gives the enclosing window, and a top-level
// window has none. The close callback therefore takes the device from its data argument.
ModuleIPortDevice& TeachInPopupOwner(Fl_Widget* widget)
{
    return *static_cast<ModuleIPortDevice*>(widget->window()->user_data());
}

void cb_teachInEscape(Fl_Widget* widget, void*) { TeachInPopupOwner(widget).CloseTeachInPopup(); }

// The window's close box ends the popup as its Cancel button does.
void cb_teachInWindowClosed(Fl_Widget*, void* view) { static_cast<ModuleIPortDevice*>(view)->CloseTeachInPopup(); }

void cb_teachInFollowUp(Fl_Widget* widget, void* kind)
{
    TeachInPopupOwner(widget).StartTeachIn(DataAsIndex(kind), false);
}

Fl_Box* TeachInPopupText(int x, int y, int h, int text)
{
    auto* label = new Fl_Box(x, y, 480, h);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    // copy_label keeps its own copy, so the text from LangText need not outlive this call.
    label->copy_label(LangText(text).c_str());
    return label;
}

void TeachInFollowUpButton(int y, int text, int kind)
{
    auto* button = new Fl_Button(150, y, 200, 18);
    button->copy_label(LangText(text).c_str());
    button->callback(cb_teachInFollowUp, IndexAsData(kind));
}

}  // namespace

void ModuleIPortDevice::BuildTeachInPopup(int kind)
{
    const auto* shown = std::ranges::find(kTeachInPopupKinds, kind, &TeachInPopupKind::kind);
    if (shown == std::end(kTeachInPopupKinds))
        return;
    const int message = shown->messageText;
    Fl_Group* before = Fl_Group::current();
    // With no current group the popup becomes a top-level window instead of a child of whatever
    // group is open; the old group is restored after end().
    Fl_Group::current(nullptr);
    auto* popup = new Fl_Window(kTeachInPopupWidth, kTeachInPopupHeight);
    popup->copy_label(LangText(Text::kTeachInPopupTitle).c_str());
    // This also stores the device as the window's user data, which TeachInPopupOwner relies on.
    popup->callback(cb_teachInWindowClosed, this);
    AddDialogTopBar(kTeachInPopupWidth);
    TeachInPopupText(10, 16, 18, Text::kGatewayWaitsForRadioDevice);
    auto* escape = new Fl_Button(430, 16, 50, 18);
    escape->copy_label(LangText(Text::kCancel).c_str());
    escape->callback(cb_teachInEscape);
    int height = kTeachInPopupHeight;
    if (kind == 5) {
        TeachInPopupText(10, 48, 34, message);
        TeachInPopupText(10, 96, 34, Text::kOperateDeviceNow);
        TeachInFollowUpButton(144, Text::kStop_2263, 7);
        TeachInPopupText(10, 192, 34, Text::kDeviceFound);
        TeachInFollowUpButton(240, Text::kAccept_2264, 8);
        height = 272;
    } else if (kind == 9) {
        TeachInPopupText(10, 48, 48, message);
        TeachInFollowUpButton(112, Text::kRetry, 6);
        height = 144;
    } else {
        TeachInPopupText(10, 48, 34, message);
    }
    popup->end();
    Fl_Group::current(before);
    // The window opens above the teach-in choice; a taller one grows upwards.
    const Fl_Window* holder = radio.teachInKind->window();
    const int screenX = holder != nullptr ? holder->x_root() + radio.teachInKind->x() : 0;
    // The choice's top edge becomes the popup's bottom edge: at 500, a kind 5 popup of height 272
    // starts at 228. Without a holder the popup opens at 0, 0.
    const int screenY = holder != nullptr ? holder->y_root() + radio.teachInKind->y() : height;
    popup->resize(screenX, screenY - height, kTeachInPopupWidth, height);
    popup->set_modal();
    popup->show();
    teachInPopup_ = popup;
}

void ModuleIPortDevice::CloseTeachInPopup()
{
    if (teachInPopup_ == nullptr)
        return;
    if (teachInPopup_->shown())
        teachInPopup_->hide();
    // The call can come from one of the popup's own buttons, so the deletion is left to FLTK's
    // event loop; deleting at once would free the button during its callback.
    Fl::delete_widget(teachInPopup_);
    teachInPopup_ = nullptr;
}
