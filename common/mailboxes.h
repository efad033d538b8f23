// mailboxes.h — the five queues between the program's threads, and the request matchers.
#pragma once

#include <memory>

#include "common/awakeevent.h"
#include "common/errormessage.h"
#include "common/include/mailbox.h"
#include "protocol/monitorrecord.h"
#include "protocol/sendrequestitem.h"
#include "protocol/telegram.h"

// Requests for the send-request thread.
extern Mailbox<SendRequestItem> SendRequestMailbox;
// Valid frames from the session thread to the receive-processing thread.
extern Mailbox<Telegram> SessionReceiveMailbox;
// Every frame read from the bus, for the bus monitor.
extern Mailbox<MonitorRecord> BusMoniMailbox;
// Messages for the messages tab; the consumer owns what it pops.
extern Mailbox<std::unique_ptr<ErrorMessage>> ErrorMailbox;
// Events the user-interface tick runs, one per tick.
extern Mailbox<AwakeEvent> AwakeMailbox;

// Matchers for ContainsIf and ReplaceMatching on SendRequestMailbox: queued item first.
bool IsSameKind(const SendRequestItem& queued, const SendRequestItem& given);
bool IsSameKindAndTarget(const SendRequestItem& queued, const SendRequestItem& given);
// Same segment (the own segment id counting as 0) and same module, whatever the kind.
bool IsSameTargetItem(const SendRequestItem& queued, const SendRequestItem& given);
