// displaygauge.cpp — the gauge of a display page: scale, side, limits in the program-wide unit,
// one or two pointers, and its device record.
#include "ui/displayeditor/wkxbeditorobj.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "common/gaugevalues.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colorchooser.h"
#include "kivelements/displayimages.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "common/displaycolors.h"
#include "ui/displayeditor/displayeditortexts.h"

namespace {

// Builds the widgets of a gauge element and moves its settings between them and a device record.
// LoadGauge and StoreGauge use the same byte positions, so a change in one needs the same change
// in the other. The limits are shown in a unit that gauges share through one static setting, but
// are stored in unit 0. Showing a limit or a colour can lose precision, so loading keeps the raw
// value beside what was shown, and storing returns that raw value as long as the widget is
// unchanged.
constexpr int kGaugeLabelX = 10;
constexpr int kGaugeLabelWidth = 113;
// The codes have gaps, so the choice is set and read by item value with SelectValue and
// GetSelectedValue, not by position. Code 5, for example, sits at position 2.
constexpr int kGaugeUnits[] = {0, 1, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kGaugeStyleTexts[] = {Text::kOff, Text::kPageUp, Text::kPageDown, Text::kHomePage, Text::kNextValue, Text::kPreviousValue};
constexpr std::size_t kUpperSlot = 0;   // bytes 2-3, the field labelled with text 1857
constexpr std::size_t kLowerSlot = 1;   // bytes 4-5, the field labelled with text 1856
constexpr std::size_t kGaugeValueChars = 9;

int& GaugeUnitSetting()
{
    // A function static: gauge elements share this one value, and it lasts until the program ends.
    // It starts as 0, the unit in which the limits are stored.
    static int unit = 0;
    return unit;
}

// The number at the start of the text; 0 when there is none.
double GaugeLeadingNumber(const char* text)
{
    std::string number(text ? text : "");
    // A decimal comma counts as a point, so "12,5" is read as 12.5 where the locale uses a point.
    // A null text was already turned into an empty one.
    for (char& c : number) {
        if (c == ',')
            c = '.';
    }
    return std::strtod(number.c_str(), nullptr);
}

std::string GaugeValueText(double value, int unit)
{
    // Units 0 and 5 are written as whole numbers with the fraction dropped, other units with one
    // rounded decimal. 21.46 becomes "21" in unit 5 and "21.5" in unit 1.
    std::string text = unit == 0 || unit == 5 ? fmt::format("{}", static_cast<int>(value)) : fmt::format("{:.1f}", value);
    return text.substr(0, kGaugeValueChars);
}

KIVInput* GaugeNumberField(int x, int y, int labelX, int text)
{
    auto* field = new KIVInput(x, y, 110, 18, labelX, kGaugeLabelWidth, LangText(text).c_str());
    field->numeric = true;
    field->allowDecimals = true;
    field->callback(WKxBEditorObj::Edited);
    // The callback runs at each change of the text, not only when the field is left.
    field->when(FL_WHEN_CHANGED);
    return field;
}

Fl_Button* GaugeColourButton(int x, int y)
{
    auto* button = new Fl_Button(x, y, 20, 18);
    button->box(FL_BORDER_BOX);
    // The button's own colour is the setting: LoadGaugeColour sets it and GaugeColourValue reads
    // it back. White is what a gauge has before a record is loaded.
    button->color(FL_WHITE);
    button->callback(WKxBEditorObj::ColourPick);
    return button;
}

std::string PointerLabel(int n, bool withTarget)
{
    std::string text = fmt::format("{} {}", LangText(Text::kTarget_1858), n);
    return withTarget ? text + " " + LangText(Text::kTarget) : text;
}

void PutGaugeTarget(IPortExtraRecord& record, std::size_t at, const CommandTargetBytes& target)
{
    for (std::size_t i = 0; i < target.size(); ++i)
        record[at + i] = target[i];
}

}  // namespace

int WKxBEditorObj::GaugeUnit() { return GaugeUnitSetting(); }

void WKxBEditorObj::BuildGauge()
{
    const int lx = x() + kGaugeLabelX;
    activeCheck = new Fl_Check_Button(x() + 10, y() + 24, 200, 18);
    activeCheck->copy_label(LangText(Text::kTimerRuns).c_str());
    activeCheck->callback(ActiveRule, nullptr);
    new KIVLabel(x() + 400, y() + 24, 120, 18, LangText(Text::kValue_1852).c_str());
    gauge.scaleButton = new Fl_Button(x() + 440, y() + 24, 23, 128);
    gauge.scaleButton->image(GaugePlaceholder());
    gauge.scaleButton->callback(ScalePick);
    gauge.side = new KIVIndexChoice(x() + 120, y() + 48, 110, 20, lx, kGaugeLabelWidth, LangText(Text::kSide).c_str());
    gauge.side->AddItem(0, LangText(Text::kLeft_1854));
    gauge.side->AddItem(1, LangText(Text::kRight_1855));
    gauge.side->value(0);
    gauge.side->callback(SideRule);
    gauge.style = new KIVIndexChoice(x() + 120, y() + 72, 150, 20, lx, kGaugeLabelWidth, LangText(Text::kAction).c_str());
    for (std::size_t i = 0; i < std::size(kGaugeStyleTexts); ++i)
        gauge.style->AddItem(static_cast<int>(i), LangText(kGaugeStyleTexts[i]));
    gauge.style->value(0);
    gauge.style->callback(Edited);
    gauge.lowerValue = GaugeNumberField(x() + 120, y() + 96, lx, Text::kLowerValue);
    gauge.unit = new KIVIndexChoice(x() + 230, y() + 96, 210, 20);
    for (int unit : kGaugeUnits)
        gauge.unit->AddItem(unit, GetUnitLongName(unit));
    // A new gauge starts in the shared unit, not in the first unit of the list.
    gauge.unit->SelectValue(GaugeUnit());
    gauge.unit->callback(UnitChange);
    gauge.upperValue = GaugeNumberField(x() + 120, y() + 120, lx, Text::kUpperValue);
    gauge.target[0] = new KIVOutput(x() + 120, y() + 144, 110, 18, lx, kGaugeLabelWidth, PointerLabel(1, true).c_str());
    gauge.target[0]->SetClickCallback(TargetPick, nullptr);
    ShowTarget(*gauge.target[0], target, 50);
    new KIVLabel(x() + 270, y() + 144, 150, 18, LangText(Text::kColour).c_str());
    gauge.colour[0] = GaugeColourButton(x() + 320, y() + 144);
    gauge.source[0] = new KIVIndexChoice(x() + 120, y() + 164, 180, 20, lx, kGaugeLabelWidth, LangText(Text::kValue_1852).c_str());
    FillValueSourceList(*gauge.source[0]);
    gauge.source[0]->callback(Edited);
    gauge.pointer[0] = new Fl_Button(x() + 300, y() + 164, 22, 20);
    // The callback argument carries the pointer's index, 0 here and 1 for the second pointer, so
    // one handler can serve both buttons.
    gauge.pointer[0]->callback(PointerPick, reinterpret_cast<void*>(std::intptr_t{0}));
    gauge.secondPointer = new Fl_Check_Button(x() + 330, y() + 164, 120, 18);
    gauge.secondPointer->copy_label(PointerLabel(2, false).c_str());
    // Has to run before the next line, which passes gauge.secondGroup as the callback argument. It
    // also creates the second pointer button that ShowPointer(1) draws on below.
    BuildSecondPointer();
    gauge.secondPointer->callback(SecondPointerRule, gauge.secondGroup);
    ShowPointer(0);
    ShowPointer(1);
}

void WKxBEditorObj::BuildSecondPointer()
{
    const int lx = x() + kGaugeLabelX;
    gauge.secondGroup = new Fl_Group(x() + 10, y() + 188, 320, 48);
    gauge.target[1] = new KIVOutput(x() + 120, y() + 188, 140, 18, lx, kGaugeLabelWidth, PointerLabel(2, true).c_str());
    gauge.target[1]->SetClickCallback(TargetPick, nullptr);
    ShowTarget(*gauge.target[1], target2, 50);
    new KIVLabel(x() + 270, y() + 188, 150, 18, LangText(Text::kColour).c_str());
    gauge.colour[1] = GaugeColourButton(x() + 320, y() + 188);
    gauge.source[1] = new KIVIndexChoice(x() + 120, y() + 208, 180, 20, lx, kGaugeLabelWidth, LangText(Text::kValue_1852).c_str());
    FillValueSourceList(*gauge.source[1]);
    gauge.source[1]->callback(Edited);
    gauge.pointer[1] = new Fl_Button(x() + 300, y() + 208, 22, 20);
    gauge.pointer[1]->callback(PointerPick, reinterpret_cast<void*>(std::intptr_t{1}));
    // Widgets created since the group's constructor belong to it and are shown or hidden with it.
    // Closing it makes the enclosing group current again, so that later widgets do not land in
    // here.
    gauge.secondGroup->end();
}

void WKxBEditorObj::ShowScale()
{
    // An index past the last scale image shows the placeholder. scaleIndex itself is not
    // corrected, so StoreGauge writes back the value that was loaded.
    gauge.scaleButton->image(scaleIndex < kGaugeScales ? GaugeScaleImages()[scaleIndex] : GaugePlaceholder());
    gauge.scaleButton->redraw();
}

void WKxBEditorObj::ShowPointer(int which)
{
    const int index = pointers[static_cast<std::size_t>(which)];
    Fl_Button& button = *gauge.pointer[static_cast<std::size_t>(which)];
    // An index without an image clears the button instead of reading outside the image table. The
    // index is kept for storing, as with the scale.
    button.image(index >= 0 && index < kGaugePointers ? GaugePointerImages()[static_cast<std::size_t>(index)] : nullptr);
    button.redraw();
}

void WKxBEditorObj::ApplySide()
{
    // Only the horizontal place of the preview depends on the side: item 1 uses rightX, anything
    // else leftX.
    previewX = gauge.side->value() == 1 ? rightX : leftX;
}

bool WKxBEditorObj::StepFlag() const
{
    std::uint32_t word = 0;
    // The word is tested only when it could be read, so a failed read counts as a cleared flag.
    // The conversions between raw and shown limits take this flag as an input, and loading,
    // storing and unit changes must use the same one.
    return GetConfigWord(LiveModel(), ViewSegment(), ViewModule(), word) && (word & kStepModeBit) != 0;
}

void WKxBEditorObj::SideRule(Fl_Widget* choice, void*)
{
    if (WKxBEditorObj* element = FindDisplayElement(choice)) {
        element->ApplySide();
        element->MarkModified();
    }
}

void WKxBEditorObj::ApplySecondPointer()
{
    // Hiding the group leaves the values of its widgets alone. StoreGauge therefore looks at the
    // check, not at the widgets, to decide whether the second pointer is written.
    if (gauge.secondPointer->value() != 0)
        gauge.secondGroup->show();
    else
        gauge.secondGroup->hide();
}

void WKxBEditorObj::SecondPointerRule(Fl_Widget* check, void*)
{
    if (WKxBEditorObj* element = FindDisplayElement(check)) {
        element->ApplySecondPointer();
        element->MarkModified();
    }
}

void WKxBEditorObj::UnitChange(Fl_Widget* choice, void*)
{
    WKxBEditorObj* element = FindDisplayElement(choice);
    if (element == nullptr)
        return;
    const int unit = static_cast<KIVIndexChoice*>(choice)->GetSelectedValue();
    // The previous unit must be read before the shared setting is replaced, because the texts in
    // both fields are still written in it.
    const int old = GaugeUnitSetting();
    const bool step = element->StepFlag();
    for (KIVInput* field : {element->gauge.lowerValue, element->gauge.upperValue}) {
        // The conversion starts from the number in the field, not from the loaded raw value. A
        // field without a number counts as 0.
        const double converted = ConvertVariableValue(old, unit, true, step, GaugeLeadingNumber(field->value()));
        field->value(GaugeValueText(converted, unit).c_str());
    }
    GaugeUnitSetting() = unit;
    element->MarkModified();
}

void WKxBEditorObj::LoadGaugeValue(KIVInput& field, std::uint16_t raw, int slot)
{
    // The shown value is cut to a whole number, and a result of -1 is shown as an empty field.
    const auto shown = static_cast<int>(GaugeShownValue(GaugeUnit(), raw, StepFlag()));
    field.value(shown == -1 ? "" : fmt::format("{}", shown).c_str());
    // The raw value and the resulting text are kept as a pair, since the cut text cannot give back
    // the exact raw value. GaugeFieldRaw compares against this text to see whether the field was
    // edited.
    loadedGaugeRaw_[static_cast<std::size_t>(slot)] = raw;
    loadedGaugeText_[static_cast<std::size_t>(slot)] = field.value();
}

std::uint16_t WKxBEditorObj::GaugeFieldRaw(const KIVInput& field, int slot) const
{
    // An untouched text in the unit it was loaded in returns the loaded raw value, so loading and
    // storing does not shift a limit by rounding. A change of unit rewrites the text, so the unit
    // is compared as well.
    if (loadedGaugeText_[static_cast<std::size_t>(slot)] == field.value() && GaugeUnit() == loadedUnit_)
        return loadedGaugeRaw_[static_cast<std::size_t>(slot)];
    const int unit = gauge.unit->GetSelectedValue();
    const double raw = ConvertVariableValue(unit, 0, true, StepFlag(), GaugeLeadingNumber(field.value()));
    // The step through long drops the fraction and accepts negative numbers, which a direct
    // conversion to an unsigned type would not define. The low 16 bits are then kept: 300.7 gives
    // 300 and -1 gives 65535.
    return static_cast<std::uint16_t>(static_cast<long>(raw));
}

void WKxBEditorObj::LoadGauge(const IPortExtraRecord& record)
{
    if (kind != kGaugeElement)
        return;
    activeCheck->value(record[0] != 0 ? 1 : 0);
    ApplyActiveRule(*activeCheck, nullptr);
    scaleIndex = record[11];
    ShowScale();
    gauge.side->value(record[8] == 1 ? 1 : 0);
    ApplySide();
    // size() also counts the menu's closing entry, so the six styles accept 0 to 5. Other bytes,
    // such as the 0xFF that StoreGauge writes for no selection, leave the choice as it was.
    if (record[6] < gauge.style->size() - 1)
        gauge.style->value(record[6]);
    gauge.unit->SelectValue(GaugeUnit());
    // Remembered for GaugeFieldRaw, which trusts the loaded raw limits only while the shared unit
    // is still this one.
    loadedUnit_ = GaugeUnit();
    LoadGaugeValue(*gauge.upperValue, record.Get<std::uint16_t>(2), kUpperSlot);
    LoadGaugeValue(*gauge.lowerValue, record.Get<std::uint16_t>(4), kLowerSlot);
    target = {record[16], record[17], record[18]};
    ShowTarget(*gauge.target[0], target, 50);
    LoadGaugeColour(0, record.Get<std::uint16_t>(12));
    pointers[0] = record[9];
    ShowPointer(0);
    // The code is kept beside the choice so that GaugeSourceValue can still return it when no item
    // is selected.
    loadedSource_[0] = record.Get<std::int32_t>(20);
    gauge.source[0]->SelectValue(loadedSource_[0]);
    gauge.secondPointer->value(record[7] != 0 ? 1 : 0);
    ApplySecondPointer();
    target2 = {record[24], record[25], record[26]};
    ShowTarget(*gauge.target[1], target2, 50);
    LoadGaugeColour(1, record.Get<std::uint16_t>(14));
    pointers[1] = record[10];
    ShowPointer(1);
    loadedSource_[1] = record.Get<std::int32_t>(28);
    gauge.source[1]->SelectValue(loadedSource_[1]);
    modified = true;
    redraw();
}

void WKxBEditorObj::LoadGaugeColour(int which, std::uint16_t packed)
{
    const auto i = static_cast<std::size_t>(which);
    loadedColour_[i] = packed;
    gauge.colour[i]->color(RgbToToolkit(UnpackRgb565(packed)));
    // The colour is read back from the button, so the later comparison is between two toolkit
    // colours and not between packed and unpacked forms.
    loadedColourShown_[i] = gauge.colour[i]->color();
}

// Unpacking and packing again loses a step of green or blue, so a colour left as loaded keeps its value.
std::uint16_t WKxBEditorObj::GaugeColourValue(int which) const
{
    const auto i = static_cast<std::size_t>(which);
    const Fl_Color shown = gauge.colour[i]->color();
    // Picking another colour and then the loaded one again also counts as unchanged and returns
    // the original packed value.
    return shown == loadedColourShown_[i] ? loadedColour_[i] : PackRgb565(ToolkitRgb(shown));
}

std::int32_t WKxBEditorObj::GaugeSourceValue(int which) const
{
    const KIVIndexChoice& choice = *gauge.source[static_cast<std::size_t>(which)];
    // With no item selected the loaded code goes back into the record, so a source the list cannot
    // show is not lost.
    return choice.value() < 0 ? loadedSource_[static_cast<std::size_t>(which)] : choice.GetSelectedValue();
}

bool WKxBEditorObj::StoreGauge(IPortExtraRecord& record) const
{
    if (kind != kGaugeElement || !active())
        return false;
    // Bytes without a setting stay 0xFF. An inactive gauge is byte 0 as 0 followed by nothing but
    // 0xFF, whatever its widgets still hold.
    record.bytes.fill(0xFF);
    record[0] = 0;
    if (activeCheck->value() == 0)
        return true;
    record[0] = 1;
    record[11] = scaleIndex;
    record[8] = gauge.side->value() == 0 ? 0 : 1;
    record[6] = gauge.style->value() < 0 ? 0xFF : static_cast<std::uint8_t>(gauge.style->value());
    record.Put<std::uint16_t>(2, GaugeFieldRaw(*gauge.upperValue, kUpperSlot));
    record.Put<std::uint16_t>(4, GaugeFieldRaw(*gauge.lowerValue, kLowerSlot));
    PutGaugeTarget(record, 16, target);
    record.Put<std::uint16_t>(12, GaugeColourValue(0));
    record[9] = static_cast<std::uint8_t>(pointers[0]);
    record.Put<std::int32_t>(20, GaugeSourceValue(0));
    // Without a second pointer only byte 7 is cleared. Its target, colour, pointer image and
    // source, in bytes 24 on, 14-15, 10 and 28-31, stay 0xFF.
    if (gauge.secondPointer->value() == 0) {
        record[7] = 0;
        return true;
    }
    record[7] = 1;
    PutGaugeTarget(record, 24, target2);
    record.Put<std::uint16_t>(14, GaugeColourValue(1));
    record[10] = static_cast<std::uint8_t>(pointers[1]);
    record.Put<std::int32_t>(28, GaugeSourceValue(1));
    return true;
}
