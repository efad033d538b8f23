// iportbuslinks.cpp — the installed bus side of device transfers, and the
// resync of a module after a device write, which waits off the model mutex on a thread of its own.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "common/logging.h"
#include "common/ownsender.h"
#include "common/uitimer.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"

namespace {


Telegram Short(int segment, int module, std::uint8_t header, std::initializer_list<std::uint8_t> fromByte5)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, header, fromByte5);
    FinaliseTelegram(t);
    return t;
}

void ResyncTimerFired(void* data)
{
    ResyncTimerCallback(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
}

// Asks for the device list again and waits for it; the timer then reads the devices again.
void RequestDeviceListAndWait(int segment, int module)
{
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint16_t key = queue.NextRequestKey();
    queue.Append(Short(segment, module, kLengthBits8 | kHeaderAnswerWanted, {0x6E, 0xF8, 0xF5}), MatchMode::kAck, 0,
                 0, key);
    // The module needs 6 s after the status control before it lists its devices.
    queue.Append(Short(segment, module, kLengthBits8 | kHeaderAnswerWanted, {0x00, 0x00, 0x00}),
                 MatchMode::kHoldAfterEcho, 60, 0, key);
    queue.Append(Short(segment, module, kLengthBits8, {0x6E, 0xF8, 0x00}), MatchMode::kDataByte6Sub, 0, 0,
                 static_cast<std::uint16_t>(key | kLastOfKeyBit));
    queue.WaitForKey(key);
    const auto argument = static_cast<std::intptr_t>((segment & 0xFF) << 8 | (module & 0xFF));
    ArmUiTimeout(1.0, ResyncTimerFired, reinterpret_cast<void*>(argument));
}

}  // namespace

void CancelIPortResyncs()
{
    CancelUiTimeout(ResyncTimerFired, nullptr);
}

void ResyncModuleAfterIPortWrite(int segment, int module, std::uint8_t deviceType)
{
    AllModuleData& model = LiveModel();
    {
        auto lock = model.Lock();
        RemoveIPortDevicesUnlocked(model, segment, module, true, deviceType);
        if (ModuleData* m = model.GetModuleUnlocked(segment, module))
            m->flags |= ModuleFlag::kReadRunning;
    }
    RequestDeviceListAndWait(segment, module);
}

void ResyncTimerCallback(int segmentAndModule)
{
    const int segment = segmentAndModule >> 8 & 0xFF;
    const int module = segmentAndModule & 0xFF;
    SendEnterProgMode(segment, module, 0, false);
    ReadIPortDevices(segment, module);
    SendModuleTextRequest(segment, module, 6);
    SendModuleTextRequest(segment, module, 7);
}

// The device transfers call the link with the model mutex held: it queues without waiting,
// and hands the resync to its own thread.
class IPortBusLinks final : public IPortTransferLink {
public:
    IPortBusLinks() : worker_([this] { Run(); })
    {
        SetIPortTransferLink(this);
    }
    ~IPortBusLinks() override
    {
        SetIPortTransferLink(nullptr);
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    IPortBusLinks(const IPortBusLinks&) = delete;
    IPortBusLinks& operator=(const IPortBusLinks&) = delete;

    int SendIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind,
                              int value) override
    {
        return QueueIPortBlockCommand(segment, module, record, step, queueKind, value, false);
    }
    // The device that asks for the resync is still at work under the caller's lock: it is dropped
    // only once that lock is released, by the resync thread.
    void ResyncModuleAfterIPortWrite(int segment, int module, std::uint8_t deviceType) override
    {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({segment, module, deviceType});
        }
        wake_.notify_all();
    }
    void DropPendingRepeatRequests(int segment, int module) override
    {
        GlobalRequestQueue().RemoveDeferredRequests(segment, module, 0x7C, 0x00, 0x02);
    }
    void SendDaliTunnelCommand(int segment, int module, int group, int code, bool deferred) override
    {
        if (deferred) {
            ::SendDaliTunnelCommand(segment, module, group, code, true);
            return;
        }
        // Appending may wait; under the model mutex the telegram is stored only when there is room.
        Telegram t = Short(segment, module, kLengthBits8 | kHeaderAnswerWanted,
                           {0x20, static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(code)});
        GlobalRequestQueue().TryAppend(t, MatchMode::kAck, 0, 0, 0);
    }
    void SendDaliTunnelFixedRequest(int segment, int module) override { ::SendDaliTunnelFixedRequest(segment, module); }
    void SendDaliTunnelData(int segment, int module, int group, std::span<const std::uint8_t, 5> bytes) override
    {
        ::SendDaliTunnelData(segment, module, group, bytes);
    }
    std::uint32_t* TransferOptionWord(int segment, int module) override
    {
        ModuleData* m = LiveModel().GetModuleUnlocked(segment, module);
        return m ? &m->transferOption : nullptr;
    }

    // Waits until every resync handed over so far has armed its timer.
    void WaitIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
            if (pending_.empty())
                return;
            const Resync job = pending_.front();
            pending_.pop_front();
            busy_ = true;
            lock.unlock();
            ::ResyncModuleAfterIPortWrite(job.segment, job.module, job.deviceType);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    struct Resync {
        int segment;
        int module;
        std::uint8_t deviceType;
    };
    std::deque<Resync> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

void IPortBusLinksDeleter::operator()(IPortBusLinks* links) const
{
    delete links;
}

IPortBusLinksHandle InstallIPortBusLinks()
{
    return IPortBusLinksHandle(new IPortBusLinks);
}

void WaitForIPortResyncs(IPortBusLinks& links)
{
    links.WaitIdle();
}
