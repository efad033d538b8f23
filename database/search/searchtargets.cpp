// searchtargets.cpp — the module search over where commands lead: key commands, sums, thresholds, timer, T-Port keys, variable sources.
#include "database/search/searchtargets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/moduletextfacts.h"
#include "database/queries/panelkeylayout.h"
#include "database/search/searchhits.h"
#include "database/search/searchmatch.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtext.h"

namespace {

// Finds the places in a module whose commands or settings lead to a wanted element, or read it.
// SearchCommandTargets runs one TargetSearch method per option bit; those that go through stored
// key commands call FindKeyCommandText, which checks segment and module and leaves the element to
// CommandMatchesCriteria. Sources, links and lamps are compared directly from their records. In
// the criterion, -1 means anything, and in the records a segment or module of 0 means the module's
// own. Other modules and groups are read through unlocked calls, so the model lock must be held
// throughout.
constexpr std::size_t kSearchCommandTextBytes = 300;
// A wanted key value of 0x1F therefore means any key of table 1.
constexpr int kAnyKey = 15;

// Family numbers of CommandMatchesCriteria.
namespace Family {
constexpr int kKeys = 1;
constexpr int kVariables = 2;
constexpr int kRegulators = 3;
constexpr int kThresholds = 4;
constexpr int kOutputs = 5;
constexpr int kRelays = 6;
constexpr int kLamps = 8;
// No command code belongs to this family in FamilyMatches; sums are found by their own number in
// Sums() and through the lamp modes.
constexpr int kSums = 9;
constexpr int kDali = 10;
}  // namespace Family

// Bit `bit` of `mask`; a bit number outside 0..15 names nothing.
bool BitSet(int mask, int bit)
{
    return bit >= 0 && bit < 16 && ((mask >> bit) & 1) != 0;
}

// The key family: value packs table (high nibble) and key (low nibble, 15 any); -1 anything.
struct KeyWanted {
    bool anyTable;
    int table;
    int key;

