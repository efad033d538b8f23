// moduleoutsetdali.cpp — the DALI settings dialog: each button or test choice sends its DALI commands at once.
#include "ui/views/moduleoutsetdali.h"

#include <cstdlib>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>

#include "buscommunication/iportbuilders.h"
#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/kit/identifyblink.h"
#include "ui/kit/messageboxes.h"
#include "ui/views/viewstexts.h"

namespace {

// Device and group numbers are typed and range-checked as 1 to 64 and 1 to 16, then sent one
// lower, as 0 to 63 and 0 to 15.
constexpr int kDaliAddresses = 64;
constexpr int kDaliGroups = 16;
// Stands in place of a zero-based number when a command is meant for all devices.
constexpr int kDaliBroadcast = -1;

// The order must match the entries given to addressAction in the constructor, because the handlers
// compare the choice's index with these values.
enum DaliAddressAction { kAssignAddress, kDeleteAddress, kDeleteGroupAddresses, kResetAllAddresses };
enum DaliTestAction { kDaliTestNone, kDaliTestOff, kDaliTestOn, kDaliTestBlink };

// window() gives the nearest enclosing window, so the cast holds as long as the controls sit in
// the dialog itself and not in a nested window.
ModuleOutSetDali* DaliDialogOf(Fl_Widget* widget)
{
    return static_cast<ModuleOutSetDali*>(widget->window());
}

Fl_Box* AddDaliFrame(int y, int h, const std::string& label)
{
    auto* frame = new Fl_Box(FL_ENGRAVED_FRAME, 5, y, 410, h, nullptr);
    frame->copy_label(label.c_str());
    frame->align(FL_ALIGN_TOP_LEFT);
    return frame;
}

// The first entry is preselected, so the handlers find a valid index even when the user has
// touched nothing. FLTK reads a slash in an added entry as a submenu, which would shift the
// indexes the handlers rely on.
Fl_Choice* AddDaliChoice(int x, int y, int w, std::initializer_list<std::string> entries)
{
    auto* choice = new Fl_Choice(x, y, w, 20);
    for (const std::string& entry : entries)
        choice->add(entry.c_str());
    choice->value(0);
    return choice;
}

KIVInput* AddDaliNumber(int x, int y, const char* tip)
{
    auto* field = new KIVInput(x, y, 30, 20);
    // 1 lies within every range the dialog checks, so sending without typing passes
    // DaliNumberInRange.
    field->value("1");
    field->numeric = true;
    field->maxChars = 2;
    field->copy_tooltip(tip);
    return field;
}

Fl_Button* AddDaliSendButton(int y, Fl_Callback* callback)
{
    auto* button = new Fl_Button(300, y, 100, 20);
    button->copy_label(LangText(Text::kDaliSend).c_str());
    button->callback(callback);
    return button;
}

// The field's number; -1 when it is empty.
int DaliNumber(const KIVInput& field)
{
    const char* text = field.value();
    // atoi yields 0 for text without digits. DaliNumberInRange rejects that 0 as it rejects the -1
    // of an empty field, while OnFadeButton treats the two differently.
    return text[0] == '\0' ? -1 : std::atoi(text);
}

// True when n is a device's number (1..64) or, for groups, a group's (1..16); else the user is told.
bool DaliNumberInRange(int n, bool group)
{
    if (n >= 1 && n <= (group ? kDaliGroups : kDaliAddresses))
        return true;
    ShowMessageBox(kErrorBox, LangText(group ? Text::kGroup1To16 : Text::kNumber1To64));
    return false;
}

void cb_daliAddressKind(Fl_Widget* w, void*) { DaliDialogOf(w)->OnShortAddressKind(); }
void cb_daliGroupTargetKind(Fl_Widget* w, void*) { DaliDialogOf(w)->OnGroupTargetKind(); }
void cb_daliAddressButton(Fl_Widget* w, void*) { DaliDialogOf(w)->OnShortAddressButton(); }
void cb_daliGroupButton(Fl_Widget* w, void*) { DaliDialogOf(w)->OnGroupButton(); }
void cb_daliFadeButton(Fl_Widget* w, void*) { DaliDialogOf(w)->OnFadeButton(); }
void cb_daliTestAction(Fl_Widget* w, void*) { DaliDialogOf(w)->OnTestAction(); }

}  // namespace

