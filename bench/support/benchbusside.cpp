// benchbusside.cpp — the bus benchmarks' own user folders, their stand-in for the screen's tick and the sessions they go online with.
#include "bench/support/benchbusside.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buscommunication/ipsession.h"
#include "buscommunication/rs232session.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"

namespace {

// Made on first use: the benchmarks move their folders while statics are still being made.
std::filesystem::path& BenchUserFolder()
{
    static std::filesystem::path folder;
    return folder;
}

void RemoveBenchUserFolder()
{
    // The error_code overload reports a failure instead of throwing: this runs as an exit handler,
    // where an escaping exception would end in std::terminate.
    std::error_code error;
    std::filesystem::remove_all(BenchUserFolder(), error);
}

void DrainMonitorAndMessages()
{
    MonitorRecord record;
    while (BusMoniMailbox.TryPop(record)) {
    }
    DrainErrorMessages([](const std::string&) {});
}

}  // namespace

bool MoveUserFoldersToTemporary(const char* pattern)
{
    // mkdtemp writes the name it made over the end of its argument, so the constant pattern is
    // copied into a writable buffer; the + 1 takes its terminating zero along.
    std::vector<char> folder(pattern, pattern + std::char_traits<char>::length(pattern) + 1);
    if (!mkdtemp(folder.data()))
        return false;
    for (const char* name : {"APPDATA", "USERPROFILE", "HOME", "XDG_CONFIG_HOME"})
        setenv(name, folder.data(), 1);
    BenchUserFolder() = folder.data();
    // Error logs go to the working folder: it is the temporary one as well.
    std::error_code error;
    std::filesystem::current_path(BenchUserFolder(), error);
    // Exit work runs in reverse order: the static in BenchUserFolder was made before this
    // registration, so the path still exists when the handler reads it.
    std::atexit(RemoveBenchUserFolder);
    return true;
}

void DrainScreenMailboxes()
{
    AwakeEvent event;
    while (AwakeMailbox.TryPop(event)) {
    }
    DrainMonitorAndMessages();
}

void BenchUiTimer::ArmOnce(double seconds, UiTimerCallback callback, void* data)
{
    const auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(seconds));
    std::lock_guard lock(mutex_);
    pending_.push_back({due, callback, data});
}

void BenchUiTimer::Cancel(UiTimerCallback callback, void* data)
{
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const Arming& a) { return a.callback == callback && a.data == data; });
}

void BenchUiTimer::Tick()
{
    // Events go first: a lost link may arm a timer with no pause left, which this same call can
    // then find due.
    AwakeEvent event;
    while (AwakeMailbox.TryPop(event))
        HandleSessionAwakeEvent(event);
    std::vector<Arming> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // Due armings keep the order they were armed in, not that of their due times: armed for 30
        // ms and then for 10 ms, both run at 40 ms with the 30 ms one first.
        const auto firstLater = std::stable_partition(pending_.begin(), pending_.end(), [&](const Arming& a) { return a.due <= now; });
        due.assign(pending_.begin(), firstLater);
        pending_.erase(pending_.begin(), firstLater);
    }
    // Run from a separate list after the lock is released: a callback that arms or cancels a timer
    // takes mutex_ again and would deadlock under it.
    for (const Arming& a : due)
        a.callback(a.data);
    DrainMonitorAndMessages();
}

SessionFactory CouplerSessionFactory(const std::string& adapter)
{
    // The name is captured by value because the factory outlives this call: StartSession runs it
    // again for a reconnection and needs a new session then.
    return [adapter] {
        auto session = std::make_shared<Rs232Session>();
        session->Adapter().SetName(adapter);
        return session;
    };
}

SessionFactory GatewaySessionFactory(int port)
{
    return [port] {
        auto session = std::make_shared<IpSession>();
        session->SetLogin("installer", "bus-pass");
        session->SetSecurityPassword("gateway-secret");
        session->Transport().SetHost("127.0.0.1");
        session->Transport().SetPort(static_cast<std::uint16_t>(port));
        return session;
    };
}