    bool KeyIn(int p2) const { return key == kAnyKey ? p2 != 0 : BitSet(p2, key); }
    // For commands that carry a key mask in both parameters: with p1 0x01 and p2 0x04 the union is
    // 0x05, so keys 0 and 2 are reached.
    bool KeyIn(int p1, int p2) const { return key == kAnyKey ? (p1 | p2) != 0 : BitSet(p1 | p2, key); }
};

// Tells whether a command acts on the wanted table and key. Codes 7 and 23 name their tables in
// param1, two bits per table, and share one key mask in param2. The other codes are tied to one
// table each and hold the key mask in param2 alone or in both parameters. An empty key mask
// reaches nothing, even when any key is wanted.
bool KeyFamilyMatches(const KeyCommand& command, const KeyWanted& w)
{
    const int p1 = command.param1;
    const int p2 = command.param2;
    const auto tableIs = [&w](int table) { return w.anyTable || w.table == table; };
    switch (command.code) {
    case 7:
        // From 0xFA up, param1 is not read as table fields, so the command reaches no key.
        if (p1 >= 0xFA)
            return false;
        if (w.anyTable)
            return (p1 & 0x3F) != 0 && p2 != 0;
        // Three tables of two bits each: p1 0x04 with p2 0x02 sets the field of table 1 and the
        // bit of key 1, which matches the wanted value 0x11. A table of 3 or more is refused
        // before the shift.
        return w.table < 3 && ((p1 >> (2 * w.table)) & 3) != 0 && w.KeyIn(p2);
    case 23:
        // Unlike code 7, the whole byte counts here, since four tables fill all eight bits.
        if (w.anyTable)
            return p1 != 0 && p2 != 0;
        return w.table < 4 && ((p1 >> (2 * w.table)) & 3) != 0 && w.KeyIn(p2);
    case 8:
    case 9: return tableIs(0) && w.KeyIn(p2);
    case 27: return tableIs(1) && w.KeyIn(p2);
    case 28: return tableIs(2) && w.KeyIn(p2);
    case 29: return tableIs(3) && w.KeyIn(p2);
    case 25: return tableIs(0) && w.KeyIn(p1, p2);
    case 12: return tableIs(1) && w.KeyIn(p1, p2);
    case 13: return tableIs(2) && w.KeyIn(p1, p2);
    case 17: return tableIs(3) && w.KeyIn(p1, p2);
    default: return false;
    }
}

// Compares a command with one family and reads `value` in that family's own terms: packed table
// and key, bit number or index. A code outside the family gives false. With value -1 the mask
// commands still need at least one bit set, because an empty mask acts on nothing.
bool FamilyMatches(int family, const KeyCommand& command, int value, std::int32_t firmware)
{
    const int code = command.code;
    const int p1 = command.param1;
    const int p2 = command.param2;
    const bool any = value == -1;
    switch (family) {
    case Family::kKeys:
        // 0x2F splits into table 2 and key 15, thus any key of table 2.
        return KeyFamilyMatches(command, any ? KeyWanted{true, 0, kAnyKey} : KeyWanted{false, (value >> 4) & 15, value & 15});
    case Family::kVariables:
        // The variable sits in the high nibble, so p1 0x35 means variable 3; on older firmware
        // these two codes do not count as variable commands.
        return (code == 41 || code == 42) && firmware >= kFirstWithNewVariables && (any || value == p1 >> 4);
    case Family::kRegulators:
        return code == 30 && (any || value == ((p1 >> 6) & 1));
    case Family::kThresholds:
        // Bits 4 and 5 hold the register, so p1 0x25 gives 2. A p1 of 255 names no single register
        // and passes only when any value is wanted.
        return (code == 43 || code == 44) && (any || (p1 != 255 && value == ((p1 >> 4) & 3)));
    case Family::kOutputs:
        switch (code) {
        // Passes for every wanted output as long as either parameter is non-zero.
        case 1: return (p1 | p2) != 0;
        // The next four codes are each tied to one output, and their order does not follow the
        // output numbers.
        case 3: return any || value == 2;
        case 4: return any || value == 0;
        case 5: return any || value == 1;
        case 35: return any || value == 3;
        case 10:
        case 11: return any ? (p2 & 0x0F) != 0 : BitSet(p2, value);
        default: return false;
        }
    case Family::kRelays:
        switch (code) {
        case 19:
        case 21: return any ? (p1 | p2) != 0 : BitSet(p1 | p2, value);
        case 20: return any ? p2 != 0 : BitSet(p2, value);
        case 26:
        // Two relays share one bit: values 4 and 5 both test bit 2.
        case 36: return any ? (p1 & 0x0F) != 0 : BitSet(p1, value / 2);
        default: return false;
        }
    case Family::kLamps:
        // The lamp is stored counting from 1 in the low nibble of p2, so value 2 matches a p2 of
        // 0x03.
        if (code == 22)
            return any || ((p1 & 0xF0) == 0 && p2 <= 0x40 && value + 1 == (p2 & 0x0F));
        // Twelve lamps in one mask, the upper four in the low nibble of p1: p1 0x02 with p2 0
        // gives 0x200, which is value 9.
        if (code == 24)
            return any ? ((p1 & 0x0F) | p2) != 0 : BitSet((p1 & 0x0F) << 8 | p2, value);
        return false;
    case Family::kDali:
        // The value is not compared for this family.
        return code == 33 || code == 34;
    default:
        return false;
    }
}

// Tried when no element type is given. A wanted value is then read in each family's own terms, so
// value 1 can match regulator 1 as well as output 1. Family kDali is not among them and is matched
// only when asked for by number.
constexpr int kFamiliesTriedForAny[] = {Family::kKeys,    Family::kVariables, Family::kRegulators, Family::kThresholds,
                                        Family::kOutputs, Family::kRelays,    Family::kLamps};

std::string TargetKeyText(int table, int key)
{
    // Table 2 and key 4 read as "C5" after the panel key word.
    return fmt::format("{} {}{}", LangText(Text::kPanelKey), static_cast<char>('A' + table), key + 1);
}

// One search over one module. The methods share only the module and the criterion, both held by
// reference, so the object must not outlive them. Each method walks one kind of record and reports
// through Hit, whose first argument becomes the view kind byte of the hit value.
class TargetSearch {
public:
    TargetSearch(ModuleData& module, const SearchCriteria& criteria) : m_(module), c_(criteria) {}

    void Hit(int viewKind, int subIndex, const std::string& text)
    {
        AddSearchHit(m_, c_.resultPage,
                        SearchHitValue(static_cast<int>(m_.segment), static_cast<int>(m_.moduleId), viewKind, subIndex),
                        text);
    }
    bool Has(std::uint32_t flag) const { return (c_.flags & flag) != 0; }
    bool AnyOrOwn(int wanted, int own) const { return wanted == -1 || wanted == own; }
    std::int32_t Firmware() { return m_.GetIdentity()->firmwareDate; }

