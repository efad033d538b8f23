// moduleiport.cpp — the I-Port view: mode and options, access codes, device slots and the device-list request.
#include "ui/iport/moduleiport.h"

#include <algorithm>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/iport/iportcodes.h"
#include "ui/iport/iportdevicestate.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewmodule.h"

namespace {

// Shows a module's I-Port settings, access codes and device slots, and stores the first two. The
// constructor creates the widgets and then binds them to the members of IPortShown; Load sends
// model values through these bindings into the widgets, and Collect brings them back the same way
// for SaveContent. Bytes without a widget survive because loaded_ keeps the record last read and
// Collect starts from it. The device slots are display and navigation: they are read from the
// model on loading and open a view of their own.
constexpr int kIPortListReason = 12;   // why the module is asked into programming mode: its device list
constexpr int kIPortCodeCount = 12;
constexpr std::size_t kIPortTitleMax = 49;
// The choices' labels stand left of them, inside the view.
constexpr int kIPortLabelX = 10;
constexpr int kIPortLabelWidth = 86;

struct IPortModeItem {
    int value;
    int text;
};
// The number in an item is what is stored, not its position in the list: the second entry stores
// 5.
constexpr IPortModeItem kIPortModeItems[] = {{15, Text::kOff}, {5, Text::kValue_491}, {3, Text::kSwitching}, {2, Text::kDimming}};

// The icon of a device slot's state; its tooltip is the state's text, none for a plain slot.
int SlotStateIcon(ShownDeviceState shown)
{
    // A state without a case here, such as Unreachable, gets the placeholder icon; LoadDeviceList
    // still gives it a tooltip.
    switch (shown) {
    case ShownDeviceState::Rejected: return kIconCircleCross;
    case ShownDeviceState::Failed: return kIconSmallWarning;
    case ShownDeviceState::Done: return kIconCheck;
    case ShownDeviceState::Present: return kIconFilledCircle;
    default: return kIconPlaceholder;
    }
}

bool SameIPortSettings(const IPortSettings& a, const IPortSettings& b)
{
    // Decides whether the store sees a difference. A member added to the record needs a term here,
    // or a change to it alone would count as equal.
    return a.mode == b.mode && a.options == b.options && a.flags == b.flags;
}

// The selected index, or nothing selected when the choice has no such item.
void SelectIPortChoiceIndex(Fl_Choice& choice, int index)
{
    // Fl_Choice counts its closing entry in size(), so two items give 3 and the indexes 0 and 1
    // are accepted. A byte of 7 selects nothing.
    choice.value(index >= 0 && index < choice.size() - 1 ? index : -1);
}

std::uint8_t IPortChoiceByte(const Fl_Choice& choice) { return choice.value() != 0 ? 1 : 0; }

// A choice of two items showing the byte as the first or the second (none for other values).
template <typename At>
void BindTwoWayChoice(FieldBindings<IPortShown>& fields, Fl_Choice* choice, At at)
{
    // The same accessor serves both directions: it yields a const byte when loading and a writable
    // one when storing. It is copied into both lambdas because they outlive this call.
    fields.Bind<Fl_Choice>(
        choice, [at](Fl_Choice& c, const IPortShown& shown) { SelectIPortChoiceIndex(c, at(shown)); },
        [at](const Fl_Choice& c, IPortShown& shown) { at(shown) = IPortChoiceByte(c); });
}

Fl_Check_Button* AddIPortCheck(int x, int y, int w, int text)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(LangText(text).c_str());
    check->callback(PoolGroupChangedCallback, check);
    return check;
}

KIVChoice* AddIPortTwoWayChoice(int y, int w, int label, int first, int second)
{
    auto* choice = new KIVIndexChoice(100, y, w, 20, kIPortLabelX, kIPortLabelWidth, nullptr);
    choice->copy_label(LangText(label).c_str());
    choice->AddItem(0, LangText(first));
    choice->AddItem(1, LangText(second));
    choice->callback(PoolGroupChangedCallback, choice);
    // Starts hidden, since the three choices made here share one place in the view and
    // ShowModeWidgets brings out the one for the mode.
    choice->hide();
    return choice;
}

}  // namespace

