// senderviews.cpp — from a monitored telegram to the views where its command is configured.
#include "ui/busmonitor/senderviews.h"

#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "common/viewkinds.h"
#include "protocol/commandcodes.h"
#include "protocol/telegram.h"
#include "telegramtexts/monitor/monitorentries.h"

namespace {

// Ids below this are the program and the other pseudo senders.
constexpr int kFirstSenderModuleId = 5;
constexpr int kSenderGroupFour = 4;
constexpr int kCommandsTable = 4;
constexpr int kFirstThresholdTable = 5;
constexpr int kSecondThresholdTable = 6;
constexpr int kKeysPerThresholdRegister = 4;   // also the reports per threshold register
constexpr int kVariablesOfDynamicGroup = 4;      // byte 6 of the group command a variable sends

// Segment 0 in a telegram stands for the own segment; the model is asked with the real number.
int RealSegment(int segment) { return segment == 0 ? OwnSegmentId() : segment; }

std::optional<SenderView> OutputStatusView(int highNibble)
{
    // The nibble comes from byte 6 of an output status, so it runs from 0 to 15; 0 and 10 to 15
    // have no view.
    switch (highNibble) {
    case 1: case 2: case 7: case 8: return SenderView{kOutputsViewKind, 0};
    case 3: return SenderView{kPPortViewKind, 0};
    case 4: return SenderView{kBinarySensorViewKind, 0};
    case 5: return SenderView{kLampsViewKind, 0};
    case 6: return SenderView{kRegulatorsViewKind, 0};
    case 9: return SenderView{kTransponderViewKind, 0};
    default: return std::nullopt;
    }
}

bool AddressesTelegramTarget(const KeyEntry& key, const TelegramClass& address)
{
    if (key.targetSegment == address.targetSegment && key.target == address.target)
        return true;
    // A key entry with target 0 means the sending module's own number. A telegram from 20 to 20
    // therefore matches an entry with target 0, provided both are for a group or both for a
    // module.
    return address.target == address.source && key.target == 0 && key.groupFlag == address.isGroup;
}

bool SendsCommand(const KeyEntry& key, const Telegram& telegram)
{
    // Bytes 5 to 7 are the command and its two parameters; all three must agree with one of the
    // key's commands.
    const KeyCommand sent{telegram.bytes[5], telegram.bytes[6], telegram.bytes[7]};
    for (const KeyCommand& command : key.commands)
        if (command == sent)
            return true;
    return false;
}

SenderView KeyEntryView(int table, int key)
{
    // Each threshold table covers two registers of four keys: key 5 of table 5 gives sub-index 1,
    // key 5 of table 6 gives 3.
    const bool upperKeys = key >= kKeysPerThresholdRegister;
    if (table == kCommandsTable)
        return {kCommandsViewKind, 0};
    if (table == kFirstThresholdTable)
        return {kThresholdViewKind, upperKeys ? 1 : 0};
    if (table == kSecondThresholdTable)
        return {kThresholdViewKind, upperKeys ? 3 : 2};
    // Table and key share one number, the key in the low four bits: table 2, key 3 gives 35.
    return {kKeyViewKind, table * 16 + key};
}

}  // namespace

std::optional<SenderModule> FindSenderModule(AllModuleData& model, const MonitorEntry& entry)
{
    const TelegramClass& a = entry.address;
    // For a pseudo sender the target is opened instead, as there is no module behind a source
    // below 5.
    const SenderModule module = a.source < kFirstSenderModuleId ? SenderModule{RealSegment(a.targetSegment), a.target}
                                                          : SenderModule{RealSegment(a.sourceSegment), a.source};
    if (!model.ModuleExists(module.segment, module.module))
        return std::nullopt;
    return module;
}

bool IsGroupFourTelegram(const MonitorEntry& entry)
{
    const auto& b = entry.record.telegram.bytes;
    // Both tests are needed: without the group bit, a 4 in byte 4 would be the module with that
    // number.
    return (b[1] & kHeaderGroupTarget) != 0 && b[4] == kSenderGroupFour;
}

std::optional<SenderView> GroupFourView(const MonitorEntry& entry)
{
    const auto& b = entry.record.telegram.bytes;
    const int command = b[5];
    using namespace Command;
    // Four reports belong to one register, so the sixth report, at offset 5, gives sub-index 1.
    if (command >= kThresholdReport && command <= kThresholdReportLast)
        return SenderView{kThresholdViewKind, (command - kThresholdReport) / kKeysPerThresholdRegister};
    if ((command >= kVariableValue && command <= kVariableValueLast) ||
        (command == kDynamicGroup && b[6] == kVariablesOfDynamicGroup))
        return SenderView{kVariablesViewKind, 0};
    if (command == kRegulatorReport || command == kRegulatorReportSecond || command == kRegulatorState)
        return SenderView{kRegulatorsViewKind, 0};
    if (command == kTransponderCode)
        return SenderView{kTransponderViewKind, 0};
    // The upper half of byte 6 tells the kind of output: 0x35 gives 3, the P port view.
    if (command == kOutputStatus)
        return OutputStatusView(b[6] >> 4);
    // Byte 7 is used unchanged as the sub-index, the number KeyEntryView forms as table * 16 +
    // key.
    if (command == kKeyReport)
        return SenderView{kKeyViewKind, b[7]};
    return std::nullopt;
}

std::vector<SenderView> KeyTableViews(AllModuleData& model, const MonitorEntry& entry)
{
    const TelegramClass& a = entry.address;
    std::vector<SenderView> views;
    for (int table = 0; table < kKeyTableMax; ++table) {
        KeyTableLists lists;
        // A table that cannot be had is skipped; the remaining ones are still searched.
        if (GetKeyTable(model, RealSegment(a.sourceSegment), a.source, table, lists) == 0)
            continue;
        for (int key = 0; key < kKeysPerTable; ++key)
            for (const KeyEntry& keyEntry : lists[static_cast<std::size_t>(key)]) {
                // The first entry that is not valid ends this key's list, so entries behind it are
                // not looked at.
                if (keyEntry.valid == 0)
                    break;
                // Each matching entry adds its view, so two matching keys of the commands table
                // give the same view twice.
                if (AddressesTelegramTarget(keyEntry, a) && SendsCommand(keyEntry, entry.record.telegram))
                    views.push_back(KeyEntryView(table, key));
            }
    }
    return views;
}
