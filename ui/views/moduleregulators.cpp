// moduleregulators.cpp — the regulators view: both regulators, their firmware gates, units, targets, checks and save.
#include "ui/views/moduleregulators.h"

#include <algorithm>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/decimaltext.h"
#include "common/languagetext.h"
#include "common/rampcodes.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/moduleusage.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/inputchecks.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kRegulatorElementKind = 5;
constexpr std::size_t kRegulatorTitleSize = 49;
constexpr std::size_t kRegulatorTargetSize = 75;
constexpr std::size_t kRegulatorSourceNameSize = 50;
constexpr Fl_Color kRegulatorRed = 88;
// The difference stored for a regulator that is off; CollectOwnParts writes it together with a
// setpoint of kNoVariableValue.
constexpr std::uint16_t kNoVariableValueDifference = 10;
// The byte for "nothing chosen" or "off". CollectRecord and Load fill whole records with it first,
// so a field that nobody writes reads as unset.
constexpr std::uint8_t kRegulatorNone = 0xFF;
constexpr int kRegulatorUnits[] = {0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// The codes offered here are the ones CheckPlausibility accepts, 1 to 4 and 8 to 15. A code added
// to this list alone would be selectable but would be marked red on the check.
constexpr int kRegulatorActuators[] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kRegulatorLevelKind = 6;
// Both constants are the same shown level in the two scalings of ShowAsLevel: 50 * 2.0 = 100 and
// 200 * 0.5 = 100.
constexpr std::uint16_t kFullLevelDoubled = 50;
constexpr std::uint16_t kFullLevel = 200;

// A source of the older record format. A null name means that GetRegulatorSourceText supplies the
// text for the code.
struct OlderSource {
    int code;
    const char* name;
};
constexpr OlderSource kOlderSources[] = {{7, "R1Var"}, {6, "R2Var"}, {5, "TVar"}, {1, nullptr}, {2, nullptr}, {3, nullptr}};

// The choice is returned without a callback; each caller sets its own, otherwise a selection would
// not be noted as a change.
KIVIndexChoice* AddRegulatorChoice(int c, int y, int w, int h, int text)
{
    return new KIVIndexChoice(c, y, w, h, c - 123, 120, LangText(text).c_str());
}

// The items carry no code of their own, only their position. Reordering or inserting items would
// therefore change what an existing record shows.
KIVChoice* AddRegulatorPlainChoice(int c, int y, int w, int text, std::initializer_list<std::string> items)
{
    auto* choice = new KIVChoice(c, y, w, 18, c - 123, 120, LangText(text).c_str());
    for (const std::string& item : items)
        choice->add(item.c_str());
    choice->callback(PoolGroupChangedCallback);
    return choice;
}

// The field reports every keystroke to ValueEdited, which rewrites the text while the user is
// still typing; EndsInDecimalPoint exists for that reason.
KIVInput* AddRegulatorField(int c, int y, int w, int labelWidth, int text, int r)
{
    auto* field = new KIVInput(c, y, w, 18, c - 120, labelWidth, LangText(text).c_str());
    field->when(FL_WHEN_CHANGED);
    field->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::ValueEdited>, IndexAsData(r));
    return field;
}

// The selected code as a record byte. A negative value, meaning no selection, becomes 0xFF.
std::uint8_t ChoiceByte(const KIVIndexChoice& choice)
{
    const int value = choice.GetSelectedValue();
    return static_cast<std::uint8_t>(value < 0 ? kRegulatorNone : value);
}

// True while a number is still being typed, as in "21." on the way to "21.5". Reformatting at that
// moment would remove the point, and the decimals could never be entered.
bool EndsInDecimalPoint(const char* text)
{
    const std::size_t length = std::char_traits<char>::length(text);
    return length > 0 && (text[length - 1] == '.' || text[length - 1] == ',');
}

// One raw step is 2 when doubled and 0.5 otherwise, so raw 25 and raw 100 both show 50.
// kNoVariableValue shows as an empty field.
void ShowAsLevel(Fl_Input& field, std::uint16_t raw, bool doubled)
{
    field.value(raw == kNoVariableValue ? "" : FormatTrimmedDecimals(doubled ? raw * 2.0 : raw * 0.5).c_str());
}

// The byte `member` of regulator r's block, for both ways.
template <typename Member>
auto BlockField(int r, Member RegulatorBlock::*member)
{
    // The generic parameter with the auto& result lets one accessor serve a const record when
    // loading and a writable one when storing. The index and member pointer are copied into the
    // closure, so it may outlive this call.
    return [r, member](auto& record) -> auto& { return record.regulators[static_cast<std::size_t>(r)].*member; };
}

const RegulatorBlock& BlockOf(const RegulatorRecord& record, int r)
{
    return record.regulators[static_cast<std::size_t>(r)];
}

RegulatorBlock& BlockOf(RegulatorRecord& record, int r) { return record.regulators[static_cast<std::size_t>(r)]; }

}  // namespace

