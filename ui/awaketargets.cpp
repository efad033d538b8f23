// awaketargets.cpp — the program's answers to the bus threads' events while their windows are not built.
#include "ui/awaketargets.h"

#include "common/logging.h"
#include "telegramtexts/monitorrecordfile.h"
#include "ui/busmonitor.h"
#include "ui/recordingfolders.h"

namespace {

void NotBuilt(const char* what, std::uint32_t viewKey)
{
    FILE_LOG->warn("{} for view {:08X}: that view is not built", what, viewKey);
}

}  // namespace

bool MainAwakeTargets::AskModulePassword(int segment, int module, bool forComponent)
{
    FILE_LOG->warn("No password dialog: the password of S{} M{}{} counts as declined", segment, module,
                forComponent ? " (component)" : "");
    return false;
}

void MainAwakeTargets::ShowTeachInMessage(std::uint32_t viewKey, int) { NotBuilt("ShowTeachInMessage", viewKey); }

void MainAwakeTargets::ShowRadioDevices(std::uint32_t viewKey) { NotBuilt("ShowRadioDevices", viewKey); }

void MainAwakeTargets::RefreshBitTable(std::uint32_t viewKey) { NotBuilt("RefreshBitTable", viewKey); }

void MainAwakeTargets::MergeCouplerRecording()
{
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->MergeCouplerRecording();
    else
        FILE_LOG->warn("CouplerRecordingNotMerged: no monitor");
}

std::string MainAwakeTargets::MakeRecordingFileName() { return ::MakeRecordingFileName(); }

void MainAwakeTargets::ScrambleMonitorRecord(MonitorRecord& record) { ::ScrambleMonitorRecord(record); }
