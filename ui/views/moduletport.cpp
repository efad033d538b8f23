// moduletport.cpp — the T-Port view (kind 9): device list, port options, keypad picture and extra key, and the value display with its source, steps and unit.
#include "ui/views/moduletport.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/itembytes.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/keyboarddisplay.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

// Pairs of the value kept in modeBits and the text shown for it. The values are steps of 64.
constexpr int kOptionItems[][2] = {{0, Text::kOption_2051}, {64, Text::kShort}, {128, Text::kOption_298}, {192, Text::kPressed}};
constexpr Fl_Color kWarningColor = 72;
constexpr int kTPortUnits[] = {0, 1, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kDisabledDeviceType = 7;
// This list and the two after it sort the device codes for UpdateDeviceWidgets: display devices
// get the option and the value frame, plain ones the option alone, bare ones neither. No code
// stands in two lists, and 255, no device, counts as plain.
constexpr int kDisplayDevices[] = {193, 195, 196, 197};
constexpr int kPlainDevices[] = {194, 198, 199, 209, 210, 211, 212, 213, 225, 226, 227, 228, 229, 230, 231, 233, 252, 255};
constexpr int kBareDevices[] = {38, 46};
constexpr int kNoDevice = 255;
// The high digit of a source code gives its family and the low digit the position in it.
// Thresholds share 0x20 with the regulators, and the older range 0x26 to 0x2A overlaps the newer
// one from 0x28, so a code can be read correctly only together with NewerSources().
constexpr std::uint8_t kVariableSources = 0x10;
constexpr std::uint8_t kRegulatorSources = 0x20;
constexpr std::uint8_t kOlderThresholdSources = 0x26;
constexpr std::uint8_t kThresholdSources = 0x28;
constexpr std::uint8_t kOutputSources = 0x30;
constexpr int kOutputKind = 6;
constexpr int kOlderSlots[] = {5, 7, 6};   // TVar, R1Var, R2Var
constexpr const char* kOlderNames[] = {"TVar", "R1Var", "R2Var"};
constexpr int kTPortSingleRegisterSlot = 5;
// The end value lies this many steps above the start: start 20 and step 0.5 give 27.
constexpr int kEndSteps = 14;
constexpr std::uint16_t kUnsetLimit = kNoVariableValue;

template <std::size_t N>
bool TPortListHolds(const int (&list)[N], int value) { return std::find(std::begin(list), std::end(list), value) != std::end(list); }

Fl_Check_Button* OptionButton(int x, int y, int text)
{
    auto* button = new Fl_Check_Button(x, y, 140, 18);
    button->copy_label(LangText(text).c_str());
    button->callback(PoolGroupChangedCallback);
    return button;
}

double ReadNumber(const char* text)
{
    // Takes a decimal comma as well as a point, so "21,5" reads as 21.5. Text after the number is
    // ignored, and a text without a number gives 0.
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    return std::strtod(copy.c_str(), nullptr);
}

std::string OneDecimal(double value) { return fmt::format("{:.1f}", value); }

void ShowTPortIf(Fl_Widget& widget, bool shown) { shown ? widget.show() : widget.hide(); }

// A check box that is on only while the byte is 1 (an unset 0xFF is off) and stores 1 or 0;
// `inverted` turns both around.
template <typename At>
void BindCheckOne(FieldBindings<TPortRecords>& fields, Fl_Check_Button* check, At at, bool inverted = false)
{
    // Inverted, a byte of 1 shows the box off and any other byte, 0xFF included, shows it on;
    // storing then writes 0 for on and 1 for off.
    fields.Bind<Fl_Check_Button>(
        check, [at, inverted](Fl_Check_Button& w, const TPortRecords& r) { w.value((at(r) == 1) != inverted ? 1 : 0); },
        [at, inverted](const Fl_Check_Button& w, TPortRecords& r) { at(r) = (w.value() != 0) != inverted ? 1 : 0; });
}

}  // namespace

