// keyusage.cpp — the uses of one key of a module, each as one line of its usage texts.
#include "database/queries/keyusage.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/queries/keycommandkeys.h"
#include "database/modelbusoperations.h"
#include "database/queries/panelkeylayout.h"
#include "database/access/parameteraccess.h"
#include "database/parameterrecords.h"
#include "telegramtexts/nametables.h"

namespace {

// Finds what presses one key of one module and writes the finds as lines of the usage texts.
// DescribeKeyUsage first copies the module's own records under the model lock, then releases it
// and builds the lines from the copies: port and panel first, then timer, transponder, I-Port,
// P-Port and devices. The key commands that press the key come last, gathered module by module
// with the lock taken anew for each, so the project may change between two modules. UsageLines
// numbers the lines, and its count is the result.
constexpr int kTableB = 1;
constexpr int kTableC = 2;
constexpr int kTableD = 3;
constexpr int kLastCommandTable = 3;   // key commands only press keys of tables A..D
constexpr std::uint8_t kNoSum = 15;
constexpr std::uint16_t kNoThreshold = 0xFFFF;
constexpr int kTransponderCodes = 16;
constexpr std::uint8_t kRoomThermostatMode = 2;
constexpr std::uint8_t kAllGroups = 3;
constexpr std::uint8_t kNoGroup = 0xFF;
constexpr std::size_t kSenderBytes = 8;

// Compilation stops here if the values move away from byte 12 of the record.
static_assert(offsetof(ThresholdRegisterRecord, values) == 12);

// Port mask bits that turn an input of the port into a key of table C or D.
bool MaskHas(const PortRecord& port, std::uint8_t bit)
{
    return (port.mask & bit) != 0;
}

// What the described module itself holds, copied under one lock.
struct OwnRecords {
    ModuleIdentity identity;
    std::optional<ThresholdRegisterRecord> threshold;
    std::optional<SumsRecord> sums;
    std::optional<PortRecord> port;
    std::optional<TimerRecord> timer;
    // Zero-based; the usage line shows code 0 as 1.
    std::vector<int> transponderCodes;          // codes that press the key
    std::optional<IPortSettings> iport;
    std::optional<PPortRecord> pport;
    std::optional<SettingsRecord> settings;     // the groups the module belongs to
    std::vector<std::string> deviceLines;
};

// Turns a getter that reports success by its return value into an optional. A record whose getter
// returned false is dropped, so later code tests only the optional.
template <typename Record, typename Getter>
std::optional<Record> Read(Getter getter)
{
    Record record;
    if (!getter(record))
        return std::nullopt;
    return record;
}

// Needs the model lock held and own.identity already set, because the I-Port test below reads the
// hardware type from it.
void ReadOwnRecords(ModuleData& m, int table, int key, OwnRecords& own)
{
    own.threshold = Read<ThresholdRegisterRecord>([&](auto& r) { return m.GetThresholdRegister(0, r); });
    own.sums = Read<SumsRecord>([&](auto& r) { return m.GetSums(r); });
    own.port = Read<PortRecord>([&](auto& r) { return m.GetPortConfig(r); });
    own.timer = Read<TimerRecord>([&](auto& r) { return m.GetTimer(r); });
    own.iport = Read<IPortSettings>([&](auto& r) { return m.GetIPortSettings(r); });
    own.pport = Read<PPortRecord>([&](auto& r) { return m.GetPPortConfig(r); });
    own.settings = Read<SettingsRecord>([&](auto& r) { return m.GetSettingsRecord(r); });
    for (int i = 0; i < kTransponderCodes; ++i) {
        TransponderCode code;
        // Here number is compared with the table and kind with the key, and both must match;
        // unused codes are skipped whatever they hold.
        if (m.GetTransponderCode(i, code) && code.used && code.number == table && code.kind == key)
            own.transponderCodes.push_back(i);
    }
    if (!IsTypeWithoutIPort(own.identity.hardwareType)) {
        // The devices belong to the live module, so their lines are made while the lock is held
        // and kept as text until AddFunctionLines adds them. Empty slots are skipped.
        for (const auto& device : m.devices) {
            if (device)
                device->DescribeUsage(table, key, GetPeripheryName(device->type, 0), &own.deviceLines);
        }
    }
}

// A key command of some module that presses the key.
struct Sender {
    int segment;
    int module;
    bool self;
    // The table and key that hold the command, not the key it presses.
    int table;
    int key;
};

struct Described {
    int segment;          // resolved: never 0
    int module;
    std::optional<SettingsRecord> settings;
};

// Segment and module name the sender, d the receiver. Target segment 0 means the sender's own
// segment, and target 0 the sender itself. Example: for module 10 in segment 5, an entry of module
// 20 in segment 5 with target segment 0 and target 10 matches; with target 0 it does not, as it
// then means module 20.
bool ReachesModule(const KeyEntry& entry, const Described& d, int segment, int module)
{
    const bool self = segment == d.segment && module == d.module;
    const bool segmentMatches = entry.targetSegment == d.segment || (entry.targetSegment == 0 && segment == d.segment);
    if (!segmentMatches)
        return false;
    if (entry.groupFlag) {
        // This value matches before the settings are looked at, so it also reaches a module whose
        // settings could not be read. 255 is refused further down, before the comparison, so a
        // group slot holding 255 cannot match.
        if (entry.target == kAllGroups)
            return true;
        // A group command reaches the modules that belong to the group.
        if (!d.settings || entry.target == kNoGroup)
            return false;
        for (std::uint8_t group : d.settings->groups) {
            if (group == entry.target)
                return true;
        }
        return false;
    }
    return entry.target == d.module || (entry.target == 0 && self);
}

// The senders in one module, read under one lock.
void FindSenders(AllModuleData& model, int segment, int module, const Described& d, int table, int key,
                 std::vector<Sender>& senders)
{
    // The lock is taken per module, so one that ModulesToSearch listed may be gone by now; the
    // null test covers that.
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    const ModuleIdentity* identity = m->GetIdentity();
    if (!(m->flags & ModuleFlag::kIdentityDecoded) || identity->IsCouplerOrInterface())
        return;
    const bool self = segment == d.segment && module == d.module;
    const int tables = identity->GetKeyTableCount();
    KeyCommandList list;
    for (int t = 0; t < tables; ++t) {
        for (int j = 0; j < kKeysPerTable; ++j) {
            const int count = m->GetKeyCommands(t, j, list);
            // The count is capped at kKeyListLength, and a count of zero or less skips the key.
            for (int e = 0; e < count && e < kKeyListLength; ++e) {
                const KeyEntry& entry = list[static_cast<std::size_t>(e)];
                if (!entry.valid || !ReachesModule(entry, d, segment, module))
                    continue;
                // There is no break after a hit: an entry with two commands that both press the
                // key gives two senders and counts as two uses.
                for (const KeyCommand& command : entry.commands) {
                    if (KeyCommandSendsKey(command, table, key))
                        senders.push_back({segment, module, self, t, j});
                }
            }
        }
    }
}

// The modules whose key commands are searched, in segment and id order.
std::vector<std::pair<int, int>> ModulesToSearch(AllModuleData& model, bool allModules, const Described& d)
{
    if (!allModules)
        return {{d.segment, d.module}};
    std::vector<std::pair<int, int>> modules;
    std::array<std::uint8_t, kLastSegmentId - kFirstSegmentId + 1> segments;
    std::array<std::uint8_t, kModuleSlotCount> ids;
    // Held for the whole listing and released on return, before FindSenders takes it again. The
    // two arrays start uninitialised, so only the first segmentCount and idCount entries are read.
    auto lock = model.Lock();
    const int segmentCount = GetSegmentIds(model, 0, segments);
    for (int s = 0; s < segmentCount; ++s) {
        const int segment = segments[static_cast<std::size_t>(s)];
        const int idCount = GetModuleIds(model, segment, 0, 0, ids);
        for (int i = 0; i < idCount; ++i)
            modules.emplace_back(segment, ids[static_cast<std::size_t>(i)]);
    }
    return modules;
}

// The sender part is limited to eight bytes, which "S12 M105" fills exactly. The own module's name
// comes from the language texts, so its length can vary and the cut applies to it too.
std::string SenderLine(const Sender& s, bool severalSegments)
{
    std::string sender = s.self ? LangText(Text::kOwnModule)
                                : fmt::format("{}M{}", severalSegments ? fmt::format("S{} ", s.segment) : "",
                                              s.module);
    CutUtf8(sender, kSenderBytes);
    if (s.table == 4)
        return fmt::format("{} Betr.", sender);
    // Four keys share one number, running on from table 5 into table 6: keys 0..3 of table 5 give
    // Sw1, and key 5 of table 6 gives (5 + 48 - 40) / 4 = 3, so Sw4.
    if (s.table == 5 || s.table == 6)
        return fmt::format("{} Sw{}", sender, static_cast<char>('1' + (s.key + 8 * s.table - 40) / 4));
    return fmt::format("{} {}{}", sender, static_cast<char>('A' + s.table), static_cast<char>('1' + s.key));
}

// A sender line is left out, though counted, where its field has no room for a whole one.
std::size_t SenderLineRoom(int table)
{
    // Based on the longest sender of eight bytes: 8 + 3 for " A1" makes 11, and 8 + 4 for " Sw1"
    // makes 12.
    return table == 4 ? 15 : table == 5 || table == 6 ? 12 : 11;
}

// The lines in the order the user reads them.
class UsageLines {
public:
    explicit UsageLines(UsageText& usage) : usage_(usage) {}
    void Add(std::string_view line) { WriteUsageLine(count_++, usage_, line); }
    // The room asked for depends on the sender's table, not on the length of this line: "M5 A1"
    // has five bytes but is still left out where fewer than 11 are free.
    void AddIfRoom(std::string_view line, std::size_t needed)
    {
        const UsageLinePlace place = AppendUsageLine(count_++, usage_);
        if (place.room >= needed)
            PutUsageLine(place, line);
    }
    int Count() const { return count_; }

private:
    UsageText& usage_;
    int count_ = 0;
};

std::string WithOnOff(std::string_view head)
{
    return fmt::format("{} ({}, {})", head, LangText(Text::kPressed), LangText(Text::kReleased));
}

// Called after the model lock is released. The own records are copies; only the T-Port mapping is
// fetched from the model here.
void AddPortAndPanelLines(AllModuleData& model, const OwnRecords& own, int segment, int module, int table, int key,
                          UsageLines& lines)
{
    const ModuleIdentity& id = own.identity;
    const std::int32_t firmware = id.GetFirmwareDate();
    // Only older firmware has inputs 1 to 5 on keys B1 to B5. The first threshold value decides
    // for all five.
    if (table == kTableB && firmware < kFirstWithExtendedRegulators && key <= 4 && own.threshold &&
        own.threshold->values[0] != kNoThreshold)
        lines.Add(WithOnOff(fmt::format("{} {}", LangText(Text::kInput), key + 1)));

    if (table == kTableC) {
        if (id.HasLamps() && key < kSumCountMax && own.sums && own.sums->operations[static_cast<std::size_t>(key)] != kNoSum)
            lines.Add(fmt::format("{} {}", LangText(Text::kLogicSum), key + 1));
        // One mask bit covers four keys: 0x4 stands for keys 0..3, 0x8 for keys 4..7.
        if (id.HasPortKeyInputs() && own.port &&
            ((MaskHas(*own.port, 0x4) && key < 4) || (MaskHas(*own.port, 0x8) && key > 3)))
            lines.Add(WithOnOff(fmt::format("{} {}", LangText(Text::kRelay), key + 1)));
        // Before the firmware that moved output status to table D, outputs 1 and 2 sit on keys C7
        // and C8: key 6 gives 6 - 5 = 1.
        if (id.HasOutputStatusCommands() && firmware < kFirstWithOutputStatusOnTableD && own.port &&
            ((MaskHas(*own.port, 0x1) && key == 6) || (MaskHas(*own.port, 0x2) && key == 7)))
            lines.Add(fmt::format("{} {}", LangText(Text::kOutput), key - 5));
    }

    if (table == kTableD && id.GetOutputCount() > 3 && firmware >= kFirstWithOutputStatusOnTableD && own.port) {
        // The output bits are not contiguous, because 0x4 and 0x8 are the relay bits tested above;
        // key 2 therefore tests 0x10 and shows output 3. The test key < 4 must come before the
        // array access.
        constexpr std::array<std::uint8_t, 4> kOutputBits{0x1, 0x2, 0x10, 0x20};
        if (key < 4 && MaskHas(*own.port, kOutputBits[static_cast<std::size_t>(key)]))
            lines.Add(fmt::format("{} {}", LangText(Text::kOutput), key + 1));
    }

    if (!own.port)
        return;
    const PortRecord& port = *own.port;
    TPortMapping mapping;
    if (GetTPortMapping(model, segment, module, mapping)) {
        PanelKeyLayout layout;
        layout.InitForPanelType(port.portType, mapping);
        // A panel without a layout, such as type 232, leaves the index at -1 and gets no line.
        if (layout.selectedIndex >= 0) {
            if (const std::optional<int> position = layout.FindKeyPosition(table, key))
                lines.Add(fmt::format("{} {} {}", GetDeviceCodeName(port.portType), LangText(Text::kPanelKey), *position));
        }
    }
    if (port.extraFlag != 0 && port.extraValues[0] == table && port.extraValues[1] == key && port.portType >= 196 &&
        port.portType <= 198)
        lines.Add(LangText(Text::kExtraKeys));
}

void AddFunctionLines(const OwnRecords& own, int table, int key, UsageLines& lines)
{
    const ModuleIdentity& id = own.identity;
    const std::int32_t firmware = id.GetFirmwareDate();
    if (id.HasTimer() && own.timer && own.timer->enabled && own.timer->keyTable == table && own.timer->key == key)
        lines.Add(fmt::format("{} ({})", LangText(Text::kTimer), LangText(Text::kShort)));

    if (id.HasTransponder()) {
        for (int code : own.transponderCodes)
            lines.Add(fmt::format("{} {} ({})", LangText(Text::kTransponder), code + 1, LangText(Text::kShort)));
    }

    // A room thermostat on the I-Port presses keys of two tables, which ones set by its option.
    if (id.IsSupportedModule() && own.iport && own.iport->mode == kRoomThermostatMode) {
        // Option 0 selects tables A and B, any other value B and C. The second table continues the
        // numbering at 9, so with B and C, key 3 of table C is shown as 3 + 9 = 12.
        const int first = own.iport->options[1] == 0 ? 0 : 1;
        if (table == first || table == first + 1)
            lines.Add(fmt::format("RT {} {}", LangText(Text::kPanelKey), key + (table == first ? 1 : 9)));
    }

    static_assert(offsetof(PPortRecord, sensorKind) == 2 && offsetof(PPortRecord, motorPositioning) == 12);
    // With motor positioning set, only the first four keys of table B count as binary inputs;
    // without it all eight do.
    if (id.HasPPort() && table == kTableB && own.pport && firmware >= kFirstWithBinarySensors && own.pport->sensorPart != 0 &&
        own.pport->sensorKind == 1 && (own.pport->motorPositioning == 0 || key < 4)) {
        const char* sensor = own.pport->motorPositioning != 0 ? "GV4" : "G8F/C";
        lines.Add(WithOnOff(fmt::format("{} {} {}", sensor, LangText(Text::kBinaryInput), key + 1)));
    }

    for (const std::string& line : own.deviceLines)
        lines.Add(line);
}

}  // namespace

