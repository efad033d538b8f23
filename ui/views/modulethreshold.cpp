// modulethreshold.cpp — the threshold view (kind 7): source, hysteresis, thresholds and units of one register; targets and commands kept in the key tables; paging and test sends.
#include "ui/views/modulethreshold.h"

#include <cstdlib>

#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandrecord.h"
#include "database/comments/commentlines.h"
#include "database/itembytes.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/services/toolwindows.h"
#include "ui/views/modulecomment.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows one threshold register as editable text and writes it back as raw 16-bit values plus
// key-table entries. Load reads the register record, settles displayUnit through ChangeUnit, lets
// the field bindings turn raw values into text, then fills the rows' slots from the key tables.
// Edits go two ways: numbers stay as text in their fields until a save, while targets and commands
// are held in the rows' slots and redrawn from there. displayUnit is the shared state behind the
// texts, so it has to match what the fields show whenever they are parsed. SaveContent reverses
// the path: CollectRecord parses the fields, SaveSlots merges the slots into the stored key
// entries.
constexpr int kNoThresholdSource = 255;
constexpr int kLightUnit = 5;
// With a single register there is no source to choose, so ChangeUnit takes the unit from the kind
// of this variable slot.
constexpr int kSingleRegisterUnitSlot = 5;
// A test button's argument is one of these bases plus the key number 16 x table + key. The key
// number stays below 256, so TestThreshold can separate the two again.
constexpr int kAboveTestBase = 256;
constexpr int kBelowTestBase = 512;
constexpr int kThresholdRegisters = 4;
constexpr std::size_t kThresholdFieldText = 150;
// Unit codes offered in the unit choice. They are added as item values, so GetSelectedValue
// returns the code itself and not the position in the list.
constexpr int kThresholdUnits[] = {0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr const char* kUnsetUnitText = "m/s";
constexpr const char* kLightUnitText = "KIV";
// Stands for an empty field in raw form; the parsing helpers return it when a text gives no value.
constexpr std::uint16_t kUnsetThreshold = kNoVariableValue;

// What a click on a row's field edits.
enum ThresholdRowField { kRowTargetField = 0, kRowAboveField = 1, kRowBelowField = 2, kRowCommentField = 3 };

// A row field's user data: field kind, row and slot in one number.
int RowFieldData(int field, int row, int slot) { return field * 100 + row * 10 + slot; }

// The true marks an absolute value. A hysteresis is a distance between two values, so
// HysteresisText and HysteresisRaw pass false instead; mixing the two up would convert wrongly.
std::string AbsoluteText(int raw, int unit) { return FormatVariableValue(raw, true, unit, false); }
// Text that yields no value, such as an empty field, becomes kUnsetThreshold, so callers get a raw
// number in either case.
std::uint16_t ParseAbsolute(const char* text, int unit)
{
    return ParseVariableValue(text, true, unit, false).value_or(kUnsetThreshold);
}

// In values, index 0 is the hysteresis, 1 the day value and 2 the night value; BindFields relies
// on this order.
ThresholdValues ShownValuesOf(const ThresholdRegisterRecord& record)
{
    ThresholdValues shown;
    for (std::size_t i = 0; i < shown.limits.size(); ++i)
        shown.limits[i] = record.limits[i];
    for (std::size_t i = 0; i < shown.values.size(); ++i)
        shown.values[i] = record.values[i];
    return shown;
}

// Writes back limits and values alone, so the layout, mode and key places that CollectRecord has
// already set stay as they are.
void TakeShownValues(const ThresholdValues& shown, ThresholdRegisterRecord& record)
{
    for (std::size_t i = 0; i < shown.limits.size(); ++i)
        record.limits[i] = shown.limits[i];
    for (std::size_t i = 0; i < shown.values.size(); ++i)
        record.values[i] = shown.values[i];
}

std::string SlotTargetText(int segment, int module, const ThresholdSlot& slot)
{
    return FormatModuleAddressText(segment, module, {slot.groupFlag, slot.targetSegment, slot.target},
                                   kThresholdFieldText);
}

// A command text wider than its field is also its tooltip.
void ShowCommandField(KIVOutput& field, int segment, int module, const KeyCommand& command)
{
    std::string text;
    FormatCommandText(segment, module, command, text);
    field.value(text.c_str());
    // fl_width measures with the current font, so the field's own font has to be set first or the
    // comparison with the field's width means nothing.
    fl_font(field.textfont(), field.textsize());
    // The other branch clears the tooltip, otherwise a short command would keep the tooltip of a
    // longer one shown before it.
    if (fl_width(text.c_str()) > field.w())
        field.copy_tooltip(text.c_str());
    else
        field.tooltip(nullptr);
}

// The unit symbol set here is a placeholder until ChangeUnit puts in the symbol of the real unit.
KIVInput* NumberField(int x, int y, int w, int h, int labelX, int labelWidth, const std::string& label)
{
    auto* field = new KIVInput(x, y, w, h, labelX, labelWidth, nullptr);
    field->copy_label(label.c_str());
    field->numeric = true;
    field->allowDecimals = true;
    field->SetUnit(kUnsetUnitText, 30);
    return field;
}

// An empty label builds the field without a label area, as for the second target's commands, which
// share the mark of the first. The data number comes back to RowFieldClicked on a click.
KIVOutput* RowOutput(int x, int y, int w, int labelX, int labelWidth, const std::string& label, int data)
{
    auto* field = label.empty() ? new KIVOutput(x, y, w, 18) : new KIVOutput(x, y, w, 18, labelX, labelWidth, nullptr);
    if (!label.empty())
        field->copy_label(label.c_str());
    field->SetClickCallback(ViewRowCallback<ModuleThreshold, &ModuleThreshold::RowFieldClicked>, IndexAsData(data));
    return field;
}

// The button gets no argument here; LoadRowCommands sets it once the register, and with it the
// key, is known.
Fl_Button* TestButton(int x, int y)
{
    auto* button = new Fl_Button(x, y, 15, 18, "T");
    button->copy_tooltip(LangText(Text::kTest).c_str());
    button->callback(ViewRowCallback<ModuleThreshold, &ModuleThreshold::TestThreshold>);
    return button;
}

}  // namespace