ModuleTPort::ModuleTPort() : PoolGroup(0, 4, 830, 508)
{
    kind = kTPortViewKind;
    title = LangText(Text::kTPortAndKeypad);
    const int X = x();
    const int Y = y();
    device = new KIVIndexedInput(X + 240, Y + 32, 200, 20);
    device->labelHeight = 20;
    device->labelOffset = 20 - 240 - 3;
    device->labelWidth = 130;
    device->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    device->copy_label(LangText(Text::kDevice_2048).c_str());
    device->SetClickCallback(ViewCallback<ModuleTPort, &ModuleTPort::OpenDeviceList>, nullptr);
    keypad = new KeyboardDisplay(X + 20, Y + 272, 1.0);
    enabledOption = OptionButton(X + 20, Y + 56, Text::kEnabled_2049);
    optionChoice = new KIVIndexChoice(X + 240, Y + 80, 100, 20, X + 20, 130, nullptr);
    optionChoice->copy_label(LangText(Text::kOption).c_str());
    for (const auto& item : kOptionItems)
        optionChoice->AddItem(item[0], LangText(item[1]));
    optionChoice->callback(PoolGroupChangedCallback);
    // Hidden, like the value frame below, until UpdateDeviceWidgets finds a device that has it.
    optionChoice->hide();
    // Wide enough for the long unit names the unit choice lists.
    valueFrame = new Fl_Group(X + 10, Y + 104, 540, 160);
    valueFrame->box(FL_ENGRAVED_FRAME);
    // An FLTK group becomes the current one when it is created, so the widgets from here to
    // valueFrame->end() are its children. OnSourceChanged relies on that when it hides and shows
    // them together.
    source = new KIVIndexChoice(X + 240, Y + 112, 210, 20, X + 20, 130, nullptr);
    source->copy_label(LangText(Text::kSource_2053).c_str());
    source->callback(ViewCallback<ModuleTPort, &ModuleTPort::OnSourceChanged>);
    firstOption = OptionButton(X + 20, Y + 136, Text::kOption1);
    warning = new KIVLabel(X + 240, Y + 136, 170, 18, nullptr);
    warning->copy_label(LangText(Text::kSourceMissing).c_str());
    warning->labelcolor(kWarningColor);
    warning->hide();
    secondOption = OptionButton(X + 20, Y + 160, Text::kOption2_2056);
    // A pure output: it is worked out from start and step and has no binding, so it is never
    // stored.
    endValue = new KIVOutput(X + 240, Y + 184, 50, 18, X + 20, 130, nullptr);
    endValue->copy_label(LangText(Text::kEnd_2059).c_str());
    endValue->value("0");
    step = new KIVInput(X + 240, Y + 208, 50, 18, X + 20, 130, nullptr);
    step->copy_label(LangText(Text::kStep_2058).c_str());
    step->numeric = true;
    step->allowDecimals = true;
    step->callback(ViewCallback<ModuleTPort, &ModuleTPort::OnStartOrStepChanged>);
    // The callback waits for Enter or for leaving the field, because OnStartOrStepChanged rewrites
    // the text and would disturb typing if it ran on each key.
    step->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    start = new KIVInput(X + 240, Y + 232, 50, 18, X + 20, 130, nullptr);
    start->copy_label(LangText(Text::kStart_2057).c_str());
    start->callback(ViewCallback<ModuleTPort, &ModuleTPort::OnStartOrStepChanged>);
    start->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    unit = new KIVIndexChoice(X + 330, Y + 232, 210, 20);
    for (int value : kTPortUnits)
        unit->AddItem(value, GetUnitLongName(value));
    unit->SelectValue(displayUnit);
    unit->callback(ViewCallback<ModuleTPort, &ModuleTPort::OnUnitChanged>);
    const std::string symbol = GetUnitSymbol(displayUnit);
    endValue->SetUnit(symbol.c_str(), 30);
    step->SetUnit(symbol.c_str(), 30);
    // Makes the view the current group again; its own end() follows.
    valueFrame->end();
    valueFrame->hide();
    end();
    BindFields();
}