// FLTK adds each widget created here to this window until end() is called, so all controls must be
// built before that line.
ModuleOutSetDali::ModuleOutSetDali(int x, int y, int dialogSegment, int dialogModule)
    : Fl_Window(x, y, 420, 304), segment(dialogSegment), module(dialogModule)
{
    copy_label(LangText(Text::kDALISettings).c_str());
    AddDialogTopBar(420);
    AddDaliFrame(24, 64, LangText(Text::kShortAddress_2084));
    addressAction =
        AddDaliChoice(20, 32, 180, {LangText(Text::kSetAddress), LangText(Text::kDeleteAddress), LangText(Text::kDeleteGroup), LangText(Text::kDeleteAll)});
    addressAction->callback(cb_daliAddressKind);
    addressNumber = AddDaliNumber(220, 32, "1 - 64 / 1 - 16");
    addressButton = AddDaliSendButton(64, cb_daliAddressButton);

    AddDaliFrame(104, 64, LangText(Text::kGroups));
    groupTarget = AddDaliChoice(20, 112, 100, {LangText(Text::kDevice), LangText(Text::kAll)});
    groupTarget->callback(cb_daliGroupTargetKind);
    groupAddress = AddDaliNumber(130, 112, "1 - 64");
    groupAction = AddDaliChoice(170, 112, 180, {LangText(Text::kAddToGroup), LangText(Text::kRemoveFromGroup)});
    groupNumber = AddDaliNumber(360, 112, "1 - 16");
    groupButton = AddDaliSendButton(144, cb_daliGroupButton);

    const std::string fadeTime = LangText(Text::kFadeTimeLabel);
    const std::string fadeRate = LangText(Text::kFadeRateLabel);
    AddDaliFrame(184, 64, fadeTime + " / " + fadeRate);
    fadeKind = AddDaliChoice(20, 192, 100, {fadeTime, fadeRate});
    fadeValue = AddDaliNumber(130, 192, (fadeTime + ": 0 - 15\n" + fadeRate + ": 1 - 15").c_str());
    fadeTarget = new KIVChoice(250, 192, 100, 20, 170, 75, LangText(Text::kDaliFadeTarget).c_str());
    for (int text : {Text::kDevice, Text::kGroup, Text::kAll})
        fadeTarget->add(LangText(text).c_str());
    fadeTarget->value(0);
    fadeNumber = AddDaliNumber(360, 192, "1 - 64 / 1 - 16");
    fadeButton = AddDaliSendButton(224, cb_daliFadeButton);

    AddDaliFrame(264, 32, LangText(Text::kTest));
    testTarget = AddDaliChoice(20, 272, 100, {LangText(Text::kDevice), LangText(Text::kGroups)});
    testNumber = AddDaliNumber(130, 272, nullptr);
    // A little wider than the buttons above it, so that every action fits in either language.
    testAction = AddDaliChoice(300, 272, 110, {LangText(Text::kNoAction), LangText(Text::kOff), LangText(Text::kOn), LangText(Text::kBlink)});
    testAction->callback(cb_daliTestAction);
    end();
}

void ModuleOutSetDali::OnShortAddressKind()
{
    // Resetting all addresses needs no number. The hidden field keeps its text, and
    // OnShortAddressButton skips the range check for this action.
    addressAction->value() == kResetAllAddresses ? addressNumber->hide() : addressNumber->show();
}

void ModuleOutSetDali::OnGroupTargetKind()
{
    groupTarget->value() == 1 ? groupAddress->hide() : groupAddress->show();
}

