// awaketargets.cpp — the program's answers to the bus threads' events while their windows are not built.
#include "ui/awaketargets.h"

#include "common/logging.h"

namespace {

auto& Log()
{
    static auto log = FileLogger("awaketargets");
    return log;
}

void NotBuilt(const char* what, std::uint32_t viewKey)
{
    Log()->warn("{} for view {:08X}: that view is not built", what, viewKey);
}

}  // namespace

bool MainAwakeTargets::AskModulePassword(int segment, int module, bool forComponent)
{
    Log()->warn("No password dialog: the password of S{} M{}{} counts as declined", segment, module,
                forComponent ? " (component)" : "");
    return false;
}

void MainAwakeTargets::ShowTeachInMessage(std::uint32_t viewKey, int) { NotBuilt("ShowTeachInMessage", viewKey); }

void MainAwakeTargets::ShowRadioDevices(std::uint32_t viewKey) { NotBuilt("ShowRadioDevices", viewKey); }

void MainAwakeTargets::RefreshBitTable(std::uint32_t viewKey) { NotBuilt("RefreshBitTable", viewKey); }

void MainAwakeTargets::MergeCouplerRecording()
{
    Log()->warn("No bus monitor: the coupler recording is not merged");
}

std::string MainAwakeTargets::MakeRecordingFileName()
{
    Log()->info("No bus monitor: the recording file chooser starts without a proposed name");
    return {};
}

void MainAwakeTargets::ScrambleMonitorRecord(MonitorRecord&)
{
    // Called for every record of a file, on the user-interface thread: said once per run.
    static bool told = false;
    if (!told)
        Log()->warn("No bus monitor: recording files are saved unscrambled");
    told = true;
}
