// displayvaluesources.cpp — the values a display text row shows: the source list, the regulator
// codes the device keeps for them, their units, line labels and comments.
#include "ui/displayeditor/wkxbeditorobj.h"

#include <optional>

#include <fmt/format.h>
#include <FL/Fl_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/moduleareas.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/displayeditor/displayformuladialog.h"
#include "ui/displayeditor/displaydeviceview.h"

namespace {

// Codes 0 and 255 bracket the stored byte: 0 stands for no source, 255 is the blank entry that
// RefillSecondSource puts first in the second list.
constexpr int kNoDisplaySource = 0;
constexpr int kBlankSource = 255;
constexpr std::size_t kValueItemBytes = 29;
constexpr std::size_t kSourceCommentBytes = 1021;
// Sixteen codes, 60 to 75, four for each of four registers. (code - 60) / 4 gives the register and
// (code - 60) % 4 the entry in it, so 69 is register 2, entry 1, both counted from 0.
constexpr int kFirstThresholdSource = 60;
constexpr int kLastThresholdSource = 75;
constexpr int kRegulatorOneSource = 18;
constexpr int kRegulatorTwoSource = 19;
constexpr int kDurationSource = 17;
constexpr int kPresetDuration = 10;
constexpr int kLinearUnit = 7;
constexpr int kExponentialUnit = 8;

bool SourceCodeIn(int v, int low, int high) { return v >= low && v <= high; }

// The text is taken by value because it may be shortened here; the limit counts bytes, not
// characters, and the code is added unchanged.
void AddValueItem(KIVIndexChoice& choice, int code, std::string text)
{
    if (text.size() > kValueItemBytes)
        text.resize(kValueItemBytes);
    choice.AddItem(code, text);
}

// The variable number of codes 4, 5, 7 and 30-38; -1 for other codes.
int SourceVariable(int code)
{
    if (code == 4)
        return 0;
    if (code == 5)
        return 1;
    if (code == 7)
        return 2;
    // Codes 30 to 38 continue after variables 0 to 2, so 30 gives 3 and 38 gives 11. Together with
    // 4, 5 and 7 this covers the twelve variables in the order FillValueSourceList offers them.
    return SourceCodeIn(code, 30, 38) ? code - 27 : -1;
}

// Decides in FillUnitChoice whether a source gets the list of physical units. SourceShowsValue
// accepts these same codes plus 1 to 3, 25 and 120 to 127, which have no unit, so a new code may
// have to go into both.
bool IsVariableLikeSource(int v)
{
    return SourceCodeIn(v, 4, 13) || v == 18 || v == 19 || SourceCodeIn(v, 21, 23) || SourceCodeIn(v, 30, 38) ||
           SourceCodeIn(v, kFirstThresholdSource, kLastThresholdSource);
}

// Sources whose line texts show a value: a marker is appended to them.
bool SourceShowsValue(int v)
{
    return SourceCodeIn(v, 1, 13) || v == 18 || v == 19 || SourceCodeIn(v, 21, 23) || v == 25 || SourceCodeIn(v, 30, 38) ||
           SourceCodeIn(v, kFirstThresholdSource, kLastThresholdSource) || SourceCodeIn(v, 120, 127);
}

// An empty result means the read failed, which keeps a zeroed record from being taken for
// regulators that read variable 0. Callers have to handle it.
std::optional<RegulatorRecord> ReadRegulators(int segment, int module)
{
    RegulatorRecord record{};
    if (!GetRegulators(LiveModel(), segment, module, record))
        return std::nullopt;
    return record;
}

// The variable a code's regulator or threshold register reads; -1 when the code has none or it is unknown.
int BehindSourceVariable(int v, int segment, int module)
{
    // Codes that name a variable directly are settled first, without reading a record from the
    // model.
    if (const int variable = SourceVariable(v); variable >= 0)
        return variable;
    if (v == 6 || v == 18 || v == 8 || v == 19) {
        const std::optional<RegulatorRecord> regulators = ReadRegulators(segment, module);
        if (!regulators)
            return -1;
        // Codes 6 and 18 belong to the first regulator, 8 and 19 to the second; both codes of a
        // pair lead to the same variable.
        return regulators->regulators[v == 6 || v == 18 ? 0 : 1].byte8;
    }
    if (SourceCodeIn(v, kFirstThresholdSource, kLastThresholdSource)) {
        ThresholdRegisterRecord threshold{};
        // The integer division drops the entry within the register, so 68 to 71 all read register
        // 2.
        if (!GetThresholdRegister(LiveModel(), segment, module, (v - kFirstThresholdSource) / 4, threshold))
            return -1;
        return threshold.mode;
    }
    return -1;
}

// The unit item a variable kind preselects; -1 leaves the selection.
int UnitOfVariableKind(int kind)
{
    switch (kind) {
    case 1: return 1;
    case 2:
    case 3:
    case 4: return -1;
    case 5: return 9;
    case 7: return 14;
    case 8: return 13;
    case 9: return 12;
    default: return SourceCodeIn(kind, -2, 13) ? 0 : -1;
    }
}

void AddUnitItems(KIVIndexChoice& choice)
{
    // Unit symbols stand as they are; the other units are worded per language.
    struct DisplayUnitItem {
        int value;
        const char* symbol;
        int text;
    };
    // The array order is the order shown in the list, while the first number is the value that is
    // selected and compared. Values 7 and 8 therefore stand last, and an entry can be moved
    // without changing what it means. Where a symbol is given, the text number is not used.
    static constexpr DisplayUnitItem kUnitItems[] = {
        {0, nullptr, Text::kNoUnit},     {1, "°C", 0},          {2, "°F", 0},        {5, "lx(T-Port)", 0},
        {9, "lx(I-Port)", 0},  {10, nullptr, Text::kS0MeterInKWh},   {11, nullptr, Text::kS0MeterInW}, {12, "m/s", 0},
        {13, "ppm", 0},        {14, nullptr, Text::kRelHumidity},   {15, nullptr, Text::kS0MeterInM}, {16, nullptr, Text::kS0MeterInLH},
        {7, nullptr, Text::kLinear},    {8, nullptr, Text::kExponential},
    };
    for (const DisplayUnitItem& item : kUnitItems)
        choice.AddItem(item.value, item.symbol ? std::string(item.symbol) : LangText(item.text));
}

void AddNumberItems(KIVIndexChoice& choice, int count)
{
    for (int n = 1; n <= count; ++n)
        choice.AddItem(n, fmt::format("{}", n));
}

// One number carries both amount and time unit: 1 to 60 are seconds, 61 to 149 are 1 to 89
// minutes, 151 to 199 are 1 to 49 hours and 201 to 244 are 1 to 44 days. So 75 is 15 min and 203
// is 3 d. 150 and 200 have no entry, and 0 is the separate first item.
void AddDurationItems(KIVIndexChoice& choice)
{
    choice.AddItem(0, LangText(Text::kInf));
    for (int s = 1; s <= 60; ++s)
        choice.AddItem(s, fmt::format("{} s", s));
    for (int m = 1; m <= 89; ++m)
        choice.AddItem(60 + m, fmt::format("{} min", m));
    for (int h = 1; h <= 49; ++h)
        choice.AddItem(150 + h, fmt::format("{} h", h));
    for (int d = 1; d <= 44; ++d)
        choice.AddItem(200 + d, fmt::format("{} d", d));
}

struct SourceCommentElement {
    int kind = 0;
    int number = 0;
    int sub = 0;
};

// Turns source code c and unit selection u into the kind, number and sub that GetElementComment
// takes. For codes 14 to 16 the unit choice holds a number counted from 1, hence u - 1; the other
// codes ignore u.
SourceCommentElement CommentOfSource(int c, int u)
{
    if (SourceCodeIn(c, 1, 3))
        return {1, c - 1, 0};
    if (c == 25)
        return {1, 3, 0};
    if (const int variable = SourceVariable(c); variable >= 0)
        return {4, variable, 0};
    if (c == 6 || c == kRegulatorOneSource)
        return {5, 0, 0};
    if (c == 8 || c == kRegulatorTwoSource)
        return {5, 1, 0};
    if (c == 14)
        return {2, u - 1, 0};
    if (c == 15)
        return {3, u - 1, 0};
    if (c == 16)
        return {9, u - 1, 0};
    if (c == kDurationSource)
        return {10, 0, 0};
    if (SourceCodeIn(c, kFirstThresholdSource, kLastThresholdSource))
        return {7, c - kFirstThresholdSource, (c - kFirstThresholdSource) / 4 + 1};
    if (SourceCodeIn(c, 120, 127))
        return {0, (c - 120) % 4, (c - 120) % 4 + 1};
    return {};
}

}  // namespace