// The widgets have to exist before BindFields runs, because the bindings take the widget pointers
// out of the regulators array.
ModuleRegulators::ModuleRegulators() : PoolGroup(0, 4, 710, 556)
{
    kind = kRegulatorsViewKind;
    for (int r = 0; r < kRegulatorCount; ++r)
        BuildRegulator(r);
    // An FLTK group stays the current parent until end() is called; without it, widgets created
    // later would land inside this view.
    end();
    BindFields();
}

// Both regulators use the same layout, the second shifted by 350 pixels: the field column c is 140
// for r = 0 and 490 for r = 1. The index also travels with each callback as its user data, so one
// method serves both sides.
void ModuleRegulators::BuildRegulator(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    const int x0 = 350 * r;
    const int c = 140 + x0;
    // The check box is created before the group and so is not its child. EnableToggled deactivates
    // the whole group, and a box inside it could not be ticked again.
    w.enable = new Fl_Check_Button(c - 120, 32, 120, 16);
    w.enable->copy_label(fmt::format("{} {:d}", LangText(Text::kRegulator), r + 1).c_str());
    w.enable->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::EnableToggled>, IndexAsData(r));
    w.group = new Fl_Group(x0 + 5, 24, 350, 528);
    // Everything created from here until w.group->end() becomes a child of the group and is
    // activated and deactivated with it.
    w.group->box(FL_ENGRAVED_FRAME);
    w.comment = new KIVOutput(c, 32, 200, 22);
    w.comment->SetClickCallback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::EditComment>, IndexAsData(r));
    w.source = AddRegulatorChoice(c, 64, 200, 22, Text::kSource_2270);
    w.source->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::SourceChosen>, IndexAsData(r));
    w.mode = AddRegulatorChoice(c, 96, 200, 22, Text::kSetpointMode);
    w.mode->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::ModeChosen>, IndexAsData(r));
    w.setpoint = AddRegulatorField(c, 160, 60, 120, Text::kSetpoint_2272, r);
    w.unit = AddRegulatorChoice(c, 128, 210, 22, Text::kUnit);
    for (const int unit : kRegulatorUnits)
        w.unit->AddItem(unit, GetUnitLongName(unit));
    w.unit->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::UnitChosen>, IndexAsData(r));
    w.day = AddRegulatorField(c, 192, 60, 140, Text::kDay, r);
    w.night = AddRegulatorField(c, 224, 60, 140, Text::kNight, r);
    w.difference = AddRegulatorField(c, 256, 60, 120, Text::kDifference, r);
    for (KIVInput* field : {w.setpoint, w.day, w.night, w.difference})
        field->SetUnit("", 30);
    w.switchA = new KIVIndexChoice(x0 + 240, 224, 110, 22);
    w.switchA->AddItem(0, LangText(Text::kHeating_2278));
    w.switchA->AddItem(1, LangText(Text::kSwitchA));
    w.switchA->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::SwitchAChosen>, IndexAsData(r));
    w.switchB = new Fl_Check_Button(c, 288, 120, 16);
    w.switchB->copy_label(LangText(Text::kCooling).c_str());
    w.switchB->callback(PoolGroupChangedCallback);
    new Fl_Box(FL_ENGRAVED_FRAME, x0 + 10, 312, 340, 128, nullptr);
    w.target = new KIVOutput(c, 320, 200, 18, c - 120, 120, LangText(Text::kTarget).c_str());
    w.target->SetClickCallback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::EditTarget>, IndexAsData(r));
    w.actuator = AddRegulatorChoice(c, 352, 100, 22, Text::kActuator);
    for (const int code : kRegulatorActuators)
        w.actuator->AddItem(code, GetRegulatorSourceText(code));
    w.actuator->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::ActuatorChosen>, IndexAsData(r));
    w.ramp = new KIVInput(c, 384, 50, 18, c - 120, 120, LangText(Text::kRegulatorRamp).c_str());
    w.ramp->SetUnit("s", 10);
    // A time is checked once typed out: on every key "1." would already turn into "1".
    w.ramp->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    w.ramp->callback(ViewCallback<ModuleRegulators, &ModuleRegulators::RampEdited>);
    w.level = new KIVInput(c, 416, 50, 18, c - 120, 120, LangText(Text::kRegulatorLevel).c_str());
    w.level->SetUnit(LangText(Text::kRegulatorLevelUnit).c_str(), 10);
    w.level->when(FL_WHEN_CHANGED);
    w.level->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::LevelEdited>, IndexAsData(r));
    // The two groups below occupy the same rectangle; Load shows or hides each of them by the
    // module's type and firmware.
    BuildExtraGroup(w, r, x0, c);
    BuildOlderGroup(w, r, x0, c);
    w.group->end();
}