// Example: register 3, threshold 2 gives table 5 + 3 / 2 = 6 and key 2 + 4 x 1 = 6. Outside the
// single-register case threshold must stay below 4: threshold 4 of register 0 would give table 5,
// key 4, which is threshold 0 of register 1.
ThresholdKeyPlace ThresholdKeyPlaceOf(bool singleRegister, bool singleKeyTable, int reg, int threshold)
{
    if (singleRegister)
        return {singleKeyTable ? 0 : 1, threshold};
    return {5 + reg / 2, threshold + 4 * (reg % 2)};
}

// Creates the widgets once; what depends on the module, such as texts, units, sources and row
// labels, is left to Load. BindFields comes last because the bindings take the widget pointers,
// which must exist by then.
ModuleThreshold::ModuleThreshold() : PoolGroup(0, 4, 790, 524)
{
    kind = kThresholdViewKind;
    title = LangText(Text::kInput);
    const int X = x();
    const int Y = y();
    previousButton = new Fl_Button(X + 185, Y + 24, 200, 22);
    previousButton->copy_label(LangText(Text::kPrevious).c_str());
    previousButton->callback(ViewRowCallback<ModuleThreshold, &ModuleThreshold::StepRegister>, IndexAsData(0));
    nextButton = new Fl_Button(X + 405, Y + 24, 200, 22);
    nextButton->copy_label(LangText(Text::kNext).c_str());
    nextButton->callback(ViewRowCallback<ModuleThreshold, &ModuleThreshold::StepRegister>, IndexAsData(1));
    source = new KIVIndexChoice(X + 60, Y + 56, 200, 22);
    source->copy_label(LangText(Text::kTarget).c_str());
    source->callback(ViewCallback<ModuleThreshold, &ModuleThreshold::OnSourceChanged>);
    hysteresis = NumberField(X + 370, Y + 56, 60, 22, X + 290, 100, LangText(Text::kHysteresis));
    // FL_WHEN_CHANGED runs the callback on each edit and not just on leaving the field, so row
    // states and labels follow the typing.
    hysteresis->when(FL_WHEN_CHANGED);
    hysteresis->callback(ViewCallback<ModuleThreshold, &ModuleThreshold::OnHysteresisChanged>);
    valueA = NumberField(X + 660, Y + 56, 60, 22, X + 520, 140, LangText(Text::kDay));
    valueA->copy_tooltip(LangText(Text::kDay).c_str());
    valueA->when(FL_WHEN_CHANGED);
    // No other field depends on the day and night values, so the general changed callback is
    // enough for them.
    valueA->callback(PoolGroupChangedCallback);
    unit = new KIVIndexChoice(X + 40, Y + 88, 225, 22);
    for (int value : kThresholdUnits)
        unit->AddItem(value, GetUnitLongName(value));
    unit->callback(ViewCallback<ModuleThreshold, &ModuleThreshold::OnUnitChanged>);
    registerComment = new KIVOutput(X + 370, Y + 88, 100, 22, X + 270, 100, nullptr);
    registerComment->copy_label(LangText(Text::kComment).c_str());
    registerComment->copy_tooltip(LangText(Text::kComment).c_str());
    registerComment->SetClickCallback(ViewCallback<ModuleThreshold, &ModuleThreshold::EditRegisterComment>, nullptr);
    valueB = NumberField(X + 660, Y + 88, 60, 22, X + 520, 140, LangText(Text::kNight));
    valueB->copy_tooltip(LangText(Text::kNight).c_str());
    valueB->when(FL_WHEN_CHANGED);
    valueB->callback(PoolGroupChangedCallback);
    for (int i = 0; i < kThresholdRows; ++i)
        BuildRow(i);
    // The fifth row exists only for the single-register format; Load shows it when it finds that
    // format. Its threshold field is not a child of the frame, so both need hiding.
    ThresholdRow& fifth = rows[kThresholdRows - 1];
    fifth.threshold->hide();
    fifth.frame->hide();
    // Closes this group as FLTK's current group, so that widgets created later do not become its
    // children.
    end();
    BindFields();
}