void FillValueSourceList(KIVIndexChoice& choice)
{
    // Code 25 is the fourth of this group although its number lies apart; CommentOfSource likewise
    // maps 1, 2, 3 and 25 to numbers 0 to 3.
    constexpr int kKeyStates[] = {1, 2, 3, 25};
    for (int i = 0; i < 4; ++i)
        AddValueItem(choice, kKeyStates[i], FormatLangText(Text::kVariable_352, i + 1));
    // The position in this array is the variable number that SourceVariable returns for the code,
    // and the label shows it plus one: code 30 stands at position 3 and is labelled with 4. Keep
    // the two in step.
    constexpr int kVariables[] = {4, 5, 7, 30, 31, 32, 33, 34, 35, 36, 37, 38};
    for (int i = 0; i < 12; ++i)
        AddValueItem(choice, kVariables[i], FormatLangText(Text::kVariable, i + 1));
    AddValueItem(choice, kRegulatorOneSource, FormatLangText(Text::kMinimum, 1));
    AddValueItem(choice, 6, FormatLangText(Text::kMaximum, 1));
    AddValueItem(choice, kRegulatorTwoSource, FormatLangText(Text::kMinimum, 2));
    AddValueItem(choice, 8, FormatLangText(Text::kMaximum, 2));
    for (int r = 0; r < 4; ++r) {
        // The inner loop counts the entries of one register, so r = 2 and t = 1 give code 69,
        // which BehindSourceVariable takes apart again.
        for (int t = 0; t < 4; ++t)
            AddValueItem(choice, kFirstThresholdSource + 4 * r + t, FormatLangText(Text::kKeyOfTable, t + 1, r + 1));
    }
    AddValueItem(choice, 14, LangText(Text::kRelay));
    AddValueItem(choice, 15, LangText(Text::kBinaryInput));
    AddValueItem(choice, 16, LangText(Text::kLogicSum));
    AddValueItem(choice, kDurationSource, LangText(Text::kDate_1828));
    AddValueItem(choice, 24, LangText(Text::kTime_1829));
    for (int i = 0; i < 4; ++i)
        AddValueItem(choice, 120 + i, FormatLangText(Text::kFormat, i + 1));
    for (int i = 0; i < 4; ++i)
        AddValueItem(choice, 124 + i, FormatLangText(Text::kScale, i + 1));
}