// Builds the nested group for the extra function. Its own end() makes the regulator's group the
// current parent again, which BuildOlderGroup relies on.
void ModuleRegulators::BuildExtraGroup(RegulatorWidgets& w, int r, int x0, int c)
{
    w.extraGroup = new Fl_Group(x0 + 10, 440, 340, 96);
    w.extraGroup->box(FL_ENGRAVED_FRAME);
    w.extra = new KIVIndexChoice(c, 448, 110, 18, c - 123, 120, LangText(Text::kExtraFunction).c_str());
    w.extra->AddItem(kRegulatorNone, LangText(Text::kOff));
    w.extra->AddItem(1, LangText(Text::kSend));
    w.extra->AddItem(2, LangText(Text::kNone_2285));
    w.extra->callback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::UpdateExtraFunction>, IndexAsData(r));
    w.parameter1 = AddRegulatorPlainChoice(c, 480, 40, Text::kParameter1, {"1", "2", "3"});
    // The two choices for parameter 2 lie on top of each other, since extra functions 1 and 2 read
    // the same byte with different meanings. UpdateExtraFunction keeps one visible; the second
    // starts hidden.
    w.parameter2First = AddRegulatorPlainChoice(c, 512, 150, Text::kParameter2,
                                                {LangText(Text::kFrostProtection), "2", "3", "4", "5", "6", "7", "8",
                                                 "9", LangText(Text::kValveProtection)});
    std::initializer_list<std::string> secondItems = {LangText(Text::kWindowContact_2291), "1", "2", "3", "4", "5",
                                                      "6", "7", "8", "9", "10", "11", "12", "13", "14",
                                                      LangText(Text::kDays_2292)};
    w.parameter2Second = AddRegulatorPlainChoice(c, 512, 150, Text::kInterval, secondItems);
    w.parameter2Second->hide();
    w.extraGroup->end();
}

void ModuleRegulators::BuildOlderGroup(RegulatorWidgets& w, int r, int x0, int c)
{
    w.olderGroup = new Fl_Group(x0 + 10, 440, 340, 96);
    w.olderGroup->box(FL_ENGRAVED_FRAME);
    w.sign = new KIVIndexChoice(c, 448, 40, 18, c - 123, 120, LangText(Text::kSign).c_str());
    // The blank item has a code of its own, 3, so "no sign" is a real selection and differs from
    // an unset 0xFF.
    w.sign->AddItem(3, "");
    w.sign->AddItem(1, "+");
    w.sign->AddItem(2, "-");
    w.sign->callback(PoolGroupChangedCallback);
    w.slot = AddRegulatorPlainChoice(c, 480, 100, Text::kRegulatorSlot, {"TVar", "R1Var", "R2Var"});
    w.secondTarget = new KIVOutput(c, 512, 200, 18, c - 120, 120, LangText(Text::kTarget).c_str());
    w.secondTarget->SetClickCallback(ViewRowCallback<ModuleRegulators, &ModuleRegulators::EditSecondTarget>, IndexAsData(r));
    w.olderGroup->end();
}

bool ModuleRegulators::HasExtraFunction() const
{
    return !IsCouplerOrInterfaceType(hardwareType_) && firmware_ >= kFirstWithRegulatorOptions;
}

// Both ends of the firmware range are included. Where HasExtraFunction is also true, it takes
// precedence: the loading, binding and storing code asks for it first.
bool ModuleRegulators::HasOlderGroup() const
{
    return !IsCouplerOrInterfaceType(hardwareType_) && firmware_ >= kFirstWithOlderRegulatorGroups &&
           firmware_ <= kFirstWithExtendedRegulators;
}

// The order matters: first the module's properties, then the record, then the state of each
// regulator, then the bound fields, and last the parts that depend on the loaded fields. Each
// stage reads what the one before it has set.
void ModuleRegulators::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kRegulators);
    CutUtf8(title, kRegulatorTitleSize);
    AllModuleData& model = LiveModel();
    std::uint32_t config = 0;
    GetConfigWord(model, segment, module, config);
    doubleFlag = (config & kStepModeBit) != 0;
    // Resets both target lists, because ShowRegulatorParts fills them only for regulators that are
    // on. Otherwise a regulator switched on later would show the target of the module loaded
    // before. The 0xFF in the last byte is what the check reports as a missing target.
    targets.fill({0, kRegulatorNone, kRegulatorNone});
    secondTargets.fill({0, kRegulatorNone, kRegulatorNone});
    const auto identity = GetModuleIdentity(model, segment, module);
    hardwareType_ = identity ? identity->hardwareType : 0;
    firmware_ = identity ? identity->GetFirmwareDate() : 0;

    RegulatorRecord record;
    // With defaults requested, nothing is read and this fill is the record: setpoints of 0xFFFF
    // mean both regulators are off, and the nonzero layout byte selects the newer format.
    std::fill_n(reinterpret_cast<std::uint8_t*>(&record), sizeof(record), kRegulatorNone);
    if (mode != kViewLoadDefaults) {
        const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
        GetRegulators(model, source.segment, source.module, record);
    }
    newFormat = record.layout != 0;
    for (RegulatorWidgets& w : regulators) {
        HasExtraFunction() ? w.extraGroup->show() : w.extraGroup->hide();
        HasOlderGroup() ? w.olderGroup->show() : w.olderGroup->hide();
    }
    // This has to come before fields_.Load: the bindings apply only to regulators whose check box
    // is ticked, and they format values in the unit that is chosen here.
    for (int r = 0; r < kRegulatorCount; ++r)
        ShowRegulatorState(r, BlockOf(record, r), mode);
    fields_.Load(record);
    // The setpoint's and ramp's states follow from the mode and actuator, which only now hold the
    // record's values.
    for (int r = 0; r < kRegulatorCount; ++r)
        ShowRegulatorParts(r, BlockOf(record, r));
    // Showing a regulator runs the same methods as the user's clicks, and those set the changed
    // flag. It is cleared last, and only for the module's own data; defaults or data from another
    // source still count as a change to be saved.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