// Lays out one row around the line y of its threshold field: comment and targets 24 pixels above,
// the below commands 24 pixels under it. Rows are 80 pixels apart, so row 4 has its line at 152 +
// 320 = 472 and its frame runs from 440 to 520, inside the view's height of 524.
void ModuleThreshold::BuildRow(int i)
{
    ThresholdRow& row = rows[static_cast<std::size_t>(i)];
    const int X = x();
    const int y = this->y() + 152 + 80 * i;
    // A new Fl_Group becomes the current group, so the widgets created up to its end() are its
    // children and go inactive together with it.
    row.frame = new Fl_Group(X + 5, y - 32, 780, 80);
    row.frame->box(FL_ENGRAVED_FRAME);
    row.comment = RowOutput(X + 110, y - 24, 100, X + 20, 100, LangText(Text::kInput),
                            RowFieldData(kRowCommentField, i, 0));
    row.comment->copy_tooltip(LangText(Text::kComment).c_str());
    const std::string targetName = LangText(Text::kTarget);
    constexpr int kTargetX[] = {330, 580};
    constexpr int kTargetLabelX[] = {270, 520};
    constexpr int kTargetLabelWidth[] = {60, 60};
    for (int s = 0; s < kThresholdTargets; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        row.targets[slot] = RowOutput(X + kTargetX[s], y - 24, 180, X + kTargetLabelX[s], kTargetLabelWidth[s],
                                      fmt::format("{} {:d}", targetName, s + 1), RowFieldData(kRowTargetField, i, s));
        row.targets[slot]->copy_tooltip(LangText(Text::kNone).c_str());
    }
    // The marks stand clear of the threshold's unit, which runs up to 30 pixels right of its field.
    row.above[0] = RowOutput(X + 270, y, 240, X + 240, 30, ">", RowFieldData(kRowAboveField, i, 0));
    row.above[1] = RowOutput(X + 520, y, 240, 0, 0, "", RowFieldData(kRowAboveField, i, 1));
    row.testAbove = TestButton(X + 765, y);
    row.below[0] = RowOutput(X + 270, y + 24, 240, X + 240, 30, "<", RowFieldData(kRowBelowField, i, 0));
    row.below[1] = RowOutput(X + 520, y + 24, 240, 0, 0, "", RowFieldData(kRowBelowField, i, 1));
    row.testBelow = TestButton(X + 765, y + 24);
    row.frame->end();
    // After the frame, so that a click on the field reaches it whether the frame is active or not.
    row.threshold = NumberField(X + 110, y, 60, 18, X + 80, 100, "");
    row.threshold->when(FL_WHEN_CHANGED);
    row.threshold->callback(ViewRowCallback<ModuleThreshold, &ModuleThreshold::OnThresholdChanged>, IndexAsData(i));
}

// Couplers and interfaces get one register whatever their firmware date. With one register
// StepRegister leads back to register 0.
int ModuleThreshold::RegisterCount() const
{
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    const int type = identity.hardwareType;
    return identity.firmwareDate >= kFirstWithNewVariables && !IsCouplerOrInterfaceType(type) ? kThresholdRegisters : 1;
}

// Depends on singleRegister, singleKeyTable and the current register, so Load has to settle these
// before it uses a place.
ThresholdKeyPlace ModuleThreshold::KeyPlace(int threshold) const
{
    return ThresholdKeyPlaceOf(singleRegister, singleKeyTable, Register(), threshold);
}