// The bindings are nested: the two options apply while the value frame is visible, and start and
// step in addition need a source. Load and SaveContent therefore have to settle the frame's
// visibility and settings.value before they run the bindings.
void ModuleTPort::BindFields()
{
    // Inverted, since the byte is 1 when the port is not enabled.
    BindCheckOne(fields_, enabledOption, [](auto& r) -> auto& { return r.port.flags[2]; }, true);
    // The records are packed: their wider values are read and written by value, not bound in place.
    fields_.Bind<KIVIndexChoice>(
        optionChoice,
        [](KIVIndexChoice& w, const TPortRecords& r) {
            // Clears the entry of the previous load first, so that it does not linger when the
            // bits match no item.
            w.value(-1);
            w.SelectValue(static_cast<int>(r.port.modeBits));
        },
        [](const KIVIndexChoice& w, TPortRecords& r) {
            r.port.modeBits = static_cast<std::uint32_t>(w.GetSelectedValue());
        });
    FieldBindings<TPortRecords> display;
    BindCheckOne(display, firstOption, [](auto& r) -> auto& { return r.settings.flag7; });
    BindCheckOne(display, secondOption, [](auto& r) -> auto& { return r.settings.flag6; });
    // Start and step count only while the display has a source.
    FieldBindings<TPortRecords> scale;
    scale.Bind<KIVInput>(
        start,
        [this](KIVInput& w, const TPortRecords& r) {
            // The unit and the scaling are read through the view at each call, so they have to be
            // right before the bindings load or store. Start passes true where step passes false,
            // here and in OnUnitChanged; the two places must agree.
            w.value(FormatVariableValue(r.settings.number, true, displayUnit, scaling_).c_str());
        },
        [this](const KIVInput& w, TPortRecords& r) {
            // Text that cannot be parsed is stored as the mark for no value, not as 0.
            r.settings.number = ParseVariableValue(w.value(), true, displayUnit, scaling_).value_or(kNoVariableValue);
        });
    BindValueInUnit(scale, step, [](auto& r) -> auto& { return r.settings.byte; },
                    [this] { return ValueUnit{displayUnit, false, scaling_}; });
    display.BindWhile([](const TPortRecords& r) { return r.settings.value != kNoTPortSource; }, scale);
    fields_.BindWhile([this](const TPortRecords&) { return valueFrame->visible() != 0; }, display);
}

// Decides both which sources are listed and how their codes are read, so firmware_ and
// hardwareType_ must be set before anything asks. Couplers and interfaces count as older whatever
// their firmware.
bool ModuleTPort::NewerSources() const
{
    return firmware_ >= kFirstWithNewVariables && !IsCouplerOrInterfaceType(hardwareType_);
}

void ModuleTPort::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kTPortAndKeypad);
    AllModuleData& model = LiveModel();
    // Identity and configuration word come from the view's own module, while port, mapping and
    // settings come from the load source, which can be another module. Pasted records are thus
    // shown by the rules of the module they are meant for.
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    firmware_ = identity.firmwareDate;
    hardwareType_ = identity.hardwareType;
    std::uint32_t word = 0;
    GetConfigWord(model, segment, module, word);
    scaling_ = (word & kStepModeBit) != 0;
    const ViewModuleAddress from = ViewLoadSource(segment, module, mode);
    GetPortConfig(model, from.segment, from.module, port);
    GetTPortMapping(model, from.segment, from.module, mapping);
    hardwareType_ == kDisabledDeviceType ? device->deactivate() : device->activate();
    device->selectedValue = port.portType;
    device->value(GetDeviceCodeName(port.portType).c_str());
    // Needs the mapping read above, since the panel is set up from the device code and the mapping
    // together.
    keypad->SetPanel(port.portType, mapping);
    const bool extraKey = firmware_ >= kFirstWithPortExtras;
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(keypad->extraLabel), static_cast<Fl_Widget*>(keypad->extraTable),
                              static_cast<Fl_Widget*>(keypad->extraKey), static_cast<Fl_Widget*>(keypad->extraButton)})
        ShowTPortIf(*widget, extraKey);
    if (extraKey) {
        // Without the flag the two extra values are not looked at: the table shows kNoDevice,
        // which SaveContent takes as no extra key, and the key and its button are switched off.
        const bool set = port.extraFlag != 0;
        keypad->extraTable->SelectValue(set ? port.extraValues[0] : kNoDevice);
        keypad->extraKey->value(set ? port.extraValues[1] : 0);
        for (Fl_Widget* widget : {static_cast<Fl_Widget*>(keypad->extraKey), static_cast<Fl_Widget*>(keypad->extraButton)})
            set ? widget->activate() : widget->deactivate();
    }
    GetTPortSettings(model, from.segment, from.module, settings);
    // Must follow the settings, whose source it selects, and precede the bindings. It decides
    // whether the value frame is visible and, through OnSourceChanged, sets the unit in which
    // start and step are then shown.
    UpdateDeviceWidgets();
    fields_.Load({port, settings});
    // Start and step were filled by code, which runs no callback, so the end value is worked out
    // here.
    if (valueFrame->visible() && settings.value != kNoTPortSource) {
        OnStartOrStepChanged();
        UpdateSettingsUnit(true);
    }
    // Stays behind the calls above, because OnSourceChanged and OnStartOrStepChanged both mark the
    // view as changed.
    SetChanged(false);
    redraw();
}

