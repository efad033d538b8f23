// modelbusrequests.cpp — the module records' requests, answered by the global request queue.
#include "buscommunication/modelbusrequests.h"

#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "buscommunication/scanrequests.h"

namespace {

// Turns what the module records ask of the bus into calls on the global request queue and on the
// free command builders. The object has no fields, so queries, removals and new requests all work
// on the queue's own state. Requests that belong together share a key, and single ones are queued
// without one.
class LiveModelBus final : public ModelBusLink {
public:
    bool IsRequestPending(int segment, int module, int command, int data0, int data1) override
    {
        return GlobalRequestQueue().IsPending(segment, module, false, command, data0, data1);
    }
    void RemoveModuleRequests(int segment, int module, int command) override
    {
        GlobalRequestQueue().RemoveModuleRequests(segment, module, command);
    }
    bool RemoveAnsweredRequests(int segment, int module, int command, int data0, int data1) override
    {
        return GlobalRequestQueue().RemoveFlaggedRequests(segment, module, command, data0, data1);
    }
    void MatchAnswer(const Telegram& answer) override { GlobalRequestQueue().MatchAnswer(answer); }
    int CountQueuedRequests(int segment, int module) override
    {
        RequestQueue& queue = GlobalRequestQueue();
        int pending = 0;
        for (const auto& entries : {queue.TableEntries(segment), queue.DeferredEntries(segment)}) {
            for (const RequestEntry& entry : entries) {
                const Telegram& t = entry.telegram;
                // The segment is narrowed to a byte as the telegram carries it, while the module
                // is compared as an int, so a module number outside 0..255 counts nothing. Group
                // telegrams are left out even if their bytes match.
                if (t.bytes[3] == static_cast<std::uint8_t>(segment) && t.bytes[4] == module && !IsGroupTelegram(t))
                    ++pending;
            }
        }
        return pending;
    }
    int ServedSegment() override { return GlobalRequestQueue().ServedSegment(); }

    void QueueAcknowledgedRequest(const Telegram& request) override
    {
        GlobalRequestQueue().Append(request, MatchMode::kAck, 0, 0, 0);
    }
    // The status control is held until the module has had time to list its devices.
    void QueueDeviceListRequest(std::span<const Telegram, 2> pair) override
    {
        RequestQueue& queue = GlobalRequestQueue();
        const std::uint16_t key = queue.NextRequestKey();
        // Both telegrams carry the same key and must be queued in this order; the bit added to the
        // second marks it as the last of the pair.
        queue.Append(pair[0], MatchMode::kHoldAfterEcho, 0x14, 0, key);
        queue.Append(pair[1], MatchMode::kDataByte6Sub, 0, 0, static_cast<std::uint16_t>(key | kLastOfKeyBit));
    }
    void PushTransferClose(const Telegram& close) override
    {
        GlobalRequestQueue().TryPushFront(close, MatchMode::kDataByte6Progress, 0x83, 0);
    }

    // The leading :: selects the free function. Without it the name would find this member again
    // and the call would recurse without end.
    void ReadIPortDevices(int segment, int module) override { ::ReadIPortDevices(segment, module); }
    void SendIdentityRequest(int segment, int module) override { ::SendIdentityRequest(segment, module, 1); }
    void SendEnterProgMode(int segment, int module) override { ::SendEnterProgMode(segment, module, 0, false); }

    void ResetSessionStatistics() override { ResetRunningSessionTiming(); }
};

}  // namespace

ModelBusLink& LiveModelBusLink()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static LiveModelBus link;
    return link;
}
