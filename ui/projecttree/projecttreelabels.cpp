// projecttreelabels.cpp — builds the project tree's row labels from the model, each text cut to its column's limit.
#include "ui/projecttree/projecttreelabels.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modelflags.h"
#include "database/modellivevalues.h"
#include "database/moduleareas.h"
#include "database/moduleflags.h"
#include "database/moduletextaccess.h"
#include "database/access/parameteraccess.h"
#include "database/segmentdata.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/projecttree/projecttreetexts.h"

namespace {

// Composes tab-separated row labels from model data for both shapes of the tree. The Format
// functions give single labels for the tree by segment, while the RowPath functions give a chain
// of levels for the tree by name, with the columns on the last level. Every label ends in two
// hidden columns, segment and module. A shown column always writes its tab, even when empty,
// because a missing one would shift all that follow. Model data is copied or gathered under the
// lock and mostly turned into text after it.
constexpr std::size_t kTreeNameChars = 60;
constexpr std::size_t kTreeCommentChars = 108;
constexpr std::size_t kTreeLevelChars = 299;
constexpr std::size_t kTreeRowTailRoom = 96;   // type, place, periphery and ids of a by-name row
// Slot counts for firmware dated before kFirstWithIPort and for later firmware.
constexpr int kTreeOldSlotCount = 3;
constexpr int kTreeSlotCount = 5;
// The three markers share the value 255 but belong to different fields: port type, I-Port slot and
// component id.
constexpr std::uint8_t kTreeNoPortDevice = 255;
constexpr std::uint8_t kTreeEmptySlot = 255;
constexpr std::uint8_t kTreeNoComponentId = 255;
constexpr std::uint8_t kTreePPortSensorDevice = 1;
constexpr const char* kPPortDeviceName = "G8C/H / GV4";

// What a module row shows, read under one lock.
struct TreeModuleFacts {
    bool exists = false;
    // False while the identity is not decoded. `identity` is filled in even then, so this must be
    // tested before a type name is taken from it.
    bool hasIdentity = false;
    ModuleIdentity identity;
    std::string name;
    std::string comment;
};

TreeModuleFacts ReadTreeModuleFacts(AllModuleData& model, int segment, int module)
{
    TreeModuleFacts facts;
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (record == nullptr)
        return facts;
    facts.exists = true;
    // Copied, not referenced, because the facts are used after the lock has gone.
    facts.identity = *record->GetIdentity();
    facts.hasIdentity = (record->flags & ModuleFlag::kIdentityDecoded) != 0;
    record->GetName(facts.name);
    record->GetComment(facts.comment);
    // Cut by characters rather than bytes, so that no UTF-8 sequence is split.
    facts.name = Utf8PrefixChars(facts.name, kTreeNameChars);
    facts.comment = Utf8PrefixChars(facts.comment, kTreeCommentChars);
    return facts;
}

std::string TreeTypeColumn(const TreeModuleFacts& facts)
{
    // An empty text still leaves a column, as the caller adds the tab.
    if (!facts.hasIdentity)
        return {};
    return std::string(GetModuleTypeName(facts.identity.GetEffectiveHardwareType(), false));
}

std::string TreeComponentTypeName(const UnprogComponent& component)
{
    ModuleIdentity identity;
    identity.Decode(component.Answer());
    return std::string(GetModuleTypeName(identity.GetEffectiveHardwareType(), false));
}

// The counts of a segment row: present modules, all modules and, when there are any, components.
std::string TreeSegmentCounts(AllModuleData& model, int segment)
{
    // With five of seven modules present the text is (5/7), and two components make it (5/7/2).
    const int present = GetModuleIdsLocked(model, segment, ModuleFlag::kPresent, 0);
    const int all = GetModuleIdsLocked(model, segment, 0, 0);
    const int components = CountUnprogComponents(model, segment);
    if (components == 0)
        return fmt::format("({}/{})", present, all);
    return fmt::format("({}/{}/{})", present, all, components);
}

// The comment column of a segment row: the comment of the segment's coupler, which names the
// segment, and the counts behind it.
std::string SegmentCommentColumn(AllModuleData& model, int segment, const std::string& counts)
{
    std::string comment;
    // Id 0 means that the segment has no known coupler, and the counts then stand alone.
    if (const int coupler = GetSegmentCouplerId(model, segment); coupler != 0)
        GetModuleComment(model, segment, coupler, comment);
    // Takes the shorter name limit, not the comment limit, since the counts still have to follow.
    comment = Utf8PrefixChars(comment, kTreeNameChars);
    return comment.empty() ? counts : comment + ' ' + counts;
}

// The columns after the name of a by-name row: comment, periphery, then the hidden ids.
std::string TreeTrailingColumns(AllModuleData& model, const TreeModuleFacts& facts, int segment, int module,
                            const TreeColumnsShown& columns)
{
    std::string text;
    if (columns.comment)
        text += facts.comment + '\t';
    if (columns.port)
        text += FormatPeripheryColumn(model, segment, module) + '\t';
    // Written whichever columns are shown, so that the row can be traced back to its module.
    return text + fmt::format("{}\t{}", segment, module);
}

}  // namespace

