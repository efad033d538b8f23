// modulevariables.cpp — the variables view: rows, links, divider lines, formulas, source assignment, live values, save.
#include "ui/views/modulevariables.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <fmt/format.h>

#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/ownsender.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/variablesources.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

// Edits a module's variables: each row picks a source, and links, divider lines and formulas feed
// those rows whose source code names them. Everything lives in one 62-byte record; Load reads it
// into VariablesShown, the field bindings map its bytes to widgets, and CollectRecord runs the
// same bindings backwards for SaveContent. After loading, newly detected sources and the channels
// of connected devices are put into free rows. UpdateSectionStates then enables only the sections
// in use, and a timer keeps copying live values from the model into the rows. References between
// variables are resolved through the source fields, so those must be filled first.
constexpr Fl_Color kVariableValueRed = 88;
constexpr int kVariableElementKind = 4;
// The name sizes count a closing zero: CutVariableText keeps at most size - 1 bytes, here 74.
constexpr std::size_t kVariableNameSize = 75;
constexpr std::size_t kReferenceNameSize = 30;
constexpr std::size_t kVariablesTitleSize = 49;
constexpr double kVariablesFirstRefresh = 2.0;
constexpr double kVariablesRefresh = 10.0;
constexpr std::uint8_t kVariableValueRequestNew[2][2] = {{0x88, 0xFF}, {0x8A, 0xFF}};
constexpr std::uint8_t kVariableValueRequestOld[2] = {0x08, 0x07};
constexpr int kVariableIPortSlots = 5;

// Record bytes: where each part of the view lives.
constexpr int kVariableStepBytes = 12;
// Each formula takes nine bytes: three pairs of variable and factor, two bytes of offset, one
// divisor. The first starts at 24, the second at 33, and the links follow at 42.
constexpr int kVariableFormulaBytes = 24;
constexpr int kVariableFormulaSize = 9;
// Three bytes per link: variable, segment, module.
constexpr int kVariableLinkBytes = 42;
// Two bytes per divider line: variable, then divisor.
constexpr int kVariableDividerBytes = 51;
constexpr int kVariableItem12Bytes = 55;
constexpr int kVariablesRecordSize = 62;

// Source codes that take their value from the view's other sections.
constexpr int kFirstLinkVariableSource = 16;
// The code minus the first code of its range is the section's index: 25 is the second formula, 33
// the second divider line.
constexpr int kFirstFormulaVariableSource = 24;
constexpr int kFirstDividerVariableSource = 32;

// A record without the extra block of item 12 gets these three values (bytes 56-61).
constexpr std::uint16_t kVariableItem12Defaults[3] = {4, 6, 540};

// Range and replacement of the formula's number fields.
struct FormulaNumberRule {
    int low;
    int high;
    const char* replacement;
};
// The replacement must itself lie inside the range, since CheckNumberField writes it without
// checking again.
constexpr FormulaNumberRule kFormulaFactorRule{-100, 100, "0"};
constexpr FormulaNumberRule kFormulaOffsetRule{-10000, 10000, "0"};
// Starting at 1 keeps zero out of the division.
constexpr FormulaNumberRule kFormulaDivisorRule{1, 100, "1"};

std::span<std::uint8_t, kVariablesRecordSize> VariableBytes(VariablesRecord& record)
{
    // A view onto the record itself, not a copy: writing through it changes the record, and it
    // must not outlive it. It relies on VariablesRecord being plain data of at least 62 bytes.
    return std::span<std::uint8_t, kVariablesRecordSize>(reinterpret_cast<std::uint8_t*>(&record), kVariablesRecordSize);
}

// Byte i of the record, for both ways.
std::uint8_t& RecordByte(VariablesRecord& record, std::size_t i) { return VariableBytes(record)[i]; }
const std::uint8_t& RecordByte(const VariablesRecord& record, std::size_t i)
{
    // Casts on its own because VariableBytes takes a record it may change.
    return reinterpret_cast<const std::uint8_t*>(&record)[i];
}

// Whether a variable takes its value from the link, divider line or formula the code names.
bool SomeVariableUses(const VariablesRecord& record, int code)
{
    // Looks only at the source bytes, which open the record at byte 0. The step bytes behind them
    // could hold the same numbers by chance.
    for (std::size_t n = 0; n < kModuleVariables; ++n)
        if (RecordByte(record, n) == code)
            return true;
    return false;
}

std::uint8_t PickedCode(const KIVIndexedInput& field) { return static_cast<std::uint8_t>(field.selectedValue); }

void SetVariablePick(KIVIndexedInput& field, int value, const std::string& text)
{
    // The code is what gets stored; the text is only for the eye. Setting both here keeps them
    // from drifting apart.
    field.selectedValue = value;
    field.value(text.c_str());
}

std::string CutVariableText(std::string text, std::size_t size)
{
    // CutUtf8 takes the limit in bytes, one less than size: a reference name with size 30 keeps at
    // most 29.
    CutUtf8(text, size - 1);
    return text;
}

std::string VariableSourceName(int segment, int module, int code, std::size_t size)
{
    return CutVariableText(GetSensorSourceName(segment, module, code), size);
}

// Codes outside 2 to 8, the unset one among them, show a blank instead of a number.
std::string VariableDivisorText(int code) { return code >= 2 && code <= 8 ? GetPowerOfTwoText(code) : " "; }

KIVIndexedInput* AddVariablePick(int x, int y, int w, int labelX, int labelWidth, const char* label, Fl_Callback* callback,
                         void* data)
{
    auto* field = new KIVIndexedInput(x, y, w, 18);
    if (label != nullptr) {
        field->copy_label(label);
        field->PlaceLabelBox(labelX, labelWidth, field->h());
    }
    field->SetClickCallback(callback, data);
    // Starts as unset, so a field that no binding has loaded yet reads as having no variable.
    SetVariablePick(*field, kNoVariableCode, " ");
    return field;
}