// Adding the marker is repeatable: a text that already holds a # anywhere comes back unchanged, so
// choosing sources again and again does not pile up markers. An empty text stays empty.
std::string AppendValueMarker(const std::string& text)
{
    if (text.empty() || text.find('#') != std::string::npos)
        return text;
    return text + " #";
}

// The target's module, or the view's when the target names neither segment nor module.
static void DisplayValueModule(const WKxBEditorObj& element, int valueIndex, int viewSegment, int viewModule,
                               int& segment, int& module)
{
    segment = element.TargetSegment(valueIndex);
    module = element.TargetModule(valueIndex);
    if (segment == 0 && module == 0) {
        segment = viewSegment;
        module = viewModule;
    }
}

// Sets the labels and visibility of the line fields from both selected sources, then rebuilds the
// second list. The value parameter matters just for that last step; the labels come from the
// choices themselves, so they must be read before RefillSecondSource clears the second one.
void WKxBEditorObj::ApplySourceKinds(int value)
{
    struct LineLabels {
        int line0 = 0;
        int line1 = 0;
        int line2 = 0;
        int tooltip = 0;
    };
    auto labelsOf = [](int s) -> LineLabels {
        switch (s) {
        case 6:
        case 8: return {Text::kPressed_1895, 0, 0, 0};
        case 14:
        case 15: return {Text::kNormal, 0, 1008, 0};
        case 16: return {Text::kBlue_1913, 1912, 1911, 0};
        case 18:
        case 19: return {Text::kReleased_1896, 0, 1895, 0};
        case 24: return {0, 0, 0, Text::kIcon};
        default: return {};
        }
    };
    const int s1 = row.source[0]->GetSelectedValue();
    LineLabels labels = labelsOf(s1);
    const LineLabels second = labelsOf(row.source[1]->GetSelectedValue());
    for (auto [mine, theirs] : {std::pair{&labels.line0, second.line0}, std::pair{&labels.line1, second.line1},
                                std::pair{&labels.line2, second.line2}, std::pair{&labels.tooltip, second.tooltip}}) {
        if (*mine == 0)
            *mine = theirs;
    }
    if (labels.line0 == 0)
        labels.line0 = Text::kText;
    if (labels.tooltip == 0)
        labels.tooltip = Text::kCaption;
    if (SourceShowsValue(s1)) {
        for (int line = kDisplayLines - 1; line >= 0; --line) {
            KIVInput& field = *row.line[static_cast<std::size_t>(line)];
            field.value(AppendValueMarker(field.value()).c_str());
            ApplyTextRule(line);
        }
    }
    // The copying setters are needed because FLTK's plain label and tooltip calls keep the
    // pointer, and the text is not held here beyond the statement.
    row.line[0]->copy_label(LangText(labels.line0).c_str());
    row.line[0]->copy_tooltip(LangText(labels.tooltip).c_str());
    for (auto [line, text] : {std::pair{1, labels.line1}, std::pair{2, labels.line2}}) {
        if (text != 0)
            row.line[static_cast<std::size_t>(line)]->copy_label(LangText(text).c_str());
        // A line without a label text is hidden, so a 0 in the table above also decides
        // visibility.
        ShowLineWidgets(line, text != 0);
    }
    ShowLineWidgets(3, false);
    RefillSecondSource(value);
}

