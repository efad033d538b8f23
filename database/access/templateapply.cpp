// templateapply.cpp — carries the template module's parameters into a module, area by area.
#include "database/access/templateapply.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/access/accesstexts.h"
#include "database/access/areaaccess.h"
#include "database/access/keyaccess.h"
#include "database/access/lightsceneaccess.h"
#include "database/access/moduleinfoaccess.h"
#include "database/access/outputextrasaccess.h"
#include "database/access/portaccess.h"
#include "database/itemtable.h"
#include "database/modulelamps.h"
#include "database/access/moduleaccess.h"
#include "database/moduletextaccess.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"

namespace {

// Carries the parameters of the template module into one target module and collects the names of
// the areas that still differ. ApplyTemplate checks that both modules exist, builds one
// TemplateApplication and runs Areas, which works through the areas in a fixed order. Most areas
// follow the compare, write and compare again rule of NamedArea; I-Port devices and key tables
// have paths of their own. The lock is taken piece by piece and not for the whole run. The notes
// gather in notes_ and are shown together at the end.
constexpr int kTemplateOemItems = 4;
// Four items of 12 text bytes each.
constexpr std::size_t kOemBytes = 48;
constexpr int kTemplateThresholdRegisters = 4;
constexpr int kTemplateTransponderCodes = 16;
// Bytes the module sets itself, so they may differ after a successful write.
constexpr int kIPortSettingsOwnBytes[] = {7, 9, 10, 11, 12};
// Byte offsets into the record. They must ascend, because DiffersIgnoring passes through the list
// only once.
constexpr int kPPortOwnBytes[] = {0, 2, 4};

// One area of a run, named as the views number it: the run's name, a blank and the number or letter.
std::string NumberedArea(int text, const std::string& number)
{
    return LangText(text) + " " + number;
}

// Numbers counted from 1 as a reader takes them in: runs joined, "1-2, 4".
std::string NumberRuns(const std::vector<int>& numbers)
{
    std::string text;
    for (std::size_t first = 0; first < numbers.size();) {
        std::size_t last = first;
        // Numbers must come in ascending order for runs to form. For 1, 2, 4 the first run ends at
        // 2 and the next starts at 4.
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(numbers[first]);
        // A single number gets no hyphen; an empty list gives an empty text.
        if (last > first) {
            text += '-';
            text += std::to_string(numbers[last]);
        }
        first = last + 1;
    }
    return text;
}

// An older regulator that drives its own module reads back with that module's address as its
// target: the template's address and the target's own are the same target, and the target must
// take it as its own, not as the template's address on the bus.
RegulatorRecord WithoutOwnTarget(RegulatorRecord record, int segment, int module)
{
    // The record came in by value, so the caller's copy keeps its addresses. Segment and module
    // must both match, compared as single bytes; the pair 0xFF, 0xFF then replaces the address.
    for (RegulatorBlock& regulator : record.regulators) {
        if (regulator.targetSegment == static_cast<std::uint8_t>(segment) && regulator.targetModule == static_cast<std::uint8_t>(module)) {
            regulator.targetSegment = 0xFF;
            regulator.targetModule = 0xFF;
        }
    }
    return record;
}

// A view of the record's own memory, without a copy; it must not outlive the record.
template <typename Record>
std::span<const std::uint8_t> Bytes(const Record& record)
{
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof(Record)};
}

// Compares strings by content and other records byte by byte. A record type with padding does not
// compile here, because equal values could then differ in memory.
template <typename Record>
bool SameRecord(const Record& a, const Record& b)
{
    if constexpr (std::is_same_v<Record, std::string>)
        return a == b;
    else {
        // Padding bytes hold whatever the last copy left, so a record compared bytewise has none.
        static_assert(std::has_unique_object_representations_v<Record>);
        return std::memcmp(&a, &b, sizeof(Record)) == 0;
    }
}

// One application: the target, and the texts of the areas it did not take.
class TemplateApplication {
public:
    TemplateApplication(AllModuleData& model, int segment, int module) : model_(model), segment_(segment), module_(module) {}