// A reference field carries its calling source code in the high byte, its link (0xFF none) in the low.
KIVIndexedInput* AddVariableReference(int x, int y, int labelX, int labelWidth, const char* label, int code, int link)
{
    // ChooseReference unpacks this number again. The second link, code 17 and link 1, gives
    // 0x1101; the first divider line, code 32 and no link, gives 0x20FF. The mask turns -1 into
    // 0xFF, so it cannot spill into the code.
    return AddVariablePick(x, y, 220, labelX, labelWidth, label,
                           ViewCallback<ModuleVariables, &ModuleVariables::ChooseReference>,
                           IndexAsData(code << 8 | (link & 0xFF)));
}

KIVInput* AddFormulaNumber(int x, int y, int w, int labelX, int labelWidth, const char* label, const char* tip)
{
    auto* field = new KIVInput(x, y, w, 18, labelX, labelWidth, label);
    field->tooltip(tip);
    // The range is checked at each change, so a factor typed as 150 turns to 0 at the third digit.
    field->when(FL_WHEN_CHANGED);
    field->callback(ViewCallback<ModuleVariables, &ModuleVariables::CheckNumberField>);
    return field;
}

KIVLabel* AddVariableHeader(int x, int y, int w, const std::string& text)
{
    auto* label = new KIVLabel(x, y, w, 18, nullptr);
    label->copy_label(text.c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return label;
}

// The heading shares its line with the section's first row: textWidth ends it before that row's label.
void AddVariableSection(int y, int h, int textWidth, int text)
{
    new Fl_Box(FL_ENGRAVED_FRAME, 5, y, 740, h, nullptr);
    AddVariableHeader(20, y + 8, textWidth, LangText(text));
}

const FormulaNumberRule& FormulaRuleOf(const VariableFormulaWidgets& formula, const KIVInput* field)
{
    // Any field that is neither offset nor divisor gets the factor rule, so the caller has to make
    // sure first that the field belongs to this formula.
    if (field == formula.offset)
        return kFormulaOffsetRule;
    return field == formula.divisor ? kFormulaDivisorRule : kFormulaFactorRule;
}

// The number a formula field stores: its integer, 0xFF (0xFFFF for the offset) when empty.
int FormulaFieldNumber(const KIVInput& field, int empty)
{
    const char* text = field.value();
    // atoi reads leading digits and gives 0 for text without any, so a lone "-" counts as 0 while
    // the user is still typing a negative number.
    return text[0] == '\0' ? empty : std::atoi(text);
}

// A field picked from a list: shows the text of the record's byte and stores the code picked.
void BindPick(FieldBindings<VariablesShown>& fields, KIVIndexedInput* field, std::size_t at,
              std::function<std::string(int)> text)
{
    fields.Bind<KIVIndexedInput>(
        field,
        [at, text](KIVIndexedInput& w, const VariablesShown& shown) {
            // The text is worked out at each load, not when binding, because it depends on the
            // module and on the rows shown at that moment.
            const std::uint8_t code = RecordByte(shown.record, at);
            SetVariablePick(w, code, text(code));
        },
        [at](const KIVIndexedInput& w, VariablesShown& shown) { RecordByte(shown.record, at) = PickedCode(w); });
}

// A formula's number field: a signed byte, or empty for the unset 0xFF.
void BindFormulaNumber(FieldBindings<VariablesShown>& fields, KIVInput* field, std::size_t at, bool emptyWhenUnset)
{
    fields.Bind<KIVInput>(
        field,
        [at, emptyWhenUnset](KIVInput& w, const VariablesShown& shown) {
            const std::uint8_t raw = RecordByte(shown.record, at);
            // Factors are read as signed: 0x9C shows -100. The divisor passes emptyWhenUnset and
            // is read unsigned, with 0xFF as an empty field.
            const std::string text = !emptyWhenUnset ? fmt::format("{:d}", static_cast<std::int8_t>(raw))
                                     : raw == 0xFF  ? std::string()
                                                    : fmt::format("{:d}", raw);
            w.value(text.c_str());
        },
        [at](const KIVInput& w, VariablesShown& shown) {
            // The cast keeps the low byte: -5 becomes 0xFB, which the signed reading turns back
            // into -5. The range rule of ±100 keeps factors inside a signed byte.
            RecordByte(shown.record, at) = static_cast<std::uint8_t>(FormulaFieldNumber(w, 0xFF));
        });
}

// deviceType: the periphery device that supplies the sources, named after it; 0 for none.
std::string JoinVariableSourceNames(int segment, int module, std::span<const std::uint8_t> codes, int deviceType)
{
    // Stays empty for an empty list of codes; otherwise the names are joined in the order of the
    // codes.
    std::string list;
    for (const std::uint8_t code : codes) {
        if (!list.empty())
            list += ", ";
        list += GetDeviceSourceName(segment, module, code, deviceType);
    }
    return list;
}

void ShowVariableValue(KIVOutput& field, const std::string& text, Fl_Color color)
{
    field.value(text.c_str());
    field.textcolor(color);
}

}  // namespace

ModuleVariables::ModuleVariables() : PoolGroup(0, 4, 750, 620)
{
    kind = kVariablesViewKind;
    // Read once, when the view is built: a change of the setting shows only in a view created
    // afterwards.
    const bool expert = Settings().expertModeEnabled;
    AddVariableHeader(16, 16, 24, LangText(Text::kNr));
    AddVariableHeader(40, 16, 170, LangText(Text::kVariableTypeHeader));
    stepHeader = AddVariableHeader(220, 16, 100, LangText(Text::kVariableStepHeader));
    stepHeader->copy_tooltip(LangText(Text::kChangeFromWhichModuleReportsNew).c_str());
    AddVariableHeader(290, 16, 60, LangText(Text::kUnit_2326));
    AddVariableHeader(390, 16, 260, LangText(Text::kComment));
    BuildRows(expert);
    if (!expert)
        stepHeader->hide();
    BuildLinks();
    BuildDividers();
    BuildFormulas();
    end();
    // Comes last because the bindings take the widget pointers which the Build methods store.
    BindFields();
}