    void Keys();
    void Regulators();
    void Thresholds();
    void Sums();
    void Transponder();
    void Timer();
    void TPortKeys();

private:
    ModuleData& m_;
    const SearchCriteria& c_;
};

// The index is also the bit number in FindKeyCommandText's slot mask: 1 << 1 asks for the long
// press alone.
constexpr int kSlotTexts[] = {Text::kShort, Text::kPressed, Text::kReleased};   // short, long, release

void TargetSearch::Keys()
{
    const int own = static_cast<int>(m_.segment);
    const int id = static_cast<int>(m_.moduleId);
    for (int table = 0; table <= 8; ++table) {
        // Tables 5 and 6 belong to the threshold rows and are searched in Thresholds().
        if (table >= 4 && table <= 6)
            continue;
        for (int key = 0; key < kKeysPerTable; ++key) {
            // True when keys are wanted in general or exactly this one: value 18 is table 1, key
            // 2.
            const bool thisKey = c_.elementType == -1 ||
                                 (c_.elementType == Family::kKeys && (c_.value == -1 || c_.value == 16 * table + key));
            // The device uses concern the key itself, so they count only when this module is the
            // wanted target.
            if (thisKey && AnyOrOwn(c_.targetSegment, own) && AnyOrOwn(c_.targetModule, id)) {
                for (const auto& device : m_.devices) {
                    if (!device)
                        continue;
                    std::vector<std::string> lines;
                    device->DescribeUsage(table, key, GetPeripheryName(device->type, 0), &lines);
                    std::string usage;
                    for (const std::string& line : lines)
                        usage += (usage.empty() ? "" : ", ") + line;
                    // Cut so that usage and terminating zero would fit the same size as a decoded
                    // command text.
                    if (usage.size() >= kSearchCommandTextBytes)
                        usage.resize(kSearchCommandTextBytes - 1);
                    if (!usage.empty())
                        Hit(3, 16 * table + key, fmt::format("{}\t{}", TargetKeyText(table, key), usage));
                }
            }
            for (int slot = 0; slot < 3; ++slot) {
                // One slot at a time, so each kind of press gets a hit line of its own.
                const std::string text = FindKeyCommandText(m_, table, key, 1 << slot, c_);
                if (!text.empty())
                    Hit(3, 16 * table + key,
                        fmt::format("{} {}\t{}", TargetKeyText(table, key), LangText(kSlotTexts[slot]), text));
            }
        }
    }
}

// A regulator is found by its number or by the output (actuator 1-4) or relay (8-15) it drives;
// a target module is only compared when the regulator does not drive a group.
void TargetSearch::Regulators()
{
    RegulatorRecord record;
    if (!m_.GetRegulators(record))
        return;
    const bool any = c_.elementType == -1;
    for (int r = 0; r < kRegulatorCount; ++r) {
        const RegulatorBlock& block = record.regulators[static_cast<std::size_t>(r)];
        // A regulator with this value is left out of the search.
        if (block.value == 0xFFFF)
            continue;
        const int targetSegment = block.byte18 == 0 ? static_cast<int>(m_.segment) : block.byte18;
        const int targetModule = block.byte20 == 0 ? static_cast<int>(m_.moduleId) : block.byte20;
        // A regulator that drives a group is dropped as soon as a target module is named, even if
        // that module belongs to the group.
        if (!AnyOrOwn(c_.targetSegment, targetSegment) ||
            (c_.targetModule != -1 && (block.flag21 || targetModule != c_.targetModule)))
            continue;
        std::string text = fmt::format("{} {}", LangText(Text::kRegulator), r + 1);
        // The three tests below are alternatives: with any type and value 1, the regulator counts
        // as number 2, through output 2 or through relay 2.
        bool counts = (any || c_.elementType == Family::kRegulators) && (c_.value == -1 || c_.value == r);
        const int e = block.nibble22;
        // The criterion counts from 0 and the record from 1, so value 2 looks for 3. Relays start
        // at 8: value 2 looks for 10, which is shown as relay 3.
        if ((any || c_.elementType == Family::kOutputs) && e >= 1 && e <= 4 && (c_.value == -1 || e == c_.value + 1)) {
            text += fmt::format(" {} {}", LangText(Text::kOutput), e);
            counts = true;
        } else if ((any || c_.elementType == Family::kRelays) && e >= 8 && e <= 15 &&
                   (c_.value == -1 || e == c_.value + 8)) {
            text += fmt::format(" {} {}", LangText(Text::kRelay), e - 7);
            counts = true;
        }
        if (counts)
            Hit(6, 0, text);
    }
}

// Threshold rows send through keys of tables 5 and 6: register b, row r is key 40 + 4b + r
// counted over the tables' eight keys each.
void TargetSearch::Thresholds()
{
    ThresholdRegisterRecord first{};
    if (!m_.GetThresholdRegister(0, first))
        return;
    // The layout of register 0 decides for the whole module: non-zero means one register with five
    // rows, zero means four registers with four rows.
    const bool single = first.layout != 0;
    const int registers = single ? 1 : 4;
    const int rows = single ? 5 : 4;
    for (int b = 0; b < registers; ++b) {
        if (c_.value != -1 && c_.value != b)
            continue;
        for (int row = 0; row < rows; ++row) {
            // Register 2, row 1 gives 40 + 8 + 1 = 49, which is table 6, key 1.
            const int slot = 40 + 4 * b + row;
            // Only the second and third command slots are searched for a threshold; the first is
            // not looked at.
            for (int mask : {0x2, 0x4}) {
                const std::string text = FindKeyCommandText(m_, slot / 8, slot % 8, mask, c_);
                if (!text.empty())
                    Hit(7, b, fmt::format("{} {}.{}\t{}", LangText(Text::kInput), b + 1, row + 1, text));
            }
        }
    }
}

void TargetSearch::Sums()
{
    const std::uint8_t type = m_.GetIdentity()->hardwareType;
    // These hardware types, and firmware older than kFirstWithLamps, are not searched for sums.
    if (type == 4 || type == 6 || type == 9 || type == 10 || Firmware() < kFirstWithLamps)
        return;
    SumsRecord sums;
    if (!m_.GetSums(sums))
        return;
    const int count = Firmware() >= kFirstWithSixSums ? 6 : 4;
    for (int c = 0; c < count; ++c) {
        // Operation 15 marks a sum that is passed over.
        if (sums.operations[static_cast<std::size_t>(c)] == 15)
            continue;
        // The sum itself is the wanted element here, so the text column after the tab stays empty.
        if ((c_.elementType == -1 || c_.elementType == Family::kSums) && (c_.value == -1 || c_.value == c))
            Hit(15, 0, fmt::format("{} {}\t", LangText(Text::kLogicSum), c + 1));
        // A sum's commands are read from table 2 under the sum's own index, so the third sum uses
        // key 2. Keys() walks the same table, and one command can therefore give a hit in both
        // views when both options are set.
        if (c_.elementType == -1 || (c_.elementType == Family::kKeys && c_.value == -1)) {
            for (int mask : {0x1, 0x2, 0x4}) {
                const std::string text = FindKeyCommandText(m_, 2, c, mask, c_);
                if (!text.empty())
                    Hit(15, 0, fmt::format("{} {}\t{}", LangText(Text::kLogicSum), c + 1, text));
            }
        }
    }
}

void TargetSearch::Transponder()
{
    for (int code = 0; code < 16; ++code) {
        TransponderCode record;
        if (!m_.GetTransponderCode(code, record) || !record.used)
            continue;
        // The code's kind and number serve as table and key. All three slots are asked at once, so
        // a transponder code gives at most one hit.
        const std::string text = FindKeyCommandText(m_, record.kind, record.number, 0x7, c_);
        if (!text.empty())
            Hit(17, 0, fmt::format("{}\t{}", LangText(Text::kTransponder), text));
    }
}

void TargetSearch::Timer()
{
    const ModuleItem& item = m_.items[39];
    const int b = item.data[2];
    // In C++ -1 % 2 is -1 and not 0, so a search for any element type gets past this test.
    if (!item.IsKnown() || b == 255 || (c_.elementType % 2) == 0)
        return;
    // Bits 4 and 5 are the table and the lowest three bits the key: 0x25 reads as "C6".
    Hit(18, 0, fmt::format("{}\t{}", LangText(Text::kTimer), TargetKeyText((b >> 4) & 3, b & 7)));
}

void TargetSearch::TPortKeys()
{
    const int own = static_cast<int>(m_.segment);
    const int id = static_cast<int>(m_.moduleId);
    // The panel keys are this module's own, so both the target and the filter must admit it.
    if (!AnyOrOwn(c_.targetSegment, own) || !AnyOrOwn(c_.filterSegment, own) || !AnyOrOwn(c_.targetModule, id) ||
        !AnyOrOwn(c_.filterModule, id))
        return;
    const ModuleItem& item = m_.items[2];
    const int type = item.data[1];
    // Without a known panel type there is no layout to look the keys up in.
    if (!item.IsKnown() || type == 255)
        return;
    // The mapping as the model hands it out; a module without the mapping items has none.
    TPortMapping mapping;
    if (m_.GetIdentity()->HasItems17To21()) {
        for (int i = 0; i < 5; ++i) {
            const ModuleItem& part = m_.items[static_cast<std::size_t>(Item::kTPortFirst + i)];
            // Each of the five items holds 12 mapping bytes after two leading ones; part 3 fills
            // bytes 36 to 47. The bytes of an unknown part stay as the mapping was created.
            if (part.IsKnown())
                std::copy_n(part.data.begin() + 2, 12, mapping.mapping.begin() + 12 * i);
        }
    }
    PanelKeyLayout layout;
    layout.InitForPanelType(type, mapping);
    for (int table = 0; table < 4; ++table) {
        for (int key = 0; key < kKeysPerTable; ++key) {
            // The search runs from key to panel position, and a key the panel does not offer has
            // none.
            const std::optional<int> position = layout.FindKeyPosition(table, key);
            if (!position)
                continue;
            // With value 0x1F each key of table 1 counts, because the low nibble 15 stands for any
            // key.
            const bool wanted = c_.value == -1 || (((c_.value >> 4) == table) &&
                                                   ((c_.value & 15) == key || (c_.value & 15) == kAnyKey));
            if (wanted)
                Hit(9, 0,
                    fmt::format("{} {} {}\t{} {}{}", GetDeviceCodeName(type), LangText(Text::kPanelKey), *position, LangText(Text::kPanelKey),
                                static_cast<char>('A' + table), key + 1));
        }
    }
}

}  // namespace

