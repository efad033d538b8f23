// keypanelparts.cpp — check-button rows, delay fields, key-table names and panel rebuilding of the key and lock panels.
#include "ui/commandeditor/keypanelparts.h"

#include <cmath>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"

namespace {

// Supplies widgets and conversions that several command panels use: a framed row of numbered check
// buttons with its 16-bit mask, a delay count with its unit, and the removal of a panel's later
// children. Masks follow the order of the check buttons in their group, not their labels. A delay
// goes through OnDelayInput, which limits the count to the chosen unit, both on Enter and right
// before it is read.
constexpr int kCheckRowX = 100;
constexpr int kCheckRowPitch = 24;
constexpr int kCheckCaptionX = 97;
constexpr int kToggleX = 170;   // clear of the caption's words left of it
constexpr int kMaskBits = 16;
constexpr int kDelayUnitTexts[kDelayUnitCount] = {Text::kSeconds_1419, Text::kMinutes_1420, Text::kHours, Text::kDays_1421};

}  // namespace

void DeleteChildrenFrom(Fl_Group& group, int keep)
{
    // Works from the end, so the kept children hold their positions. remove() only detaches a
    // widget, so it has to be deleted as well. With no more than `keep` children nothing happens.
    while (group.children() > keep) {
        Fl_Widget* extra = group.child(group.children() - 1);
        group.remove(extra);
        delete extra;
    }
}

Fl_Group* AddCheckRowGroup(const CheckRowGroup& layout)
{
    auto* group = new Fl_Group(layout.x, layout.y, layout.w, layout.h);
    group->box(FL_ENGRAVED_FRAME);
    for (int i = 0; i < layout.count; ++i) {
        auto* check = new Fl_Check_Button(kCheckRowX, layout.firstY + kCheckRowPitch * i, 40, 16);
        check->copy_label(std::to_string(i + 1).c_str());
    }
    auto* toggle = new Fl_Button(kToggleX, layout.toggleY, layout.toggleWidth, 18);
    toggle->copy_label(LangText(Text::kAllOnOff).c_str());
    toggle->callback(ToggleAllCheckButtons);
    new KIVLabel(kCheckCaptionX, layout.toggleY, 40, 18, layout.caption.c_str());
    // Closing the frame makes its parent the current group again, so widgets created next do not
    // land inside the frame.
    group->end();
    return group;
}

std::uint16_t CheckedMask(const Fl_Group& group)
{
    std::uint16_t mask = 0;
    int bit = 0;
    // Only check buttons use up a bit; the toggle button in the same frame is passed over. With
    // buttons 1 and 3 set the mask is 1 | 4 = 5.
    for (int i = 0; i < group.children() && bit < kMaskBits; ++i) {
        const auto* check = dynamic_cast<const Fl_Check_Button*>(group.child(i));
        if (!check)
            continue;
        if (check->value() != 0)
            mask |= static_cast<std::uint16_t>(1 << bit);
        ++bit;
    }
    return mask;
}

std::uint8_t KeyMask(const Fl_Group& group)
{
    return static_cast<std::uint8_t>(CheckedMask(group) & 0xFF);
}

void SetCheckedMask(Fl_Group& group, std::uint16_t mask)
{
    int bit = 0;
    for (int i = 0; i < group.children() && bit < kMaskBits; ++i) {
        // The bit moves on only for a check button, the same count as in CheckedMask, so a mask
        // written here reads back unchanged.
        if (auto* check = dynamic_cast<Fl_Check_Button*>(group.child(i)))
            check->value((mask >> bit++) & 1);
    }
}

std::string KeyTableName(int table)
{
    return FormatLangText(Text::kTable, static_cast<char>('A' + table));
}

DelayFields AddDelayFields(int labelText, int fieldX, int y, int fieldWidth, int labelWidth, int unitX,
                           int unitWidth)
{
    DelayFields fields;
    auto* count = new KIVInput(fieldX, y, fieldWidth, 18, 93, labelWidth, LangText(labelText).c_str());
    count->numeric = true;
    count->allowDecimals = true;
    count->value("1");
    fields.unit = new KIVIndexChoice(unitX, y, unitWidth, 20);
    for (int unit = 0; unit < kDelayUnitCount; ++unit)
        fields.unit->AddItem(unit, LangText(kDelayUnitTexts[unit]));
    fields.unit->value(0);
    // The callback comes with Enter, even on unchanged text, and not while typing; a count that
    // was only typed is therefore still unlimited until ReadDelayFields.
    count->when(FL_WHEN_ENTER_KEY_ALWAYS);
    count->callback(OnDelayInput, fields.unit);
    fields.count = count;
    return fields;
}

int WholeNumberOf(const Fl_Input& field)
{
    // Cuts towards zero, as the field takes decimals: 2.7 becomes 2.
    return static_cast<int>(std::trunc(GetInputDouble(&field, 0)));
}

void OnDelayInput(Fl_Widget* countField, void* unitChoice)
{
    auto& field = static_cast<Fl_Input&>(*countField);
    const auto* unit = static_cast<const Fl_Choice*>(unitChoice);
    // A missing unit choice is passed on as -1, the same value FLTK gives for a choice with
    // nothing selected.
    const int count = LimitDelayCount(WholeNumberOf(field), unit ? unit->value() : -1);
    field.value(std::to_string(count).c_str());
}

DelayCount ReadDelayFields(const DelayFields& fields)
{
    // Runs the limit first, since the user may have typed a count or changed the unit without
    // pressing Enter.
    fields.count->do_callback();
    return {fields.unit->value(), WholeNumberOf(*fields.count)};
}

void ShowDelayFields(const DelayFields& fields, const DelayCount& delay)
{
    fields.count->value(delay.count != 0 ? std::to_string(delay.count).c_str() : "");
    fields.unit->value(delay.unit);
}
