// areaaccess.cpp — locked accessors that hand a parameter area to the module's own conversion.
#include "database/itembytes.h"
#include "database/access/moduleaccess.h"
#include "database/access/areaaccess.h"

namespace {

// What the configuration word reads as when the module cannot say.
constexpr std::uint32_t kConfigWordPreset = 0xC08FFD;

}  // namespace

// The one getter here that sets no starting value: when no module writes the nibbles, the caller's
// variable keeps what it held, so test the result before using it.
bool GetFeatureNibble(AllModuleData& model, int segment, int module, std::uint8_t& nibbles)
{
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetFeatureNibble(nibbles); });
}

bool GetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t& word)
{
    // Set before the module is asked, so a caller that ignores the result reads the preset and not
    // an old word.
    word = kConfigWordPreset;
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetConfigWord(word); });
}

void SetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t word)
{
    // The module's own answer is passed on to EditModule; this function returns nothing, so a
    // caller cannot see whether the word was taken.
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetConfigWord(word); });
}

bool GetThresholdRegister(AllModuleData& model, int segment, int module, int reg, ThresholdRegisterRecord& record)
{
    // The fill has to come first, as it would overwrite the layout set after it. Bytes the module
    // does not write then stay 0xFF, while an unwritten layout reads as 0.
    FillRecord(record, 0xFF);
    record.layout = 0;
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetThresholdRegister(reg, record); });
}

void SetThresholdRegister(AllModuleData& model, int segment, int module, int reg, const ThresholdRegisterRecord& record)
{
    // The register number goes to the module as it is; no range is checked here, nor in the
    // getter.
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetThresholdRegister(reg, record); });
}

bool GetLamp(AllModuleData& model, int segment, int module, int lamp, LampRecord& record)
{
    // Clears what an earlier call left, so a caller may use one record for a loop over several
    // lamps without carrying fields from one to the next.
    record = LampRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetLamp(lamp, record); });
}

void SetLamp(AllModuleData& model, int segment, int module, int lamp, const LampRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetLamp(lamp, record); });
}

bool GetSums(AllModuleData& model, int segment, int module, SumsRecord& record)
{
    record = SumsRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetSums(record); });
}

void SetSums(AllModuleData& model, int segment, int module, const SumsRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetSums(record); });
}

bool GetTransponderCode(AllModuleData& model, int segment, int module, int code, TransponderCode& record)
{
    // The reset happens even when the call fails, so a caller must not pass a record whose
    // contents it still needs.
    record = TransponderCode{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetTransponderCode(code, record); });
}

void SetTransponderCode(AllModuleData& model, int segment, int module, int code, const TransponderCode& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetTransponderCode(code, record); });
}

bool GetStatusReceivers(AllModuleData& model, int segment, int module, StatusReceivers& record)
{
    record = StatusReceivers{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetStatusReceivers(record); });
}

void SetStatusReceivers(AllModuleData& model, int segment, int module, const StatusReceivers& record)
{
    // The module's setter has no result to pass on, so the lambda answers true for every record,
    // even one equal to the stored settings. The other setters with this form work the same way.
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetStatusReceivers(record);
        return true;
    });
}

bool GetSettingsRecord(AllModuleData& model, int segment, int module, SettingsRecord& record)
{
    record = SettingsRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetSettingsRecord(record); });
}

void SetSettingsRecord(AllModuleData& model, int segment, int module, const SettingsRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetSettingsRecord(record);
        return true;
    });
}

// Written out instead of going through EditModule because the caller gets the module's answer
// back. It therefore has to take the lock and set the changed marks itself.
bool SetIPortDevice(AllModuleData& model, int segment, int module, int slot, std::uint8_t type)
{
    // Taken before the first Unlocked call and kept to the end, so the lookup, the change and both
    // marks form one step for other threads that take this lock. The module pointer must not be
    // used after it.
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    // Leaves before any mark is set, so a missing module does not make the project count as
    // changed. The caller gets the same false as when the module itself answers false.
    if (!record)
        return false;
    // Kept in a variable because the marks still have to be set before returning; they do not
    // depend on it.
    const bool set = record->SetIPortDevice(slot, type);
    // The segment is looked up separately and tested for null. The mark is or-ed in, so the
    // segment's other flags stay as they are.
    if (SegmentData* seg = model.GetSegmentUnlocked(segment))
        seg->flags |= SegmentFlag::kChanged;
    // The model carries a changed mark of its own beside the segment's; both are set under the
    // same lock.
    model.FlagsUnlocked() |= ModelFlag::kChanged;
    return set;
}