ModuleVariables::~ModuleVariables()
{
    // The timer keeps a bare pointer to the view, so it must be gone before the object is.
    Fl::remove_timeout(ModuleVariables::RefreshTimer, this);
}

void ModuleVariables::BuildRows(bool expert)
{
    for (int n = 1; n <= kModuleVariables; ++n) {
        VariableRowWidgets& row = rows[static_cast<std::size_t>(n - 1)];
        // Positions in this view are absolute, not relative to the group. The first row is at 48,
        // and the next ones follow every 24.
        const int y = 24 + 24 * n;
        const std::string number = std::to_string(n);
        row.source = AddVariablePick(40, y, 170, 20, 20, number.c_str(),
                                     ViewRowCallback<ModuleVariables, &ModuleVariables::ChooseSource>, IndexAsData(n - 1));
        row.step = AddVariablePick(220, y, 55, 0, 0, nullptr, ViewRowCallback<ModuleVariables, &ModuleVariables::ChooseStep>,
                                   IndexAsData(n - 1));
        row.step->copy_tooltip(LangText(Text::kChangeFromWhichModuleReportsNew).c_str());
        // Only hidden, not left out: the field stays bound, so a module's step values survive a
        // save by a user who cannot see them.
        if (!expert)
            row.step->hide();
        row.value = new KIVOutput(290, y, 60, 18);
        row.value->SetUnit("", 30);
        row.comment = new KIVOutput(390, y, 340, 18);
        row.comment->SetClickCallback(ViewRowCallback<ModuleVariables, &ModuleVariables::EditComment>, IndexAsData(n - 1));
    }
}

void ModuleVariables::BuildLinks()
{
    AddVariableSection(344, 80, 115, Text::kLink);
    for (int k = 0; k < kVariableLinks; ++k) {
        VariableLinkWidgets& link = links[static_cast<std::size_t>(k)];
        const int y = 352 + 24 * k;
        const std::string label = fmt::format("{:d}  >", k + 1);
        link.address = new KIVOutput(170, y, 280, 18, 140, 30, label.c_str());
        link.address->copy_tooltip(LangText(Text::kTargetModule).c_str());
        link.address->SetClickCallback(ViewRowCallback<ModuleVariables, &ModuleVariables::EditLinkAddress>, IndexAsData(k));
        // Passes its own index as link, so that ReferenceText names the variables of the link's
        // target module instead of this one's.
        link.variable = AddVariableReference(480, y, 460, 20, "\xE2\x86\x92", kFirstLinkVariableSource + k, k);
    }
}

void ModuleVariables::BuildDividers()
{
    AddVariableSection(424, 64, 75, Text::kDivider);
    for (int k = 0; k < kVariableDividers; ++k) {
        VariableDividerWidgets& line = dividers[static_cast<std::size_t>(k)];
        const int y = 432 + 32 * k;
        const std::string label = fmt::format("{:d}  >", k + 1);
        line.divisor = AddVariablePick(370, y, 50, 356, 14, "\xC3\xB7",
                                       ViewRowCallback<ModuleVariables, &ModuleVariables::ChooseDivisor>, IndexAsData(k));
        line.divisor->SetUnit(LangText(Text::kUnit_2326).c_str(), 60);
        // The -1 says that the reference is to this module's own variables.
        line.variable = AddVariableReference(130, y, 100, 40, label.c_str(), kFirstDividerVariableSource + k, -1);
    }
}

void ModuleVariables::BuildFormulas()
{
    AddVariableSection(488, 112, 75, Text::kVariableFormulaSection);
    for (int k = 0; k < kVariableFormulas; ++k) {
        VariableFormulaWidgets& formula = formulas[static_cast<std::size_t>(k)];
        const int y1 = 496 + 48 * k;
        const int y2 = y1 + 24;
        // All three references of a formula carry this code, which lets ReferenceText leave out
        // variables fed by the formula itself.
        const int code = kFirstFormulaVariableSource + k;
        const std::string open = fmt::format("{:d}= (", k + 1);
        formula.variables[0] = AddVariableReference(130, y1, 100, 30, open.c_str(), code, -1);
        formula.factors[0] = AddFormulaNumber(370, y1, 40, 356, 14, "\xC3\x97", "-100 .. +100");
        formula.plusLabels[0] = new Fl_Box(416, y1, 14, 18, "+");
        formula.variables[1] = AddVariableReference(430, y1, 0, 0, nullptr, code, -1);
        formula.factors[1] = AddFormulaNumber(670, y1, 40, 656, 14, "\xC3\x97", "-100 .. +100");
        formula.plusLabels[1] = new Fl_Box(716, y1, 14, 18, "+");
        formula.variables[2] = AddVariableReference(130, y2, 0, 0, nullptr, code, -1);
        formula.factors[2] = AddFormulaNumber(370, y2, 40, 356, 14, "\xC3\x97", "-100 .. +100");
        formula.offset = AddFormulaNumber(430, y2, 60, 416, 14, "+", "-10000 .. +10000");
        formula.divisor = AddFormulaNumber(520, y2, 30, 500, 30, ") \xC3\xB7", "1 .. +100");
        // Overrides the check at each change: an emptied divisor would otherwise turn into 1 while
        // the user is about to type another number.
        formula.divisor->when(FL_WHEN_RELEASE);
    }
}