// Works on the code selected in the device field, after a load as well as after a pick. A code
// found in none of the three lists leaves the option and the value frame as they were.
void ModuleTPort::UpdateDeviceWidgets()
{
    const int code = device->selectedValue;
    if (TPortListHolds(kBareDevices, code)) {
        optionChoice->hide();
        valueFrame->hide();
    } else if (TPortListHolds(kDisplayDevices, code)) {
        optionChoice->show();
        // Filling resets the choice to its first entry, so the source is selected afterwards. It
        // comes from settings.value, the source last loaded or saved, and not from an unsaved
        // choice in the list.
        FillSettingsSources();
        source->SelectValue(settings.value);
        valueFrame->show();
        OnSourceChanged();
    } else if (TPortListHolds(kPlainDevices, code)) {
        optionChoice->show();
        valueFrame->hide();
    }
    redraw();
}

// Codes count from 0 and the texts from 1. For newer modules each threshold register takes two
// codes: the second threshold of register 3 is 0x28 + 2 * 2 + 1 = 0x2D. Older modules list three
// named variables and five registers instead.
void ModuleTPort::FillSettingsSources()
{
    ClearIndexChoice(*source);
    source->AddItem(kNoTPortSource, LangText(Text::kNoDisplay));
    const bool newer = NewerSources();
    if (newer) {
        for (int n = 0; n < 12; ++n)
            source->AddItem(kVariableSources + n, FormatLangText(Text::kVariable, n + 1));
        for (int g = 0; g < 4; ++g)
            for (int t = 0; t < 2; ++t)
                source->AddItem(kThresholdSources + 2 * g + t, FormatLangText(Text::kThresholdRegister, t + 1, g + 1));
    } else {
        for (int n = 0; n < 3; ++n)
            source->AddItem(kVariableSources + n, kOlderNames[n]);
        for (int k = 0; k < 5; ++k)
            source->AddItem(kOlderThresholdSources + k, FormatLangText(Text::kRegister, std::to_string(k + 1)));
    }
    for (int r = 0; r < 2; ++r)
        source->AddItem(kRegulatorSources + r, FormatLangText(Text::kTPortRegulatorSource, r + 1));
    for (int j = 0; j < 4; ++j)
        source->AddItem(kOutputSources + j, fmt::format("{} {:d}", LangText(Text::kOutput), j + 1));
    source->value(0);
}

// Gives the unit code that fits a source, or -1 when it cannot be told. The tests run from the
// highest range down, and thresholds must come before regulators because every threshold code is
// also above 0x20.
int ModuleTPort::SourceKind(int code) const
{
    int kind = -1;
    if (code == kNoTPortSource) {
        return -1;
    } else if (code >= kOutputSources) {
        kind = kOutputKind;
    } else if (code >= kThresholdSources && NewerSources()) {
        ThresholdRegisterRecord record;
        // Two codes share a register: 0x2D has the low digit 13, and (13 - 8) / 2 gives index 2,
        // the third register.
        const bool read = GetThresholdRegister(LiveModel(), segment, module, ((code & 15) - 8) / 2, record);
        if (!read || record.layout != 0 || record.mode == kNoTPortSource)
            return -1;
        kind = GetVariableKind(segment, module, record.mode);
    } else if (code >= kOlderThresholdSources && !NewerSources()) {
        // The older thresholds belong to the single register, whose unit its temperature slot gives.
        kind = GetVariableKind(segment, module, kTPortSingleRegisterSlot);
    } else if (code >= kRegulatorSources) {
        RegulatorRecord regulators;
        if (!GetRegulators(LiveModel(), segment, module, regulators) || regulators.layout == 0)
            return -1;
        // The lowest bit picks the regulator, 0x20 the first and 0x21 the second; its byte8 names
        // the variable whose kind counts.
        kind = GetVariableKind(segment, module, regulators.regulators[static_cast<std::size_t>(code & 1)].byte8);
    } else if (code >= kVariableSources) {
        const int n = code - kVariableSources;
        // Newer modules use the position directly. Older ones go through kOlderSlots, so 0x11
        // leads to slot 7, and a position past the three names asks for -1.
        kind = GetVariableKind(segment, module, NewerSources() ? n : n < 3 ? kOlderSlots[n] : -1);
    }
    // Kind 0 is passed on as 1, so a source never selects unit 0; the user still can. A -1 goes
    // through unchanged.
    return kind == 0 ? 1 : kind;
}

