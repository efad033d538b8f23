// iportgeneralsettings.cpp — the device view's general settings page: the widgets a device's part flags ask for.
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/iport/iportdevicedata.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "telegramtexts/addresstext.h"
#include "ui/iport/iporttexts.h"
#include "ui/kit/callbackindex.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr int kFunctionThree = 3;   // the function that uses step, count and target
constexpr std::size_t kRowTargetTextSize = 75;

struct GeneralOptionBox {
    std::uint32_t bit;
    int text;
    int dx;
    int dy;
};
// In the order of the widgets' array; the fifth sits on the last line.
constexpr GeneralOptionBox kGeneralOptionBoxes[] = {
    {DeviceOption::kFirst, Text::kKeyPanel, 10, 272},  {DeviceOption::kSecond, Text::kHeating, 130, 272},
    {DeviceOption::kThird, Text::kOptions, 270, 272}, {DeviceOption::kFourth, Text::kOptions_558, 390, 272},
    {DeviceOption::kFifth, Text::kOptions_2205, 10, 304},
};

bool HasFunctionRows(int type) { return type >= 66 && type <= 69; }

struct FunctionItem {
    int value;
    int text;
};
// Row 1's label and items by device type; rows 2 and 3 exist for types 66 to 69 only.
struct FunctionRowSet {
    int label;
    std::vector<FunctionItem> items;
};
FunctionRowSet FirstFunctionRow(int type)
{
    if (type >= 29 && type <= 31)
        return {Text::kFunction, {{1, 2184}, {2, 2185}}};
    if (type == 33 || type == 34)
        return {Text::kFunction, {{0, 2183}, {1, 2184}}};
    if (type == 66 || type == 67)
        return {Text::kMode_2180, {{0, 2183}, {1, 2184}, {3, 2186}}};
    return {Text::kMode_2180, {{1, 2184}}};
}
const std::vector<FunctionItem> kLaterFunctionItems = {{0, Text::kOff_2183}, {1, Text::kOn_2184}, {3, Text::kPulse_2186}};
constexpr int kLaterFunctionLabels[] = {Text::kInput_2181, Text::kOutput_2182};

void FillFunctionChoice(KIVIndexChoice& choice, const std::vector<FunctionItem>& items)
{
    ClearIndexChoice(choice);
    for (const FunctionItem& item : items)
        choice.AddItem(item.value, LangText(item.text));
}

void cb_generalFunctionChosen(Fl_Widget* widget, void* row)
{
    if (auto* view = ViewAround<ModuleIPortDevice>(widget)) {
        view->UpdateFunctionRow(DataAsIndex(row), false);
        view->SetChanged(true);
    }
}

}  // namespace

void ModuleIPortDevice::BuildGeneralSettings(bool withWidgets)
{
    if (!BeginPageBuild(kGeneralPage, withWidgets)) {
        if (!withWidgets)
            general = {};
        return;
    }
    Fl_Group* group = PageGroup(kGeneralPage);
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    general.keyMode = build.Choice(x + 270, y + 48, 100, x + 10, 100, LangText(Text::kDimmer_2174));
    general.keyOption = build.Check(x + 10, y + 80, 250, LangText(Text::kEnabled));
    general.hintOption = build.Check(x + 270, y + 80, 250, LangText(Text::kOption_2176));
    general.hintOption->copy_tooltip(LangText(Text::kExtraOption).c_str());
    general.twoWay = build.Choice(x + 130, y + 112, 100, x + 30, 100, LangText(Text::kKeyTable_290));
    for (int k = 0; k < kIPortFunctionRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        const int rowY = y + 144 + 32 * k;
        general.function[row] = build.Choice(x + 130, rowY, 100, x + 30, 100, "");
        general.function[row]->callback(cb_generalFunctionChosen, IndexAsData(k));
        general.step[row] = build.Choice(x + 320, rowY, 50, x + 270, 50, LangText(Text::kStep_2188));
        for (const auto& [value, text] : {std::pair{1, "3"}, std::pair{2, "5"}, std::pair{0, "10"}, std::pair{3, "16"}})
            general.step[row]->AddItem(value, text);
        general.count[row] = build.Choice(x + 460, rowY, 50, x + 400, 60, LangText(Text::kOutput));
        for (int c = 0; c < 4; ++c)
            general.count[row]->AddItem(c, std::to_string(c + 1));
        general.target[row] = build.Output(x + 540, rowY, 200, x + 520, 20, "->");
        general.target[row]->SetClickCallback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::PickRowTarget>,
                                              IndexAsData(k));
    }
    general.debounce = build.Choice(x + 130, y + 240, 100, x + 30, 100, LangText(Text::kDebounceTime));
    int debounceIndex = 0;
    for (const char* text : {"25 ms", "100 ms", "300 ms", "500 ms"})
        general.debounce->AddItem(debounceIndex++, text);
    general.inputMode = build.Choice(x + 130, y + 240, 100, x + 30, 100, LangText(Text::kInputMode));
    general.supply = build.Choice(x + 340, y + 240, 100, x + 270, 70, LangText(Text::kSupply));
    general.supply->AddItem(0, LangText(Text::kInternal));
    general.supply->AddItem(1, "24 V AC");
    general.supply->AddItem(2, "24 V DC");
    general.inputOption = build.Check(x + 270, y + 240, 250, LangText(Text::kOption_2204));
    for (std::size_t i = 0; i < std::size(kGeneralOptionBoxes); ++i) {
        const GeneralOptionBox& box = kGeneralOptionBoxes[i];
        general.options[i] = build.Check(x + box.dx, y + box.dy, box.dx == 10 && box.dy == 304 ? 250 : 110,
                                         LangText(box.text));
    }
    general.lateOption = build.Check(x + 270, y + 304, 250, LangText(Text::kOption_2206));
}