void WKxBEditorObj::RefillSecondSource(int value)
{
    KIVIndexChoice& second = *row.source[1];
    // The selection has to be read before clear() removes the items. The values list runs beside
    // the menu entries and is emptied with them, or old codes would stay paired with new items.
    const int kept = second.GetSelectedValue();
    second.clear();
    second.values.clear();
    second.AddItem(kBlankSource, " ");
    // With these sources the second list keeps just its blank entry, and value(-1) leaves nothing
    // selected, so the earlier second source is dropped.
    if (value == kNoDisplaySource || value == 14 || value == 15 || value == 16 || value == 24) {
        second.value(-1);
        return;
    }
    FillValueSourceList(second);
    if (kept >= 0)
        second.SelectValue(kept);
}

// Rebuilds the unit choice for source v, and with it the meaning of the choice: physical units, a
// number counted from 1, or a duration. Sources that fit none of these hide it, which is why
// show() comes first to undo an earlier hide.
void WKxBEditorObj::FillUnitChoice(KIVIndexChoice& choice, int v, int valueIndex)
{
    int segment = 0;
    int module = 0;
    DisplayValueModule(*this, valueIndex, ViewSegment(), ViewModule(), segment, module);
    choice.clear();
    choice.values.clear();
    choice.value(-1);
    choice.show();
    if (IsVariableLikeSource(v)) {
        choice.copy_label(LangText(Text::kUnit).c_str());
        AddUnitItems(choice);
        choice.SelectValue(0);
        const bool inDevice = DisplayDeviceViewOf(this) != nullptr;
        const bool noPreselection = SourceCodeIn(v, 9, 13) || SourceCodeIn(v, 21, 23);
        if (inDevice && !noPreselection) {
            const int variable = BehindSourceVariable(v, segment, module);
            // A variable named by the source itself is accepted as it is. One read from a
            // regulator or register record may hold other numbers, so there just 0 to 11 and 15
            // are looked up; otherwise the unit stays at 0.
            if (variable >= 0 && (SourceVariable(v) >= 0 || variable < 12 || variable == 15)) {
                if (const int unit = UnitOfVariableKind(GetVariableKind(segment, module, variable)); unit >= 0)
                    choice.SelectValue(unit);
            }
        }
    } else if (v == 14 || v == 15 || v == 16 || v == 20) {
        choice.copy_label(LangText(Text::kUnit_1824).c_str());
        // Nothing is preselected in this branch: the user picks 1 to 4 for source 16, 1 to 12 for
        // 20 and 1 to 8 for 14 and 15.
        AddNumberItems(choice, v == 16 ? 4 : v == 20 ? 12 : 8);
    } else if (v == kDurationSource) {
        choice.copy_label(LangText(Text::kDecimals).c_str());
        AddDurationItems(choice);
        choice.SelectValue(kPresetDuration);
    } else {
        choice.hide();
    }
}