void ModuleVariables::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kVariables);
    // Follows BeginFunctionViewLoad, since it shortens the title that applies to the newly loaded
    // view.
    title = CutVariableText(title, kVariablesTitleSize);
    VariablesShown shown;
    // 0xFF marks a byte as unset, so a load of defaults starts with no variable having a source.
    std::ranges::fill(VariableBytes(shown.record), 0xFF);
    shown.parts = 1;
    if (mode != kViewLoadDefaults) {
        const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
        // The count of parts decides what is shown: 0 nothing, from 2 the steps, from 3 the
        // formulas, from 4 the links and divider lines as well.
        shown.parts = GetVariables(LiveModel(), source.segment, source.module, shown.record);
    }
    if (shown.parts > 0) {
        // Asks first, so that answers have a chance to arrive before the first refresh two seconds
        // later.
        if (QueryConnected())
            RequestValues();
        for (int n = 0; n < kModuleVariables; ++n)
            ShowVariableComment(n, mode);
        fields_.Load(shown);
        // Needs the loaded source fields to see which rows are free. The device channels come
        // second and therefore use what the detected sources have left.
        AssignDetectedSources();
        AssignIPortChannels(shown.record);
    }
    // Runs after both assignments, because they change the source fields it reads.
    UpdateSectionStates();
    // One timer per view: a new load starts the count again instead of adding a second chain.
    Fl::remove_timeout(ModuleVariables::RefreshTimer, this);
    // The first refresh comes early to show the values just asked for; RefreshLiveValues then
    // repeats itself every ten seconds.
    Fl::add_timeout(kVariablesFirstRefresh, ModuleVariables::RefreshTimer, this);
    redraw();
}

void ModuleVariables::RequestValues() const
{
    std::vector<std::array<std::uint8_t, 2>> requests;
    const auto identity = GetModuleIdentity(LiveModel(), segment, module);
    // A module with the new variables is asked twice, any other once. A module whose identity is
    // not known gets the old request.
    if (identity && identity->HasNewVariables())
        requests = {{kVariableValueRequestNew[0][0], kVariableValueRequestNew[0][1]}, {kVariableValueRequestNew[1][0], kVariableValueRequestNew[1][1]}};
    else
        requests = {{kVariableValueRequestOld[0], kVariableValueRequestOld[1]}};
    for (const auto& bytes : requests) {
        // Only puts the request into the queue. RefreshLiveValues picks the values up later from
        // the model, so nothing waits here.
        const Telegram telegram = FinalisedFrame8(OwnSender(), segment, module, kHeaderAnswerWanted,
                                                  Command::kMeasuredValue, bytes[0], bytes[1]);
        GlobalRequestQueue().AddDeferred(telegram, MatchMode::kNone, 0, 0);
    }
}

void ModuleVariables::BindFields()
{
    // The sources are bound ahead of the rest. On loading, the reference texts read these fields;
    // on storing, the test for used sections reads the source bytes they write.
    for (std::size_t n = 0; n < rows.size(); ++n)
        BindPick(fields_, rows[n].source, n,
                 [this](int code) { return VariableSourceName(segment, module, code, kVariableNameSize); });
    FieldBindings<VariablesShown> steps;
    for (std::size_t n = 0; n < rows.size(); ++n)
        BindPick(steps, rows[n].step, kVariableStepBytes + n, GetStepValueText);
    // Where the module's record has only one part, the step bytes were not read and the step
    // fields are not filled from them.
    fields_.BindWhile([](const VariablesShown& shown) { return shown.parts >= 2; }, steps);
    // A store keeps the links, divider lines and formulas only while some variable uses them.
    const auto section = [](int parts, int code) {
        return [parts, code](const VariablesShown& shown) {
            // Loading shows unused sections as well; CollectRecord sets onlyUsed. The second
            // formula, code 25, is then written only if some source byte is 25, and otherwise its
            // bytes keep the 0xFF they were filled with.
            return shown.parts >= parts && (!shown.onlyUsed || SomeVariableUses(shown.record, code));
        };
    };
    for (std::size_t k = 0; k < links.size(); ++k)
        fields_.BindWhile(section(4, kFirstLinkVariableSource + static_cast<int>(k)), LinkFields(k));
    for (std::size_t k = 0; k < dividers.size(); ++k) {
        const int code = kFirstDividerVariableSource + static_cast<int>(k);
        // The first line sits at bytes 51 and 52, the second at 53 and 54, each with the variable
        // before the divisor.
        const std::size_t at = kVariableDividerBytes + 2 * k;
        FieldBindings<VariablesShown> line;
        BindPick(line, dividers[k].divisor, at + 1, VariableDivisorText);
        BindPick(line, dividers[k].variable, at, [this, code](int i) { return ReferenceTextOf(i, -1, code); });
        fields_.BindWhile(section(4, code), line);
    }
    for (std::size_t k = 0; k < formulas.size(); ++k)
        fields_.BindWhile(section(3, kFirstFormulaVariableSource + static_cast<int>(k)), FormulaFields(k));
}