// Judges the command by itself; segment and module must have been checked by the caller. A given
// element type is tried alone, otherwise one match among the listed families is enough. The
// firmware passed on is that of the module holding the command, not of its target.
bool CommandMatchesCriteria(ModuleData& module, const KeyCommand& command, const SearchCriteria& criteria)
{
    const std::int32_t firmware = module.GetIdentity()->firmwareDate;
    if (criteria.elementType != -1)
        return FamilyMatches(criteria.elementType, command, criteria.value, firmware);
    return std::ranges::any_of(kFamiliesTriedForAny,
                               [&](int family) { return FamilyMatches(family, command, criteria.value, firmware); });
}

// Returns the decoded text of a command under this key that reaches the wanted target, or an empty
// string. Both actions of the key are tried, each with its own target, and within an action the
// lowest slot admitted by the mask wins. When both actions match, the text of the second one is
// returned.
std::string FindKeyCommandText(ModuleData& module, int table, int key, int slotMask, const SearchCriteria& criteria)
{
    std::string out;
    const int own = static_cast<int>(module.segment);
    for (int action = 0; action < 2; ++action) {
        KeyEntry entry;
        if (!module.GetKeyCommand(table, key, action, entry) || !entry.valid)
            continue;
        // A stored 0 means the sending module's own segment, and likewise its own module, so both
        // are resolved before they are compared.
        const int entrySegment = entry.targetSegment == 0 ? own : entry.targetSegment;
        const int entryTarget = entry.target == 0 ? static_cast<int>(module.moduleId) : entry.target;
        if (criteria.targetSegment != -1 && criteria.targetSegment != entrySegment)
            continue;
        bool reaches = criteria.targetModule == -1;
        if (!reaches && !entry.groupFlag)
            reaches = entryTarget == criteria.targetModule;
        // Group members are looked up only when the criterion also names a segment and the module
        // has a model; otherwise a group command does not count as reaching a given module.
        if (!reaches && entry.groupFlag && criteria.targetSegment != -1 && module.owner) {
            const std::vector<int> members = GetGroupMembersUnlocked(*module.owner, entrySegment, entry.target);
            reaches = std::ranges::find(members, criteria.targetModule) != members.end();
        }
        if (!reaches)
            continue;
        // A group has no single target module, so its commands are decoded without one.
        ModuleData* target = entry.groupFlag || !module.owner ? nullptr : module.owner->GetModuleUnlocked(entrySegment, entryTarget);
        for (int c = 0; c < 3; ++c) {
            if (!(slotMask & (1 << c)) || !CommandMatchesCriteria(module, entry.commands[static_cast<std::size_t>(c)], criteria))
                continue;
            const KeyCommand& command = entry.commands[static_cast<std::size_t>(c)];
            const std::array<std::uint8_t, 3> record{command.code, command.param1, command.param2};
            std::array<char, kSearchCommandTextBytes> text{};
            DecodeCommandRecordText(text.data(), text.size(), record, entry.groupFlag != 0,
                                    GetDecodeContextByModule(&module, target), false);
            // Group commands show their group number in front, such as "(G12)".
            out = entry.groupFlag ? fmt::format("(G{}) {}", entry.target, text.data()) : std::string(text.data());
            break;
        }
    }
    return out;
}