// A regulator that is off takes no part in loading or storing its fields. The closure holds a
// reference into the regulators array, a member with the lifetime of fields_, so the reference
// stays valid.
void ModuleRegulators::BindFields()
{
    for (int r = 0; r < kRegulatorCount; ++r) {
        const RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
        fields_.BindWhile([&w](const RegulatorRecord&) { return w.enable->value() != 0; }, RegulatorFields(r));
    }
}

// Built anew on each call, so a binding made once in the constructor still uses the unit and step
// width valid when it runs.
ValueUnit ModuleRegulators::ShownUnit(int r, bool absolute) const
{
    return {units[static_cast<std::size_t>(r)], absolute, doubleFlag};
}

// The mode is bound ahead of the setpoint because storing the setpoint reads block.step, which the
// mode's binding has just written. The level, extra and older parts are bound under conditions and
// leave the record's bytes alone when these do not hold.
FieldBindings<RegulatorRecord> ModuleRegulators::RegulatorFields(int r)
{
    const RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    const auto absolute = [this, r] { return ShownUnit(r, true); };
    FieldBindings<RegulatorRecord> fields;
    // The mode keeps the fixed setpoint the source list put first when the record names no other.
    fields.Bind<KIVIndexChoice>(
        w.mode, [r](KIVIndexChoice& c, const RegulatorRecord& record) { c.SelectValue(BlockOf(record, r).step); },
        [r](const KIVIndexChoice& c, RegulatorRecord& record) { BlockOf(record, r).step = ChoiceByte(c); });
    // Only the fixed mode has a setpoint of its own; the others store 0.
    fields.Bind<KIVInput>(
        w.setpoint,
        [r, absolute](KIVInput& f, const RegulatorRecord& record) {
            const RegulatorBlock& block = BlockOf(record, r);
            const ValueUnit u = absolute();
            f.value(block.step == kFixedSetpointMode
                        ? FormatVariableValue(block.value, true, u.kind, u.halving).c_str()
                        : "");
        },
        [r, absolute](const KIVInput& f, RegulatorRecord& record) {
            RegulatorBlock& block = BlockOf(record, r);
            const ValueUnit u = absolute();
            // In fixed mode, text that cannot be read becomes kNoVariableValue, which a later load
            // takes as a switched-off regulator; CheckPlausibility refuses an empty setpoint for
            // that reason. In the other modes 0 is stored, which differs from 0xFFFF and so keeps
            // the regulator on.
            block.value = block.step == kFixedSetpointMode
                              ? ParseVariableValue(f.value(), true, u.kind, u.halving).value_or(kNoVariableValue)
                              : 0;
        });
    BindValueInUnit(fields, w.night, BlockField(r, &RegulatorBlock::value3), absolute);
    BindValueInUnit(fields, w.day, BlockField(r, &RegulatorBlock::value2), absolute);
    // A difference is converted as a relative value, not an absolute one. UpdateUnit and
    // ValueEdited make the same distinction, and all three have to agree or the number would
    // change between typing and saving.
    BindValueInUnit(fields, w.difference, BlockField(r, &RegulatorBlock::time),
                    [this, r] { return ShownUnit(r, false); });
    BindChoiceValue(fields, w.switchA, BlockField(r, &RegulatorBlock::flag), 1);
    BindCheck(fields, w.switchB, BlockField(r, &RegulatorBlock::active));
    fields.Bind<KIVInput>(
        w.ramp,
        [r](KIVInput& f, const RegulatorRecord& record) { f.value(FormatRampTime(BlockOf(record, r).byte23).c_str()); },
        [r](const KIVInput& f, RegulatorRecord& record) {
            std::string ramp = f.value();
            // The byte is set to "no ramp" first, so that value stands if the parser writes
            // nothing.
            BlockOf(record, r).byte23 = kNoRampTime;
            ParseRampTimeText(ramp, BlockOf(record, r).byte23);
        });
    BindChoiceValue(fields, w.actuator, BlockField(r, &RegulatorBlock::nibble22), kRegulatorNone);
    FieldBindings<RegulatorRecord> level;
    level.Bind<KIVInput>(
        w.level,
        [this, r](KIVInput& f, const RegulatorRecord& record) {
            const std::uint8_t raw = BlockOf(record, r).byte24;
            // The byte 0xFF is widened to the 16-bit "no value" first; taken as a number it would
            // show as 127.5, or as 510 when doubled.
            ShowAsLevel(f, raw == kRegulatorNone ? kNoVariableValue : raw, doubleFlag);
        },
        [this, r](const KIVInput& f, RegulatorRecord& record) {
            const auto raw = ParseVariableValue(f.value(), true, kRegulatorLevelKind, doubleFlag);
            // Unreadable text stores 0xFF. The 16-bit "no value" 0xFFFF also becomes 0xFF when cut
            // to a byte, so both cases load as an empty field.
            BlockOf(record, r).byte24 = static_cast<std::uint8_t>(raw.value_or(kRegulatorNone));
        });
    fields.BindWhile([this](const RegulatorRecord&) { return newFormat; }, level);
    fields.BindWhile([this](const RegulatorRecord&) { return HasExtraFunction(); }, ExtraFunctionFields(r));
    FieldBindings<RegulatorRecord> older;
    BindChoiceValue(older, w.sign, BlockField(r, &RegulatorBlock::olderBits76), kRegulatorNone);
    BindChoiceIndex(older, w.slot, BlockField(r, &RegulatorBlock::olderBits54), kRegulatorNone);
    // Excludes modules with the extra function, in the same order of precedence as
    // ShowRegulatorParts and CollectOwnParts.
    fields.BindWhile([this](const RegulatorRecord&) { return !HasExtraFunction() && HasOlderGroup(); }, older);
    return fields;
}