    // The rule of every compared area: nothing when the template has no value or both are equal;
    // else write, read both again and note the area when they still differ.
    template <typename Record, typename Get, typename Set>
    void Area(Get get, Set set, const std::string& note,
              std::function<bool(const Record&, const Record&)> same = SameRecord<Record>)
    {
        // The fixed note is wrapped as a naming function, so the rule itself exists only once, in
        // NamedArea.
        NamedArea<Record>(get, set, [&](const Record&, const Record&) { return note; }, same);
    }
    // As Area, with the note named by what still differs: name(wanted, current).
    template <typename Record, typename Get, typename Set, typename Name>
    void NamedArea(Get get, Set set, Name name, std::function<bool(const Record&, const Record&)> same = SameRecord<Record>)
    {
        Record wanted{};
        Record current{};
        // A getter that reports false for the template ends the area: the target keeps its own
        // value and no note is made.
        if (!get(kPseudoSegmentId, kTemplateModuleId, wanted))
            return;
        get(segment_, module_, current);
        // This first test is exact and does not use same. A record that differs only in tolerated
        // bytes is therefore still written, and same judges just the result.
        if (SameRecord(wanted, current))
            return;
        set(segment_, module_, wanted);
        get(kPseudoSegmentId, kTemplateModuleId, wanted);
        get(segment_, module_, current);
        // Both records were read back after the write, so whatever the target's setter refused or
        // altered shows up here. The note is made from the values as they now stand.
        if (!same(wanted, current))
            notes_.push_back(name(wanted, current));
    }

    void CommentStore();
    void NameAndComment();
    void OemText();
    void CouplerInfo();
    void IPortDevices();
    void KeyTables();
    void Areas();
    // Moves the notes out, so it is meant for one call after the last area.
    std::vector<std::string> TakeNotes() { return std::move(notes_); }

private:
    // Under the model lock: the target's item took a change outside the area setters.
    void MarkEditedUnlocked(ModuleData& target, int item, bool toWrite)
    {
        // toWrite goes on to the item's own mark; the module and the segment are marked in either
        // case.
        target.items[item].MarkEdited(toWrite);
        target.flags |= ModuleFlag::kEditMarks;
        MarkSegmentEditedUnlocked(model_, segment_);
    }

    AllModuleData& model_;
    const int segment_;
    const int module_;
    // One entry per area that was not taken over, in the order of the run; the same text may occur
    // twice.
    std::vector<std::string> notes_;
};

// Copies the raw comment bytes through the Area rule. The number of bytes in use is not part of
// the compared array, which is why the setter goes back to the template for it.
void TemplateApplication::CommentStore()
{
    using Store = std::array<std::uint8_t, kCommentStoreSize>;
    const auto get = [&](int s, int m, Store& store) {
        int length = 0;
        return WithModule(model_, s, m, true, [&](ModuleData& module) { return module.ReadCommentStore(store, length); });
    };
    // The store handed in is ignored. Source and target are looked up under one lock, so the bytes
    // and their length belong together.
    const auto set = [&](int s, int m, const Store&) {
        auto lock = model_.Lock();
        ModuleData* source = model_.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId);
        ModuleData* target = model_.GetModuleUnlocked(s, m);
        if (!source || !target)
            return;
        Store store;
        int length = 0;
        source->ReadCommentStore(store, length);
        // Only the used part of the store is written, with the length the template reported.
        target->WriteCommentStore(std::span<const std::uint8_t>(store.data(), static_cast<std::size_t>(length)));
    };
    Area<Store>(get, set, LangText(Text::kComment));
}

// The target takes the copied module's name and comment, as a module made from the template does,
// so that it never ends with neither its own nor the template's.
void TemplateApplication::NameAndComment()
{
    Area<std::string>([&](int s, int m, std::string& name) { return GetModuleName(model_, s, m, name); },
                      [&](int s, int m, const std::string& name) { SetModuleName(model_, s, m, name); },
                      LangText(Text::kName));
    // The comment is compared once more as text after CommentStore has copied the bytes; if the
    // texts already match, nothing is written. Both steps use the same note text.
    Area<std::string>([&](int s, int m, std::string& comment) { return GetModuleComment(model_, s, m, comment); },
                      [&](int s, int m, const std::string& comment) { SetModuleComment(model_, s, m, comment); },
                      LangText(Text::kComment));
}

