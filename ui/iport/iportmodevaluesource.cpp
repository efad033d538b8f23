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

// The highest value the four variable bits can hold, clear of the real variables 0-11.
constexpr int kNoVariable = 15;
constexpr int kPairKind = 3;   // the value kind whose dependent choice has two items
constexpr std::size_t kSourceNameMax = 34;
constexpr std::size_t kSourceNameCut = 33;
constexpr int kModuleVariables = 12;
constexpr std::uint8_t kNoSource = 0xFF;

// The items carry 0 and 1, the two values BindOtherThanFirst selects and stores.
KIVIndexChoice* AddTwoItemChoice(PageBuilder& build, int x, int y, int label, int first, int second)
{
    KIVIndexChoice* choice = build.Choice(x + 130, y, 200, x + 10, 120, LangText(label));
    choice->AddItem(0, LangText(first));
    choice->AddItem(1, LangText(second));
    return choice;
}

using ExtFields = FieldBindings<IPortExtSettingsRecord>;

// Bits of byte 0 shown by a choice whose items carry their values; nothing chosen keeps them.
void BindChoiceBits(ExtFields& fields, KIVIndexChoice* choice, unsigned shift, unsigned mask)
{
    // Three choices share byte 0, so each store must leave the other bits alone. With shift 6 and
    // mask 3, 0xC5 shows item 3; choosing 1 clears the top two bits to 0x05 and adds 0x40, giving
    // 0x45.
    fields.Bind<KIVIndexChoice>(
        choice,
        [shift, mask](KIVIndexChoice& c, const IPortExtSettingsRecord& record) {
            SelectChoiceValue(c, static_cast<int>(record[0] >> shift & mask));
        },
        [shift, mask](const KIVIndexChoice& c, IPortExtSettingsRecord& record) {
            if (c.value() >= 0)
                record[0] = static_cast<std::uint8_t>((record[0] & ~(mask << shift)) |
                                                      (static_cast<unsigned>(c.GetSelectedValue()) & mask) << shift);
        });
}

// A choice of two items over a byte: the second item for any value but 0, which stores as 1;
// nothing chosen keeps the byte.
void BindOtherThanFirst(ExtFields& fields, KIVIndexChoice* choice, std::size_t byte)
{
    fields.Bind<KIVIndexChoice>(
        choice,
        [byte](KIVIndexChoice& c, const IPortExtSettingsRecord& record) { SelectChoiceValue(c, record[byte] != 0 ? 1 : 0); },
        [byte](const KIVIndexChoice& c, IPortExtSettingsRecord& record) {
            // The index can stand in for the value here because the items are numbered 0 and 1 in
            // that order.
            if (c.value() >= 0)
                record[byte] = c.value() != 0 ? 1 : 0;
        });
}

}  // namespace

// Creates the section's widgets, but leaves the variable and dependent choices without items:
// their lists depend on the module and on the record, and are filled by FillValueSourceChoices
// before each load.
void ModuleIPortDevice::BuildValueSource(PageBuilder& build, int x, int y)
{
    ValueSourceWidgets& source = modes.source;
    source.variable = build.Choice(x + 130, y + 48, 250, x + 10, 120, LangText(Text::kVariable_2223));
    source.variable->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnVariableChoice>);
    source.fromVariable = build.Check(x + 400, y + 48, 200, LangText(Text::kSourceSwitch));
    source.kind = build.Choice(x + 130, y + 80, 150, x + 10, 120, LangText(Text::kValueKind_2224));
    // The position is the value kept in the kind bits, so the fourth text must stay fourth to
    // match kPairKind.
    int kindIndex = 0;
    for (int text : {Text::kValueKind, Text::kDependentValue, Text::kThreshold_1409, Text::kRegulator})
        source.kind->AddItem(kindIndex++, LangText(text));
    source.kind->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnValueKindChoice>);
    source.fromKind = build.Check(x + 400, y + 80, 200, LangText(Text::kSourceSwitch));
    for (Fl_Check_Button* check : {source.fromVariable, source.fromKind})
        check->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnSourceSwitch>);
    source.dependent = build.Choice(x + 130, y + 112, 150, x + 10, 120, "");
    source.byte1 = AddTwoItemChoice(build, x, y + 144, Text::kDirection_2225, Text::kRising, Text::kFalling);
    source.byte2 = AddTwoItemChoice(build, x, y + 176, Text::kAction_2228, Text::kToggle_2232, Text::kSwitchOff_2231);
    source.byte4 = AddTwoItemChoice(build, x, y + 208, Text::kNone_2229, Text::kOff, Text::kSwitchOn_2230);
}