void ModuleIPortDevice::ShowGeneralSettings(bool on)
{
    if (!TogglePage(kGeneralPage, on, general.keyMode != nullptr))
        return;
    Fl_Group* group = PageGroup(kGeneralPage);
    for (int i = 0; i < group->children(); ++i)
        group->child(i)->hide();
    FillGeneralChoices();
    GeneralFields().Load(settings);
    if ((traits_.partFlags & SettingsBit::kFunctionRows) != 0)
        for (int k = 0; k < kIPortFunctionRows; ++k)
            UpdateFunctionRow(k, true);
    group->redraw();
}

// The items of the choices that differ by device type.
void ModuleIPortDevice::FillGeneralChoices()
{
    const std::uint32_t flags = traits_.partFlags;
    if (traits_.keys > 0 || (flags & SettingsBit::kKeyMode) != 0) {
        ClearIndexChoice(*general.keyMode);
        if ((flags & SettingsBit::kKeyMode) != 0)
            general.keyMode->AddItem(0, LangText(Text::kOff_2166));
        for (int value = 1; value <= 3; ++value)
            general.keyMode->AddItem(value, LangText(Text::kIPortKeyModes[value]));
    }
    if ((flags & SettingsBit::kTwoWayOption) != 0) {
        ClearIndexChoice(*general.twoWay);
        const bool first = type_ == 31 || type_ == 66 || type_ == 68;
        const bool second = type_ == 67 || type_ == 69;
        general.twoWay->AddItem(0, first ? LangText(Text::kTableA) : second ? LangText(Text::kTableB) : "?");
        general.twoWay->AddItem(1, LangText(Text::kTableC));
    }
    if ((flags & SettingsBit::kFunctionRows) != 0) {
        const FunctionRowSet first = FirstFunctionRow(type_);
        FillFunctionChoice(*general.function[0], first.items);
        general.function[0]->copy_label(LangText(first.label).c_str());
        for (std::size_t row = 1; row < kIPortFunctionRows && HasFunctionRows(type_); ++row) {
            FillFunctionChoice(*general.function[row], kLaterFunctionItems);
            general.function[row]->copy_label(LangText(kLaterFunctionLabels[row - 1]).c_str());
        }
    }
    if ((flags & SettingsBit::kInputMode) != 0) {
        ClearIndexChoice(*general.inputMode);
        if (type_ == 26 || type_ == 27) {
            general.inputMode->AddItem(0, LangText(Text::kDigital));
            general.inputMode->AddItem(1, LangText(Text::kSwitch_2168));
            general.inputMode->AddItem(2, LangText(Text::kAnalogue));
        } else {
            for (int value = 3; value >= 0; --value)
                general.inputMode->AddItem(value, LangText(Text::kIPortInputModes[3 - value]));
        }
    }
}

// The page's fields of the device type, each with the bytes it shows.
FieldBindings<IPortSettingsRecord> ModuleIPortDevice::GeneralFields()
{
    const std::uint32_t flags = traits_.partFlags;
    const auto has = [flags](std::uint32_t bit) { return (flags & bit) != 0; };
    FieldBindings<IPortSettingsRecord> fields;
    if (traits_.keys > 0 || has(SettingsBit::kKeyMode))
        BindShownChoice(fields, general.keyMode, Member<&IPortSettingsRecord::mode>());
    if (has(SettingsBit::kKeyOption))
        BindShownCheck(fields, general.keyOption, Member<&IPortSettingsRecord::flag0>());
    if (has(SettingsBit::kHintOption))
        BindShownCheck(fields, general.hintOption, Member<&IPortSettingsRecord::flag10>());
    if (has(SettingsBit::kTwoWayOption))
        BindShownChoice(fields, general.twoWay, Member<&IPortSettingsRecord::flag7>());
    if (has(SettingsBit::kFunctionRows))
        BindFunctionRows(fields);
    if (has(SettingsBit::kLateOption))
        BindShownCheck(fields, general.lateOption, Member<&IPortSettingsRecord::flag100>());
    if (has(SettingsBit::kDebounce))
        BindShownChoice(fields, general.debounce, Member<&IPortSettingsRecord::value20>());
    if (has(SettingsBit::kSupply))
        BindShownChoice(fields, general.supply, Member<&IPortSettingsRecord::value40>());
    if (has(SettingsBit::kInputMode))
        BindShownChoice(fields, general.inputMode, Member<&IPortSettingsRecord::value80>());
    if (has(SettingsBit::kInputOption))
        BindShownCheck(fields, general.inputOption, Member<&IPortSettingsRecord::flag200>());
    if (has(SettingsBit::kOptionBits))
        BindOptionBoxes(fields);
    return fields;
}