// Writes the text into the items directly, spread over four items, while reading goes through
// GetOemText. All item changes happen under one lock.
void TemplateApplication::OemText()
{
    const auto get = [&](int s, int m, std::string& text) { return GetOemText(model_, s, m, text); };
    const auto set = [&](int s, int m, const std::string& text) {
        auto lock = model_.Lock();
        ModuleData* target = model_.GetModuleUnlocked(s, m);
        if (!target)
            return;
        // The cut comes after the conversion, so the limit of 48 counts code page bytes and not
        // UTF-8 bytes.
        const std::string converted = Utf8ToCodePage(text).substr(0, kOemBytes);
        for (int i = 0; i < kTemplateOemItems; ++i) {
            const int index = Item::kOemFirst + i;
            auto& d = target->items[index].data;
            // Bytes behind a short text must read 0xFF, or the rest of a longer old text would
            // remain.
            std::fill(d.begin() + 2, d.end(), 0xFF);
            // substr throws when the start lies behind the end, so the start is held at the text's
            // size. With 20 bytes, item 0 takes 12, item 1 takes 8, and the last two stay empty.
            const std::size_t from = std::min(converted.size(), static_cast<std::size_t>(12 * i));
            const std::string piece = converted.substr(from, 12);
            std::copy(piece.begin(), piece.end(), d.begin() + 2);
            MarkEditedUnlocked(*target, index, false);
        }
    };
    Area<std::string>(get, set, "OEM");
}

// Compares the whole information record but transfers just two bytes of it. A difference in the
// other bytes therefore remains and leads to a note.
void TemplateApplication::CouplerInfo()
{
    // The type needs the leading colons because the method of the same name hides it inside the
    // class.
    const auto get = [&](int s, int m, ::CouplerInfo& info) { return GetCouplerInfo(model_, s, m, info); };
    const auto set = [&](int s, int m, const ::CouplerInfo&) {
        auto lock = model_.Lock();
        ModuleData* source = model_.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId);
        ModuleData* target = model_.GetModuleUnlocked(s, m);
        if (!source || !target || !target->IsCoupler())
            return;
        auto& d = target->items[Item::kCouplerInfo].data;
        // Bytes 12 and 13 of the item are entries 8 and 9 of the record, which starts at item byte
        // 4.
        d[12] = source->items[Item::kCouplerInfo].data[12];
        d[13] = source->items[Item::kCouplerInfo].data[13];
        MarkEditedUnlocked(*target, Item::kCouplerInfo, true);
    };
    Area<::CouplerInfo>(get, set, LangText(Text::kCouplerInformation));
}

// Brings the template's I-Port devices over in two phases. The first lists them under the lock
// together with what the target supports; the second handles them one by one with the lock
// released in between.
void TemplateApplication::IPortDevices()
{
    // Holds plain values and no device pointer, so the list stays usable after the lock is gone.
    struct Candidate {
        std::uint8_t type;
        bool hasImage;
        bool hasFragments;
    };
    std::vector<Candidate> candidates;
    bool hasIPort = false;
    bool takesImages = false;
    bool takesFragments = false;
    {
        auto lock = model_.Lock();
        ModuleData* source = model_.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId);
        ModuleData* target = model_.GetModuleUnlocked(segment_, module_);
        if (!source || !target)
            return;
        const ModuleIdentity& identity = *target->GetIdentity();
        hasIPort = !IsTypeWithoutIPort(identity.GetEffectiveHardwareType());
        takesImages = identity.SupportsIPortDeviceTemplates();
        takesFragments = identity.SupportsIPortFragments();
        // Empty slots and devices of type 0xFF are left out.
        for (const auto& device : source->devices)
            if (device && device->type != 0xFF)
                candidates.push_back({device->type, device->dataLength != 0, device->GetFragmentCount() != 0});
    }
    for (const Candidate& c : candidates) {
        // A module without an I-Port holds no device of it: the device is named, not left behind.
        if (!hasIPort) {
            notes_.push_back(LangText(Text::kIPort) + " " + GetPeripheryName(c.type, 1));
            continue;
        }
        // A device whose image or fragments the target cannot take is passed over without a note.
        if ((c.hasImage && !takesImages) || (c.hasFragments && !takesFragments))
            continue;
        {
            // The lock was free since the last step, so the target is looked up again; if it has
            // gone, the run over the devices ends.
            auto lock = model_.Lock();
            ModuleData* target = model_.GetModuleUnlocked(segment_, module_);
            if (!target)
                return;
            const int slot = target->FindOrAddIPortDevice(c.type, false);
            IPortDeviceData* device = slot < 0 ? nullptr : target->devices[static_cast<std::size_t>(slot)].get();
            // Without a slot, or with a slot that holds another type, there is nothing to copy
            // into.
            if (!device || device->type != c.type)
                continue;
            // The state is set before the records are copied, once the slot is known to hold this
            // type.
            device->state |= DeviceState::kWaitingForDevice;
        }
        // Runs after the scope above has released the lock, and needs the device entry made there.
        model_.CopyIPortDeviceRecords(kPseudoSegmentId, kTemplateModuleId, c.type, segment_, module_, c.type);
        model_.SetIPortDeviceClock(segment_, module_, c.type);
    }
}