ModuleIPort::ModuleIPort() : PoolGroup(0, 4, 520, 412)
{
    kind = kIPortViewKind;
    invertedOption = AddIPortCheck(10, 16, 250, Text::kIPortInvertedOption);
    lateOption = AddIPortCheck(10, 48, 250, Text::kIPortLateOption);
    modeChoice = new KIVIndexChoice(100, 80, 170, 20, kIPortLabelX, kIPortLabelWidth, nullptr);
    modeChoice->copy_label(LangText(Text::kIPortMode).c_str());
    for (const IPortModeItem& item : kIPortModeItems)
        modeChoice->AddItem(item.value, LangText(item.text));
    modeChoice->callback(ViewCallback<ModuleIPort, &ModuleIPort::ModeChosen>);
    mode5Choice = AddIPortTwoWayChoice(112, 100, Text::kBehaviour_2149, Text::kNormal_2150, Text::kInverted_2151);
    mode3Choice = AddIPortTwoWayChoice(112, 300, Text::kReaction, Text::kAtOnce, Text::kDelayed);
    mode2Choice = AddIPortTwoWayChoice(112, 150, Text::kKind_2155, Text::kSwitch_2156, Text::kPushButton_2157);
    mode2Option = AddIPortCheck(100, 144, 200, Text::kIPortMode2Option);
    codeGridOption = AddIPortCheck(100, 176, 200, Text::kUseCodeGrid);
    // Replaces the callback set by AddIPortCheck, because this box must also show or hide the
    // grid. CodeGridToggled marks the view as changed itself.
    codeGridOption->callback(ViewCallback<ModuleIPort, &ModuleIPort::CodeGridToggled>);
    BuildCodeGrid();
    BuildDeviceRows();
    end();
    // Comes last because the bindings take the widget pointers, which the steps above have to set
    // first.
    BindFields();
}

void ModuleIPort::BindFields()
{
    // In the header's byte numbers, option(i) is byte i + 1 and flag(i) is byte i + 6, so flag(8)
    // is byte 14. The return type auto& keeps the result a reference into the record, const or not
    // as the record is.
    const auto flag = [](std::size_t i) { return [i](auto& shown) -> auto& { return shown.settings.flags[i]; }; };
    const auto option = [](std::size_t i) { return [i](auto& shown) -> auto& { return shown.settings.options[i]; }; };
    BindCheck(fields_, invertedOption, flag(8), true);
    BindCheck(fields_, lateOption, flag(7));
    fields_.Bind<KIVIndexChoice>(
        modeChoice,
        [](KIVIndexChoice& choice, const IPortShown& shown) {
            choice.value(-1);
            choice.SelectValue(shown.settings.mode);
        },
        [](const KIVIndexChoice& choice, IPortShown& shown) {
            // Without a selected item the stored mode is 255, whatever negative number the choice
            // returns.
            const int mode = choice.GetSelectedValue();
            shown.settings.mode = static_cast<std::uint8_t>(mode < 0 ? 255 : mode);
        });
    BindTwoWayChoice(fields_, mode5Choice, option(4));
    BindTwoWayChoice(fields_, mode3Choice, option(3));
    BindTwoWayChoice(fields_, mode2Choice, option(1));
    BindCheck(fields_, mode2Option, option(0));
    BindCheck(fields_, codeGridOption, option(2));
    // The index is captured by value, as the lambdas run long after the loop has ended.
    for (std::size_t i = 0; i < codeFields.size(); ++i)
        fields_.Bind<KIVInput>(
            codeFields[i],
            [i](KIVInput& field, const IPortShown& shown) { field.value(IPortCodeText(shown.codes[i]).c_str()); },
            [i](const KIVInput& field, IPortShown& shown) { shown.codes[i] = PackIPortCode(field.value()); });
}

