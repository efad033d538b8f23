// modulesearch.cpp — the module search over one module and over unprogrammed components: texts, keys, identities, devices.
#include "database/search/modulesearch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/commentstore.h"
#include "database/search/searchhits.h"
#include "database/search/searchmatch.h"
#include "database/search/searchtargets.h"
#include "telegramtexts/identitytext.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Tests one module or one unprogrammed component against a search criterion and adds a hit to the
// result page for what matches. SearchModule builds a ModuleSearch, which prepares the text
// pattern once, and picks one of its methods by the criterion's kind, or hands target, reference
// and variable searches to other functions. Kinds that rest on texts, stamps or identity run for
// all hardware types, the rest only after couplers and interfaces are turned away. Each hit
// carries a value packed from segment, module, view kind and sub-index. Comment searches first
// translate a store id into the element it belongs to. SearchUnprogComponent knows only serial,
// firmware and hardware type.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Table and key count from 0: table 3, key 7 reads "D8" after the word for key.
std::string KeyText(int table, int key)
{
    return fmt::format("{} {}{}", LangText(Text::kPanelKey), static_cast<char>('A' + table), key + 1);
}

// The element a comment-store entry belongs to, for the areas the criterion selects.
struct CommentElement {
    // The area bit the criterion must contain for this element to give a hit.
    std::uint32_t flag;
    std::string text;
    int viewKind;
    // The place inside the view: key + 16 * table for keys, the slot for thresholds, the scene for
    // light scenes, otherwise 0.
    int subIndex;
};

// Key comments: table o, position m in the table's 25 ids (0 the key table itself).
CommentElement KeyCommentElement(int table, int m)
{
    if (m == 0)
        return {SearchFlag::kKeys, "", 3, 16 * table};
    // Positions 1 to 24 are three for each of eight keys. Position 5 gives key 1 and suffix ".1",
    // so in table 0 the text ends in "A2.1".
    const int key = (m - 1) / 3;
    static constexpr const char* kActionSuffix[] = {"", ".1", ".2"};
    return {SearchFlag::kKeys, KeyText(table, key) + kActionSuffix[(m - 1) % 3], 3, key + 16 * table};
}

// Key entry comments of ids 250 and 252: six per key, the third of each three without a text.
CommentElement KeyEntryCommentElement(int v, bool secondForm)
{
    // A table takes 48 entries, eight keys of six. v = 56 gives table 1, d = 7, key 1 and n = 1:
    // "B2.2" in the first form, "B2.1" in the second.
    const int d = (v - 1) % 48;
    const int key = d / 6;
    const int table = (v - 1) / 48;
    // Folds the six entries of a key into two runs of three, so entries 4 to 6 get the same
    // suffixes as 1 to 3.
    const int n = (d % 6) % 3;
    // The entry without a text is the last of three in the first form and the first of three in
    // the second. It still leads to its key, only with an empty element text.
    const char* suffix = secondForm ? (n == 1 ? ".1" : n == 2 ? ".2" : nullptr) : (n == 0 ? ".1" : n == 1 ? ".2" : nullptr);
    return {SearchFlag::kKeys, suffix ? KeyText(table, key) + suffix : "", 3, key + 16 * table};
}

std::string Numbered(int textNo, int n) { return fmt::format("{} {}", LangText(textNo), n); }