bool GetIPortSettings(AllModuleData& model, int segment, int module, IPortSettings& record)
{
    record = IPortSettings{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetIPortSettings(record); });
}

void SetIPortSettings(AllModuleData& model, int segment, int module, const IPortSettings& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetIPortSettings(record);
        return true;
    });
}

bool GetPPortConfig(AllModuleData& model, int segment, int module, PPortRecord& record)
{
    record = PPortRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetPPortConfig(record); });
}

void SetPPortConfig(AllModuleData& model, int segment, int module, const PPortRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetPPortConfig(record);
        return true;
    });
}

bool GetPortConfig(AllModuleData& model, int segment, int module, PortRecord& record)
{
    record = PortRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetPortConfig(record); });
}

void SetPortConfig(AllModuleData& model, int segment, int module, const PortRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetPortConfig(record);
        return true;
    });
}

int GetVariables(AllModuleData& model, int segment, int module, VariablesRecord& record)
{
    // Filled with 0xFF instead of zeros because 0 is a valid raw value: a 16-bit value the module
    // leaves alone then reads 0xFFFF, which is kNoVariableValue.
    FillRecord(record, 0xFF);
    // The result is an int, not a bool as in the other getters, so the fallback is 0; callers that
    // only need success can test for non-zero.
    return WithModule(model, segment, module, 0, [&](ModuleData& m) { return m.GetVariables(record); });
}

void SetVariables(AllModuleData& model, int segment, int module, const VariablesRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetVariables(record); });
}

bool GetVariablesOld(AllModuleData& model, int segment, int module, VariablesOldRecord& record)
{
    // Starts from the record's own defaults, not from 0xFF as in GetVariables, so the two records
    // need different tests for unwritten fields.
    record = VariablesOldRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetVariablesOld(record); });
}

void SetVariablesOld(AllModuleData& model, int segment, int module, const VariablesOldRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetVariablesOld(record); });
}

bool GetRegulators(AllModuleData& model, int segment, int module, RegulatorRecord& record)
{
    // As with the variables, whatever the module does not write stays 0xFF and can be told from a
    // stored 0.
    FillRecord(record, 0xFF);
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetRegulators(record); });
}

void SetRegulators(AllModuleData& model, int segment, int module, const RegulatorRecord& record)
{
    // The coupler test comes first and stops the evaluation, so a coupler's data is never handed
    // to SetRegulators and the lambda answers false. GetRegulators makes no such test itself.
    EditModule(model, segment, module, [&](ModuleData& m) { return !m.IsCoupler() && m.SetRegulators(record); });
}

bool GetSegmentCouplerSettings(AllModuleData& model, int segment, int module, CouplerSettings& record)
{
    record = CouplerSettings{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetSegmentCouplerSettings(record); });
}

void SetSegmentCouplerSettings(AllModuleData& model, int segment, int module, const CouplerSettings& record)
{
    // No IsCoupler test is made here, so what happens for a module that is no coupler is up to the
    // module's own setter.
    EditModule(model, segment, module, [&](ModuleData& m) {
        m.SetSegmentCouplerSettings(record);
        return true;
    });
}

bool GetTimer(AllModuleData& model, int segment, int module, TimerRecord& record)
{
    // Reset before the lookup, so a timer view filled from a failed read shows defaults and not
    // the module read before.
    record = TimerRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetTimer(record); });
}

void SetTimer(AllModuleData& model, int segment, int module, const TimerRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetTimer(record); });
}

bool GetOutputs(AllModuleData& model, int segment, int module, OutputRecord& record)
{
    record = OutputRecord{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) { return m.GetOutputs(record); });
}

void SetOutputs(AllModuleData& model, int segment, int module, const OutputRecord& record)
{
    // Unlike the setters that answer true for every record, this one lets the module decide the
    // answer EditModule gets.
    EditModule(model, segment, module, [&](ModuleData& m) { return m.SetOutputs(record); });
}
