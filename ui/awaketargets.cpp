// awaketargets.cpp — the program's answers to the bus threads' events while their windows are not built.
#include "ui/awaketargets.h"

#include "common/logging.h"
#include "kivelements/kivchoice.h"
#include "kivelements/viewpool.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/dialogs/modulepassworddialogs.h"
#include "ui/busmonitor/recordingfolders.h"

namespace {

// Passes what the bus events ask for on to the windows and functions that carry it out. Requests
// for a device view share one lookup, which turns the view key into an open view, or logs the miss
// and yields null, on which the request ends without effect. The password, file name and
// scrambling requests go straight to global functions of the same names, and the coupler merge
// goes to the main window's monitor.
ModuleIPortDevice* DeviceViewOfKey(const char* what, std::uint32_t viewKey)
{
    auto* view = dynamic_cast<ModuleIPortDevice*>(FindPoolGroupByKey(viewKey));
    if (view == nullptr)
        FILE_LOG->info("{} for view {:08X}: no such device view is open", what, viewKey);
    return view;
}

}  // namespace

bool MainAwakeTargets::AskModulePassword(int segment, int module, bool forComponent)
{
    // The leading :: picks the global function; without it the name would find this method, which
    // would call itself without end.
    return ::AskModulePassword(segment, module, forComponent);
}

void MainAwakeTargets::ShowTeachInMessage(std::uint32_t viewKey, int step)
{
    if (ModuleIPortDevice* view = DeviceViewOfKey("ShowTeachInMessage", viewKey))
        view->ShowTeachInMessage(step);
}

void MainAwakeTargets::ShowRadioDevices(std::uint32_t viewKey)
{
    if (ModuleIPortDevice* view = DeviceViewOfKey("ShowRadioDevices", viewKey))
        view->ShowRadioDevices(view->pageChoice->GetSelectedValue() == kRadioPage, true);
}

void MainAwakeTargets::RefreshBitTable(std::uint32_t viewKey)
{
    if (ModuleIPortDevice* view = DeviceViewOfKey("RefreshBitTable", viewKey))
        view->RefreshBitTable();
}

void MainAwakeTargets::MergeCouplerRecording()
{
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->MergeCouplerRecording();
    else
        FILE_LOG->warn("CouplerRecordingNotMerged: no monitor");
}

std::string MainAwakeTargets::MakeRecordingFileName() { return ::MakeRecordingFileName(); }

void MainAwakeTargets::ScrambleMonitorRecord(MonitorRecord& record) { ::ScrambleMonitorRecord(record); }