// h is the entry's id. For ids 250 to 252 the second byte v selects the element, for the others it
// is ignored. Ids outside the ranges give nullopt, and ElementComments drops such entries.
std::optional<CommentElement> CommentElementOf(int h, int v)
{
    if (h >= 1 && h <= 4)
        return CommentElement{SearchFlag::kOutputs, Numbered(Text::kOutput, h), 8, 0};
    if (h >= 6 && h <= 17)
        return CommentElement{SearchFlag::kVariables, Numbered(Text::kVariable_2355, h - 5), 4, 0};
    if (h >= 18 && h <= 25)
        return CommentElement{SearchFlag::kPPort, Numbered(Text::kRelay, h - 17), 10, 0};
    if (h >= 26 && h <= 33)
        return CommentElement{SearchFlag::kBinarySensors, Numbered(Text::kBinaryInput, h - 25), 11, 0};
    if (h >= 34 && h <= 37)
        return CommentElement{SearchFlag::kThresholds, FormatLangText(Text::kThresholdNamedTitle, h - 33), 7, h - 34};
    // Four ids for each of four inputs: 43 is 5 past the start, so it reads "2.2" and opens slot
    // 1.
    if (h >= 38 && h <= 53)
        return CommentElement{SearchFlag::kThresholds,
                              fmt::format("{}.{}", Numbered(Text::kInput, (h - 38) / 4 + 1), (h - 38) % 4 + 1), 7, (h - 38) / 4};
    // These two ids are sums 5 and 6; sums 1 to 4 have the ids 96 to 99 further down.
    if (h == 63 || h == 64)
        return CommentElement{SearchFlag::kSums, Numbered(Text::kLogicSum, h - 58), 15, 0};
    if (h == 65 || h == 66)
        return CommentElement{SearchFlag::kRegulators, FormatLangText(Text::kSetpoint_546, h - 64), 6, 0};
    if (h >= 67 && h <= 82)
        return CommentElement{SearchFlag::kTransponder, Numbered(Text::kTransponder, h - 66), 17, 0};
    if (h >= 84 && h <= 95)
        return CommentElement{SearchFlag::kLamps, Numbered(Text::kLED, h - 83), 14, 0};
    if (h >= 96 && h <= 99)
        return CommentElement{SearchFlag::kSums, Numbered(Text::kLogicSum, h - 95), 15, 0};
    // 25 ids a table: 130 is table 1, position 5, which KeyCommentElement turns into "B2.1".
    if (h >= 100 && h <= 199)
        return KeyCommentElement((h - 100) / 25, (h - 100) % 25);
    // Continues the same layout of 25 for tables 7 to 9: v = 26 is position 0 of table 7, v = 100
    // position 24 of table 9.
    if (h == 251 && v >= 26 && v <= 100)
        return KeyCommentElement((v - 1) / 25 + 6, (v - 1) % 25);
    // Eleven values for each of ten scenes: v = 113 gives 12 / 11 = 1, which is scene 2 with
    // sub-index 1.
    if (h == 251 && v >= 101 && v <= 210)
        return CommentElement{SearchFlag::kLightScenes, Numbered(Text::kLightScene, (v - 101) / 11 + 1), 16, (v - 101) / 11};
    // v counts from 1 and the helper subtracts one, so 0 belongs to no key.
    if (h == 250 && v >= 1)
        return KeyEntryCommentElement(v, false);
    if (h == 252 && v >= 1)
        return KeyEntryCommentElement(v, true);
    return std::nullopt;
}

// Holds references to the module, its identity and the criteria, so it must not outlive them; only
// the prepared pattern is its own. SearchModule keeps it for a single call.
class ModuleSearch {
public:
    ModuleSearch(ModuleData& module, const SearchCriteria& criteria)
        : module_(module), c_(criteria), identity_(*module.GetIdentity()), pattern_(PrepareSearchPattern(criteria))
    {
    }

    void Hit(int viewKind, int subIndex, const std::string& text)
    {
        AddSearchHit(module_, c_.resultPage,
                             SearchHitValue(static_cast<int>(module_.segment), static_cast<int>(module_.moduleId),
                                            viewKind, subIndex),
                             text);
    }
    // True when at least one bit of the mask is set, so a mask of several areas passes with one of
    // them selected.
    bool Has(std::uint32_t flag) const { return (c_.flags & flag) != 0; }
    int ModuleClass() const { return identity_.GetModuleClass(); }

    void Texts();
    void ElementComments();
    void Keys();
    void Groups();
    void ChangeStamp();
    void Serial();
    void Firmware();
    void HardwareType();
    void StepMode();
    void IPortDevices();
    void TPortDevice();
    void Dali();
    void StatusReceivers();
    void MissingTargets();

private:
    ModuleData& module_;
    const SearchCriteria& c_;
    const ModuleIdentity& identity_;
    const std::string pattern_;
};