// Padded to three places, so 7 becomes "S   7" and sorts before "S  12" even when compared as
// text.
std::string SegmentRowPrefix(int shownSegment) { return fmt::format("S {:3d}\t", shownSegment); }

std::string ModuleRowPrefix(int module) { return fmt::format("{:3d}\t", module); }

std::string FormatSegmentItem(AllModuleData& model, int segment, const TreeColumnsShown& columns)
{
    const int own = model.OwnSegment();
    // The mark needs a known own segment, hence the test for a number above 0.
    const std::string mark = own > 0 && own == segment ? LangText(Text::kOwnSegmentMark) + ' ' : std::string();
    const std::string counts = mark + TreeSegmentCounts(model, segment);
    std::string name;
    GetSegmentName(model, segment, name);
    std::string label = SegmentRowPrefix(ShownSegmentNumber(model, segment));
    // The counts go into one column only: comment if shown, else periphery, else type. With type
    // and periphery shown, this column stays empty and the periphery column carries them. With
    // none of the three shown, the counts are left out.
    if (columns.type)
        label += (!columns.comment && !columns.port ? counts : std::string()) + '\t';
    label += Utf8PrefixChars(name, kTreeNameChars) + '\t';
    if (columns.comment)
        label += SegmentCommentColumn(model, segment, counts) + '\t';
    if (columns.port)
        label += (!columns.comment ? counts : std::string()) + '\t';
    // The hidden column holds the segment number as passed in, which may differ from the one shown
    // in front. The -1 stands where other rows have their module id.
    return label + fmt::format("{}\t-1", segment);
}

std::string FormatModuleItem(AllModuleData& model, int segment, int module, const TreeColumnsShown& columns)
{
    const TreeModuleFacts facts = ReadTreeModuleFacts(model, segment, module);
    std::string label = ModuleRowPrefix(module);
    if (columns.type)
        label += TreeTypeColumn(facts) + '\t';
    label += facts.name + '\t';
    return label + TreeTrailingColumns(model, facts, segment, module, columns);
}

std::string FormatUnprogrammedItem(const UnprogComponent& component, int segment, const TreeColumnsShown& columns,
                                   std::string& prefix)
{
    // `prefix` returns the label's beginning up to and including the serial, without the tab
    // behind it. A component with id 12 starts with "?  12", one without an id with just "? ".
    const std::uint8_t id = component.ModuleId();
    prefix = id == kTreeNoComponentId ? std::string("? \t") : fmt::format("? {:3d}\t", id);
    if (columns.type)
        prefix += TreeComponentTypeName(component) + '\t';
    prefix += SerialText(ComponentSerial(component));
    std::string label = prefix + '\t';
    if (columns.comment)
        label += '\t';
    if (columns.port)
        label += '\t';
    // The id is written even when it is 255, so a reader of the hidden columns must expect that
    // value.
    return label + fmt::format("{}\t{}", segment, id);
}

std::string FormatPeripheryColumn(AllModuleData& model, int segment, int module)
{
    // The codes are gathered under one lock, as a rebuild asks this of every module row, and
    // named after it.
    std::vector<int> peripheryTypes;
    int portType = kTreeNoPortDevice;
    bool pportDevice = false;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (record == nullptr)
            return {};
        const ModuleIdentity& identity = *record->GetIdentity();
        const bool known = (record->flags & ModuleFlag::kIdentityDecoded) != 0;
        // Both the reported and the effective hardware type must allow an I-Port. Without a
        // decoded identity neither can be relied on, so the slots are skipped.
        if (known && !IsTypeWithoutIPort(identity.hardwareType) &&
            !IsTypeWithoutIPort(identity.GetEffectiveHardwareType())) {
            const int slots = identity.firmwareDate < kFirstWithIPort ? kTreeOldSlotCount : kTreeSlotCount;
            for (int slot = 0; slot < slots; ++slot) {
                std::uint32_t state = 0;
                const int type = GetIPortDeviceStateUnlocked(*record, slot, state);
                // Both 0 and 255 mean that there is no device to name. The state is fetched only
                // because the call returns it.
                if (type != 0 && type != kTreeEmptySlot)
                    peripheryTypes.push_back(type);
            }
        }
        PortRecord port;
        // If the record cannot be read, portType keeps its 255 and no device is listed for the
        // port.
        if (record->GetPortConfig(port))
            portType = port.portType;
        PPortRecord pport;
        // The cheap conditions come first, and the later ones rely on them: `pport` is examined
        // only after GetPPortConfig has filled it.
        pportDevice = known && identity.HasPPort() && record->GetPPortConfig(pport) &&
                      identity.firmwareDate >= kFirstWithBinarySensors && pport.sensorPart != 0 &&
                      pport.sensorKind == kTreePPortSensorDevice;
    }
    std::vector<std::string> parts;
    for (const int type : peripheryTypes)
        parts.push_back(GetPeripheryName(type, 0));
    if (portType != kTreeNoPortDevice)
        parts.push_back(GetDeviceCodeName(portType));
    if (pportDevice)
        parts.push_back(kPPortDeviceName);
    std::string text;
    // Joins without a leading comma, so two devices give "A,B" and none gives an empty text.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