void ModuleOutSetDali::OnShortAddressButton()
{
    const int action = addressAction->value();
    const int n = DaliNumber(*addressNumber);
    // Deleting a group's addresses expects a group number up to 16; setting or deleting one
    // address expects a device number up to 64.
    if (action != kResetAllAddresses && !DaliNumberInRange(n, action == kDeleteGroupAddresses))
        return;
    switch (action) {
    case kAssignAddress:
        // Answer 0 is the first button, Yes. Setting an address is the one action here that waits
        // for a confirmation; the deletions go out directly.
        if (AskQuestion(LangText(Text::kSetAddress).c_str(), LangText(Text::kChangeAddressOfBallast),
                        LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 1) == 0)
            SendDaliAssignShortAddress(segment, module, n - 1);
        break;
    case kDeleteAddress: SendDaliDeleteShortAddress(segment, module, n - 1, false); break;
    case kDeleteGroupAddresses: SendDaliDeleteShortAddress(segment, module, n - 1, true); break;
    default: SendDaliDeleteShortAddress(segment, module, kDaliBroadcast, false); break;
    }
}

void ModuleOutSetDali::OnGroupButton()
{
    const bool allDevices = groupTarget->value() == 1;
    const int device = DaliNumber(*groupAddress);
    const int group = DaliNumber(*groupNumber);
    // The device is checked first and a failure ends the test, so the user sees at most one
    // message. With all devices selected the hidden address is not checked.
    if ((!allDevices && !DaliNumberInRange(device, false)) || !DaliNumberInRange(group, true))
        return;
    // Device 5 and group 3 go out as target 4 and group 2.
    const int target = allDevices ? kDaliBroadcast : device - 1;
    // For the group commands the program's own segment is given as 0, any other segment by its
    // number.
    const int line = segment == OwnSegmentId() ? 0 : segment;
    if (groupAction->value() == 1)
        SendDaliRemoveFromGroup(line, module, target, group - 1);
    else
        SendDaliAddToGroup(line, module, target, group - 1);
}

void ModuleOutSetDali::OnFadeButton()
{
    const bool rate = fadeKind->value() == 1;
    const int typed = DaliNumber(*fadeValue);
    // An empty field means 15, and a typed number keeps its low four bits: 7 stays 7, while 20
    // becomes 4.
    int value = typed < 0 ? 15 : typed & 0x0F;
    // A rate starts at 1, so 0 is raised to 1; a time may be 0. A typed 16 is masked to 0 first
    // and then also becomes 1 as a rate.
    if (rate && value == 0)
        value = 1;
    const int targetKind = fadeTarget->value();
    const bool group = targetKind == 1;
    // The broadcast target stays in place when all devices are chosen, and fadeNumber is then not
    // read at all.
    int target = kDaliBroadcast;
    if (targetKind != 2) {
        const int n = DaliNumber(*fadeNumber);
        if (!DaliNumberInRange(n, group))
            return;
        target = n - 1;
    }
    if (rate)
        SendDaliFadeRate(segment, module, value, target, group);
    else
        SendDaliFadeTime(segment, module, value, target, group);
}

void ModuleOutSetDali::OnTestAction()
{
    const int action = testAction->value();
    // The choice works like a button: it falls back to its first entry before anything is sent, so
    // the same action can be picked again, even after a rejected number. Setting the value from
    // code does not run the callback in FLTK.
    testAction->value(kDaliTestNone);
    if (action == kDaliTestNone)
        return;
    const bool group = testTarget->value() == 1;
    const int n = DaliNumber(*testNumber);
    if (!DaliNumberInRange(n, group))
        return;
    // This is a reference to the program's blink record, so the assignment below replaces whatever
    // blink was held there. Blink sends nothing from here.
    IdentifyBlink& blink = UiIdentifyBlink();
    if (action == kDaliTestBlink) {
        blink = IdentifyBlink{0, 0, segment, module, n - 1, group};
        return;
    }
    // Both on and off put -1 into the blink's state before the level command is sent.
    blink.state = -1;
    if (action == kDaliTestOn)
        SendDaliLevelMax(segment, module, n - 1, group);
    else
        SendDaliLevelOff(segment, module, n - 1, group);
}