// The link's target is the view's own, edited in a dialog; the address field shows it.
FieldBindings<VariablesShown> ModuleVariables::LinkFields(std::size_t k)
{
    // The second link starts at 42 + 3 = 45: variable in 45, segment in 46, module in 47.
    const std::size_t at = kVariableLinkBytes + 3 * k;
    FieldBindings<VariablesShown> fields;
    // Sets only the code. The text depends on the link's target, which the address binding below
    // takes over before it calls ShowLink to write both texts.
    fields.Bind<KIVIndexedInput>(
        links[k].variable,
        [at](KIVIndexedInput& w, const VariablesShown& shown) { w.selectedValue = RecordByte(shown.record, at); },
        [at](const KIVIndexedInput& w, VariablesShown& shown) { RecordByte(shown.record, at) = PickedCode(w); });
    fields.Bind<KIVOutput>(
        links[k].address,
        [this, k, at](KIVOutput&, const VariablesShown& shown) {
            // The first target byte has no place in the record, so it starts as 0 and is not
            // stored.
            linkTargets[k] = {0, RecordByte(shown.record, at + 1), RecordByte(shown.record, at + 2)};
            ShowLink(static_cast<int>(k));
        },
        [this, k, at](const KIVOutput&, VariablesShown& shown) {
            RecordByte(shown.record, at + 1) = linkTargets[k][1];
            RecordByte(shown.record, at + 2) = linkTargets[k][2];
        });
    return fields;
}

FieldBindings<VariablesShown> ModuleVariables::FormulaFields(std::size_t k)
{
    const VariableFormulaWidgets& formula = formulas[k];
    const int code = kFirstFormulaVariableSource + static_cast<int>(k);
    // For the second formula this is 24 + 9 = 33, which puts its offset at 39 and 40 and its
    // divisor at 41.
    const std::size_t at = kVariableFormulaBytes + kVariableFormulaSize * k;
    FieldBindings<VariablesShown> fields;
    for (std::size_t v = 0; v < 3; ++v) {
        // Passes -1 as link, since a formula refers to variables of its own module only.
        BindPick(fields, formula.variables[v], at + 2 * v,
                 [this, code](int i) { return ReferenceTextOf(i, -1, code); });
        BindFormulaNumber(fields, formula.factors[v], at + 2 * v + 1, false);
    }
    // The offset is a signed 16-bit number, low byte first.
    fields.Bind<KIVInput>(
        formula.offset,
        [at](KIVInput& w, const VariablesShown& shown) {
            // The cast to 16 bits brings the sign back: the bytes F0 D8 form 0xD8F0, which is
            // -10000.
            const auto offset =
                static_cast<std::int16_t>(RecordByte(shown.record, at + 6) | RecordByte(shown.record, at + 7) << 8);
            w.value(fmt::format("{:d}", offset).c_str());
        },
        [at](const KIVInput& w, VariablesShown& shown) {
            // Going through unsigned makes the split into bytes well defined for negative numbers:
            // -10000 becomes 0xD8F0, stored as F0 and then D8.
            const auto offset = static_cast<std::uint16_t>(FormulaFieldNumber(w, 0xFFFF));
            RecordByte(shown.record, at + 6) = static_cast<std::uint8_t>(offset & 0xFF);
            RecordByte(shown.record, at + 7) = static_cast<std::uint8_t>(offset >> 8);
        });
    BindFormulaNumber(fields, formula.divisor, at + 8, true);
    return fields;
}

std::string ModuleVariables::ReferenceTextOf(int i, int link, int code) const
{
    std::string text = " ";
    // The result is not needed: on failure ReferenceText leaves a blank, and that is what a field
    // without a usable variable should show.
    ReferenceText(i, link, code, text);
    return text;
}

void ModuleVariables::ShowLink(int k)
{
    const auto at = static_cast<std::size_t>(k);
    const CommandTargetBytes& target = linkTargets[at];
    const CommandTarget shown{target[0], target[1], target[2]};
    links[at].address->value(FormatTargetAddressText(segment, module, shown, kVariableNameSize).c_str());
    KIVIndexedInput& variable = *links[at].variable;
    // Reads the variable's name anew, because the same number means another variable once the link
    // points to another module.
    variable.value(ReferenceTextOf(variable.selectedValue, k, kFirstLinkVariableSource + k).c_str());
}

void ModuleVariables::ShowVariableComment(int row, int mode)
{
    rows[static_cast<std::size_t>(row)].comment->value(
        LoadViewElementComment(*this, kVariableElementKind, row, 0, mode).c_str());
}

void ModuleVariables::AssignDetectedSources()
{
    std::array<std::uint8_t, 12> detected{};
    {
        AllModuleData& model = LiveModel();
        // The lock covers just the copying. It is released at the end of this block, before names
        // are looked up and a message box waits for the user.
        auto lock = model.Lock();
        const ModuleData* data = model.GetModuleUnlocked(segment, module);
        if (data == nullptr)
            return;
        detected = data->live.detectedSources;
    }
    // The list ends at the first 0xFF; entries behind it are ignored.
    const auto end = std::ranges::find(detected, 0xFF);
    const std::span<const std::uint8_t> codes(detected.begin(), end);
    if (codes.empty())
        return;
    // The codes stay in the module's list until a save stores them: a discarded view loses none.
    std::size_t next = 0;
    // Fills free rows from the bottom up and leaves rows with a source alone. With rows 11 and 12
    // free and the codes 5 and 9 detected, 5 goes to row 12 and 9 to row 11.
    for (int n = kModuleVariables - 1; n >= 0 && next < codes.size(); --n) {
        KIVIndexedInput& source = *rows[static_cast<std::size_t>(n)].source;
        if (PickedCode(source) != kNoVariableCode)
            continue;
        SetVariablePick(source, codes[next], VariableSourceName(segment, module, codes[next], kVariableNameSize));
        ++next;
        // Marks the view as changed, since the assignment exists only on the screen until a save.
        SetChanged(true);
    }
    const std::string list = JoinVariableSourceNames(segment, module, codes, 0);
    if (next > 0)
        ShowMessageBox(kInformationBox, FormatLangText(Text::kAssignedToFreeVariables, list));
    else
        ShowMessageBox(kErrorBox, FormatLangText(Text::kNoFreeVariableFor, list));
}