// The order matters: the register's format decides which fields exist, the source decides the
// unit, the unit decides how raw values become text, and the texts decide which rows are active.
void ModuleThreshold::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    // The rest of the load uses the members segment, module and subIndex and not the parameters,
    // so this call comes first.
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kInput);
    ShowComment(-1, mode);
    AllModuleData& model = LiveModel();
    singleKeyTable = ViewModuleIdentity(*this).GetKeyTableCount() == 1;
    ThresholdRegisterRecord record;
    // With the bytes at 0xFF, mode equals kNoThresholdSource (255), so a defaults load selects no
    // source.
    FillRecord(record, 0xFF);
    bool read = true;
    if (mode == kViewLoadDefaults) {
        // Delete keeps the format the module holds: a single register takes no register format.
        record.layout = singleRegister ? 1 : 0;
    } else {
        const ViewModuleAddress from = ViewLoadSource(segment, module, mode);
        // The clipboard holds its register at index 0, where SaveContent puts it, whichever
        // register it was copied from.
        read = GetThresholdRegister(model, from.segment, from.module, mode == kViewLoadClipboard ? 0 : Register(), record);
    }
    // Layout 1 is the single-register format: no source, day or night value and no paging, but a
    // fifth threshold. singleRegister has to be set before RowCount, KeyPlace or ChangeUnit are
    // used further down.
    if (record.layout == 1) {
        singleRegister = true;
        source->hide();
        valueA->hide();
        valueB->hide();
        displayUnit = kNoThresholdUnit;
        ChangeUnit(true);
        rows[kThresholdRows - 1].threshold->show();
        rows[kThresholdRows - 1].frame->show();
        previousButton->hide();
        nextButton->hide();
    } else if (!read) {
        FillSourceChoice(kNoThresholdSource);
    }
    // Labels count from 1, so register 1, threshold 2 reads "2.3". They are set before the early
    // return, so a failed read still leaves the rows numbered.
    for (int i = 0; i < RowCount(); ++i)
        rows[static_cast<std::size_t>(i)].threshold->copy_label(fmt::format("{:d}.{:d}", Register() + 1, i + 1).c_str());
    if (!read)
        return;
    if (!singleRegister) {
        // The source has to be selected before ChangeUnit(true), which looks up the unit of the
        // selected variable.
        FillSourceChoice(record.mode);
        title = fmt::format("M {:d} ", module) + FormatLangText(Text::kThresholdNamedTitle, Register() + 1);
    }
    // Forgetting the old unit makes ChangeUnit run in full even if the unit is the same as before,
    // and lets the code below see whether the source gave one. The texts it converts here are
    // leftovers that fields_.Load replaces.
    displayUnit = kNoThresholdUnit;
    ChangeUnit(true);
    // Without a unit from the source the choice shows none, not what an earlier load left.
    if (displayUnit == kNoThresholdUnit)
        unit->value(-1);
    // Pasted or default content falls back to unit 0 when the source gives none. The module's own
    // content keeps displayUnit at kNoThresholdUnit in that case.
    if (mode != kViewLoadOwn && displayUnit == kNoThresholdUnit) {
        displayUnit = 0;
        unit->SelectValue(0);
    }
    // The bindings format with displayUnit as it is at this moment, so the unit must be final by
    // now.
    fields_.Load(ShownValuesOf(record));
    // Runs again after the values are in, because the call made while filling the source choice
    // saw the hysteresis text of the previous load.
    UpdateRowInputs();
    const ViewModuleAddress keys = ViewLoadSource(segment, module, mode);
    for (int i = 0; i < RowCount(); ++i)
        LoadRowCommands(i, keys.segment, keys.module, mode);
    // A load of the module's own content matches what is stored, so the view counts as unchanged.
    // Other modes leave the flag alone.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

void ModuleThreshold::BindFields()
{
    // Reads displayUnit when called. Captured by value, it would stay at the kNoThresholdUnit it
    // has during construction.
    const auto absolute = [this] { return ValueUnit{displayUnit, true, false}; };
    FieldBindings<ThresholdValues> registerValues;
    BindValueInUnit(registerValues, valueB, [](auto& record) -> auto& { return record.values[2]; }, absolute);
    BindValueInUnit(registerValues, valueA, [](auto& record) -> auto& { return record.values[1]; }, absolute);
    // For a single register the day and night fields are hidden and left unbound, so a save keeps
    // the 0xFF filling for them.
    fields_.BindWhile([this](const ThresholdValues&) { return !singleRegister; }, registerValues);
    // An empty light hysteresis is stored as 0; in other units as unset.
    fields_.Bind<KIVInput>(
        hysteresis,
        [this](KIVInput& f, const ThresholdValues& record) { f.value(HysteresisText(record.values[0]).c_str()); },
        [this](const KIVInput& f, ThresholdValues& record) {
            // HysteresisRaw alone would return the unset value for an empty field. As the light
            // unit stores 0 instead, the field shows 0 after the next load and the thresholds are
            // open for input.
            record.values[0] = displayUnit == kLightUnit && f.size() == 0 ? 0 : HysteresisRaw();
        });
    for (int i = 0; i < kThresholdRows; ++i) {
        FieldBindings<ThresholdValues> row;
        BindValueInUnit(row, rows[static_cast<std::size_t>(i)].threshold,
                        [i](auto& record) -> auto& { return record.limits[static_cast<std::size_t>(i)]; }, absolute);
        // The condition is a lambda because RowCount changes with the format found by Load; i is
        // captured by value since the lambdas outlive the loop.
        fields_.BindWhile([this, i](const ThresholdValues&) { return i < RowCount(); }, row);
    }
}