void ModuleSearch::Texts()
{
    std::string text;
    if (Has(SearchFlag::kModuleComment) && module_.GetComment(text) && MatchSearchText(c_.flags, pattern_, text))
        Hit(ModuleClass(), 0, Quoted(text));
    // Couplers and interfaces have a name flag of their own and leave here, before element
    // comments and transponder codes are looked at.
    if (IsCouplerOrInterfaceType(identity_.hardwareType)) {
        if (Has(SearchFlag::kCouplerNames) && module_.GetName(text) && MatchSearchText(c_.flags, pattern_, text))
            Hit(2, 0, Quoted(text));
        return;
    }
    if (Has(SearchFlag::kRegularNames) && module_.GetName(text) && MatchSearchText(c_.flags, pattern_, text))
        Hit(ModuleClass(), 0, Quoted(text));
    // Only decides whether the comment store is read at all; the area of each entry is checked in
    // ElementComments.
    if (Has(SearchFlag::kElementAreas))
        ElementComments();
    if (identity_.firmwareDate >= kFirstWithTransponder && Has(SearchFlag::kTransponder)) {
        for (int code = 0; code < 16; ++code) {
            TransponderCode record;
            if (!module_.GetTransponderCode(code, record))
                continue;
            // The text may fill its array without a terminating zero, so the length is bounded by
            // the array size.
            const std::string codeText(record.text.data(), strnlen(record.text.data(), record.text.size()));
            if (MatchSearchText(c_.flags, pattern_, codeText))
                Hit(17, 0, fmt::format("{} {}\t{}", LangText(Text::kTransponder), code + 1, codeText));
        }
    }
}

// Comments are compared in the code page, where the pattern is; matching their UTF-8 form
// would never find a pattern with an umlaut.
void ModuleSearch::ElementComments()
{
    std::array<std::uint8_t, kCommentStoreSize> store{};
    int length = 0;
    if (!module_.ReadCommentStore(store, length))
        return;
    VisitCommentEntries(std::span<const std::uint8_t>(store.data(), static_cast<std::size_t>(length)),
                        [this](std::uint8_t id, std::uint8_t second, std::string_view raw) {
                            const std::string text = Utf8UmlautsToLatin1(raw);
                            if (!MatchCodePageText(c_.flags, pattern_, text))
                                return;
                            // Matching the text is not enough: the entry must also map to an
                            // element, and that element's area must be selected.
                            const std::optional<CommentElement> element = CommentElementOf(id, second);
                            if (!element || !Has(element->flag))
                                return;
                            // The comparison ran in the code page, but the hit text is put
                            // together in UTF-8 like the other texts.
                            std::string utf8 = CodePageToUtf8(text);
                            Hit(element->viewKind, element->subIndex, fmt::format("{}\t\"{}\"", element->text, utf8));
                        });
}

void ModuleSearch::Keys()
{
    for (int table = 0; table <= 8; ++table) {
        // With keyTable -1 tables 4 to 6 are left out; they are searched only when the criterion
        // names one of them.
        if (c_.keyTable == -1 ? (table >= 4 && table <= 6) : table != c_.keyTable)
            continue;
        for (int key = 0; key < kKeysPerTable; ++key) {
            // A value of -1 stands for every key of the table, otherwise it is the key counted
            // from 0.
            if (c_.value != -1 && key != c_.value)
                continue;
            KeyEntry entry;
            // Looks only at the entry with index 0: a key whose entry there is not valid gives no
            // hit.
            if (module_.GetKeyCommand(table, key, 0, entry) && entry.valid)
                Hit(3, 16 * table + key, KeyText(table, key));
        }
    }
}

void ModuleSearch::Groups()
{
    // Group numbers are compared without a segment, so the criterion's segment is held against the
    // module's own. Both -1 and 255 mean any.
    const bool anySegment = c_.targetSegment == -1 || c_.targetSegment == 255 ||
                            c_.targetSegment == static_cast<int>(module_.segment);
    if (!anySegment)
        return;
    const bool anyGroup = c_.targetModule == -1 || c_.targetModule == 255;
    SettingsRecord settings;
    if (!module_.GetSettingsRecord(settings))
        return;
    // The count comes from the stored record and is capped, so the loop never goes beyond
    // kSettingsGroupMax. With a count of 0 there is no hit, even when any group will do.
    const int count = std::min<int>(settings.groupCount, kSettingsGroupMax);
    for (int i = 0; i < count; ++i) {
        if (anyGroup || settings.groups[static_cast<std::size_t>(i)] == c_.targetModule) {
            Hit(19, 0, LangText(Text::kSettings));
            return;   // one hit per module
        }
    }
}