TreePath ModuleRowPath(AllModuleData& model, int segment, int module, const TreeColumnsShown& columns)
{
    // Everything taken from the module's record for the name levels is copied here, so splitting
    // the name needs no lock.
    const TreeModuleFacts facts = ReadTreeModuleFacts(model, segment, module);
    const int shown = ShownSegmentNumber(model, segment);
    TreePath path;
    std::string typeName;
    if (!facts.name.empty()) {
        path.reserve(kTreePathLevels);
        // A view into facts.name, which must stay unchanged while the words are cut from it.
        const std::string_view name = facts.name;
        std::size_t start = 0;
        // Each word becomes a level: "Kitchen Light" gives "Kitchen" with "Light" below it.
        // Repeated blanks add no empty levels, and words beyond kTreePathLevels are dropped.
        while (start < name.size() && path.size() < kTreePathLevels) {
            const std::size_t blank = name.find(' ', start);
            const std::string_view word = name.substr(start, blank == std::string_view::npos ? blank : blank - start);
            // size() counts bytes, which are never fewer than the characters, so a word that
            // passes this test needs no cutting.
            if (!word.empty())
                path.push_back(word.size() > kTreeLevelChars ? Utf8PrefixChars(std::string(word), kTreeLevelChars)
                                                             : std::string(word));
            if (blank == std::string_view::npos)
                break;
            start = blank + 1;
        }
        if (facts.hasIdentity)
            typeName = facts.identity.GetHardwareTypeName(false);
    }
    // Reached for an empty name and also for one made only of blanks. The row then hangs under its
    // segment, as in "S   3" and "M  17", and takes its type text from the table used by the other
    // tree.
    if (path.empty()) {
        path.push_back(fmt::format("S {:3d}", shown));
        path.push_back(fmt::format("M {:3d}", module));
        typeName = TreeTypeColumn(facts);
    }
    // A reference into the vector, so no level may be added after this point.
    std::string& row = path.back();
    // Room for the columns behind the word at once: grown piece by piece, the label would be
    // copied over again three or four times for every module row.
    row.reserve(row.size() + facts.comment.size() + kTreeRowTailRoom);
    row += '\t';
    if (columns.type)
        row.append(typeName) += '\t';
    // Compiled: parsed anew for each of a rebuild's rows, the format cost a tenth of a by-name row.
    fmt::format_to(std::back_inserter(row), FMT_COMPILE("S{:3d} M{:3d}\t"), shown, module);
    row += TreeTrailingColumns(model, facts, segment, module, columns);
    return path;
}

TreePath ComponentRowPath(AllModuleData& model, const UnprogComponent& component, int segment,
                          const TreeColumnsShown& columns)
{
    std::string row = SerialText(ComponentSerial(component)) + '\t';
    if (columns.type)
        row += TreeComponentTypeName(component) + '\t';
    row += fmt::format("S{:3d}", ShownSegmentNumber(model, segment));
    // Without an id the place reads "S  3" in form, with one it goes on as in " M 12".
    if (component.ModuleId() != kTreeNoComponentId)
        row += fmt::format(" M{:3d}", component.ModuleId());
    row += '\t';
    if (columns.comment)
        row += '\t';
    if (columns.port)
        row += '\t';
    row += fmt::format("{}\t{}", segment, component.ModuleId());
    // All components gather under the common "?" level, by which the click handling recognises
    // them.
    return {"?", row};
}

std::string SerialText(const std::array<std::uint8_t, 5>& serial)
{
    // Two upper-case hex digits per byte, for example 0A1B2C-3D4E. ParseSerialText reads the same
    // form back, so both must change together.
    return fmt::format("{:02X}{:02X}{:02X}-{:02X}{:02X}", serial[0], serial[1], serial[2], serial[3], serial[4]);
}

bool ParseSerialText(const char* text, std::array<std::uint8_t, 5>& serial)
{
    unsigned b[5] = {};
    // All five bytes must match, or `serial` is left untouched. Text behind the last digit is
    // ignored, so a label that goes on with a tab after the serial can be passed whole.
    if (text == nullptr || std::sscanf(text, "%02X%02X%02X-%02X%02X", &b[0], &b[1], &b[2], &b[3], &b[4]) != 5)
        return false;
    for (std::size_t i = 0; i < serial.size(); ++i)
        serial[i] = static_cast<std::uint8_t>(b[i]);
    return true;
}

std::array<std::uint8_t, 5> ComponentSerial(const UnprogComponent& component)
{
    std::array<std::uint8_t, 5> serial{};
    const auto answer = component.Answer();
    // The serial is in bytes 1 to 5 of the answer. Byte 0 is skipped, so the answer must hold at
    // least six bytes.
    for (std::size_t i = 0; i < serial.size(); ++i)
        serial[i] = answer[i + 1];
    return serial;
}