// An empty threshold deactivates its frame, and with it the comment, targets, commands and test
// buttons. The threshold field lies outside the frame and so can still be filled in.
void ModuleThreshold::ShowRowState(int i)
{
    ThresholdRow& row = rows[static_cast<std::size_t>(i)];
    LabelAbove(i, row.threshold->value());
    if (row.threshold->size() > 0) {
        // Has to come before UpdateBelowLabels, which skips rows whose frame is inactive.
        row.frame->activate();
        UpdateBelowLabels(i);
    } else {
        row.below[0]->copy_label("< ");
        row.frame->deactivate();
    }
}

// Reads from keySegment and keyModule, which may name the clipboard, but takes the key place from
// the view's own register. For defaults no entry is read, so the slots get the values of a fresh
// KeyEntry.
void ModuleThreshold::LoadRowCommands(int i, int keySegment, int keyModule, int mode)
{
    ShowComment(i, mode);
    ShowRowState(i);
    ThresholdRow& row = rows[static_cast<std::size_t>(i)];
    const ThresholdKeyPlace place = KeyPlace(i);
    for (int s = 0; s < kThresholdTargets; ++s) {
        KeyEntry entry;
        if (mode != kViewLoadDefaults)
            GetKeyCommand(LiveModel(), keySegment, keyModule, place.table, place.key, s, entry);
        ThresholdSlot& slot = row.slots[static_cast<std::size_t>(s)];
        // Takes commands 1 and 2 of the entry. Command 0 has no field here and is not held;
        // SaveSlots preserves it by reading the entry again.
        slot = {entry.groupFlag, entry.targetSegment, entry.target, entry.commands[1], entry.commands[2]};
        ShowSlot(i, s);
    }
    // Example: table 6, key 3 gives 99, so the buttons carry 355 for above and 611 for below.
    const int key = 16 * place.table + place.key;
    row.testAbove->argument(kAboveTestBase + key);
    row.testBelow->argument(kBelowTestBase + key);
}

// Redraws the three fields of one target from the held slot. The texts are formed for the view's
// own module, even when the slot was read from another place.
void ModuleThreshold::ShowSlot(int row, int slot)
{
    ThresholdRow& shown = rows[static_cast<std::size_t>(row)];
    const auto s = static_cast<std::size_t>(slot);
    const ThresholdSlot& held = shown.slots[s];
    shown.targets[s]->value(SlotTargetText(segment, module, held).c_str());
    ShowCommandField(*shown.above[s], segment, module, held.above);
    ShowCommandField(*shown.below[s], segment, module, held.below);
}

void ModuleThreshold::LabelAbove(int row, const std::string& value)
{
    rows[static_cast<std::size_t>(row)].above[0]->copy_label(("> " + value).c_str());
}

// With the light unit the raw number is shown unconverted and an unset value gives an empty text;
// other units format it as a difference.
std::string ModuleThreshold::HysteresisText(std::uint16_t raw) const
{
    if (displayUnit == kLightUnit)
        return raw == kUnsetThreshold ? std::string{} : fmt::format("{:d}", raw);
    return FormatVariableValue(raw, false, displayUnit, false);
}

// With the light unit the hysteresis is the bus number itself, read in decimal.
std::uint16_t ModuleThreshold::HysteresisRaw() const
{
    const char* text = hysteresis->value();
    if (displayUnit == kLightUnit)
        return *text == '\0' ? kUnsetThreshold : static_cast<std::uint16_t>(std::strtoul(text, nullptr, 10));
    return ParseVariableValue(text, false, displayUnit, false).value_or(kUnsetThreshold);
}

