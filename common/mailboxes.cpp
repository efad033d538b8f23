// mailboxes.cpp — the five queues between the program's threads, built before main.
#include "common/mailboxes.h"

#include "common/ownsegment.h"

// "Error" comes first: a mailbox below that fails to get its ring reports into it.
Mailbox<std::unique_ptr<ErrorMessage>> ErrorMailbox("Error", 20);
Mailbox<SendRequestItem> SendRequestMailbox("SendRequest", 25000);
Mailbox<Telegram> SessionReceiveMailbox("SessionReceive", 100);
Mailbox<MonitorRecord> BusMoniMailbox("BusMoni", 1000);
Mailbox<AwakeEvent> AwakeMailbox("Awake", 100);

namespace {

int NormalisedSegment(std::uint8_t segment)
{
    return segment == OwnSegmentId() ? 0 : segment;
}

}  // namespace

bool IsSameKind(const SendRequestItem& queued, const SendRequestItem& given)
{
    return queued.kind == given.kind;
}

bool IsSameKindAndTarget(const SendRequestItem& queued, const SendRequestItem& given)
{
    return queued.kind == given.kind && queued.segment == given.segment && queued.module == given.module;
}

bool IsSameTargetItem(const SendRequestItem& queued, const SendRequestItem& given)
{
    return NormalisedSegment(queued.segment) == NormalisedSegment(given.segment) && queued.module == given.module;
}
