// fuzzdevicetransfers.cpp — arbitrary answers of a module to a running I-Port device transfer:
// acknowledgements, data records, fragments and the I-Port status answers with the device list.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "buscommunication/iportbuilders.h"
#include "buscommunication/modelbusrequests.h"
#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/iport/iporttransferlink.h"
#include "database/modelbusoperations.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"
#include "protocol/commandcodes.h"
#include "protocol/telegramframe.h"
#include "tests/fuzz/fuzzdevicetransferinput.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// The program's transfer link without its resync thread: block commands go into the request
// queue as they do online, a resync after a write is left out (it waits for the bus).
class QueueOnlyTransferLink final : public IPortTransferLink {
public:
    int SendIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind,
                              int value) override
    {
        return QueueIPortBlockCommand(segment, module, record, step, queueKind, value, false);
    }
    void ResyncModuleAfterIPortWrite(int, int, std::uint8_t) override {}
    void DropPendingRepeatRequests(int segment, int module) override
    {
        GlobalRequestQueue().RemoveDeferredRequests(segment, module, Command::kDeviceBlock, 0x00, 0x02);
    }
    void SendDaliTunnelCommand(int, int, int, int, bool) override {}
    void SendDaliTunnelFixedRequest(int, int) override {}
    void SendDaliTunnelData(int, int, int, std::span<const std::uint8_t, 5>) override {}
    // Hands out a pointer into the live module, not a copy, so it must not be kept once the model
    // is cleared. A missing module gives null. No lock is taken here.
    std::uint32_t* TransferOptionWord(int segment, int module) override
    {
        ModuleData* m = LiveModel().GetModuleUnlocked(segment, module);
        return m ? &m->transferOption : nullptr;
    }
};

// Pops until the mailbox reports it is empty; the items are thrown away.
template <typename T>
void Drain(Mailbox<T>& mailbox)
{
    T item;
    while (mailbox.TryPop(item)) {
    }
}

// Turns one step into the call that a module's answer of that kind would cause. Each step works on
// the state the steps before it left in the model.
void Apply(AllModuleData& model, const FuzzTransferStep& step)
{
    const std::span<const std::uint8_t, 14> data(step.data);
    switch (step.kind) {
    case FuzzTransferStepKind::kAcknowledgement:
        // Only the first two data bytes of the step are used; the other twelve are ignored.
        ContinueTransfers(model, kFuzzTransferSegment, kFuzzTransferModule, data.first(2), 2);
        break;
    case FuzzTransferStepKind::kDataRecord:
        ContinueTransfers(model, kFuzzTransferSegment, kFuzzTransferModule, data, 14);
        break;
    case FuzzTransferStepKind::kFragment:
        StoreIPortFragment(model, kFuzzTransferSegment, kFuzzTransferModule, data);
        break;
    case FuzzTransferStepKind::kIPortAnswer: {
        Telegram telegram;
        // The length bits come from the step's head byte alone: 0xC3 is kind 3 with length bits
        // 12. All 14 data bytes are copied whatever the length says, filling telegram bytes 6 to
        // 19 behind the command in byte 5.
        FillTelegramHeader(telegram, FrameSender{kFuzzTransferModule, 0}, 0, 1, 0, false, step.lengthBits);
        telegram.bytes[5] = Command::kStatusControl;
        std::copy(data.begin(), data.end(), telegram.bytes.begin() + 6);
        HandleIPortAnswer(model, kFuzzTransferSegment, kFuzzTransferModule, telegram);
        break;
    }
    case FuzzTransferStepKind::kTick:
        // An empty answer of length 0 lets the transfer go on without new data.
        ContinueTransfers(model, kFuzzTransferSegment, kFuzzTransferModule, {}, 0);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    Settings().vekPlusId = 1;
    // Static, because the pointer registered below is used by every later input, long after this
    // function has returned.
    static QueueOnlyTransferLink transferLink;
    SetIPortTransferLink(&transferLink);
    SetModelBusLink(&LiveModelBusLink());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    AllModuleData& model = LiveModel();
    // The queue is emptied before the transfer starts; done afterwards, it would drop the requests
    // that the start itself queues.
    GlobalRequestQueue().Clear();
    StartFuzzTransfer(model, ReadFuzzTransferSetup(input));
    // Steps begin after the two setup bytes, so an input under 17 bytes only starts the transfer,
    // and one of 32 bytes runs two steps.
    ForEachFuzzTransferStep(input, [&](const FuzzTransferStep& step) { Apply(model, step); });
    // Nobody drains the queue and the mailboxes here: each input starts them empty.
    GlobalRequestQueue().Clear();
    // These mailboxes outlive the input, so leftovers would make a result depend on the inputs run
    // before it.
    Drain(ErrorMailbox);
    Drain(SendRequestMailbox);
    Drain(AwakeMailbox);
    Drain(SessionReceiveMailbox);
    return 0;
}