int DescribeKeyUsage(AllModuleData& model, int table, int key, UsageText& usage, bool allModules, int segment,
                     int module)
{
    // Cleared before the first return, so a missing module leaves empty texts and not those of an
    // earlier call.
    usage.shortText.clear();
    usage.longText.clear();
    OwnRecords own;
    Described described{segment, module, std::nullopt};
    bool severalSegments = false;
    {
        // The inner scope ends the lock before the searches below take it themselves.
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return 0;
        const ModuleIdentity* identity = m->GetIdentity();
        if (!(m->flags & ModuleFlag::kIdentityDecoded))
            return 0;
        // Must precede ReadOwnRecords, which reads this copy.
        own.identity = *identity;
        if (!own.identity.IsCouplerOrInterface())
            ReadOwnRecords(*m, table, key, own);
        // ReachesModule compares real segment ids, so a 0 from the caller is resolved here.
        described.segment = segment == 0 ? model.OwnSegment() : segment;
        described.settings = own.settings;
        severalSegments = model.CountSegmentsUnlocked() > 1;
    }
    if (own.identity.IsCouplerOrInterface()) {
        WriteUsageLine(0, usage, LangText(Text::kNotUsed));
        return 0;
    }

    UsageLines lines(usage);
    AddPortAndPanelLines(model, own, segment, module, table, key, lines);
    AddFunctionLines(own, table, key, lines);

    // Key commands cannot press keys of higher tables, so the search through the modules is spared
    // for them.
    if (table >= 0 && table <= kLastCommandTable) {
        std::vector<Sender> senders;
        for (const auto& [s, m] : ModulesToSearch(model, allModules, described))
            FindSenders(model, s, m, described, table, key, senders);
        for (const Sender& sender : senders)
            lines.AddIfRoom(SenderLine(sender, severalSegments), SenderLineRoom(sender.table));
    }

    // Sender lines left out for lack of room still count, so this text appears only when no use
    // was found.
    if (lines.Count() == 0)
        WriteUsageLine(0, usage, LangText(Text::kNotUsed));
    return lines.Count();
}

int DescribeKeyUsage(int table, int key, UsageText& usage, bool allModules, int segment, int module)
{
    return DescribeKeyUsage(LiveModel(), table, key, usage, allModules, segment, module);
}