void ModuleIPort::BuildCodeGrid()
{
    codeGrid = new Fl_Group(295, 88, 220, 112);
    codeGrid->box(FL_ENGRAVED_FRAME);
    codeGrid->copy_tooltip(LangText(Text::kCodes).c_str());
    for (int i = 0; i < kIPortCodeCount; ++i) {
        const std::string label = std::to_string(i + 1);
        // Three columns and four rows: field 7, labelled 8, lands in column 1 and row 2, at x 390
        // and y 144.
        auto* field = new KIVInput(320 + (i % 3) * 70, 96 + (i / 3) * 24, 40, 18);
        field->copy_label(label.c_str());
        field->numeric = true;
        // These limits are coarser than the codes themselves; CheckCodeInput decides whether the
        // text is accepted.
        field->minValue = 0;
        field->maxValue = 4443;
        field->maxChars = 4;
        field->tooltip("1112 - 4443");
        field->callback(ViewCallback<ModuleIPort, &ModuleIPort::CheckCodeInput>);
        codeFields[static_cast<std::size_t>(i)] = field;
    }
    codeGrid->end();
}

void ModuleIPort::BuildDeviceRows()
{
    deviceFrame = new Fl_Box(FL_ENGRAVED_FRAME, 5, 232, 220, 176, nullptr);
    for (int i = 0; i < kIPortDeviceSlots; ++i) {
        const int y = 237 + i * 32;
        const std::string number = fmt::format("{:d} ", i + 1);
        auto* state = new KIVLabel(20, y + 3, 30, 22, nullptr);
        state->copy_label(number.c_str());
        state->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_IMAGE_NEXT_TO_TEXT);
        auto* button = new Fl_Button(50, y, 160, 22);
        // The slot number travels in the callback data and comes back as the argument of
        // OpenDeviceSlot.
        button->callback(ViewRowCallback<ModuleIPort, &ModuleIPort::OpenDeviceSlot>, IndexAsData(i));
        deviceStates[static_cast<std::size_t>(i)] = state;
        deviceButtons[static_cast<std::size_t>(i)] = button;
    }
    deviceListButton = new Fl_Button(50, 208, 160, 22);
    deviceListButton->copy_label(LangText(Text::kTeachIn_2210).c_str());
    deviceListButton->callback(ViewCallback<ModuleIPort, &ModuleIPort::RequestDeviceList>);
}

void ModuleIPort::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kIPort);
    title = title.substr(0, kIPortTitleMax);
    // The settings may come from another module, depending on the mode, while the device list
    // below is read from the view's own module.
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    LoadSettings(source.segment, source.module, mode);
    LoadDeviceList();
    // Other modes leave the changed mark alone, because the values shown then need not be those
    // this module holds.
    if (mode == kViewLoadOwn)
        SetChanged(false);
}

void ModuleIPort::LoadSettings(int sourceSegment, int sourceModule, int mode)
{
    AllModuleData& model = LiveModel();
    IPortShown shown;
    if (!GetIPortSettings(model, sourceSegment, sourceModule, shown.settings) && mode != kViewLoadDefaults)
        FILE_LOG->info("LoadSettings: no I-Port settings in S{} M{}", sourceSegment, sourceModule);
    loaded_ = shown.settings;
    if (!GetIPortCodes(model, sourceSegment, sourceModule, shown.codes))
        shown.codes.fill(kNoIPortCode);
    fields_.Load(shown);
    // Must follow the field load: for mode 2 it reads the code-grid box, which would otherwise
    // still show the previous module's setting.
    ShowModeWidgets(shown.settings.mode);
}

