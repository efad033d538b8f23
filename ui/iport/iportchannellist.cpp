// iportchannellist.cpp — the device view's channel list: code, target and modes of each output and input channel.
#include <FL/Fl_Group.H>
#include <FL/Fl_Select_Browser.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

// The order is that of a row's `modes` array, so index 2 is the mode that UpdateChannelRow shows
// or hides.
constexpr int kChannelModeTexts[] = {Text::kOn, Text::kOff, Text::kState_1918};
constexpr int kNoChannel = 255;
constexpr int kSwitchedOffChannel = 15;
constexpr std::size_t kChannelTargetTextSize = 75;
constexpr std::size_t kChannelCodeTextSize = 40;

// Codes 0 to 3 have a third mode.
constexpr int kLastCodeWithThirdMode = 3;

// Cuts to size - 1 bytes, so 75 leaves at most 74. A size of 0 would wrap around and cut nothing.
std::string ChannelCodeText(int code, int type, std::size_t size)
{
    return FormatChannelCodeText(code, type).substr(0, size - 1);
}

// The selector hands over the field it was opened on; the field's data names its channel.
void cb_channelCodePicked(Fl_Widget* anchor, void*)
{
    ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::UpdateChannelRow>(anchor, anchor->user_data());
}

}  // namespace

void ModuleIPortDevice::BuildChannelList(bool present)
{
    // When the page is not present the row pointers are reset. A null `code` in row 0 is how
    // ShowChannelList and CollectChannelList recognise that there are no widgets to use.
    if (!BeginPageBuild(kChannelPage, present)) {
        if (!present)
            channelRows = {};
        return;
    }
    Fl_Group* group = PageGroup(kChannelPage);
    PageBuilder build(*group);
    // Rows are built for the full kIPortChannels, whatever the device has; ShowChannelList hides
    // those beyond its channel count.
    for (int i = 0; i < kIPortChannels; ++i) {
        ChannelRowWidgets& row = channelRows[static_cast<std::size_t>(i)];
        // Two columns, filled left to right: channel index 5 lands in the right column of the
        // third line, at offset 385 across and 158 down.
        const int x = group->x() + 5 + (i % 2) * 380;
        const int y = group->y() + 30 + (i / 2) * 64;
        // The code field is made before the row's group, so it is not a child of it.
        // UpdateChannelRow can then deactivate the row while the code stays clickable, which is
        // the way to switch the channel on again. It also means the field has to be shown and
        // hidden separately.
        row.code = build.Indexed(x + 100, y + 6, 140, LangText(Text::kTarget));
        row.code->SetClickCallback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::OnChannelCodeClicked>,
                                   IndexAsData(i));
        row.code->hide();
        row.row = new Fl_Group(x, y, 375, 62);
        row.row->box(FL_ENGRAVED_FRAME);
        row.number = new KIVLabel(x + 8, y + 6, 30, 18, nullptr);
        row.number->copy_label(std::to_string(i + 1).c_str());
        row.target = new KIVOutput(x + 262, y + 6, 110, 18, ">");
        row.target->copy_tooltip(LangText(Text::kTargetModule).c_str());
        row.target->SetClickCallback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::OnChannelTargetClicked>,
                                     IndexAsData(i));
        for (std::size_t m = 0; m < row.modes.size(); ++m) {
            auto* field = new KIVIndexedInput(x + 60 + static_cast<int>(m) * 110, y + 34, 70, 18);
            field->copy_label(LangText(kChannelModeTexts[m]).c_str());
            // All three fields of a row carry the same channel index; the handler tells them apart
            // by the field it is handed.
            field->SetClickCallback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::OnChannelModeClicked>,
                                    IndexAsData(i));
            row.modes[m] = field;
        }
        // A new Fl_Group makes itself the current parent, so without end() the widgets of the next
        // row would be created inside this one.
        row.row->end();
        row.row->hide();
    }
}

void ModuleIPortDevice::ShowChannelList(bool show)
{
    if (!TogglePage(kChannelPage, show, channelRows[0].code != nullptr))
        return;
    Fl_Group* group = PageGroup(kChannelPage);
    for (int i = 0; i < kIPortChannels; ++i) {
        ChannelRowWidgets& row = channelRows[static_cast<std::size_t>(i)];
        if (i >= ChannelCount()) {
            row.code->hide();
            row.row->hide();
            continue;
        }
        const IPortChannelRecord& record = channels[static_cast<std::size_t>(i)];
        // The code is kept as a number in selectedValue, and the text is only its display; later
        // steps read the number.
        row.code->selectedValue = record.channelMode;
        row.code->value(ChannelCodeText(record.channelMode, type_, kChannelTargetTextSize).c_str());
        row.code->show();
        row.row->show();
        // Outputs come first and inputs count from 1 again: with 8 outputs, the input at index 8
        // is shown as "I1".
        const std::string number = IsInputChannel(i) ? fmt::format("I{:d}", i - traits_.outputs + 1) : std::to_string(i + 1);
        row.number->copy_label(number.c_str());
        // Every mode field holds its byte, so the collect gives back what was read even on an inactive row.
        const std::uint8_t modeBytes[] = {record.bits6, record.bits5, record.bits7};
        for (std::size_t m = 0; m < row.modes.size(); ++m) {
            row.modes[m]->selectedValue = modeBytes[m];
            row.modes[m]->value(GetChannelModeText(modeBytes[m], IsInputChannel(i)).c_str());
        }
        const CommandTarget target{0, record.first, record.second};
        row.target->value(FormatTargetAddressText(segment, module, target, kChannelTargetTextSize).c_str());
        // Has to follow the filling of the code field, because UpdateChannelRow reads the code
        // from the widget and not from the record.
        UpdateChannelRow(i);
    }
    group->redraw();
}