// Each option bit adds one kind of place to search. The order of the calls is the order in which
// the hits appear on the result page.
void SearchCommandTargets(ModuleData& module, const SearchCriteria& criteria)
{
    TargetSearch search(module, criteria);
    if (search.Has(SearchFlag::kKeys))
        search.Keys();
    if (search.Has(SearchFlag::kRegulators))
        search.Regulators();
    if (search.Has(SearchFlag::kThresholds))
        search.Thresholds();
    if (search.Has(SearchFlag::kSums))
        search.Sums();
    if (search.Has(SearchFlag::kTransponder))
        search.Transponder();
    if (search.Has(SearchFlag::kTimer))
        search.Timer();
    if (search.Has(SearchFlag::kTPortKeys))
        search.TPortKeys();
}

// Finds the variable fed by the wanted source and then, if the options ask for it, the regulators
// and thresholds of this module that refer to that variable. Without such a variable nothing else
// is searched.
void SearchVariableSource(ModuleData& module, const SearchCriteria& criteria)
{
    if (!(criteria.flags & SearchFlag::kVariables))
        return;
    VariablesRecord variables;
    // Filled beforehand so that entries GetVariables leaves untouched hold 255 rather than an
    // arbitrary source.
    variables.item6.fill(0xFF);
    if (module.GetVariables(variables) == 0)
        return;
    // Only the first variable with this source is followed.
    const auto found = std::ranges::find(variables.item6, criteria.value);
    if (found == variables.item6.end())
        return;
    const int index = static_cast<int>(found - variables.item6.begin());
    TargetSearch search(module, criteria);
    search.Hit(4, 0, fmt::format("{} V{}", LangText(Text::kVariable_2355), index + 1));
    RegulatorRecord regulators;
    if (search.Has(SearchFlag::kRegulators) && module.GetRegulators(regulators)) {
        std::string text;
        for (int r = 0; r < kRegulatorCount; ++r) {
            const RegulatorBlock& block = regulators.regulators[static_cast<std::size_t>(r)];
            // Matching regulators share one line: the word comes first and once, then for example
            // "R1 R2".
            if (block.byte8 == index)
                text += (text.empty() ? LangText(Text::kRegulator) : "") + fmt::format(" R{}", r + 1);
        }
        if (!text.empty())
            search.Hit(6, 0, text);
    }
    if (search.Has(SearchFlag::kThresholds)) {
        for (int j = 0; j < 4; ++j) {
            ThresholdRegisterRecord reg{};
            // A register that cannot be read, or has the other layout, ends the loop, so the
            // registers after it are not asked.
            if (!module.GetThresholdRegister(j, reg) || reg.layout != 0)
                break;
            if (reg.mode == index)
                search.Hit(7, j, FormatLangText(Text::kThreshold, j + 1));
        }
    }
}