// The function is bound first, since the conditions below test optionKind in the record, and on
// storing that byte has to be written already. With any function other than 1 or 2, neither choice
// for parameter 2 touches optionValues[1].
FieldBindings<RegulatorRecord> ModuleRegulators::ExtraFunctionFields(int r)
{
    const RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    const auto kind = [r](int function) {
        return [r, function](const RegulatorRecord& record) { return BlockOf(record, r).optionKind == function; };
    };
    // Does the work of BlockField for an element of the option array, which a pointer to member
    // cannot name.
    const auto value = [r](std::size_t i) {
        return [r, i](auto& record) -> auto& { return record.regulators[static_cast<std::size_t>(r)].optionValues[i]; };
    };
    FieldBindings<RegulatorRecord> fields;
    BindChoiceValue(fields, w.extra, BlockField(r, &RegulatorBlock::optionKind), kRegulatorNone);
    BindChoiceIndex(fields, w.parameter1, value(0), 0, 1);
    FieldBindings<RegulatorRecord> first;
    BindChoiceIndex(first, w.parameter2First, value(1), 0, 1);
    fields.BindWhile(kind(1), first);
    FieldBindings<RegulatorRecord> second;
    BindChoiceIndex(second, w.parameter2Second, value(1), kRegulatorNone);
    fields.BindWhile(kind(2), second);
    return fields;
}

// The source list has to be filled before anything else, because the unit is derived from the
// selected source.
void ModuleRegulators::ShowRegulatorState(int r, const RegulatorBlock& block, int mode)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    FillSourceChoices(r, block.byte8);
    for (KIVInput* field : {w.night, w.day, w.level})
        newFormat ? field->show() : field->hide();
    // There is no separate on/off flag in the record: a setpoint of kNoVariableValue means off.
    // Setting value() does not run an FLTK callback, hence the direct call that follows.
    w.enable->value(block.value != kNoVariableValue ? 1 : 0);
    EnableToggled(r);
    // The box is read again because EnableToggled may have unticked it, when the module uses no
    // variables.
    if (w.enable->value() == 0)
        return;
    ShowRegulatorComment(r, mode);
    UpdateUnit(r, true);
    int& unit = units[static_cast<std::size_t>(r)];
    // Data that is not the module's own may name a source whose unit is unknown here; unit 0 then
    // stands in, so the values can still be shown.
    if (mode != kViewLoadOwn && unit == -1)
        unit = 0;
}

void ModuleRegulators::ShowRegulatorParts(int r, const RegulatorBlock& block)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    if (w.enable->value() == 0)
        return;
    ShowSetpointState(r);
    ShowRampField(r);
    // The same byte order as in CollectOwnParts, which writes the three entries back to flag21,
    // byte18 and byte20.
    targets[static_cast<std::size_t>(r)] = {block.flag21, block.byte18, block.byte20};
    ShowTarget(*w.target, targets[static_cast<std::size_t>(r)]);
    if (HasExtraFunction()) {
        UpdateExtraFunction(r);
    } else if (HasOlderGroup()) {
        // The older second target has only two bytes in the record, so its first entry is 0 on
        // loading and is not stored.
        secondTargets[static_cast<std::size_t>(r)] = {0, block.targetSegment, block.targetModule};
        ShowTarget(*w.secondTarget, secondTargets[static_cast<std::size_t>(r)]);
    }
}