void WKxBEditorObj::ShowSourceComment(bool first)
{
    const std::size_t i = first ? 0 : 1;
    int segment = 0;
    int module = 0;
    DisplayValueModule(*this, static_cast<int>(i), ViewSegment(), ViewModule(), segment, module);
    const SourceCommentElement element =
        CommentOfSource(row.source[i]->GetSelectedValue(), row.unit[i]->GetSelectedValue());
    std::string comment;
    // A failed read leaves an empty label, so the comment of the previously chosen source does not
    // remain on screen.
    if (!GetElementComment(LiveModel(), segment, module, element.kind, element.number, element.sub, comment,
                           kSourceCommentBytes))
        comment.clear();
    row.comment[i]->copy_label(comment.c_str());
    row.comment[i]->redraw();
}

// The order matters: the source is read before ApplySourceKinds rebuilds the second list, and the
// unit choice is refilled before the comment is looked up, because for sources 14 to 16 the
// comment depends on the unit. Nothing is marked as modified here; SourceRule does that for a
// change made by the user.
void WKxBEditorObj::ApplySourceRule(int valueIndex)
{
    const std::size_t i = static_cast<std::size_t>(valueIndex);
    const int v = row.source[i]->GetSelectedValue();
    ApplySourceKinds(v);
    FillUnitChoice(*row.unit[i], v, valueIndex);
    ShowSourceComment(valueIndex == 0);
}

void WKxBEditorObj::SourceRule(Fl_Widget* choice, void* valueIndex)
{
    if (WKxBEditorObj* element = FindDisplayElement(choice)) {
        element->ApplySourceRule(static_cast<int>(reinterpret_cast<std::intptr_t>(valueIndex)));
        element->MarkModified();
    }
}