// True when the chosen source has nothing set behind it on the module, which makes OnSourceChanged
// show the warning. No source and the outputs never count as unused.
bool ModuleTPort::SourceUnused(int code) const
{
    if (code == kNoTPortSource || code >= kOutputSources)
        return false;
    AllModuleData& model = LiveModel();
    const bool newer = NewerSources();
    if ((newer && code >= kThresholdSources) || (!newer && code >= kOlderThresholdSources)) {
        const int reg = newer ? ((code & 15) - 8) / 2 : 0;
        // Newer modules hold two limits in each register, so 0x2D gives 5 % 2 = 1, the second one.
        // Older modules keep all five in register 0, where 0x28 is limit 2.
        const int threshold = newer ? ((code & 15) - 8) % 2 : code - kOlderThresholdSources;
        ThresholdRegisterRecord record;
        GetThresholdRegister(model, segment, module, reg, record);
        return record.limits[threshold] == kUnsetLimit;
    }
    if (code >= kRegulatorSources) {
        RegulatorRecord regulators;
        // Filled beforehand, so the comparison below has defined bytes to look at even if the read
        // writes nothing.
        FillRecord(regulators, 0xFF);
        GetRegulators(model, segment, module, regulators);
        return regulators.regulators[static_cast<std::size_t>(code & 1)].value == kUnsetLimit;
    }
    VariablesRecord variables;
    if (GetVariables(model, segment, module, variables) == 0)
        return false;
    const int n = code - kVariableSources;
    // The position is checked against the array first, as it comes straight from the source code.
    return n < static_cast<int>(variables.item6.size()) && variables.item6[static_cast<std::size_t>(n)] == 0xFF;
}

// Called with true after a source change or a load, when the source dictates the unit, and with
// false when the user picks one. Only the unit and its symbols change here; converting the numbers
// is left to OnUnitChanged.
void ModuleTPort::UpdateSettingsUnit(bool fromSource)
{
    int newUnit = -1;
    if (fromSource) {
        newUnit = SourceKind(source->GetSelectedValue());
        unit->activate();
    } else {
        newUnit = unit->GetSelectedValue();
    }
    // An unknown kind or the same unit leaves everything as it is. OnUnitChanged compares
    // displayUnit before and after to notice this.
    if (newUnit < 0 || newUnit == displayUnit)
        return;
    previousUnit_ = displayUnit;
    displayUnit = newUnit;
    unit->SelectValue(newUnit);
    const std::string symbol = GetUnitSymbol(newUnit);
    endValue->SetUnit(symbol.c_str(), -1);
    step->SetUnit(symbol.c_str(), -1);
    valueFrame->redraw();
}

void ModuleTPort::OpenDeviceList()
{
    KIVSelector& selector = EmptySelector();
    selector.AddItem(kNoDevice, GetDeviceCodeName(kNoDevice).c_str());
    // The codes are copied out under the lock, which ends with the block below. The selector then
    // waits for the user without holding up others who need the model.
    std::vector<std::uint8_t> codes;
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(segment, module))
            codes = data->GetIdentity()->GetSupportedPeripheryTypes();
    }
    for (std::uint8_t code : codes)
        selector.AddItem(code, GetDeviceCodeName(code).c_str());
    if (OpenSelectorAndWait(*device))
        OnDevicePicked();
}

