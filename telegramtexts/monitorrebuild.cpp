// monitorrebuild.cpp — the lines of every entry, built on a thread of its own with the rules copied at its start.
#include "telegramtexts/monitorrebuild.h"

#include <utility>

namespace {

// Entries between two looks at the cancel flag: a stop answers within a fraction of a millisecond.
constexpr std::size_t kEntriesBetweenCancelLooks = 4096;

}  // namespace

MonitorRebuilt MonitorRebuild::Build(const MonitorEntryList& entries, const MonitorRebuildStart& start,
                                     const std::atomic<bool>* cancel)
{
    MonitorRebuilt rebuilt;
    bool paused = start.paused;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        if (cancel != nullptr && i % kEntriesBetweenCancelLooks == 0 && cancel->load())
            break;
        const auto serial = static_cast<std::uint32_t>(entries.FirstSerial() + i);
        const int displayClass = AddMonitorEntryLine(entries[i], serial, start.rules, rebuilt.set);
        if (displayClass == kClassHidden)
            continue;
        if (start.anchorKey != 0 && rebuilt.set.previousKey <= start.anchorKey)
            rebuilt.scrollLine = static_cast<int>(rebuilt.set.lines.size());
        if (displayClass == kClassTrigger && !paused) {
            paused = true;
            rebuilt.triggered = true;
            SelectOnlyLastLine(rebuilt.set);
        }
    }
    return rebuilt;
}

void MonitorRebuild::Start(const MonitorEntryList& entries, MonitorRebuildStart start)
{
    Stop();
    cancel_.store(false);
    finished_.store(false);
    thread_ = std::thread([this, &entries, start = std::move(start)] {
        rebuilt_ = Build(entries, start, &cancel_);
        finished_.store(true);
    });
}

MonitorRebuilt MonitorRebuild::Take()
{
    if (thread_.joinable())
        thread_.join();
    return std::exchange(rebuilt_, MonitorRebuilt{});
}

void MonitorRebuild::Stop()
{
    cancel_.store(true);
    if (thread_.joinable())
        thread_.join();
    rebuilt_ = MonitorRebuilt{};
}
