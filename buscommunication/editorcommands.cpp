// editorcommands.cpp — the command editor's telegrams, filled by the plain fillers and pushed to the head of the request queue.
#include "buscommunication/editorcommands.h"

#include <span>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "common/logging.h"
#include "common/ownsender.h"
#include "protocol/telegramframe.h"

namespace {

// All editor telegrams pass here. A telegram the queue refuses is logged and nothing more, so true
// from the send functions means handed over, not stored.
void PushEditorTelegram(const Telegram& t, bool answer)
{
    const StoreResult result = GlobalRequestQueue().PushFront(t, answer ? MatchMode::kAck : MatchMode::kNone, 0, 0);
    if (result != StoreResult::Stored)
        FILE_LOG->warn("EditorTelegramNotQueued result {}", static_cast<int>(result));
}

// The group and module fillers take the same arguments; for a group, number is read as the group
// number.
Telegram EditorTelegram8(const EditorCommandTarget& target, const CommandRecord& record, bool answer)
{
    Telegram t;
    const auto fill = target.group ? FillGroupTelegram8 : FillTelegram8;
    fill(t, target.segment, target.number, OwnBusId(), record[0], record[1], record[2], answer ? 1 : 0);
    return t;
}

// The frame check of a received telegram, on a copy so the telegram stays as queued.
bool PassesFrameCheck(const Telegram& t)
{
    Telegram copy = t;
    int length = 0;
    // Checks the telegram's own length, not the whole buffer. The length reported back is not
    // needed.
    return ValidateTelegram(std::span<std::uint8_t>(copy.bytes).first(static_cast<std::size_t>(GetTelegramLength(t))),
                            length);
}

// Expects a count that IsSendableRawByteCount has accepted: whatever is not 3 or 7 is built as the
// 20-byte form and reads 15 bytes.
Telegram RawTelegram(const EditorCommandTarget& target, const RawCommandBytes& raw, bool answer)
{
    const auto& b = raw.bytes;
    const int ack = answer ? 1 : 0;
    Telegram t;
    if (raw.count == 3) {
        return EditorTelegram8(target, {b[0], b[1], b[2]}, answer);
    }
    if (raw.count == 7) {
        const auto fill = target.group ? FillGroupTelegram12 : FillTelegram12;
        // Two single bytes and five from b[2] on fill bytes 5 to 11, which makes 5 + 7 = 12 bytes.
        fill(t, target.segment, target.number, OwnBusId(), b[0], b[1], std::span<const std::uint8_t, 5>(&b[2], 5), ack);
        return t;
    }
    const auto fill = target.group ? FillGroupTelegram20 : FillTelegram20;
    // Three single bytes and twelve from b[3] on fill bytes 5 to 19, which makes 5 + 15 = 20
    // bytes.
    fill(t, target.segment, target.number, OwnBusId(), b[0], b[1], b[2], std::span<const std::uint8_t, 12>(&b[3], 12),
         ack);
    return t;
}

}  // namespace

bool SendEditorRecord(const EditorCommandTarget& target, const CommandRecord& record, bool answer)
{
    if (IsEmptyCommandRecord(record))
        return false;
    PushEditorTelegram(EditorTelegram8(target, record, answer), answer);
    return true;
}

bool SendEditorRawBytes(const EditorCommandTarget& target, const RawCommandBytes& raw, bool answer)
{
    if (!IsSendableRawByteCount(raw.count))
        return false;
    const Telegram t = RawTelegram(target, raw, answer);
    // The telegram itself still asks for the acknowledgement as requested; a failed check changes
    // just the waiting, so the queue is not held up.
    PushEditorTelegram(t, answer && PassesFrameCheck(t));
    return true;
}

bool TestSendEditorRecord(const EditorCommandTarget& target, const CommandRecord& record)
{
    // False here means that the slot's record is empty.
    return SendEditorRecord(target, record, !target.group);
}
