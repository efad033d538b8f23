// statusanalogview.cpp — the analog status window's fast work: variable values, threshold limits and setpoints, each placed beside its variable.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <FL/Fl_Group.H>

#include "buscommunication/scanrequests.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "telegramtexts/nametables.h"
#include "ui/status/statusanalogwindow.h"

namespace {

// Places and fills the fields of the analog status window from the live model. RefreshView starts
// from the plain grid that ResetLayout restores, puts thresholds and then setpoints beside the
// variable they refer to, and writes the values last. PlaceThresholds and PlaceSetpoints hand on
// the variable numbers that the Show methods need to choose a unit. PlaceBelow links the two
// placing steps through placed_, which records the variables whose own row is already taken. While
// offline or without the module's identity nothing is laid out.
constexpr int kAnalogRowStep = 24;
// In the source arrays this value marks a threshold register or setpoint that the Show methods
// must skip.
constexpr std::uint8_t kUnusedRegister = 255;
constexpr Fl_Color kAnalogRed = 88;
constexpr std::size_t kLabelMax = 64;
// Distance in bytes between the two regulators in the record: the value word lies at bytes 2 and
// 3, then at 30 and 31, the source at byte 10, then at 38.
constexpr std::size_t kRegulatorStride = 28;

// Older regulators name their source by an older numbering.
std::uint8_t MapOlderRegulatorSource(std::uint8_t p)
{
    // Code 4 and those above 7 mean the same in both numberings and pass through the default, as
    // does 0.
    switch (p) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    case 5: return 0;
    case 6: return 2;
    case 7: return 1;
    default: return p;
    }
}

void SetAnalogText(KIVOutput* field, const std::string& text, int kind)
{
    // An unchanged text is not written again. The unit is set regardless, as the kind can change
    // while the digits stay the same.
    if (text != field->value())
        field->value(text.c_str());
    field->SetUnit(GetUnitSymbol(kind).c_str(), 30);
}

void ShowAnalog(Fl_Widget* widget, bool shown)
{
    // visible() tells the widget's own state, not its parent's, so a limit field can be switched
    // on while its group is still hidden.
    if (shown && !widget->visible())
        widget->show();
    else if (!shown && widget->visible())
        widget->hide();
}

}  // namespace

int StatusAnalog::PlaceBelow(int p)
{
    // The first user of a variable shares the variable's own row; a later one has to open a new
    // row beneath it.
    if (p >= 0 && p < kVariables && !placed_[static_cast<std::size_t>(p)]) {
        placed_[static_cast<std::size_t>(p)] = true;
        return variables[static_cast<std::size_t>(p)]->y();
    }
    // The last variable has no successor, so this test also keeps the index p + 1 below inside the
    // array.
    if (p < 0 || p >= kVariables - 1) {
        int lowest = 0;
        for (Fl_Widget* w : thresholdGroups)
            lowest = std::max(lowest, w->y());
        for (Fl_Widget* w : setpoints)
            lowest = std::max(lowest, w->y());
        return lowest + kAnalogRowStep;
    }
    // Read before the moves, because they shift this very field. With rows at 16, 40 and 64, the
    // first call for variable 0 returns 16; the second moves the rows from 40 on to 64 and 88 and
    // returns the freed 40; a third returns 64.
    const int y2 = variables[static_cast<std::size_t>(p) + 1]->y();
    const auto moveDown = [&](Fl_Widget* w) {
        // Hidden widgets stay where they are; they get their position when they are placed.
        if (w->visible() && w->y() >= y2)
            w->position(w->x(), w->y() + kAnalogRowStep);
    };
    for (Fl_Widget* w : variables)
        moveDown(w);
    for (Fl_Widget* w : thresholdGroups)
        moveDown(w);
    for (Fl_Widget* w : setpoints)
        moveDown(w);
    return y2;
}

void StatusAnalog::ResetLayout()
{
    // The first row can serve as the anchor because PlaceBelow moves only what lies at or below
    // the second variable or a later one.
    const int top = variables[0]->y();
    const int rows = NewVariableModel() ? kVariables : 3;
    for (int i = 0; i < kVariables; ++i) {
        KIVOutput* field = variables[static_cast<std::size_t>(i)];
        field->position(field->x(), top + kAnalogRowStep * i);
        ShowAnalog(field, i < rows);
    }
    // Groups and setpoints are hidden before the placing starts, so PlaceBelow shifts only those
    // already placed in the current pass.
    for (Fl_Widget* w : thresholdGroups)
        ShowAnalog(w, false);
    for (Fl_Widget* w : setpoints)
        ShowAnalog(w, false);
    placed_.fill(false);
}

