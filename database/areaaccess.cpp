// areaaccess.cpp — locked accessors that hand a parameter area to the module's own conversion.
#include "database/itembytes.h"
#include "database/moduleaccess.h"

namespace {

// What the configuration word reads as when the module cannot say.
constexpr std::uint32_t kConfigWordPreset = 0xC08FFD;

}  // namespace

// Gets and sets a module's parameter areas by passing a record to the matching ModuleData method.
// Apart from GetFeatureNibble, the getters first put a preset into the caller's record, so it
// holds no leftovers if the module cannot fill it, and then go through WithModule. The setters go
// through EditModule with a lambda that answers true or false. SetIPortDevice is the exception: it
// locks, looks the module up and raises the change flags itself.
bool AllModuleData::GetFeatureNibble(int segment, int module, std::uint8_t& nibbles)
{
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetFeatureNibble(nibbles); });
}

bool AllModuleData::GetConfigWord(int segment, int module, std::uint32_t& word)
{
    // Set before the lookup, so the caller has a usable word even when the result is false.
    word = kConfigWordPreset;
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetConfigWord(word); });
}

void AllModuleData::SetConfigWord(int segment, int module, std::uint32_t word)
{
    EditModule(*this, segment, module, [&](ModuleData& m) { return m.SetConfigWord(word); });
}

bool AllModuleData::GetThresholdRegister(int segment, int module, int reg, ThresholdRegisterRecord& record)
{
    // FF is the preset for thresholds, variables and regulators, while the other records start
    // from their default values.
    FillRecord(record, 0xFF);
    // Must follow the fill, which would otherwise leave its own bytes in layout.
    record.layout = 0;
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetThresholdRegister(reg, record); });
}

void AllModuleData::SetThresholdRegister(int segment, int module, int reg, const ThresholdRegisterRecord& record)
{
    EditModule(*this, segment, module, [&](ModuleData& m) { return m.SetThresholdRegister(reg, record); });
}

bool AllModuleData::GetLamp(int segment, int module, int lamp, LampRecord& record)
{
    record = LampRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetLamp(lamp, record); });
}

bool AllModuleData::GetSums(int segment, int module, SumsRecord& record)
{
    record = SumsRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetSums(record); });
}

bool AllModuleData::GetTransponderCode(int segment, int module, int code, TransponderCode& record)
{
    record = TransponderCode{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetTransponderCode(code, record); });
}

bool AllModuleData::GetStatusReceivers(int segment, int module, StatusReceivers& record)
{
    record = StatusReceivers{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetStatusReceivers(record); });
}

bool AllModuleData::GetSettingsRecord(int segment, int module, SettingsRecord& record)
{
    record = SettingsRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetSettingsRecord(record); });
}

// The answer is the module's own, and false also stands for a missing module, in which case no
// flag is touched.
bool AllModuleData::SetIPortDevice(int segment, int module, int slot, std::uint8_t type)
{
    auto lock = Lock();
    ModuleData* record = GetModuleUnlocked(segment, module);
    if (!record)
        return false;
    const bool set = record->SetIPortDevice(slot, type);
    // Segment and model are flagged whatever the module answered, so do not read these flags as
    // proof that the slot was set.
    if (SegmentData* seg = GetSegmentUnlocked(segment))
        seg->flags |= SegmentFlag::kChanged;
    flags_ |= ModelFlag::kChanged;
    return set;
}

bool AllModuleData::GetIPortSettings(int segment, int module, IPortSettings& record)
{
    record = IPortSettings{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetIPortSettings(record); });
}

void AllModuleData::SetIPortSettings(int segment, int module, const IPortSettings& record)
{
    // This module method gives no answer to pass on, so the lambda itself answers true.
    EditModule(*this, segment, module, [&](ModuleData& m) {
        m.SetIPortSettings(record);
        return true;
    });
}

bool AllModuleData::GetPPortConfig(int segment, int module, PPortRecord& record)
{
    record = PPortRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetPPortConfig(record); });
}

void AllModuleData::SetPPortConfig(int segment, int module, const PPortRecord& record)
{
    // As with the I-Port settings, there is no refusal to report, so the lambda answers true.
    EditModule(*this, segment, module, [&](ModuleData& m) {
        m.SetPPortConfig(record);
        return true;
    });
}

bool AllModuleData::GetPortConfig(int segment, int module, PortRecord& record)
{
    record = PortRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetPortConfig(record); });
}

// Returns a number where the other getters return a bool, so the fallback handed to WithModule is
// 0. The record is preset to FF, so entries the module does not fill stay at FF and not at zero.
int AllModuleData::GetVariables(int segment, int module, VariablesRecord& record)
{
    FillRecord(record, 0xFF);
    return WithModule(*this, segment, module, 0, [&](ModuleData& m) { return m.GetVariables(record); });
}

void AllModuleData::SetVariables(int segment, int module, const VariablesRecord& record)
{
    EditModule(*this, segment, module, [&](ModuleData& m) { return m.SetVariables(record); });
}

bool AllModuleData::GetVariablesOld(int segment, int module, VariablesOldRecord& record)
{
    record = VariablesOldRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetVariablesOld(record); });
}

void AllModuleData::SetVariablesOld(int segment, int module, const VariablesOldRecord& record)
{
    EditModule(*this, segment, module, [&](ModuleData& m) { return m.SetVariablesOld(record); });
}

bool AllModuleData::GetRegulators(int segment, int module, RegulatorRecord& record)
{
    // Unlike the setter below, reading does not ask whether the module is a coupler.
    FillRecord(record, 0xFF);
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetRegulators(record); });
}

void AllModuleData::SetRegulators(int segment, int module, const RegulatorRecord& record)
{
    // The test comes first, so a coupler's SetRegulators is not called at all and the lambda
    // answers false.
    EditModule(*this, segment, module, [&](ModuleData& m) { return !m.IsCoupler() && m.SetRegulators(record); });
}

bool AllModuleData::GetSegmentCouplerSettings(int segment, int module, CouplerSettings& record)
{
    record = CouplerSettings{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetSegmentCouplerSettings(record); });
}

bool AllModuleData::GetTimer(int segment, int module, TimerRecord& record)
{
    record = TimerRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetTimer(record); });
}

// The record starts from its default values, so a failed read leaves nothing of an earlier module
// in it.
bool AllModuleData::GetOutputs(int segment, int module, OutputRecord& record)
{
    record = OutputRecord{};
    return WithModule(*this, segment, module, false, [&](ModuleData& m) { return m.GetOutputs(record); });
}

void AllModuleData::SetOutputs(int segment, int module, const OutputRecord& record)
{
    EditModule(*this, segment, module, [&](ModuleData& m) { return m.SetOutputs(record); });
}