// Returns the byte kept for a source. Most codes are stored as they are, but 18 and 19 are
// replaced by a code that also tells which variable the regulator reads. No selection gives 0xFF;
// without a device view 18 and 19 give 0.
std::uint8_t WKxBEditorObj::StoredSourceCode(int valueIndex) const
{
    const int v = row.source[static_cast<std::size_t>(valueIndex)]->GetSelectedValue();
    if (v < 0)
        return 0xFF;
    if (v != kRegulatorOneSource && v != kRegulatorTwoSource)
        return static_cast<std::uint8_t>(v);
    const DisplayDeviceView* device = DisplayDeviceViewOf(const_cast<WKxBEditorObj*>(this));
    if (device == nullptr)
        return 0;
    // A segment or module 0 in the target stands for the view's own.
    const int segment = TargetSegment(valueIndex) == 0 ? device->segment : TargetSegment(valueIndex);
    const int module = TargetModule(valueIndex) == 0 ? device->module : TargetModule(valueIndex);
    const std::optional<RegulatorRecord> regulators = ReadRegulators(segment, module);
    const int k = regulators ? regulators->regulators[v == kRegulatorOneSource ? 0 : 1].byte8 : 0xFF;
    // Variable 1 keeps the plain code 18 and the others move into the range from 80: variable 0
    // gives 80, 2 gives 81 and 11 gives 90. Regulators that cannot be read count as 0xFF and give
    // 83.
    if (v == kRegulatorOneSource)
        return static_cast<std::uint8_t>(k == 0 ? 80 : k == 1 ? 18 : k == 0xFF ? 83 : k + 79);
    // The same scheme from 100, with variable 2 keeping the plain code 19: variable 3 gives 102
    // and 11 gives 110.
    return static_cast<std::uint8_t>(k == 0 ? 100 : k == 1 ? 101 : k == 2 ? 19 : k == 0xFF ? 103 : k + 99);
}

// Reverses StoredSourceCode for the list: 80 to 90 become 18 and 100 to 110 become 19, since the
// list has one entry per regulator. The variable in the code is dropped here and read again from
// the regulator when storing.
void WKxBEditorObj::SelectStoredSource(KIVIndexChoice& choice, std::uint8_t code)
{
    int v = code;
    if (SourceCodeIn(v, 80, 90))
        v = kRegulatorOneSource;
    else if (SourceCodeIn(v, 100, 110))
        v = kRegulatorTwoSource;
    choice.SelectValue(v);
}

void WKxBEditorObj::ApplyUnitRule(int valueIndex)
{
    const auto i = static_cast<std::size_t>(valueIndex);
    ShowSourceComment(valueIndex == 0);
    Fl_Button& button = *row.formula[i];
    const int unit = row.unit[i]->GetSelectedValue();
    if (unit == kLinearUnit || unit == kExponentialUnit) {
        // One button serves both dialogs, so its callback is set anew on each unit change. The
        // value index travels in the user data pointer and the pick functions turn it back into 0
        // or 1.
        button.callback(unit == kLinearUnit ? LinearFormulaPick : ExponentialFormulaPick,
                        reinterpret_cast<void*>(static_cast<std::intptr_t>(valueIndex)));
        button.show();
    } else {
        button.hide();
    }
}

void WKxBEditorObj::UnitRule(Fl_Widget* choice, void*)
{
    WKxBEditorObj* element = FindDisplayElement(choice);
    if (element == nullptr)
        return;
    // The index is found by comparing the widget with the second unit choice, so this callback
    // needs no user data, unlike SourceRule.
    element->ApplyUnitRule(choice == element->row.unit[1] ? 1 : 0);
    element->MarkModified();
}

void WKxBEditorObj::LinearFormulaPick(Fl_Widget* button, void* valueIndex)
{
    WKxBEditorObj* element = FindDisplayElement(button);
    // The element is tested first, so formulas is not touched without one, and a dialog that
    // returns false leaves the element unmarked.
    if (element && ShowLinearFormulaDialog(element->formulas[reinterpret_cast<std::intptr_t>(valueIndex) != 0 ? 1 : 0]))
        element->MarkModified();
}

void WKxBEditorObj::ExponentialFormulaPick(Fl_Widget* button, void* valueIndex)
{
    WKxBEditorObj* element = FindDisplayElement(button);
    if (element &&
        ShowExponentialFormulaDialog(element->formulas[reinterpret_cast<std::intptr_t>(valueIndex) != 0 ? 1 : 0]))
        element->MarkModified();
}