// Key tables are written even when equal: the links must point at the target's own slots.
void TemplateApplication::KeyTables()
{
    // The template decides how many tables are copied, limited to kKeyTableMax. A missing template
    // gives 0 and the loop does not run.
    const int tables = WithModule(model_, kPseudoSegmentId, kTemplateModuleId, 0,
                                  [](ModuleData& m) { return m.GetIdentity()->GetKeyTableCount(); });
    for (int table = 0; table < std::min(tables, kKeyTableMax); ++table) {
        KeyTableLists wanted;
        GetKeyTable(model_, kPseudoSegmentId, kTemplateModuleId, table, wanted);
        for (int key = 0; key < kKeysPerTable; ++key) {
            // The list is a reference into wanted, so the copy below changes it in place.
            KeyCommandList& list = wanted[static_cast<std::size_t>(key)];
            // Turns the commands read from the template into commands for the same table and key
            // of the target; this has to come before SetKeyTable stores them.
            CopyKeyCommands(model_, kPseudoSegmentId, kTemplateModuleId, table, key, list, segment_, module_, table, key,
                                   list, -1);
        }
        SetKeyTable(model_, segment_, module_, table, wanted);
        KeyTableLists current;
        // wanted now holds the target's version of the commands, so the template's is read afresh
        // for the comparison.
        GetKeyTable(model_, kPseudoSegmentId, kTemplateModuleId, table, wanted);
        GetKeyTable(model_, segment_, module_, table, current);
        // Tables are named by letter in the note: table 0 is A, table 3 is D.
        if (!SameRecord(wanted, current))
            notes_.push_back(NumberedArea(Text::kKeyTable_290, std::string(1, static_cast<char>('A' + table))));
    }
}