namespace {

// Lamp modes by the element they show: first mode, last mode, family, value of the first mode,
// and how the element reads.
struct LampModeRange {
    int first;
    int last;
    int family;
    int firstValue;
    int textNo;
    int firstNumber;
};
// Adding the offset within a range to both start numbers gives value and label: mode 50 is offset
// 2 in 48 to 55, hence relay value 2, shown as 3. The output modes do not follow one another, so
// each has its own row. The plain 7 is the binary input family, which has no constant in Family.
constexpr LampModeRange kLampModes[] = {
    {16, 16, Family::kOutputs, 0, Text::kOutput, 1},    {32, 32, Family::kOutputs, 1, Text::kOutput, 2},
    {112, 112, Family::kOutputs, 2, Text::kOutput, 3},  {128, 128, Family::kOutputs, 3, Text::kOutput, 4},
    {48, 55, Family::kRelays, 0, Text::kMode, 1},     {64, 71, 7, 0, Text::kBinaryInput, 1},
    {80, 85, Family::kSums, 0, Text::kLogicSum, 1},
};

// A link reads a variable of another module: the variables record holds the three links as
// (variable index, segment, module) from byte 42 on; a link counts through the first variable that
// takes it as its source (codes 16-18).
void SearchVariableLinks(ModuleData& module, const SearchCriteria& criteria, TargetSearch& search)
{
    constexpr int kLinksFromRecordByte = 42;
    constexpr int kFirstLinkSource = 16;
    constexpr int kPartsWithLinks = 4;
    VariablesRecord record{};
    // The links can be read only if GetVariables returns at least four parts.
    if (module.GetVariables(record) < kPartsWithLinks)
        return;
    // The links are reached by byte offset, so a change to the fields of VariablesRecord would
    // move them away from byte 42.
    const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(VariablesRecord)>>(record);
    for (int link = 0; link < 3; ++link) {
        // Three bytes per link: link 1 takes bytes 45 to 47.
        const std::uint8_t* reference = bytes.data() + kLinksFromRecordByte + 3 * link;
        if (reference[0] == 255)
            continue;
        const int linkSegment = reference[1] == 0 ? static_cast<int>(module.segment) : reference[1];
        const int linkModule = reference[2] == 0 ? static_cast<int>(module.moduleId) : reference[2];
        // The wanted value is the index of the variable in the other module, not of the one that
        // reads it here.
        if (!search.AnyOrOwn(criteria.targetSegment, linkSegment) ||
            !search.AnyOrOwn(criteria.targetModule, linkModule) || !search.AnyOrOwn(criteria.value, reference[0]))
            continue;
        // Link 2 is source 18; a link that no variable takes as its source gives no hit.
        const auto user = std::ranges::find(record.item6, kFirstLinkSource + link);
        if (user != record.item6.end())
            search.Hit(4, 0, fmt::format("{} V{}", LangText(Text::kVariable_2355), user - record.item6.begin() + 1));
    }
}

}  // namespace