void ModuleRegulators::ShowTarget(KIVOutput& output, const CommandTargetBytes& target)
{
    const CommandTarget shown{target[0], target[1], target[2]};
    const std::string text = FormatTargetAddressText(segment, module, shown, kRegulatorTargetSize);
    output.value(text.empty() ? LangText(Text::kNone).c_str() : text.c_str());
}

// Rebuilds the source and mode lists for the module's variables and selects `current`. In the
// newer format a source is the index of a variable, 0 to 11; in the older one it is a code from
// kOlderSources.
void ModuleRegulators::FillSourceChoices(int r, int current)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    ClearIndexChoice(*w.source);
    ClearIndexChoice(*w.mode);
    w.mode->AddItem(kFixedSetpointMode, LangText(Text::kRegulatorFixedMode));
    // The fixed setpoint is put first and selected, so it remains the mode when the record names
    // none of the listed ones. Its code 15 cannot collide with the variable indexes 0 to 11 added
    // below.
    w.mode->value(0);
    newFormat ? w.mode->show() : w.mode->hide();
    if (!newFormat) {
        for (const OlderSource& source : kOlderSources)
            w.source->AddItem(source.code, source.name != nullptr ? source.name : GetRegulatorSourceText(source.code));
        // Clearing the selection first means that an unlisted code leaves the source empty, and
        // the check then reports it.
        w.source->value(-1);
        w.source->SelectValue(current);
        return;
    }
    VariablesRecord variables;
    // Without variables the source list stays empty, so a switched-on regulator fails the check,
    // and the mode offers only the fixed setpoint.
    if (GetVariables(LiveModel(), segment, module, variables) == 0)
        return;
    for (int i = 0; i < 12; ++i) {
        const std::uint8_t source = variables.item6[static_cast<std::size_t>(i)];
        // An unassigned variable is left out unless the record refers to it. With current = 4 and
        // nothing assigned there, the list still has "V5" marked as not assigned, so the stored
        // choice stays visible.
        if (source == kRegulatorNone && i != current)
            continue;
        std::string name = GetSensorSourceName(segment, module, source);
        CutUtf8(name, kRegulatorSourceNameSize - 1);
        const std::string text = source == kRegulatorNone
                                     ? fmt::format("V{:d} {}", i + 1, LangText(Text::kNotAssigned))
                                     : fmt::format("V{:d} ({})", i + 1, name);
        w.source->AddItem(i, text);
        w.mode->AddItem(i, text);
        // An FLTK menu counts its terminator, so size() is 2 after the first item and size() - 2
        // is the item just added. The first variable thus becomes the default and `current`
        // replaces it: with variables 1 and 4 assigned and current = 4, item 0 is selected first,
        // then item 1.
        if (w.source->size() == 2 || i == current)
            w.source->value(w.source->size() - 2);
    }
}

bool ModuleRegulators::UpdateUnit(int r, bool fromSource)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    int unit = -1;
    if (fromSource) {
        unit = GetVariableKind(LiveModel(), segment, module, w.source->GetSelectedValue());
        w.unit->activate();
    } else {
        unit = w.unit->GetSelectedValue();
    }
    int& current = units[static_cast<std::size_t>(r)];
    // An unknown unit or the present one changes nothing, so the fields keep their texts and are
    // not converted a second time.
    if (unit == -1 || unit == current)
        return false;
    w.unit->value(-1);
    w.unit->SelectValue(unit);
    const std::string symbol = GetUnitSymbol(unit);
    for (KIVInput* field : {w.setpoint, w.night, w.day, w.difference}) {
        field->SetUnit(symbol.c_str(), -1);
        if (field->size() == 0)
            continue;
        const bool absolute = field != w.difference;
        // The texts are still in the old unit here, so `current` may be overwritten only after the
        // loop. Empty fields were skipped above and stay empty.
        field->value(NormalizeVariableValueText(field->value(), current, unit, absolute, doubleFlag).c_str());
    }
    current = unit;
    return true;
}

void ModuleRegulators::ShowRegulatorComment(int r, int mode)
{
    ShowCommentOrHint(*regulators[static_cast<std::size_t>(r)].comment,
                      LoadViewElementComment(*this, kRegulatorElementKind, r, 0, mode));
}