void ModuleVariables::AssignIPortChannels(const VariablesRecord& read)
{
    // A copy, because VariableBytes needs a record it may change. Candidates are compared with the
    // sources as read from the module, not with the rows just filled.
    VariablesRecord record = read;
    const auto sources = VariableBytes(record).first(kModuleVariables);
    for (int slot = 0; slot < kVariableIPortSlots; ++slot) {
        std::uint32_t state = 0;
        const int type = GetIPortDeviceState(LiveModel(), segment, module, slot, state);
        // Both values stand for a slot that offers no channels to assign.
        if (type == 0 || type == 0xFF)
            continue;
        std::vector<std::uint8_t> candidates;
        for (const std::uint8_t code : GetPeripheryChannels(type))
            if (std::ranges::find(sources, code) == sources.end())
                candidates.push_back(code);
        // All channels are already variables of the module, so there is nothing to assign or
        // report.
        if (candidates.empty())
            continue;
        bool assigned = false;
        for (const std::uint8_t code : candidates) {
            for (int n = kModuleVariables - 1; n >= 0; --n) {
                KIVIndexedInput& source = *rows[static_cast<std::size_t>(n)].source;
                // The code may have been placed a moment ago, by AssignDetectedSources or for an
                // earlier slot. Those also fill from the bottom, so such a row is met before the
                // next free one and the code is not entered twice.
                if (PickedCode(source) == code)
                    break;
                if (PickedCode(source) == kNoVariableCode) {
                    SetVariablePick(source, code, VariableSourceName(segment, module, code, kVariableNameSize));
                    assigned = true;
                    SetChanged(true);
                    break;
                }
            }
        }
        // One message per device, and none if no channel found a free row.
        if (assigned)
            ShowMessageBox(kInformationBox, FormatLangText(Text::kAssignedToVariables, GetPeripheryName(type, 0),
                                                           JoinVariableSourceNames(segment, module, candidates, type)));
    }
}

bool ModuleVariables::ReferenceText(int i, int link, int code, std::string& text) const
{
    text.assign(1, ' ');
    // Also catches the unset code, which is no row number; the text has been made blank before.
    if (i < 0 || i >= kModuleVariables)
        return false;
    if (link >= 0) {
        const CommandTargetBytes& target = linkTargets[static_cast<std::size_t>(link)];
        // A target byte of 0 stands for the view's own segment or module, so a link with 0 and 0
        // stays in this module.
        const int linkSegment = target[1] != 0 ? target[1] : segment;
        const int linkModule = target[2] != 0 ? target[2] : module;
        if (linkSegment != segment || linkModule != module) {
            VariablesRecord record;
            // Another module's variables come from its stored record, since its view is not at
            // hand. Without a record there is no name to offer.
            if (GetVariables(LiveModel(), linkSegment, linkModule, record) == 0)
                return false;
            const std::uint8_t source = VariableBytes(record)[static_cast<std::size_t>(i)];
            // Compares with the same code that the own module uses, so a variable there with this
            // very source code is left out as well.
            if (source == kNoVariableCode || source == code)
                return false;
            text = fmt::format("V{:d} ({})", i + 1, VariableSourceName(linkSegment, linkModule, source, kReferenceNameSize));
            return true;
        }
    }
    // For the own module the field on the screen counts, not the stored record: a source picked
    // just now can be referred to before it is saved.
    const std::uint8_t source = PickedCode(*rows[static_cast<std::size_t>(i)].source);
    // Skips a variable without a source, and one that is fed by the section asking. For the first
    // formula, code 24, a row whose source is 24 is left out, as the formula would depend on its
    // own result.
    if (source == kNoVariableCode || source == code)
        return false;
    text = fmt::format("V{:d} ({})", i + 1, VariableSourceName(segment, module, source, kReferenceNameSize));
    return true;
}

void ModuleVariables::RefreshTimer(void* view)
{
    // FLTK calls a plain function with a pointer, which is the view handed over when the timeout
    // was set.
    static_cast<ModuleVariables*>(view)->RefreshLiveValues();
}

void ModuleVariables::RefreshLiveValues()
{
    // Set up again before anything can return, so that a lost connection or a missing record skips
    // one refresh without ending the chain.
    Fl::repeat_timeout(kVariablesRefresh, ModuleVariables::RefreshTimer, this);
    AllModuleData& model = LiveModel();
    VariablesRecord record;
    // Works from the stored record, because the live values belong to the sources the module runs
    // with, not to unsaved picks. When it returns here, the rows keep what they showed last.
    if (!QueryConnected() || GetVariables(model, segment, module, record) == 0)
        return;
    std::uint32_t config = 0;
    GetConfigWord(model, segment, module, config);
    // Two bytes for each variable: the value of row i is at bytes 2i and 2i + 1.
    std::array<std::uint8_t, 24> block{};
    if (!GetLiveValueBlock(model, segment, module, block))
        return;
    const auto sources = VariableBytes(record);
    for (int i = 0; i < kModuleVariables; ++i) {
        KIVOutput& field = *rows[static_cast<std::size_t>(i)].value;
        std::uint16_t raw = 0;
        std::memcpy(&raw, block.data() + 2 * i, sizeof(raw));   // the block is kept in machine order
        // The marker values are sorted out first, as they would otherwise be formatted like
        // measurements. They leave the field's unit as it was.
        if (raw == kNoVariableValue) {
            ShowVariableValue(field, "", FL_FOREGROUND_COLOR);
        } else if (raw == kVariableValueError || raw == kVariableValueErrorShort) {
            ShowVariableValue(field, LangText(Text::kError), kVariableValueRed);
        } else if (raw == kVariableValueMissing) {
            ShowVariableValue(field, "---", kVariableValueRed);
        } else {
            const int kind = GetVariableKind(model, segment, module, i);
            const std::uint8_t source = sources[static_cast<std::size_t>(i)];
            // Source codes 1 to 4 are exempt from the step bit: with the bit set, source 5 is
            // formatted as doubled and source 3 is not.
            const bool doubled = (config & kStepModeBit) != 0 && (source < 1 || source > 4);
            ShowVariableValue(field, CutVariableText(FormatVariableValue(raw, true, kind, doubled), kReferenceNameSize), FL_FOREGROUND_COLOR);
            field.SetUnit(GetUnitSymbol(kind).c_str(), -1);
        }
        field.redraw();
    }
}