// The module's variables to pick from, and the dependent values of the kind the record holds.
void ModuleIPortDevice::FillValueSourceChoices()
{
    ValueSourceWidgets& source = modes.source;
    // The list is rebuilt on each load; without clearing it, the items would pile up.
    ClearIndexChoice(*source.variable);
    VariablesRecord variables{};
    // When the call returns 0 the list stays empty. Nothing can be chosen then, and BindChoiceBits
    // keeps the variable bits as they are.
    if (GetVariables(LiveModel(), segment, module, variables) != 0) {
        source.variable->AddItem(kNoVariable, LangText(Text::kNoVariable));
        for (int v = 0; v < kModuleVariables; ++v) {
            const std::uint8_t code = variables.item6[static_cast<std::size_t>(v)];
            // An unused slot is skipped but still counted, so the numbering follows the slots:
            // slot 3 is always V4 with value 3, even if the slots before it are empty.
            if (code == kNoSource)
                continue;
            std::string name = GetSensorSourceName(segment, module, code);
            // A name of 34 characters stays whole, while one of 35 is cut to 33.
            if (name.size() > kSourceNameMax)
                name.resize(kSourceNameCut);
            source.variable->AddItem(v, fmt::format("V{:d} ({})", v + 1, name));
        }
    }
    // The kind is taken from the record, not from its choice, because this runs before Load has
    // set the choice. A first byte of 0xC0 gives 3, the kind with two items.
    FillDependentChoice(extSettings[0] >> 6 == kPairKind);
}

void ModuleIPortDevice::BindValueSource(FieldBindings<IPortExtSettingsRecord>& fields)
{
    ValueSourceWidgets& source = modes.source;
    // Byte 0 is split between three choices: bits 0-3 the variable, 4-5 the dependent value, 6-7
    // the kind. 0xAF thus reads as variable 15 (none), dependent value 2 and kind 2.
    BindChoiceBits(fields, source.variable, 0, 0xF);
    // Byte 3 is 0 for the variable, else the kind of value: the two boxes are each other's opposite.
    BindCheck(fields, source.fromVariable, RecordByte(3), true);
    BindCheck(fields, source.fromKind, RecordByte(3));
    BindChoiceBits(fields, source.kind, 6, 3);
    BindChoiceBits(fields, source.dependent, 4, 3);
    // Other device types neither show nor store byte 1, so it keeps what the device sent.
    if (type_ == 31) {
        BindOtherThanFirst(fields, source.byte1, 1);
        ShowOnLoad(fields, {source.byte1});
    }
    BindOtherThanFirst(fields, source.byte2, 2);
    BindOtherThanFirst(fields, source.byte4, 4);
    // The choice bindings above only select an item and do not show the widget, so the section is
    // made visible here.
    ShowOnLoad(fields, {source.variable, source.fromVariable, source.kind, source.fromKind, source.dependent,
                        source.byte2, source.byte4});
}

// Without a variable the value comes from the kind: the boxes say so and cannot be switched.
void ModuleIPortDevice::ShowSourceSwitches()
{
    // Runs after each load and after each change of the variable. Choosing a variable again only
    // unlocks the boxes; their ticks stay as they were until the user clicks one.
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
}

void ModuleIPortDevice::OnVariableChoice()
{
    ShowSourceSwitches();
    SetChanged(true);
}
// Keeps exactly one of the two boxes ticked. A click that clears a box ticks the other, so the
// source is never left undecided.
void ModuleIPortDevice::OnSourceSwitch(Fl_Check_Button& clicked)
{
    ValueSourceWidgets& source = modes.source;
    const bool ticked = clicked.value() != 0;
    Fl_Check_Button& other = &clicked == source.fromVariable ? *source.fromKind : *source.fromVariable;
    clicked.value(ticked ? 1 : 0);
    other.value(ticked ? 0 : 1);
    SetChanged(true);
}

// Fills the list with two items for the pair kind and four for the others. The texts count from 1
// and the values from 0, so they fit the two dependent bits: the fourth item is stored as 3.
void ModuleIPortDevice::FillDependentChoice(bool pair)
{
    ValueSourceWidgets& source = modes.source;
    ClearIndexChoice(*source.dependent);
    const std::string text = LangText(pair ? Text::kRegulators : Text::kInput);
    for (int n = 1; n <= (pair ? 2 : 4); ++n)
        source.dependent->AddItem(n - 1, fmt::format("{} {:d}", text, n));
}

// The old dependent value may not exist in the new list, which can shrink from four items to two,
// so the selection goes back to the first item.
void ModuleIPortDevice::OnValueKindChoice()
{
    FillDependentChoice(modes.source.kind->value() == kPairKind);
    modes.source.dependent->value(0);
    SetChanged(true);
}