// Serves both as the callback and as a step of loading, so it also sets the changed flag while a
// module is loaded; Load clears it afterwards where needed.
void ModuleRegulators::UpdateExtraFunction(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    // With no function selected, all four choices get a defined state: off, and the first item for
    // each parameter.
    if (w.extra->value() < 0) {
        w.extra->SelectValue(kRegulatorNone);
        w.parameter1->value(0);
        w.parameter2First->value(0);
        w.parameter2Second->value(0);
    }
    const int function = w.extra->GetSelectedValue();
    // For any function other than 2 the first choice takes the place, so with the function off it
    // is visible but greyed out rather than leaving a gap.
    KIVChoice* shown = function == 2 ? w.parameter2Second : w.parameter2First;
    KIVChoice* hidden = function == 2 ? w.parameter2First : w.parameter2Second;
    shown->show();
    hidden->hide();
    if (function == 1 || function == 2) {
        w.parameter1->activate();
        shown->activate();
    } else {
        w.parameter1->deactivate();
        shown->deactivate();
    }
    SetChanged(true);
}

void ModuleRegulators::EnableToggled(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    if (w.enable->value() != 0) {
        if (newFormat) {
            const ModuleUsageSummary usage = GetModuleUsageSummary(LiveModel(), segment, module);
            // In the newer format the source is one of the module's variables. With none in use
            // the tick is taken back, and the group and the changed flag stay as they were.
            if (usage[UsageResource::Variables].used == 0) {
                ShowMessageBox(kErrorBox, LangText(Text::kModuleUsesNoVariable));
                w.enable->value(0);
                return;
            }
        }
        w.group->activate();
        // While a regulator is off its unit may not match the selected source, so it is derived
        // again on switching on.
        UpdateUnit(r, true);
        if (HasExtraFunction())
            UpdateExtraFunction(r);
    } else {
        w.group->deactivate();
        ShowRegulatorComment(r, kViewLoadDefaults);
    }
    SetChanged(true);
}

void ModuleRegulators::SourceChosen(int r)
{
    UpdateUnit(r, true);
    SetChanged(true);
}

void ModuleRegulators::ModeChosen(int r)
{
    ShowSetpointState(r);
    SetChanged(true);
}

// Outside fixed mode the setpoint is only greyed out. Its text stays visible when the mode
// changes, though 0 is stored for it.
void ModuleRegulators::ShowSetpointState(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    w.mode->GetSelectedValue() == kFixedSetpointMode ? w.setpoint->activate() : w.setpoint->deactivate();
}

void ModuleRegulators::UnitChosen(int r)
{
    if (UpdateUnit(r, false))
        SetChanged(true);
}

// Runs on each keystroke and replaces the text by what its raw value shows as, so the user sees
// the value that would be stored. Text that cannot be read empties the field.
void ModuleRegulators::ValueEdited(KIVInput& field, int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    const char* text = field.value();
    if (&field == w.setpoint && text[0] == '\0')
        ShowRegulatorComment(r, kViewLoadDefaults);
    // Leaves before the changed flag is set; the next digit calls this again and sets it.
    if (EndsInDecimalPoint(text))
        return;
    // An emptied value stays empty, so the check refuses it: 0xFFFF would switch the regulator off.
    if (text[0] != '\0') {
        const bool absolute = &field != w.difference;
        const int unit = units[static_cast<std::size_t>(r)];
        const auto raw = ParseVariableValue(text, absolute, unit, doubleFlag);
        // The raw value is unsigned, and the cast restores its sign: raw 0xFFF6 is formatted as
        // -10, not 65526.
        field.value(raw ? FormatVariableValue(static_cast<std::int16_t>(*raw), absolute, unit, doubleFlag).c_str() : "");
    }
    SetChanged(true);
}

void ModuleRegulators::SwitchAChosen(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    // Item 0 ticks switchB as well. This works in one direction only: item 1 leaves the box alone,
    // and the user can untick it afterwards.
    if (w.switchA->GetSelectedValue() == 0)
        w.switchB->value(1);
    SetChanged(true);
}

// A level typed for one actuator may not be possible with the next, so it is run through
// LevelEdited again, which also sets the changed flag.
void ModuleRegulators::ActuatorChosen(int r)
{
    ShowRampField(r);
    LevelEdited(r);
}

// Only the actuators that dim take a ramp.
void ModuleRegulators::ShowRampField(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    const int code = w.actuator->GetSelectedValue();
    // With no actuator chosen yet the code is negative and the ramp stays visible. Of the offered
    // codes, 1 to 4 show it and 8 to 15 hide it.
    code < 0 || code <= 4 ? w.ramp->show() : w.ramp->hide();
}

void ModuleRegulators::LevelEdited(int r)
{
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    std::uint16_t raw = ParseVariableValue(w.level->value(), true, kRegulatorLevelKind, doubleFlag).value_or(0);
    // These actuators know only zero or full level. Without doubling, a raw 60 becomes 200 and
    // shows as 100; a raw 0 stays 0.
    if (w.actuator->GetSelectedValue() > 5 && raw != 0 && raw != kNoVariableValue)
        raw = doubleFlag ? kFullLevelDoubled : kFullLevel;
    ShowAsLevel(*w.level, raw, doubleFlag);
    SetChanged(true);
}