void ModuleIPort::LoadDeviceList()
{
    AllModuleData& model = LiveModel();
    int hardwareType = 0;
    std::int32_t firmware = 0;
    {
        // The lock covers just the copying of two numbers and is released before the model is
        // asked again below. A missing module leaves both at 0.
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(segment, module)) {
            hardwareType = data->GetIdentity()->hardwareType;
            firmware = data->GetIdentity()->GetFirmwareDate();
        }
    }
    const bool listed = !IsTypeWithoutIPort(hardwareType) && firmware >= kFirstWithIPort;
    const auto showList = [listed](Fl_Widget* widget) { listed ? widget->show() : widget->hide(); };
    showList(deviceFrame);
    for (int i = 0; i < kIPortDeviceSlots; ++i) {
        KIVLabel* state = deviceStates[static_cast<std::size_t>(i)];
        Fl_Button* button = deviceButtons[static_cast<std::size_t>(i)];
        showList(state);
        showList(button);
        if (!listed)
            continue;
        std::uint32_t bits = 0;
        const int type = GetIPortDeviceState(model, segment, module, i, bits);
        const ShownDeviceState shown = ShownStateOf(bits, false);
        state->image(GetThemedIcon(SlotStateIcon(shown)));
        // A null tooltip removes the one left by an earlier load.
        state->copy_tooltip(shown != ShownDeviceState::Plain ? LangText(ShownStateText(shown)).c_str() : nullptr);
        // Types 0 and 255 both count as an empty slot.
        button->copy_label(type != 0 && type != 255 ? GetPeripheryName(type, 0).c_str() : "- -");
    }
    redraw();
}

void ModuleIPort::ShowModeWidgets(int mode)
{
    // Everything is hidden first, so switching from mode 2 to 3 leaves nothing of mode 2 behind.
    // Mode 15 and an empty selection show no extra widgets. The casts give the list one common
    // type.
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(mode5Choice), static_cast<Fl_Widget*>(mode3Choice),
                              static_cast<Fl_Widget*>(mode2Choice), static_cast<Fl_Widget*>(mode2Option),
                              static_cast<Fl_Widget*>(codeGridOption), static_cast<Fl_Widget*>(codeGrid)})
        widget->hide();
    if (mode == 2) {
        mode2Choice->show();
        mode2Option->show();
        codeGridOption->show();
        if (codeGridOption->value() != 0)
            codeGrid->show();
    } else if (mode == 3) {
        mode3Choice->show();
    } else if (mode == 5) {
        mode5Choice->show();
    }
    redraw();
}

void ModuleIPort::ModeChosen()
{
    ShowModeWidgets(modeChoice->GetSelectedValue());
    SetChanged(true);
}

void ModuleIPort::CodeGridToggled()
{
    // Hiding the grid does not empty its fields, so the codes typed there are still collected.
    if (codeGridOption->value() != 0)
        codeGrid->show();
    else
        codeGrid->hide();
    SetChanged(true);
}

void ModuleIPort::OpenDeviceSlot(int slot)
{
    OpenAllocPoolGroup(segment, module, kIPortDeviceViewKind, 0, slot, ModuleArea(), slot);
}

void ModuleIPort::CheckCodeInput(KIVInput& field)
{
    if (!IsAcceptedIPortCodeInput(field.value())) {
        ShowMessageBox(kInformationBox, LangText(Text::kCodeOutOfRange));
        field.value("");
    }
    // Also reached after a refusal, because emptying the field changes the code as well.
    SetChanged(true);
}

void ModuleIPort::RequestDeviceList()
{
    if (!QueryConnected())
        return;
    // The request is queued and the view does not wait for an answer; the reason code says what
    // programming mode is wanted for.
    SendRequestMailbox.TryPush({SendRequestKind::EnterProgMode,
                                static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
                                static_cast<std::uint8_t>(kIPortListReason), 0});
}

IPortShown ModuleIPort::Collect() const
{
    IPortShown shown{loaded_, {}};
    fields_.Store(shown);
    return shown;
}

void ModuleIPort::SaveContent(bool toClipboard)
{
    const IPortShown shown = Collect();
    loaded_ = shown.settings;
    ViewStore store(*this, toClipboard);
    store.PutCompared(SameIPortSettings, shown.settings, GetIPortSettings, SetIPortSettings);
    store.Put(shown.codes, GetIPortCodes, SetIPortCodes);
    store.Finish();
}

PoolGroup* MakeModuleIPort() { return new ModuleIPort(); }