void StatusAnalog::RefreshView()
{
    if (!QueryConnected()) {
        AskToHide();
        return;
    }
    if (!identity_) {
        identity_ = GetModuleIdentity(LiveModel(), Segment(), Module());
        // The request is answered later; until the identity is in the model, each refresh ends
        // here and asks again.
        if (!identity_) {
            SendIdentityRequest(Segment(), Module(), 0);
            return;
        }
        // The prefixes depend on the firmware date, so they are written again once the identity is
        // known.
        for (int i = 0; i < kVariables; ++i)
            variables[static_cast<std::size_t>(i)]->copy_label(RowPrefix(i).c_str());
    }
    // Starts at zero, so a lookup that writes nothing leaves the step flag off.
    std::uint32_t config = 0;
    GetConfigWord(LiveModel(), Segment(), Module(), config);
    const bool stepFlag = (config & kStepModeBit) != 0;
    std::array<std::uint8_t, kVariables> sourceTypes{};
    sourceTypes.fill(0);
    VariablesRecord record;
    if (GetVariables(LiveModel(), Segment(), Module(), record) > 0)
        std::memcpy(sourceTypes.data(), &record, sourceTypes.size());
    ResetLayout();
    int valueCount = kLimits - 1;
    int registerCount = kRegisters;
    std::array<std::uint8_t, kRegisters> registerSources{};
    // May change both counts, and ShowThresholdValues must get the changed ones. Thresholds go
    // before setpoints, so when both refer to one variable the threshold gets the variable's row
    // and the setpoint a new one.
    PlaceThresholds(valueCount, registerCount, registerSources);
    std::array<std::uint8_t, 2> setpointSources{};
    PlaceSetpoints(setpointSources);
    ShowVariables(stepFlag, sourceTypes);
    ShowThresholdValues(stepFlag, valueCount, registerCount, registerSources, sourceTypes);
    ShowSetpoints(stepFlag, setpointSources, sourceTypes);
    redraw();
}

void StatusAnalog::PlaceThresholds(int& valueCount, int& registerCount, std::array<std::uint8_t, kRegisters>& sources)
{
    // Registers that the loop does not reach stay marked as unused.
    sources.fill(kUnusedRegister);
    for (int r = 0; r < registerCount; ++r) {
        ThresholdRegisterRecord record;
        GetThresholdRegister(LiveModel(), Segment(), Module(), r, record);
        const bool older = record.layout != 0;
        if (older) {
            // The older layout has a single register with one limit more. Setting the count to 1
            // also ends the loop after this pass.
            valueCount = kLimits;
            registerCount = 1;
        }
        const auto k = static_cast<std::size_t>(r);
        sources[k] = record.mode;
        if (record.mode == kUnusedRegister)
            continue;
        bool anyLimit = false;
        for (int i = 0; i < kLimits; ++i) {
            // A limit without a value is hidden, and a register with no limit left shows neither
            // label nor group and takes up no row.
            const bool shown = i < valueCount && record.limits[i] != kNoVariableValue;
            ShowAnalog(limits[k][static_cast<std::size_t>(i)], shown);
            anyLimit = anyLimit || shown;
        }
        ShowAnalog(thresholdLabels[k], anyLimit);
        if (!anyLimit)
            continue;
        ShowAnalog(thresholdGroups[k], true);
        // The group begins 8 above its fields, so for a variable at 64 it goes to 56 and its
        // fields line up at 64. The older layout names no variable here and belongs to the first.
        const int y = PlaceBelow(older ? 0 : record.mode) - 8;
        thresholdGroups[k]->position(thresholdGroups[k]->x(), y);
    }
}

void StatusAnalog::PlaceSetpoints(std::array<std::uint8_t, 2>& sources)
{
    RegulatorRecord record;
    // Gives the record known bytes in case the read writes nothing.
    std::memset(&record, 0xFF, sizeof(record));
    GetRegulators(LiveModel(), Segment(), Module(), record);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t k = 0; k < 2; ++k) {
        // The high byte comes first: 0x0B and 0xB8 give 3000.
        const bool defined = (bytes[2 + kRegulatorStride * k] << 8 | bytes[3 + kRegulatorStride * k]) != kNoVariableValue;   // an undefined regulator's value word
        std::uint8_t p = bytes[10 + kRegulatorStride * k];
        // Mapped before it is stored, so that placing here and the choice of unit in ShowSetpoints
        // use the same numbering.
        if (record.layout == 0)
            p = MapOlderRegulatorSource(p);
        sources[k] = defined ? p : kUnusedRegister;
        if (!defined)
            continue;
        ShowAnalog(setpoints[k], true);
        setpoints[k]->position(setpoints[k]->x(), PlaceBelow(p));
    }
}

int StatusAnalog::KindOfVariable(int variable, const std::array<std::uint8_t, kVariables>& sourceTypes) const
{
    // The range test comes before sourceTypes is indexed; a regulator or register may name a
    // source that is no variable row.
    if (!NewVariableModel() || variable < 0 || variable >= kVariables)
        return GetVariableKind(Segment(), Module(), variable);
    const int kind = GetVariableKindOfSource(sourceTypes[static_cast<std::size_t>(variable)]);
    // A kind of -2 means the source does not settle it, and the module's own assignment decides.
    return kind == -2 ? GetVariableKind(Segment(), Module(), variable) : kind;
}