// Changes how the values are shown: texts are parsed in the old unit and written in the new one.
// If the source has no unit, or the unit stays the same, nothing is touched and the result is
// false, so choosing no source keeps the fields in their last unit.
bool ModuleThreshold::ChangeUnit(bool fromSource)
{
    int newUnit = kNoThresholdUnit;
    if (!fromSource)
        newUnit = unit->GetSelectedValue();
    else if (singleRegister)
        newUnit = GetVariableKind(segment, module, kSingleRegisterUnitSlot);
    else if (const int variable = source->GetSelectedValue(); variable >= 0 && variable != kNoThresholdSource)
        newUnit = GetVariableKind(segment, module, variable);
    const int oldUnit = displayUnit;
    if (newUnit == kNoThresholdUnit || newUnit == oldUnit)
        return false;
    // Keeps the choice in step when the unit came from the source and not from the user.
    unit->SelectValue(newUnit);
    const std::string symbol = GetUnitSymbol(newUnit);
    // HysteresisRaw parses with displayUnit, so it has to run before displayUnit changes;
    // afterwards the old text would be read in the new unit.
    const std::uint16_t hysteresisRaw = HysteresisRaw();
    // Between unit 0 and the light unit the typed hysteresis number stays as it is and its raw
    // value changes instead: "30" remains "30" and is read as raw 30 under the light unit.
    const bool rawNumberKept = (oldUnit == 0 && newUnit == kLightUnit) || (oldUnit == kLightUnit && newUnit == 0);
    displayUnit = newUnit;
    if (!rawNumberKept)
        hysteresis->value(HysteresisText(hysteresisRaw).c_str());
    hysteresis->SetUnit(newUnit == kLightUnit ? kLightUnitText : symbol.c_str(), -1);
    hysteresis->copy_tooltip(newUnit == kLightUnit ? LangText(Text::kRawBusValueUnit).c_str() : nullptr);
    // Converts the text through its raw value. An empty field just gets the new symbol, so that it
    // stays empty.
    const auto convert = [&](KIVInput& field) {
        field.SetUnit(symbol.c_str(), -1);
        if (field.size() > 0)
            field.value(AbsoluteText(ParseAbsolute(field.value(), oldUnit), newUnit).c_str());
        field.redraw();
    };
    convert(*valueA);
    convert(*valueB);
    for (int i = 0; i < kThresholdRows; ++i) {
        ThresholdRow& row = rows[static_cast<std::size_t>(i)];
        convert(*row.threshold);
        LabelAbove(i, row.threshold->value());
    }
    // Needs the new displayUnit, the hysteresis text and the converted thresholds, so it follows
    // all three.
    UpdateBelowLabels(-1);
    hysteresis->redraw();
    return oldUnit == kLightUnit || newUnit == kLightUnit;
}

// Lists the variables that have a sensor source, plus the selected one even if it has none, so
// that a stored choice stays visible and survives a save. Example: with codes only in variable 0
// and variable 2 selected, the list reads none, V1, V3 not assigned.
void ModuleThreshold::FillSourceChoice(int selected)
{
    ClearIndexChoice(*source);
    source->AddItem(kNoThresholdSource, LangText(Text::kNone_2229));
    VariablesRecord variables;
    GetVariables(LiveModel(), segment, module, variables);
    for (int v = 0; v < static_cast<int>(variables.item6.size()); ++v) {
        const std::uint8_t code = variables.item6[static_cast<std::size_t>(v)];
        if (code != kNoThresholdSource)
            source->AddItem(v, fmt::format("V{:d} ({})", v + 1, GetSensorSourceName(segment, module, code)));
        else if (v == selected)
            source->AddItem(v, fmt::format("V{:d} {}", v + 1, LangText(Text::kNotAssigned_704)));
    }
    source->SelectValue(selected);
    // Recorded here so that OnSourceChanged can tell a real change from picking the same entry
    // again.
    lastSource_ = selected;
    UpdateSourceState();
}

// Without a source the register's own fields are inactive. The threshold fields are missing from
// the list because UpdateRowInputs decides on them by the hysteresis text.
void ModuleThreshold::UpdateSourceState()
{
    const bool none = source->GetSelectedValue() == kNoThresholdSource;
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(hysteresis), static_cast<Fl_Widget*>(valueA),
                              static_cast<Fl_Widget*>(valueB), static_cast<Fl_Widget*>(registerComment)})
        none ? widget->deactivate() : widget->activate();
    UpdateRowInputs();
}

// Thresholds can be entered only once a hysteresis is there. This switches the input fields alone;
// the frames follow the threshold texts in ShowRowState.
void ModuleThreshold::UpdateRowInputs()
{
    const bool hasHysteresis = hysteresis->size() > 0;
    for (ThresholdRow& row : rows)
        hasHysteresis ? row.threshold->activate() : row.threshold->deactivate();
}

// The lower switching point is the threshold minus the hysteresis, computed on raw values: raw
// 2100 with a hysteresis of 50 shows raw 2050 in the display unit. A negative argument updates all
// rows that are visible and active.
void ModuleThreshold::UpdateBelowLabels(int only)
{
    std::uint16_t raw = HysteresisRaw();
    // An unset hysteresis counts as 0, so the label shows the threshold itself; subtracting the
    // unset marker would give a meaningless number.
    if (raw == kUnsetThreshold)
        raw = 0;
    for (int i = 0; i < kThresholdRows; ++i) {
        ThresholdRow& row = rows[static_cast<std::size_t>(i)];
        if ((only >= 0 && i != only) || !row.frame->visible() || !row.frame->active())
            continue;
        std::string label = "< ";
        if (row.threshold->size() > 0)
            label += AbsoluteText(ParseAbsolute(row.threshold->value(), displayUnit) - raw, displayUnit);
        row.below[0]->copy_label(label.c_str());
        row.frame->redraw();
    }
}

