// iportmodevaluesource.cpp — the modes page's value source: a module variable or a kind of value, and three options.
#include <FL/Fl_Check_Button.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "telegramtexts/nametables.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

constexpr int kNoVariable = 15;
constexpr int kPairKind = 3;   // the value kind whose dependent choice has two items
constexpr std::size_t kSourceNameMax = 34;
constexpr std::size_t kSourceNameCut = 33;
constexpr int kModuleVariables = 12;
constexpr std::uint8_t kNoSource = 0xFF;

void cb_valueSourceKind(Fl_Widget* widget, void*)
{
    if (auto* view = ViewAround<ModuleIPortDevice>(widget))
        view->OnValueKindChoice(true);
}

KIVIndexChoice* AddTwoItemChoice(PageBuilder& build, int x, int y, int label, int first, int second)
{
    KIVIndexChoice* choice = build.Choice(x + 130, y, 200, x + 10, 120, LangText(label));
    choice->AddItem(0, LangText(first));
    choice->AddItem(1, LangText(second));
    return choice;
}

// 1 for any item but the first; a choice without a selection keeps the byte.
void TakeOtherThanFirst(const KIVIndexChoice& choice, std::uint8_t& byte)
{
    if (choice.value() >= 0)
        byte = choice.value() != 0 ? 1 : 0;
}

}  // namespace

void ModuleIPortDevice::BuildValueSource(PageBuilder& build, int x, int y)
{
    ValueSourceWidgets& source = modes.source;
    source.variable = build.Choice(x + 130, y + 48, 250, x + 10, 120, LangText(Text::kVariable_2223));
    source.variable->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnVariableChoice>);
    source.fromVariable = build.Check(x + 400, y + 48, 200, LangText(Text::kSourceSwitch));
    source.kind = build.Choice(x + 130, y + 80, 150, x + 10, 120, LangText(Text::kValueKind_2224));
    int kindIndex = 0;
    for (int text : {Text::kValueKind, Text::kDependentValue, Text::kThreshold_1409, Text::kRegulator})
        source.kind->AddItem(kindIndex++, LangText(text));
    source.kind->callback(cb_valueSourceKind);
    source.fromKind = build.Check(x + 400, y + 80, 200, LangText(Text::kSourceSwitch));
    for (Fl_Check_Button* check : {source.fromVariable, source.fromKind})
        check->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnSourceSwitch>);
    source.dependent = build.Choice(x + 130, y + 112, 150, x + 10, 120, "");
    source.byte1 = AddTwoItemChoice(build, x, y + 144, Text::kDirection_2225, Text::kRising, Text::kFalling);
    source.byte2 = AddTwoItemChoice(build, x, y + 176, Text::kAction_2228, Text::kToggle_2232, Text::kSwitchOff_2231);
    source.byte4 = AddTwoItemChoice(build, x, y + 208, Text::kNone_2229, Text::kOff, Text::kSwitchOn_2230);
}

void ModuleIPortDevice::LoadValueSource()
{
    ValueSourceWidgets& source = modes.source;
    const IPortExtSettingsRecord& record = extSettings;
    ClearIndexChoice(*source.variable);
    VariablesRecord variables{};
    if (GetVariables(LiveModel(), segment, module, variables) != 0) {
        source.variable->AddItem(kNoVariable, LangText(Text::kNoVariable));
        for (int v = 0; v < kModuleVariables; ++v) {
            const std::uint8_t code = variables.item6[static_cast<std::size_t>(v)];
            if (code == kNoSource)
                continue;
            std::string name = GetSensorSourceName(segment, module, code);
            if (name.size() > kSourceNameMax)
                name.resize(kSourceNameCut);
            source.variable->AddItem(v, fmt::format("V{:d} ({})", v + 1, name));
        }
    }
    ShowChoiceValue(*source.variable, record[0] & 0xF);
    ShowCheck(*source.fromVariable, record[3] == 0 ? 1 : 0);
    ShowCheck(*source.fromKind, record[3] != 0 ? 1 : 0);
    const bool noVariable = source.variable->GetSelectedValue() == kNoVariable;
    if (noVariable) {
        source.fromVariable->value(0);
        source.fromKind->value(1);
    }
    for (Fl_Check_Button* check : {source.fromVariable, source.fromKind})
        noVariable ? check->deactivate() : check->activate();
    ShowChoiceValue(*source.kind, record[0] >> 6);
    OnValueKindChoice(false);
    SelectChoiceValue(*source.dependent, record[0] >> 4 & 3);
    source.dependent->show();
    if (type_ == 31)
        ShowChoiceValue(*source.byte1, record[1] != 0 ? 1 : 0);
    ShowChoiceValue(*source.byte2, record[2] != 0 ? 1 : 0);
    ShowChoiceValue(*source.byte4, record[4] != 0 ? 1 : 0);
}

void ModuleIPortDevice::CollectValueSource()
{
    const ValueSourceWidgets& source = modes.source;
    IPortExtSettingsRecord& record = extSettings;
    unsigned byte0 = record[0];
    if (source.variable->value() >= 0)
        byte0 = (byte0 & ~0xFU) | (static_cast<unsigned>(source.variable->GetSelectedValue()) & 0xF);
    if (source.kind->value() >= 0)
        byte0 = (byte0 & 0x3FU) | static_cast<unsigned>(source.kind->value()) << 6;
    if (source.dependent->value() >= 0)
        byte0 = (byte0 & ~0x30U) | (static_cast<unsigned>(source.dependent->value()) & 3) << 4;
    record[0] = static_cast<std::uint8_t>(byte0);
    record[3] = source.fromVariable->value() != 0 ? 0 : 1;
    if (type_ == 31)
        TakeOtherThanFirst(*source.byte1, record.bytes[1]);
    TakeOtherThanFirst(*source.byte2, record.bytes[2]);
    TakeOtherThanFirst(*source.byte4, record.bytes[4]);
}

void ModuleIPortDevice::OnVariableChoice()
{
    ValueSourceWidgets& source = modes.source;
    if (source.variable->GetSelectedValue() == kNoVariable) {
        source.fromVariable->value(0);
        source.fromKind->value(1);
        source.fromVariable->deactivate();
        source.fromKind->deactivate();
    } else {
        source.fromVariable->activate();
        source.fromKind->activate();
    }
    SetChanged(true);
}

void ModuleIPortDevice::OnSourceSwitch(Fl_Check_Button& clicked)
{
    ValueSourceWidgets& source = modes.source;
    const bool ticked = clicked.value() != 0;
    Fl_Check_Button& other = &clicked == source.fromVariable ? *source.fromKind : *source.fromVariable;
    clicked.value(ticked ? 1 : 0);
    other.value(ticked ? 0 : 1);
    SetChanged(true);
}

void ModuleIPortDevice::OnValueKindChoice(bool markChanged)
{
    ValueSourceWidgets& source = modes.source;
    ClearIndexChoice(*source.dependent);
    const bool pair = source.kind->value() == kPairKind;
    const std::string text = LangText(pair ? Text::kRegulators : Text::kInput);
    for (int n = 1; n <= (pair ? 2 : 4); ++n)
        source.dependent->AddItem(n - 1, fmt::format("{} {:d}", text, n));
    source.dependent->value(0);
    if (markChanged)
        SetChanged(true);
}