void ModuleSearch::ChangeStamp()
{
    std::string user;
    std::uint32_t time = 0;
    // A stamp without a user, or with a time of 0 or all bits set, counts as no stamp.
    if (!module_.GetChangeStamp(ModuleData::StampKind::Last, user, time) || user.empty() || time == 0 ||
        time == 0xFFFFFFFFu)
        return;
    // Time and user are separate filters, each skipped when its field is unset. When both are set
    // both must pass; with neither, every module that has a stamp is a hit.
    if (c_.time > 0 && !PassesComparison(c_.flags, time, c_.time))
        return;
    if (c_.text[0] != '\0' && !MatchSearchText(c_.flags, pattern_, user))
        return;
    std::string stamp;
    module_.FormatChangeStamp(ModuleData::StampKind::Last, false, stamp);
    Hit(ModuleClass(), 0, Quoted(stamp));
}

// Ten hex digits without separators, the form MatchSerialText is given for modules and components
// alike. The span must hold at least five bytes.
std::string SerialText(std::span<const std::uint8_t> serial)
{
    return fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X}", serial[0], serial[1], serial[2], serial[3], serial[4]);
}

void ModuleSearch::Serial()
{
    if (MatchSerialText(c_, SerialText(identity_.serial)))
        Hit(ModuleClass(), 0, fmt::format("{}\t{}", LangText(Text::kModule_1938), FormatSerialNumber(identity_.serial)));
}

void ModuleSearch::Firmware()
{
    if (MatchFirmwareDate(c_, identity_.firmwareDate))
        Hit(ModuleClass(), 0, Quoted(FormatFirmwareDate(identity_.firmwareDate)));
}

void ModuleSearch::HardwareType()
{
    // Compares the effective type, the same value the firmware census counts by, not the raw
    // hardwareType.
    if (identity_.GetEffectiveHardwareType() == c_.value)
        Hit(ModuleClass(), 0, LangText(Text::kModule_1938));
}

void ModuleSearch::StepMode()
{
    std::uint32_t word = 0;
    if (!module_.GetConfigWord(word))
        return;
    // Value 0 finds modules with the bit set, 1 those with it clear, and 2 those whose firmware is
    // new enough to have the bit, whichever way it stands. In all three cases the configuration
    // word must be known.
    const bool hit = (c_.value == 0 && (word & kStepModeBit)) || (c_.value == 1 && !(word & kStepModeBit)) ||
                     (c_.value == 2 && identity_.firmwareDate >= kFirstWithStepModeBit);
    if (hit)
        Hit(8, 0, LangText(Text::kOutputs));
}

void ModuleSearch::IPortDevices()
{
    // Each slot with the wanted type gives its own hit, with the slot as sub-index, so one module
    // can appear several times.
    for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
        const auto& device = module_.devices[static_cast<std::size_t>(slot)];
        if (device && device->type == c_.value)
            Hit(13, slot, LangText(Text::kIPortDevices));
    }
}

void ModuleSearch::TPortDevice()
{
    const ModuleItem& item = module_.items[2];
    // IsKnown is tested first, so the data byte of an item that was never filled is not compared.
    if (item.IsKnown() && item.data[1] == c_.value)
        Hit(9, 0, LangText(Text::kTPortAndKeypad));
}

void ModuleSearch::Dali()
{
    OutputRecord outputs;
    // The firmware date is tested before the option flag, so older modules give no hit whatever
    // their output record holds.
    if (identity_.firmwareDate >= kFirstWithDali && module_.GetOutputs(outputs) && outputs.optionFlag != 0)
        Hit(8, 0, LangText(Text::kOutputs));
}

// Inside this method its own name hides the record type of the same name, which is why the type is
// written with a leading ::.
void ModuleSearch::StatusReceivers()
{
    if (identity_.GetItem53Variant() == 0)
        return;
    ::StatusReceivers receivers;
    if (!module_.GetStatusReceivers(receivers))
        return;
    const bool anyReceiver = c_.targetModule == -1 || c_.targetModule == 255;
    for (int i = 0; i < receivers.validCount; ++i)
        if (anyReceiver || receivers.ids[static_cast<std::size_t>(i)] == c_.targetModule)
            Hit(19, 0, LangText(Text::kSettings));
}