void ModuleVariables::UpdateSectionStates()
{
    std::array<bool, kVariableLinks> linkUsed{};
    std::array<bool, kVariableDividers> dividerUsed{};
    std::array<bool, kVariableFormulas> formulaUsed{};
    for (const VariableRowWidgets& row : rows) {
        // Reads the fields, so a pick takes effect before it is saved. A source of 17 marks the
        // second link as used, at index 17 - 16 = 1.
        const int source = row.source->selectedValue;
        if (source >= kFirstLinkVariableSource && source < kFirstLinkVariableSource + kVariableLinks)
            linkUsed[static_cast<std::size_t>(source - kFirstLinkVariableSource)] = true;
        if (source >= kFirstDividerVariableSource && source < kFirstDividerVariableSource + kVariableDividers)
            dividerUsed[static_cast<std::size_t>(source - kFirstDividerVariableSource)] = true;
        if (source >= kFirstFormulaVariableSource && source < kFirstFormulaVariableSource + kVariableFormulas)
            formulaUsed[static_cast<std::size_t>(source - kFirstFormulaVariableSource)] = true;
    }
    // Switching off keeps the contents on the screen, so a section comes back as it was if a row
    // picks it again before saving.
    const auto enable = [](Fl_Widget* widget, bool on) { on ? widget->activate() : widget->deactivate(); };
    for (std::size_t k = 0; k < links.size(); ++k) {
        enable(links[k].address, linkUsed[k]);
        enable(links[k].variable, linkUsed[k]);
    }
    for (std::size_t k = 0; k < dividers.size(); ++k) {
        enable(dividers[k].variable, dividerUsed[k]);
        enable(dividers[k].divisor, dividerUsed[k]);
    }
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        VariableFormulaWidgets& formula = formulas[k];
        for (std::size_t v = 0; v < 3; ++v) {
            enable(formula.variables[v], formulaUsed[k]);
            enable(formula.factors[v], formulaUsed[k]);
        }
        enable(formula.offset, formulaUsed[k]);
        enable(formula.divisor, formulaUsed[k]);
        enable(formula.plusLabels[0], formulaUsed[k]);
        enable(formula.plusLabels[1], formulaUsed[k]);
    }
}

void ModuleVariables::ClearVariable(int row)
{
    VariableRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
    SetVariablePick(*widgets.source, kNoVariableCode, " ");
    // Loading the comment in default mode replaces a comment that described the source just
    // removed.
    ShowVariableComment(row, kViewLoadDefaults);
}

void ModuleVariables::ChooseSource(int row)
{
    KIVSelector& selector = EmptySelector();
    // Which codes are offered depends on the module and on whether there is a connection.
    const std::vector<std::uint8_t> codes = VariableSourceCodes(segment, module, QueryConnected());
    selector.ReserveValues(static_cast<int>(codes.size()));
    for (const std::uint8_t code : codes) {
        const std::string text = code == kNoVariableCode ? " " : VariableSourceName(segment, module, code, 50);
        selector.AddItem(code, text.c_str());
    }
    KIVIndexedInput& field = *rows[static_cast<std::size_t>(row)].source;
    // Returns without touching any row when the selector does not deliver a choice.
    if (!OpenSelectorAndWait(field))
        return;
    const int chosen = field.selectedValue;
    for (int n = 0; n < kModuleVariables; ++n) {
        const int source = rows[static_cast<std::size_t>(n)].source->selectedValue;
        // A source may stand in one row only: picking code 5 in row 3 while row 7 has it clears
        // row 7. Code 0 is exempt and may appear in several rows.
        if (n != row && chosen != 0 && source == chosen)
            ClearVariable(n);
        else if (source == kNoVariableCode)
            ClearVariable(n);
    }
    UpdateSectionStates();
    redraw();
}

void ModuleVariables::ChooseStep(int row)
{
    KIVSelector& selector = EmptySelector();
    selector.ReserveValues(22);
    // Code 22 is put at the top, out of numeric order, ahead of the codes from 1 upwards.
    selector.AddItem(22, GetStepValueText(22).c_str());
    for (int code = 1; code <= 21; ++code) {
        std::string text = GetStepValueText(code);
        if (code == 1)
            text = fmt::format("{}        ({})", text, LangText(Text::kSlow));
        else if (code == 11)
            text = fmt::format("{}   ({})", text, LangText(Text::kVariableStepWord));
        else if (code == 21)
            text = fmt::format("{}  ({})", text, LangText(Text::kFast));
        // PickedCode 10 is shown when a module holds it, but is not offered.
        if (code != 10)
            selector.AddItem(code, text.c_str());
    }
    selector.Open(rows[static_cast<std::size_t>(row)].step, nullptr, -1, nullptr);
    redraw();
}

void ModuleVariables::ChooseDivisor(int line)
{
    KIVSelector& selector = EmptySelector();
    // One blank entry and the seven codes from 2 to 8.
    selector.ReserveValues(8);
    selector.AddItem(kNoVariableCode, " ");
    for (int code = 2; code <= 8; ++code)
        selector.AddItem(code, VariableDivisorText(code).c_str());
    selector.Open(dividers[static_cast<std::size_t>(line)].divisor, nullptr, -1, nullptr);
    redraw();
}