// Variables that read another module's variable, and lamps that show the state of an element of
// this or another module.
void SearchStateReferences(ModuleData& module, const SearchCriteria& criteria)
{
    TargetSearch search(module, criteria);
    if ((criteria.flags & SearchFlag::kVariables) && (criteria.elementType == -1 || criteria.elementType == 2))
        SearchVariableLinks(module, criteria, search);
    // A search for variables ends here, since no lamp mode in the table shows one.
    if (!(criteria.flags & SearchFlag::kLamps) || criteria.elementType == 2)
        return;
    const int own = static_cast<int>(module.segment);
    for (int lamp = 0; lamp < 12; ++lamp) {
        LampRecord record;
        if (!module.GetLamp(lamp, record) || record.mode == 255)
            continue;
        // The first two command bytes hold the segment and module whose state the lamp shows.
        const int lampSegment = record.command[0] == 0 ? own : record.command[0];
        const int lampModule = record.command[1] == 0 ? static_cast<int>(module.moduleId) : record.command[1];
        if (!search.AnyOrOwn(criteria.targetSegment, lampSegment) || !search.AnyOrOwn(criteria.targetModule, lampModule))
            continue;
        // The ranges do not overlap, so a lamp gives at most one hit, and a mode outside them
        // gives none.
        for (const LampModeRange& range : kLampModes) {
            if (record.mode < range.first || record.mode > range.last)
                continue;
            // Mode 83 lies 3 above 80, so it matches value 3 and reads as logic sum 4.
            const int offset = record.mode - range.first;
            if ((criteria.elementType == -1 || criteria.elementType == range.family) &&
                (criteria.value == -1 || criteria.value == range.firstValue + offset))
                search.Hit(14, 0,
                           fmt::format("{}: {} {}", LangText(Text::kLED), LangText(range.textNo), range.firstNumber + offset));
        }
    }
}