// Key commands aimed at modules the project does not hold, key by key.
void ModuleSearch::MissingTargets()
{
    // The search runs under the model lock: count the segments of the searched model directly.
    const bool severalSegments = module_.owner != nullptr && GetSegmentIds(*module_.owner, 0) > 1;
    for (int table = 0; table <= 8; ++table) {
        if (table == 4)
            continue;
        for (int key = 0; key < kKeysPerTable; ++key) {
            // A key can have several targets, and each gets its own line, with the segment prefix
            // only if the project has more than one segment.
            for (const auto& [segment, id] : module_.CollectKeyTargets(table, key)) {
                const std::string prefix = severalSegments ? fmt::format("S{} ", segment) : std::string();
                const std::string target = FormatLangText(Text::kKey_2368, prefix, id);
                // Tables 5 and 6 are shown as thresholds when that area is selected. If it is not,
                // they fall through to the key test below and can still appear as ordinary keys.
                if (table == 5 || table == 6) {
                    if (Has(SearchFlag::kThresholds)) {
                        // Four keys make a slot: table 6, key 5 gives (48 + 5 - 40) / 4 = 3, shown
                        // as key 2 of slot 4.
                        const int slot = (8 * table + key - 40) / 4;
                        Hit(7, slot, FormatLangText(Text::kKeyOfTable, key % 4 + 1, slot + 1) + "\t" + target);
                        continue;
                    }
                }
                if (Has(SearchFlag::kKeys))
                    Hit(3, 16 * table + key, KeyText(table, key) + "\t" + target);
            }
        }
    }
}

}  // namespace

void SearchModule(ModuleData& module, const SearchCriteria& criteria)
{
    const ModuleIdentity& identity = module.identity;
    ModuleSearch search(module, criteria);
    // These kinds need no elements, so they are settled before the coupler test below. Moving one
    // past that test would lose its hits on couplers and interfaces.
    switch (criteria.kind) {
    case SearchKind::kText: search.Texts(); return;
    case SearchKind::kChangeStamp: search.ChangeStamp(); return;
    case SearchKind::kSerial: search.Serial(); return;
    case SearchKind::kFirmware: search.Firmware(); return;
    case SearchKind::kHardwareType: search.HardwareType(); return;
    default: break;
    }
    if (IsCouplerOrInterfaceType(identity.hardwareType))
        return;   // couplers and interfaces carry no elements
    switch (criteria.kind) {
    case SearchKind::kKey: search.Keys(); break;
    case SearchKind::kCommand: SearchCommandTargets(module, criteria); break;
    case SearchKind::kReference: SearchStateReferences(module, criteria); break;
    case SearchKind::kGroup: search.Groups(); break;
    case SearchKind::kVariableSource: SearchVariableSource(module, criteria); break;
    case SearchKind::kStepMode: search.StepMode(); break;
    case SearchKind::kIPortDevice: search.IPortDevices(); break;
    case SearchKind::kTPortDevice: search.TPortDevice(); break;
    case SearchKind::kDali: search.Dali(); break;
    case SearchKind::kStatusReceiver: search.StatusReceivers(); break;
    case SearchKind::kMissingTarget: search.MissingTargets(); break;
    default: break;
    }
}

void SearchUnprogComponent(AllModuleData& model, const UnprogComponent& component, int segmentId,
                           const SearchCriteria& criteria)
{
    ModuleIdentity identity;
    identity.Decode(component.Answer());
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    std::string text;
    // Only these three kinds can be answered from a component's serial and identity; any other
    // kind leaves without a hit. The first two use the same match functions as the module search,
    // so one criterion finds both.
    switch (criteria.kind) {
    case SearchKind::kSerial:
        if (!MatchSerialText(criteria, SerialText(component.Serial())))
            return;
        text = fmt::format("{}\t{}", LangText(Text::kNoCommand), FormatSerialNumber(component.Serial()));
        break;
    case SearchKind::kFirmware:
        if (!MatchFirmwareDate(criteria, identity.firmwareDate))
            return;
        text = Quoted(FormatFirmwareDate(identity.firmwareDate));
        break;
    case SearchKind::kHardwareType:
        if (type != criteria.value)
            return;
        // The tab is kept although nothing follows it, so the text has the same two columns as a
        // serial hit.
        text = LangText(Text::kNoCommand) + "\t";
        break;
    default:
        return;
    }
    // A component has no module view: its hit names the segment and no module.
    AddUnprogSearchHit(model, criteria.resultPage, SearchHitValue(segmentId, kPlaceholderId, 0, 0), segmentId, type, text);
}