void ModuleTPort::OnDevicePicked()
{
    UpdateDeviceWidgets();
    // Shows the new device with the mapping last loaded or saved, as mapping is not rebuilt from
    // the keypad before SaveContent.
    keypad->SetPanel(device->selectedValue, mapping);
    redraw();
    SetChanged(true);
}

void ModuleTPort::OnSourceChanged()
{
    const int code = source->GetSelectedValue();
    // The source choice stays visible so that a display can be chosen again, and the warning
    // follows its own rule below. All other children of the frame disappear while no source is
    // chosen.
    for (int c = 0; c < valueFrame->children(); ++c) {
        Fl_Widget* child = valueFrame->child(c);
        if (child != source && child != warning)
            ShowTPortIf(*child, code != kNoTPortSource);
    }
    ShowTPortIf(*warning, code != kNoTPortSource && SourceUnused(code));
    UpdateSettingsUnit(true);
    SetChanged(true);
}

void ModuleTPort::OnStartOrStepChanged()
{
    const double startValue = ReadNumber(start->value());
    const double stepValue = ReadNumber(step->value());
    // Writes both numbers back in one form, so "21,5" becomes "21.5" and an empty field "0.0".
    // Setting the text from code does not call this method again.
    start->value(OneDecimal(startValue).c_str());
    step->value(OneDecimal(stepValue).c_str());
    endValue->value(OneDecimal(kEndSteps * stepValue + startValue).c_str());
    SetChanged(true);
}

void ModuleTPort::OnUnitChanged()
{
    // Kept because UpdateSettingsUnit overwrites displayUnit, and the conversion needs both units.
    const int before = displayUnit;
    UpdateSettingsUnit(false);
    if (displayUnit == before)
        return;
    const double startValue = ConvertVariableValue(before, displayUnit, true, scaling_, ReadNumber(start->value()));
    const double stepValue = ConvertVariableValue(before, displayUnit, false, scaling_, ReadNumber(step->value()));
    start->value(OneDecimal(startValue).c_str());
    step->value(OneDecimal(stepValue).c_str());
    // Worked out from the converted numbers before rounding, so it can differ slightly from a sum
    // of the rounded texts.
    endValue->value(OneDecimal(kEndSteps * stepValue + startValue).c_str());
    SetChanged(true);
}

void ModuleTPort::SaveContent(bool toClipboard)
{
    // Emptied first, so that keys removed from the keypad do not survive from the loaded mapping;
    // BuildMapping then enters the present ones.
    mapping.length = 0;
    mapping.byte2 = 0xFF;
    mapping.mapping.fill(0xFF);
    keypad->BuildMapping(mapping);
    const int table = keypad->extraTable->GetSelectedValue();
    // A hidden keypad, the blank table and a choice with nothing selected all mean no extra key,
    // and flag and values are cleared together.
    if (!keypad->visible() || table == kNoDevice || table < 0) {
        port.extraFlag = 0;
        port.extraValues = {0, 0};
    } else {
        port.extraFlag = 1;
        port.extraValues[0] = static_cast<std::uint8_t>(table);
        // A key choice with nothing selected is stored as 0xFF.
        port.extraValues[1] = static_cast<std::uint8_t>(keypad->extraKey->value() >= 0 ? keypad->extraKey->value() : 0xFF);
    }
    port.portType = static_cast<std::uint8_t>(device->selectedValue);
    const int code = source->GetSelectedValue();
    // Has to be set before the bindings store, since start and step depend on it. A hidden frame
    // or a missing selection counts as no source.
    settings.value = static_cast<std::uint8_t>(code < 0 || !valueFrame->visible() ? kNoTPortSource : code);
    // The bindings work on both records at once, so they are joined here and copied back
    // afterwards. The copy starts from the loaded records, which keeps bytes that no widget
    // covers.
    TPortRecords shown{port, settings};
    fields_.Store(shown);
    port = shown.port;
    settings = shown.settings;
    // All three records go through one store, which is finished after the last of them.
    ViewStore store(*this, toClipboard);
    store.Put(mapping, GetTPortMapping, SetTPortMapping);
    store.Put(port, GetPortConfig, SetPortConfig);
    store.Put(settings, GetTPortSettings, SetTPortSettings);
    store.Finish();
}

PoolGroup* MakeModuleTPort() { return new ModuleTPort(); }