void ModuleVariables::ChooseReference(KIVIndexedInput& field)
{
    const auto data = static_cast<int>(field.argument());
    const int code = data >> 8;
    // Undoes the packing of AddVariableReference: 0x1101 gives code 17 and link 1, while 0x20FF
    // gives code 32 and, from 0xFF, -1 for no link.
    const int link = (data & 0xFF) == 0xFF ? -1 : data & 0xFF;
    KIVSelector& selector = EmptySelector();
    selector.ReserveValues(13);
    selector.AddItem(kNoVariableCode, " ");
    for (int i = 0; i < kModuleVariables; ++i) {
        std::string text;
        // Offers only what ReferenceText can name, so variables without a source or fed by this
        // same section do not appear in the list.
        if (ReferenceText(i, link, code, text))
            selector.AddItem(i, text.c_str());
    }
    // Goes on only if the blank entry was picked. The number that belonged to the reference then
    // loses its meaning and is cleared below.
    if (!OpenSelectorAndWait(field) || field.selectedValue != kNoVariableCode)
        return;
    for (VariableFormulaWidgets& formula : formulas)
        for (std::size_t v = 0; v < 3; ++v)
            if (formula.variables[v] == &field)
                formula.factors[v]->value("");
    for (VariableDividerWidgets& line : dividers)
        if (line.variable == &field)
            SetVariablePick(*line.divisor, kNoVariableCode, " ");
}

void ModuleVariables::CheckNumberField(KIVInput& field)
{
    for (const VariableFormulaWidgets& formula : formulas) {
        // A field belongs to one formula at most, so the rule is applied no more than once.
        const bool ours = std::ranges::find(formula.factors, &field) != formula.factors.end() ||
                          &field == formula.offset || &field == formula.divisor;
        if (!ours)
            continue;
        const FormulaNumberRule& rule = FormulaRuleOf(formula, &field);
        // 65535 lies above each rule's upper limit, so an empty field is treated as out of range
        // and gets the replacement: 0 for a factor or offset, 1 for the divisor.
        const int value = FormulaFieldNumber(field, 65535);
        if (value < rule.low || value > rule.high)
            field.value(rule.replacement);
    }
    SetChanged(true);
}

void ModuleVariables::EditLinkAddress(int link)
{
    CommandTargetBytes& target = linkTargets[static_cast<std::size_t>(link)];
    // The dialog works on a copy, so a cancelled choice, or one whose module byte is 0xFF, leaves
    // the link's target untouched.
    CommandTargetBytes chosen = target;
    ViewDialogScope scope(*this);
    if (!SelectCommandTarget(segment, module, chosen, "", TargetMode::AnyModule) || chosen[2] == 0xFF) {
        scope.IgnoreNextEscape();
        return;
    }
    const CommandTargetBytes before = target;
    target = chosen;
    // Confirming the same target again is no change and must not mark the view for saving.
    if (target == before)
        return;
    SetChanged(true);
    const std::size_t at = static_cast<std::size_t>(link);
    const CommandTarget shown{target[0], target[1], target[2]};
    links[at].address->value(FormatTargetAddressText(segment, module, shown, kVariableNameSize).c_str());
    // The shown name belonged to a variable of the former target, so the text is blanked.
    links[at].variable->value(" ");
}

void ModuleVariables::EditComment(int row)
{
    if (EditViewElementComment(*this, kVariableElementKind, row, 0))
        ShowVariableComment(row, 0);
}

VariablesRecord ModuleVariables::CollectRecord()
{
    AllModuleData& model = LiveModel();
    VariablesRecord record;
    const auto bytes = VariableBytes(record);
    // VariableBytes 55-61 name nothing on the screen: they go back as the module holds them, and a
    // module without them gets the values a new module starts with.
    GetVariables(model, segment, module, record);
    // One byte other than 0xFF among these seven is enough to keep the whole block as the module
    // has it.
    const bool heldExtra = std::ranges::any_of(bytes.subspan(kVariableItem12Bytes), [](std::uint8_t b) { return b != 0xFF; });
    // Clears bytes 0 to 54 before the store. Sections that no variable uses are skipped by the
    // bindings and so end up unset instead of keeping their former contents.
    std::fill(bytes.begin(), bytes.begin() + kVariableItem12Bytes, 0xFF);
    // Starts at byte 56 and fills up to 61; byte 55 stays 0xFF.
    if (!heldExtra)
        std::memcpy(bytes.data() + kVariableItem12Bytes + 1, kVariableItem12Defaults, sizeof(kVariableItem12Defaults));
    // All parts are enabled for storing, whatever the load found; the last value limits links,
    // divider lines and formulas to those in use.
    VariablesShown shown{record, kAllVariableParts, true};
    fields_.Store(shown);
    // Each source that now stands in a row is taken off the list of detected ones. Otherwise the
    // next Load would assign it to a free row a second time.
    for (std::size_t n = 0; n < kModuleVariables; ++n)
        if (const std::uint8_t source = RecordByte(shown.record, n); source != kNoVariableCode)
            RemoveDetectedSource(model, segment, module, source);
    return shown.record;
}

void ModuleVariables::SaveContent(bool toClipboard)
{
    ViewStore store(*this, toClipboard);
    // Comments are kept per row outside the record, so they are handed to the store one by one.
    for (int n = 0; n < kModuleVariables; ++n)
        store.Comment(kVariableElementKind, n, 0, rows[static_cast<std::size_t>(n)].comment->value());
    // CollectRecord reads the fields at this point; the two functions tell the store how the
    // record is read and written.
    store.Put(CollectRecord(), GetVariables, SetVariables);
    store.Finish();
}

PoolGroup* MakeModuleVariables() { return new ModuleVariables(); }
