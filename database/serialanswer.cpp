// serialanswer.cpp — a module's serial-number answer, and the double-id records when it conflicts.
#include "database/serialanswer.h"

#include <algorithm>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegram.h"

namespace {

constexpr int kAnswerByte = 6;          // answer byte k is telegram byte 6 + k
constexpr int kSerialFirstByte = 7;          // telegram bytes 7..12: the six serial bytes
constexpr int kSerialLength = 6;
constexpr int kAttemptCount = 5;
constexpr std::int32_t kAttemptAwaited = 1;
constexpr std::int32_t kAttemptAnswered = 2;
constexpr std::int32_t kAttemptUnanswered = 3;
constexpr std::uint32_t kReadMarks = ModuleFlag::kReadRunning | ModuleFlag::kMarkedForRead;

using TelegramBytes = std::span<const std::uint8_t, 20>;

std::span<const std::uint8_t, kSerialLength> SerialOf(const ModuleItem& identity)
{
    return std::span<const std::uint8_t, 14>(identity.data).subspan<1, kSerialLength>();
}

// The attempt state of a record still being asked whose current request waits for an answer.
std::int32_t* AwaitedAttempt(IdCheckRecord& record, int moduleId)
{
    if (record.moduleId != moduleId || record.state != 0 || record.attempt >= kAttemptCount)
        return nullptr;
    std::int32_t& attempt = record.attemptStates[record.attempt];
    return attempt == kAttemptAwaited ? &attempt : nullptr;
}

// Records of the investigation that wait for this component's answer take it.
void MarkAwaitedAnswers(SegmentData& segment, TelegramBytes telegram)
{
    for (IdCheckRecord& record : segment.idChecks) {
        std::int32_t* attempt = AwaitedAttempt(record, telegram[0]);
        if (!attempt || !std::equal(telegram.begin() + kSerialFirstByte, telegram.begin() + kSerialFirstByte + kSerialLength,
                                    record.answer.begin() + kSerialFirstByte))
            continue;
        *attempt = kAttemptAnswered;
        if (record.answer[0] == 0)
            record.StoreAnswer(telegram);
    }
}

// Both components get a record; true when either is new, so the investigation has work.
bool AddConflictRecords(SegmentData& segment, TelegramBytes telegram, int otherId,
                        std::span<const std::uint8_t, kSerialLength> otherSerial)
{
    IdCheckRecord answered;
    answered.InitFromAnswer(telegram);
    IdCheckRecord known;
    known.InitFromId(static_cast<std::uint8_t>(otherId), otherSerial);
    const bool first = segment.AddIdCheckRecord(answered);
    const bool second = segment.AddIdCheckRecord(known);
    return first || second;
}

void StoreIdentityAnswer(ModuleData& module, TelegramBytes telegram)
{
    module.ReceiveItem(Item::kIdentity, telegram.subspan(kAnswerByte, 14));
}

}  // namespace

bool StoreSerialNumberAnswer(AllModuleData& model, int segment, int module, const Telegram& answer)
{
    const TelegramBytes telegram(answer.bytes);
    bool stored = false;
    bool investigate = false;
    {
        auto lock = model.Lock();
        SegmentData* seg = model.GetSegmentUnlocked(segment);
        ModuleData* record = seg ? seg->Module(module) : nullptr;
        if (!record)
            return false;
        MarkAwaitedAnswers(*seg, telegram);

        bool received = false;
        const int other = seg->FindModuleBySerial(telegram.subspan<kSerialFirstByte, 5>(), module, received);
        const ModuleItem& identity = record->items[Item::kIdentity];
        if (other != kPlaceholderId) {
            // The component is known under another id as well.
            investigate = AddConflictRecords(*seg, telegram, other, SerialOf(seg->Module(other)->items[Item::kIdentity]));
            stored = true;
        } else {
            const bool holdsSerial = std::ranges::any_of(SerialOf(identity), [](std::uint8_t b) { return b != 0xFF; });
            const bool sameComponent = std::equal(identity.data.begin(), identity.data.begin() + 6,
                                                  telegram.begin() + kAnswerByte);
            const bool conflict = holdsSerial && (identity.status & ItemStatus::kReceived) && !sameComponent;
            if (conflict && AddConflictRecords(*seg, telegram, module, SerialOf(identity))) {
                // A different component answers under this module's id.
                record->flags = (record->flags | ModuleFlag::kOtherComponentAnswered) & ~kReadMarks;
                investigate = true;
            }
            stored = !conflict;
        }
        if (stored)
            StoreIdentityAnswer(*record, telegram);
    }
    // The investigation may wait for room in the mailbox, so it is asked for only now.
    if (investigate) {
        SendRequestItem item;
        item.kind = SendRequestKind::InvestigateDoubleId;
        item.segment = static_cast<std::uint8_t>(segment);
        item.module = static_cast<std::uint8_t>(module);
        SendRequestMailbox.Push(item);
    }
    return stored;
}

void MarkSerialRequestUnanswered(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return;
    for (IdCheckRecord& record : seg->idChecks)
        if (std::int32_t* attempt = AwaitedAttempt(record, module))
            *attempt = kAttemptUnanswered;
}