// Derives the row's state from its code field, both after filling and after a pick. Code 2 gives
// an active row with the third mode, 16 an active row without it, and 15 or 255 an inactive row.
// Hiding the third mode leaves its value in the field, so it is still collected.
void ModuleIPortDevice::UpdateChannelRow(int channel)
{
    if (channel < 0 || channel >= kIPortChannels)
        return;
    ChannelRowWidgets& row = channelRows[static_cast<std::size_t>(channel)];
    const int code = row.code->selectedValue;
    if (code == kNoChannel || code == kSwitchedOffChannel)
        row.row->deactivate();
    else
        row.row->activate();
    if (code <= kLastCodeWithThirdMode)
        row.modes[2]->show();
    else
        row.modes[2]->hide();
    PageGroup(kChannelPage)->redraw();
}

void ModuleIPortDevice::CollectChannelList()
{
    // Without a loaded page and existing widgets there is nothing valid to read, and the records
    // must stay as they are.
    if (!loaded_[kChannelPage] || channelRows[0].code == nullptr)
        return;
    // The target bytes are not collected here, because OnChannelTargetClicked writes them into the
    // record at once.
    for (int i = 0; i < ChannelCount() && i < kIPortChannels; ++i) {
        const ChannelRowWidgets& row = channelRows[static_cast<std::size_t>(i)];
        IPortChannelRecord& record = channels[static_cast<std::size_t>(i)];
        record.channelMode = static_cast<std::uint8_t>(row.code->selectedValue);
        // The order bits6, bits5, bits7 must match modeBytes in ShowChannelList; changing only one
        // side would swap the modes on each collect.
        record.bits6 = static_cast<std::uint8_t>(row.modes[0]->selectedValue);
        record.bits5 = static_cast<std::uint8_t>(row.modes[1]->selectedValue);
        record.bits7 = static_cast<std::uint8_t>(row.modes[2]->selectedValue);
    }
}

// Inputs are offered the blank entry and 12 codes. Outputs get another 12, plus the switched-off
// code unless the type is 29 or 30.
void ModuleIPortDevice::FillChannelCodeList(int channel)
{
    const bool output = !IsInputChannel(channel);
    KIVSelector& selector = EmptySelector();
    selector.AddItem(kNoChannel, " ");
    if (output && type_ != 29 && type_ != 30)
        selector.AddItem(kSwitchedOffChannel, LangText(Text::kChannelCode).c_str());
    // Both ends are included, so 16 to 23 adds eight entries.
    const auto addRange = [&](int first, int last) {
        for (int code = first; code <= last; ++code)
            selector.AddItem(code, ChannelCodeText(code, type_, kChannelCodeTextSize).c_str());
    };
    addRange(0, 3);
    addRange(16, 23);
    if (output) {
        addRange(32, 39);
        addRange(48, 51);
    }
}

void ModuleIPortDevice::OnChannelCodeClicked(int channel)
{
    if (channel < 0 || channel >= ChannelCount())
        return;
    ChannelRowWidgets& row = channelRows[static_cast<std::size_t>(channel)];
    FillChannelCodeList(channel);
    // The list must be filled before it opens. The pick comes back through cb_channelCodePicked,
    // which updates the row's state to suit the new code.
    Selector().Open(row.code, row.row, kNoChannel, cb_channelCodePicked);
    PageGroup(kChannelPage)->redraw();
}

void ModuleIPortDevice::OnChannelModeClicked(KIVIndexedInput& field, int channel)
{
    KIVSelector& selector = EmptySelector();
    const bool input = IsInputChannel(channel);
    // Type 54 is offered only modes 0 and 2; other types get all four.
    for (int mode = 0; mode <= 3; ++mode)
        if (type_ != 54 || mode == 0 || mode == 2)
            selector.AddItem(mode, GetChannelModeText(mode, input).c_str());
    // No callback is passed: no other widget's state depends on a mode, and CollectChannelList
    // reads it from the field.
    selector.Open(&field, nullptr, -1, nullptr);
}

void ModuleIPortDevice::OnChannelTargetClicked(int channel)
{
    if (channel < 0 || channel >= ChannelCount())
        return;
    IPortChannelRecord& record = channels[static_cast<std::size_t>(channel)];
    // The first byte starts as 0 and is not written back; the record keeps only the second and
    // third.
    CommandTargetBytes target{0, record.first, record.second};
    // Set up before the dialog because the view may be destroyed while it is open. After that
    // `record` would dangle, so ViewLives must be asked before any member is touched.
    ViewDialogScope scope(*this);
    const bool picked = SelectCommandTarget(segment, module, target, "", TargetMode::AnyModule);
    if (!scope.ViewLives())
        return;
    if (picked) {
        // The record is written directly, so the new target does not depend on a later collect;
        // only a real pick marks the view as changed.
        record.first = target[1];
        record.second = target[2];
        SetChanged(true);
        const CommandTarget shown{0, record.first, record.second};
        channelRows[static_cast<std::size_t>(channel)].target->value(
            FormatTargetAddressText(segment, module, shown, kChannelTargetTextSize).c_str());
    } else {
        // The dialog may have been left with Escape, and that key must not act on the view as
        // well.
        IgnoreNextEscape();
    }
}