void ModuleRegulators::EditTarget(int r) { EditTargetOf(r, false); }

void ModuleRegulators::EditSecondTarget(int r) { EditTargetOf(r, true); }

void ModuleRegulators::RampEdited(KIVInput& field)
{
    CheckRampTimeInput(field);
    SetChanged(true);
}

void ModuleRegulators::EditTargetOf(int r, bool second)
{
    CommandTargetBytes& target = (second ? secondTargets : targets)[static_cast<std::size_t>(r)];
    // The dialog works on a copy, so cancelling it leaves the stored target and the changed flag
    // untouched.
    CommandTargetBytes copy = target;
    ViewDialogScope scope(*this);
    if (!SelectCommandTarget(segment, module, copy, "", TargetMode::ModuleOrGroup)) {
        scope.IgnoreNextEscape();
        return;
    }
    target = copy;
    RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    ShowTarget(second ? *w.secondTarget : *w.target, target);
    SetChanged(true);
}

void ModuleRegulators::EditComment(int r)
{
    if (EditViewElementComment(*this, kRegulatorElementKind, r, 0))
        ShowRegulatorComment(r, 0);
}

// Goes through both regulators without stopping at the first gap, so that all missing entries are
// red at once. The day, night and level fields may be empty.
bool ModuleRegulators::CheckPlausibility()
{
    bool complete = true;
    for (std::size_t r = 0; r < regulators.size(); ++r) {
        RegulatorWidgets& w = regulators[r];
        const bool on = w.enable->value() != 0;
        const auto mark = [&](Fl_Widget* widget, bool fails) {
            // The colour is set in both directions: a label returns to normal once its entry is
            // filled in or the regulator is switched off.
            widget->labelcolor(on && fails ? kRegulatorRed : FL_FOREGROUND_COLOR);
            complete = complete && !(on && fails);
        };
        mark(w.source, w.source->value() < 0);
        mark(w.setpoint, w.mode->GetSelectedValue() == kFixedSetpointMode && w.setpoint->size() == 0);
        mark(w.difference, w.difference->size() == 0);
        const int actuator = w.actuator->GetSelectedValue();
        mark(w.actuator, !((actuator >= 1 && actuator <= 4) || (actuator >= 8 && actuator <= 15)));
        mark(w.target, targets[r][2] == kRegulatorNone);
    }
    if (!complete)
        ShowMessageBox(kErrorBox, LangText(Text::kIncompleteEntriesAreMarkedRed));
    redraw();
    return complete;
}

// Completes a block after the bindings have stored theirs. For a regulator that is off or has no
// source it overwrites the whole block, so it has to run after fields_.Store.
void ModuleRegulators::CollectOwnParts(int r, RegulatorBlock& block) const
{
    const RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
    if (w.enable->value() == 0 || w.source->value() < 0) {
        std::fill_n(reinterpret_cast<std::uint8_t*>(&block), sizeof(block), kRegulatorNone);
        // This setpoint is what ShowRegulatorState later reads as "off".
        block.value = kNoVariableValue;
        block.time = kNoVariableValueDifference;
        return;
    }
    block.byte8 = ChoiceByte(*w.source);
    const CommandTargetBytes& target = targets[static_cast<std::size_t>(r)];
    block.byte18 = target[1];
    block.flag19 = 0;
    block.byte20 = target[2];
    block.flag21 = target[0];
    if (!HasExtraFunction() && HasOlderGroup()) {
        const CommandTargetBytes& second = secondTargets[static_cast<std::size_t>(r)];
        block.targetModule = second[2];
        block.targetSegment = second[1];
    }
}

// The fill comes first, then the bound fields, then the own parts. Bytes that no step writes, such
// as those of a hidden group, keep 0xFF.
RegulatorRecord ModuleRegulators::CollectRecord() const
{
    RegulatorRecord record;
    std::fill_n(reinterpret_cast<std::uint8_t*>(&record), sizeof(record), kRegulatorNone);
    record.layout = newFormat ? 1 : 0;
    fields_.Store(record);
    for (int r = 0; r < kRegulatorCount; ++r)
        CollectOwnParts(r, BlockOf(record, r));
    return record;
}

void ModuleRegulators::SaveContent(bool toClipboard)
{
    const RegulatorRecord record = CollectRecord();
    ViewStore store(*this, toClipboard);
    for (int r = 0; r < kRegulatorCount; ++r) {
        const RegulatorWidgets& w = regulators[static_cast<std::size_t>(r)];
        // The hint shown in an empty comment field is not the user's text and must not be saved as
        // such. A regulator that is off gets an empty comment.
        const bool shown = w.enable->value() != 0 && !ShowsCommentHint(*w.comment);
        store.Comment(kRegulatorElementKind, r, 0, shown ? w.comment->value() : "");
    }
    store.Put(record, GetRegulators, SetRegulators);
    store.Finish();
}

PoolGroup* MakeModuleRegulators() { return new ModuleRegulators(); }