void ModuleIPortDevice::BindFunctionRows(FieldBindings<IPortSettingsRecord>& fields)
{
    BindShownChoice(fields, general.function[0], Member<&IPortSettingsRecord::ledMode1>());
    if (!HasFunctionRows(type_))
        return;
    BindShownChoice(fields, general.function[1], Member<&IPortSettingsRecord::ledMode2>());
    BindShownChoice(fields, general.function[2], Member<&IPortSettingsRecord::ledMode3>());
    // Step and count show only for the function that uses them: the row's update shows them.
    for (std::size_t row = 0; row < kIPortFunctionRows; ++row) {
        BindChoiceValueKept(fields, general.step[row], [row](auto& s) -> auto& { return s.ledDetails[row][2]; });
        BindChoiceValueKept(fields, general.count[row], [row](auto& s) -> auto& { return s.ledDetails[row][3]; });
    }
}

// Bytes 42-43 keep only the options the type offers, each the bit of its box.
void ModuleIPortDevice::BindOptionBoxes(FieldBindings<IPortSettingsRecord>& fields)
{
    std::uint16_t offered = 0;
    for (const GeneralOptionBox& box : kGeneralOptionBoxes)
        if ((traits_.optionMask & box.bit) != 0)
            offered = static_cast<std::uint16_t>(offered | box.bit);
    fields.Bind<Fl_Group>(
        PageGroup(kGeneralPage), [](Fl_Group&, const IPortSettingsRecord&) {},
        [offered](const Fl_Group&, IPortSettingsRecord& s) { s.options = static_cast<std::uint16_t>(s.options & offered); });
    for (std::size_t i = 0; i < std::size(kGeneralOptionBoxes); ++i)
        if ((offered & kGeneralOptionBoxes[i].bit) != 0) {
            BindBits(fields, general.options[i], Member<&IPortSettingsRecord::options>(), kGeneralOptionBoxes[i].bit);
            ShowOnLoad(fields, {general.options[i]});
        }
}

void ModuleIPortDevice::UpdateFunctionRow(int row, bool withText)
{
    if (!HasFunctionRows(type_) || row < 0 || row >= kIPortFunctionRows)
        return;
    const auto r = static_cast<std::size_t>(row);
    KIVIndexChoice& function = *general.function[r];
    bool usesTarget = function.GetSelectedValue() == kFunctionThree;
    if (usesTarget) {
        bool allThree = true;
        for (KIVIndexChoice* choice : general.function)
            allThree = allThree && choice->GetSelectedValue() == kFunctionThree;
        if (allThree) {
            ShowMessageBox(kInformationBox, LangText(Text::kAtMostTwoRowsPulse));
            function.SelectValue(1);
            usesTarget = false;
        }
    }
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(general.step[r]), static_cast<Fl_Widget*>(general.count[r]),
                              static_cast<Fl_Widget*>(general.target[r])})
        usesTarget ? widget->show() : widget->hide();
    if (withText) {
        const CommandTarget target{0, settings.ledDetails[r][0], settings.ledDetails[r][1]};
        general.target[r]->value(FormatTargetAddressText(segment, module, target, kRowTargetTextSize).c_str());
    }
}

void ModuleIPortDevice::PickRowTarget(int row)
{
    if (row < 0 || row >= kIPortFunctionRows)
        return;
    auto& details = settings.ledDetails[static_cast<std::size_t>(row)];
    CommandTargetBytes target{0, details[0], details[1]};
    ViewDialogScope scope(*this);
    const bool picked = SelectCommandTarget(segment, module, target, "", TargetMode::AnyModule);
    if (!scope.ViewLives())
        return;
    if (picked) {
        details[0] = target[1];
        details[1] = target[2];
        UpdateFunctionRow(row, true);
        SetChanged(true);
    } else {
        IgnoreNextEscape();
    }
}

void ModuleIPortDevice::CollectGeneralSettings()
{
    if (loaded_[kGeneralPage] && general.keyMode != nullptr)
        GeneralFields().Store(settings);
}