void ModuleThreshold::ShowComment(int row, int mode)
{
    if (row < 0)
        ShowCommentOrHint(*registerComment, LoadViewElementComment(*this, CommentKind::kThresholdRegister, Register(), 0, mode));
    else
        ShowCommentOrHint(*rows[static_cast<std::size_t>(row)].comment,
                          LoadViewElementComment(*this, CommentKind::kThreshold, Register(), row, mode));
}

// The fields are switched first, then converted to the new source's unit. The source is part of
// the record, so the view counts as changed even if the unit stays the same.
void ModuleThreshold::OnSourceChanged()
{
    const int selected = source->GetSelectedValue();
    if (selected == lastSource_)
        return;
    lastSource_ = selected;
    UpdateSourceState();
    ChangeUnit(true);
    SetChanged(true);
}

// The unit is not stored in the record, and a plain change of display leaves the raw values meant
// as they were. Only entering or leaving the light unit marks the view as changed.
void ModuleThreshold::OnUnitChanged()
{
    if (ChangeUnit(false))
        SetChanged(true);
}

// The hysteresis feeds two things: whether thresholds can be entered, and the lower switching
// point shown in each active row.
void ModuleThreshold::OnHysteresisChanged()
{
    UpdateRowInputs();
    UpdateBelowLabels(-1);
    SetChanged(true);
}

void ModuleThreshold::OnThresholdChanged(int i)
{
    ShowRowState(i);
    // Emptying a threshold puts the comment field in its defaults state. SaveSlots stores what the
    // field shows, so the old comment goes with the next save.
    if (rows[static_cast<std::size_t>(i)].threshold->size() == 0)
        ShowComment(i, kViewLoadDefaults);
    SetChanged(true);
    redraw();
}

// A negative row means the register's comment. The field is refreshed only when the dialog reports
// a change, and the view's changed flag is not touched here.
void ModuleThreshold::EditComment(int row)
{
    const bool changedComment = row < 0 ? EditViewElementComment(*this, CommentKind::kThresholdRegister, Register(), 0)
                                        : EditViewElementComment(*this, CommentKind::kThreshold, Register(), row);
    if (changedComment)
        ShowComment(row, 0);
}

// The dialog works on a copy, so cancelling leaves the held slot as it was. The result tells
// EditCommand whether it may go on.
bool ModuleThreshold::EditTarget(int row, int slot)
{
    ThresholdRow& shown = rows[static_cast<std::size_t>(row)];
    ThresholdSlot& held = shown.slots[static_cast<std::size_t>(slot)];
    CommandTargetBytes target{held.groupFlag, held.targetSegment, held.target};
    const std::string heading = fmt::format("{} {:d}.{:d} {} {:d}", LangText(Text::kInput), Register() + 1,
                                            row + 1, LangText(Text::kTarget), slot + 1);
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().SelectCommandTarget(segment, module, target, heading, 0)) {
        scope.IgnoreNextEscape();
        return false;
    }
    // Just the target bytes are replaced; the slot's above and below commands stay and now go to
    // the new target.
    held.groupFlag = target[0];
    held.targetSegment = target[1];
    held.target = target[2];
    shown.targets[static_cast<std::size_t>(slot)]->value(SlotTargetText(segment, module, held).c_str());
    SetChanged(true);
    return true;
}

void ModuleThreshold::EditCommand(int row, int slot, bool above)
{
    ThresholdRow& shown = rows[static_cast<std::size_t>(row)];
    const auto s = static_cast<std::size_t>(slot);
    // A command needs a target, so a slot without one asks for it first, and cancelling there ends
    // the edit. A target chosen here stays even if the command editor is then cancelled.
    if (shown.targets[s]->size() == 0 && !EditTarget(row, slot))
        return;
    KeyCommand& command = above ? shown.slots[s].above : shown.slots[s].below;
    const std::string caption = fmt::format("{} {:d}.{:d} ", LangText(Text::kInput), Register() + 1, row + 1) +
                                LangText(above ? Text::kAboveCommand : Text::kTest_2320) +
                                fmt::format(" {} {:d} ", LangText(Text::kTarget), slot + 1);
    const CommandRecord current{command.code, command.param1, command.param2};
    CommandRecord edited = current;
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().ShowCommandEditor(segment, module, segment, module, 0, caption, CommandEditorFlag::kSlotMode,
                                                  edited, &current)) {
        scope.IgnoreNextEscape();
        return;
    }
    // Confirming without a difference does not mark the view as changed.
    if (edited == current)
        return;
    command = {edited[0], edited[1], edited[2]};
    ShowCommandField(above ? *shown.above[s] : *shown.below[s], segment, module, command);
    SetChanged(true);
}