void StatusAnalog::ShowVariables(bool stepFlag, const std::array<std::uint8_t, kVariables>& sourceTypes)
{
    std::array<std::uint8_t, 24> block{};
    // Without a block the fields keep what the last refresh showed.
    if (!GetLiveValueBlock(LiveModel(), Segment(), Module(), block))
        return;
    const bool newModel = NewVariableModel();
    for (int i = 0; i < kVariables; ++i) {
        const auto at = static_cast<std::size_t>(i);
        KIVOutput* field = variables[at];
        std::uint16_t u = 0;
        // Two bytes for each variable: variable index 5 is read from bytes 10 and 11.
        std::memcpy(&u, block.data() + 2 * at, sizeof(u));   // the block is kept in machine order
        const std::uint8_t source = sourceTypes[at];
        std::string label = RowPrefix(i) + GetSensorSourceName(Segment(), Module(), source);
        if (label.size() > kLabelMax)
            label.resize(kLabelMax);
        field->copy_label(label.c_str());
        // A variable without a value is greyed out and keeps its last text; the next real value
        // activates it again.
        if (u == kNoVariableValue) {
            field->deactivate();
            continue;
        }
        field->activate();
        if (u == kVariableValueError || u == kVariableValueErrorShort || u == kVariableValueMissing) {
            field->value(u == kVariableValueMissing ? "---" : LangText(Text::kError).c_str());
            field->textcolor(kAnalogRed);
            field->labelcolor(kAnalogRed);
            continue;
        }
        // An earlier refresh may have left the field red after an error.
        field->textcolor(FL_FOREGROUND_COLOR);
        field->labelcolor(FL_FOREGROUND_COLOR);
        // Modules of the older model have fixed kinds by row: 5 for the first, 7 for the second
        // and 6 for the third.
        const int kind = newModel ? GetVariableKind(Segment(), Module(), i) : i == 0 ? 5 : i == 1 ? 7 : 6;
        // Sources 1 to 4 are exempt from halving even when the step flag is set.
        const bool halving = stepFlag && (source < 1 || source > 4);
        SetAnalogText(field, FormatVariableValue(u, true, kind, halving), kind);
    }
}

void StatusAnalog::ShowThresholdValues(bool stepFlag, int valueCount, int registerCount,
                                       const std::array<std::uint8_t, kRegisters>& sources,
                                       const std::array<std::uint8_t, kVariables>& sourceTypes)
{
    {
        // The values are copied under the model's lock and formatted after it is released. If the
        // module is not in the model, the previous copy is shown.
        auto lock = LiveModel().Lock();
        if (const ModuleData* m = LiveModel().GetModuleUnlocked(Segment(), Module())) {
            const int copied = NewVariableModel() ? kRegisters : 1;
            for (int r = 0; r < copied; ++r)
                std::copy_n(m->analogChannels[static_cast<std::size_t>(r)].values.begin(), NewVariableModel() ? 4 : kLimits,
                            thresholdValues_[static_cast<std::size_t>(r)].begin());
        }
    }
    for (int r = 0; r < registerCount; ++r) {
        const auto k = static_cast<std::size_t>(r);
        if (sources[k] == kUnusedRegister)
            continue;
        const int kind = KindOfVariable(sources[k], sourceTypes);
        for (int i = 0; i < valueCount; ++i) {
            const std::uint16_t value = thresholdValues_[k][static_cast<std::size_t>(i)];
            if (value != kNoVariableValue)
                SetAnalogText(limits[k][static_cast<std::size_t>(i)], FormatVariableValue(value, true, kind, stepFlag), kind);
        }
    }
}

void StatusAnalog::ShowSetpoints(bool stepFlag, const std::array<std::uint8_t, 2>& sources,
                                 const std::array<std::uint8_t, kVariables>& sourceTypes)
{
    // identity_ is used without a test: RefreshView calls this only after it has the identity.
    if (!identity_->IsRegularModule() || identity_->GetFirmwareDate() < kFirstWithIndexedValues)
        return;
    LiveStates live;
    // If the live states cannot be read, the words of the last successful read stay in use.
    if (GetLiveStates(LiveModel(), Segment(), Module(), live))
        setpointWords_ = live.indexedValues;
    for (std::size_t k = 0; k < 2; ++k) {
        const std::uint16_t word = setpointWords_[k];
        if (word == kNoVariableValue || sources[k] == kUnusedRegister)
            continue;
        KIVOutput* field = setpoints[k];
        field->textcolor(FL_FOREGROUND_COLOR);
        const int kind = KindOfVariable(sources[k], sourceTypes);
        // The bit is a mark and not part of the number, so it is removed before formatting: a
        // value formatted as 21.5 then appears as (21.5).
        std::string text = FormatVariableValue(word & ~kSetpointInParenthesesBit, true, kind, stepFlag);
        if (word & kSetpointInParenthesesBit)
            text = fmt::format("({})", text);
        SetAnalogText(field, text, kind);
    }
}