void TemplateApplication::Areas()
{
    // In the lambdas below m is the model, s the segment and d the module.
    AllModuleData& m = model_;
    CommentStore();
    NameAndComment();
    OemText();
    // The configuration word has to come before the motor run times: SetMotorRunTimes takes its
    // factor from the target's word. In the reverse order the times would be scaled by the setting
    // the target had before.
    Area<std::uint32_t>([&](int s, int d, std::uint32_t& w) { return GetConfigWord(m, s, d, w); },
                        [&](int s, int d, std::uint32_t w) { SetConfigWord(m, s, d, w); }, LangText(Text::kConfigurationWord));
    for (int reg = 0; reg < kTemplateThresholdRegisters; ++reg)
        Area<ThresholdRegisterRecord>(
            [&](int s, int d, ThresholdRegisterRecord& r) { return GetThresholdRegister(m, s, d, reg, r); },
            [&](int s, int d, const ThresholdRegisterRecord& r) { SetThresholdRegister(m, s, d, reg, r); },
            NumberedArea(Text::kThresholds, std::to_string(reg + 1)));
    for (int lamp = 0; lamp < kModuleLampCount; ++lamp)
        Area<LampRecord>([&](int s, int d, LampRecord& r) { return GetLamp(m, s, d, lamp, r); },
                         [&](int s, int d, const LampRecord& r) { SetLamp(m, s, d, lamp, r); },
                         FormatLangText(Text::kLedOutput, lamp + 1));
    Area<SumsRecord>([&](int s, int d, SumsRecord& r) { return GetSums(m, s, d, r); },
                     [&](int s, int d, const SumsRecord& r) { SetSums(m, s, d, r); }, LangText(Text::kSums));
    // Each scene and table pair is an area of its own, so the note names the exact place: scene 0
    // with table 1 gives R 1 S 2.
    for (int scene = 0; scene < 10; ++scene)
        for (int table = 0; table < kLightSceneTables; ++table)
            Area<LightSceneRecord>(
                [&](int s, int d, LightSceneRecord& r) { return GetLightScene(m, s, d, scene, table, r); },
                [&](int s, int d, const LightSceneRecord& r) { SetLightScene(m, s, d, scene, table, r); },
                LangText(Text::kLightScenes) + " R " + std::to_string(scene + 1) + " S " + std::to_string(table + 1));
    for (int code = 0; code < kTemplateTransponderCodes; ++code)
        Area<TransponderCode>([&](int s, int d, TransponderCode& r) { return GetTransponderCode(m, s, d, code, r); },
                              [&](int s, int d, const TransponderCode& r) { SetTransponderCode(m, s, d, code, r); },
                              NumberedArea(Text::kTransponder, std::to_string(code + 1)));
    Area<StatusReceivers>([&](int s, int d, StatusReceivers& r) { return GetStatusReceivers(m, s, d, r); },
                          [&](int s, int d, const StatusReceivers& r) { SetStatusReceivers(m, s, d, r); },
                          LangText(Text::kStatusReceivers));
    Area<SettingsRecord>([&](int s, int d, SettingsRecord& r) { return GetSettingsRecord(m, s, d, r); },
                         [&](int s, int d, const SettingsRecord& r) { SetSettingsRecord(m, s, d, r); },
                         LangText(Text::kSetGroups));
    // Type 0 stands in when the target is gone by now.
    const std::uint8_t targetType =
        WithModule(m, segment_, module_, std::uint8_t{0}, [](ModuleData& t) { return t.GetIdentity()->hardwareType; });
    // These two areas are tried only for segment couplers; other targets get no note about them.
    if (IsSegmentCouplerType(targetType)) {
        CouplerInfo();
        Area<CouplerSettings>([&](int s, int d, CouplerSettings& r) { return GetSegmentCouplerSettings(m, s, d, r); },
                              [&](int s, int d, const CouplerSettings& r) { SetSegmentCouplerSettings(m, s, d, r); },
                              LangText(Text::kCouplersAndInterfaces) + " Data");
    }
    Area<TPortSettings>([&](int s, int d, TPortSettings& r) { return GetTPortSettings(m, s, d, r); },
                        [&](int s, int d, const TPortSettings& r) { SetTPortSettings(m, s, d, r); }, LangText(Text::kTPortSettings));
    // The comparison after writing leaves out the bytes in kIPortSettingsOwnBytes, so the module's
    // own values there do not count as a failure.
    Area<IPortSettings>(
        [&](int s, int d, IPortSettings& r) { return GetIPortSettings(m, s, d, r); },
        [&](int s, int d, const IPortSettings& r) { SetIPortSettings(m, s, d, r); }, LangText(Text::kIPort) + " " + LangText(Text::kTransponder),
        [](const IPortSettings& a, const IPortSettings& b) { return !DiffersIgnoring(Bytes(a), Bytes(b), kIPortSettingsOwnBytes); });
    Area<IPortCodes>([&](int s, int d, IPortCodes& r) { return GetIPortCodes(m, s, d, r); },
                     [&](int s, int d, const IPortCodes& r) { SetIPortCodes(m, s, d, r); },
                     LangText(Text::kIPort) + " " + LangText(Text::kIPortCodes));
    IPortDevices();
    // Same rule as for the I-Port settings, with bytes 0, 2 and 4 left out.
    Area<PPortRecord>(
        [&](int s, int d, PPortRecord& r) { return GetPPortConfig(m, s, d, r); },
        [&](int s, int d, const PPortRecord& r) { SetPPortConfig(m, s, d, r); }, LangText(Text::kPPortConfiguration),
        [](const PPortRecord& a, const PPortRecord& b) { return !DiffersIgnoring(Bytes(a), Bytes(b), kPPortOwnBytes); });
    Area<PortRecord>([&](int s, int d, PortRecord& r) { return GetPortConfig(m, s, d, r); },
                     [&](int s, int d, const PortRecord& r) { SetPortConfig(m, s, d, r); }, LangText(Text::kPortConfiguration));
    KeyTables();
    Area<TPortMapping>([&](int s, int d, TPortMapping& r) { return GetTPortMapping(m, s, d, r); },
                       [&](int s, int d, const TPortMapping& r) { SetTPortMapping(m, s, d, r); }, LangText(Text::kTPortMapping));
    // GetVariables does not return a bool; a result other than 0 counts as a value to copy.
    Area<VariablesRecord>([&](int s, int d, VariablesRecord& r) { return GetVariables(m, s, d, r) != 0; },
                          [&](int s, int d, const VariablesRecord& r) { SetVariables(m, s, d, r); }, LangText(Text::kVariables));
    Area<VariablesOldRecord>([&](int s, int d, VariablesOldRecord& r) { return GetVariablesOld(m, s, d, r); },
                             [&](int s, int d, const VariablesOldRecord& r) { SetVariablesOld(m, s, d, r); }, LangText(Text::kVariables));
    Area<RegulatorRecord>([&](int s, int d, RegulatorRecord& r) { return GetRegulators(m, s, d, r); },
                          [&](int s, int d, const RegulatorRecord& r) {
                              // A regulator aimed at the template itself would otherwise keep
                              // pointing at the template's address; stripped, it carries no
                              // foreign target into the module.
                              SetRegulators(m, s, d, WithoutOwnTarget(r, kPseudoSegmentId, kTemplateModuleId));
                          },
                          LangText(Text::kRegulators),
                          [this](const RegulatorRecord& wanted, const RegulatorRecord& current) {
                              // Each side is freed of its own address. If the template names
                              // itself and target 0/10 reads back 0/10, both become 0xFF, 0xFF and
                              // count as equal.
                              return SameRecord(WithoutOwnTarget(wanted, kPseudoSegmentId, kTemplateModuleId),
                                                WithoutOwnTarget(current, segment_, module_));
                          });
    Area<TimerRecord>([&](int s, int d, TimerRecord& r) { return GetTimer(m, s, d, r); },
                      [&](int s, int d, const TimerRecord& r) { SetTimer(m, s, d, r); }, LangText(Text::kTimer));
    Area<MotorRunTimes>([&](int s, int d, MotorRunTimes& r) { return GetMotorRunTimes(m, s, d, r); },
                        [&](int s, int d, const MotorRunTimes& r) { SetMotorRunTimes(m, s, d, r); }, LangText(Text::kMotorRunTimes));
    // A target that keeps its own outputs (a motor module's fixed pair) has them named by number.
    NamedArea<OutputRecord>([&](int s, int d, OutputRecord& r) { return GetOutputs(m, s, d, r); },
                            [&](int s, int d, const OutputRecord& r) { SetOutputs(m, s, d, r); },
                            [](const OutputRecord& wanted, const OutputRecord& current) {
                                // Collects the numbers, counted from 1, of outputs that still
                                // differ after the write. Since they are found in ascending order,
                                // they suit NumberRuns: indexes 0, 1 and 3 become 1-2, 4.
                                std::vector<int> kept;
                                for (std::size_t o = 0; o < wanted.outputs.size(); ++o)
                                    if (!SameRecord(wanted.outputs[o], current.outputs[o]))
                                        kept.push_back(static_cast<int>(o) + 1);
                                // The list is empty when the difference lies outside the outputs
                                // array; the plain area name is used then.
                                return kept.empty() ? LangText(Text::kOutput) : NumberedArea(Text::kOutput, NumberRuns(kept));
                            });
    Area<OutputExtras>([&](int s, int d, OutputExtras& r) { return GetOutputExtras(m, s, d, r); },
                       [&](int s, int d, const OutputExtras& r) { SetOutputExtras(m, s, d, r); }, LangText(Text::kFurtherOutputSettings));
}

}  // namespace