// The request names the key and the command type but not the commands held in the slots, so edits
// not yet saved have no part in the test.
void ModuleThreshold::TestThreshold(int value)
{
    if (!QueryConnected()) {
        ShowMessageBox(kInformationBox, LangText(Text::kNotConnectedToBus));
        return;
    }
    // Example: 355 is below 512, so it means above, key 355 % 256 = 99, type 1; 611 gives the same
    // key with type 2. The types match the command indexes used in LoadRowCommands.
    const bool above = value < kBelowTestBase;
    FILE_LOG->info("cb_thresholdTest {} {}", module, value);
    SendRequestMailbox.Push({SendRequestKind::TestKey, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(value % 256),
                             static_cast<std::uint8_t>(above ? 1 : 2)});
}

void ModuleThreshold::EditRegisterComment() { EditComment(-1); }

// Undoes RowFieldData: 231 is field 2, row 3, slot 1, the below command of the fourth row towards
// target 2. Row and slot have one decimal digit each, so neither may exceed 9.
void ModuleThreshold::RowFieldClicked(int field)
{
    const int what = field / 100;
    const int row = field / 10 % 10;
    const int slot = field % 10;
    if (what == kRowCommentField)
        EditComment(row);
    else if (what == kRowTargetField)
        EditTarget(row, slot);
    else
        EditCommand(row, slot, what == kRowAboveField);
}

// Stepping back adds count - 1 so that the remainder cannot go negative: from register 0 of four,
// (0 + 3) % 4 = 3.
void ModuleThreshold::StepRegister(bool forward)
{
    const int count = RegisterCount();
    SwitchSubView(kThresholdViewKind, (Register() + (forward ? 1 : count - 1)) % count);
}

// Builds the record from the fields and changes nothing in the view. A single register leaves mode
// and the key places at 0xFF.
ThresholdRegisterRecord ModuleThreshold::CollectRecord() const
{
    ThresholdRegisterRecord record;
    FillRecord(record, 0xFF);
    record.layout = singleRegister ? 1 : 0;
    if (!singleRegister) {
        const int selected = source->GetSelectedValue();
        record.mode = static_cast<std::uint8_t>(selected < 0 ? kNoThresholdSource : selected);
        for (int i = 0; i < RowCount(); ++i) {
            const ThresholdKeyPlace place = KeyPlace(i);
            // The register names the key holding its commands, and SaveSlots writes to that same
            // KeyPlace. Example: register 2, threshold 1 stores table 6, key 1.
            record.high[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(place.table);
            record.low[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(place.key);
        }
    }
    // Starting from the filled record keeps values without an active binding at 0xFFFF, such as
    // the fifth limit of a four-threshold register; a default ThresholdValues would put 0 there.
    ThresholdValues shown = ShownValuesOf(record);
    fields_.Store(shown);
    TakeShownValues(shown, record);
    return record;
}

// Merges the held slots into the key tables, one entry per threshold and target, and saves the
// thresholds' comments along with them.
void ModuleThreshold::SaveSlots(ViewStore& store)
{
    for (int i = 0; i < RowCount(); ++i) {
        const ThresholdRow& row = rows[static_cast<std::size_t>(i)];
        const ThresholdKeyPlace place = KeyPlace(i);
        for (int s = 0; s < kThresholdTargets; ++s) {
            const ThresholdSlot& held = row.slots[static_cast<std::size_t>(s)];
            KeyEntry entry;
            // Starting from the stored entry keeps the parts this view does not show, such as
            // command 0.
            GetKeyCommand(LiveModel(), segment, module, place.table, place.key, s, entry);
            // An unchanged target keeps the valid mark already stored. The clipboard copy gets
            // target and mark written in any case, with 0xFF as target meaning none and so not
            // valid.
            if (entry.groupFlag != held.groupFlag || entry.targetSegment != held.targetSegment ||
                entry.target != held.target || store.ToClipboard()) {
                entry.groupFlag = held.groupFlag;
                entry.targetSegment = held.targetSegment;
                entry.target = held.target;
                entry.valid = held.target != 0xFF ? 1 : 0;
            }
            entry.commands[1] = held.above;
            entry.commands[2] = held.below;
            store.Put(entry, GetKeyCommand, SetKeyCommand, place.table, place.key, s);
        }
        store.Comment(CommentKind::kThreshold, Register(), i, ShownComment(*row.comment));
    }
}

void ModuleThreshold::SaveContent(bool toClipboard)
{
    ViewStore store(*this, toClipboard);
    // The clipboard keeps the register as its first, so it pastes into any register.
    store.Put(CollectRecord(), GetThresholdRegister, SetThresholdRegister, toClipboard ? 0 : Register());
    store.Comment(CommentKind::kThresholdRegister, Register(), 0, ShownComment(*registerComment));
    SaveSlots(store);
    // Comes after the last Put and Comment, so that the register, its key entries and the comments
    // belong to one save.
    store.Finish();
}

PoolGroup* MakeModuleThreshold() { return new ModuleThreshold(); }