// Gives 1 at the first differing byte that is not skipped, else 0. Only the common length is
// compared, so extra bytes of the longer span do not count. The skip list must ascend.
int DiffersIgnoring(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second, std::span<const int> skip)
{
    const std::size_t length = std::min(first.size(), second.size());
    auto skipped = skip.begin();
    for (std::size_t i = 0; i < length; ++i) {
        // Moves past skip entries that lie behind the current byte. With 0, 2, 4 and i at 1, entry
        // 0 is dropped and 2 waits for the next byte.
        while (skipped != skip.end() && static_cast<std::size_t>(*skipped) < i)
            ++skipped;
        if (skipped != skip.end() && static_cast<std::size_t>(*skipped) == i)
            continue;
        if (first[i] != second[i])
            return 1;
    }
    return 0;
}

// False means only that the template or the target does not exist. An application that left areas
// behind still returns true and tells the user through the message box.
bool ApplyTemplate(AllModuleData& model, int segment, int module)
{
    if (!model.ModuleExists(kPseudoSegmentId, kTemplateModuleId) || !model.ModuleExists(segment, module))
        return false;
    TemplateApplication application(model, segment, module);
    application.Areas();
    {
        // A scope of its own, so the lock is released again before ResetTimedKeySlots and the
        // message box.
        auto lock = model.Lock();
        model.clipboardKindMask = 0;
    }
    // Comes after Areas, when the key tables have already been written.
    ResetTimedKeySlots(model, segment, module);
    const std::vector<std::string> notes = application.TakeNotes();
    // One message lists all areas, one per line; a complete transfer shows none.
    if (!notes.empty()) {
        std::string details;
        for (const std::string& note : notes)
            details += note + "\n";
        Ui().ShowMessageBox(MessageKind::Error, LangText(Text::kNotEverythingInTemplateCouldBe), details);
    }
    return true;
}
