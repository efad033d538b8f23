// busmonitorcoupler.cpp — the coupler's own recording in the bus monitor: the tool-bar button and the merge of what was read back.
#include <utility>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/couplerrecording.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/ownsegment.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/couplerrecordingdialog.h"
#include "ui/kit/messageboxes.h"

namespace {

// The records read back so far, taken out of the shared list.
std::vector<MonitorRecord> TakeCouplerRecords()
{
    CouplerRecordingState& state = CouplerRecording();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.records, {});
}

// Records that could not be merged go back in front of any read since.
void ReturnCouplerRecords(std::vector<MonitorRecord> records)
{
    CouplerRecordingState& state = CouplerRecording();
    std::lock_guard lock(state.mutex);
    state.records.insert(state.records.begin(), records.begin(), records.end());
}

}  // namespace

void BusMonitor::cb_couplerRecording(Fl_Widget*, void*)
{
    const std::optional<ModuleIdentity> identity = IsConnected() ? GetInterfaceIdentity() : std::nullopt;
    const int interfaceId = GetInterfaceId();
    if (!identity || interfaceId == 0 || interfaceId == 255 || !CouplerKeepsRecording(*identity)) {
        ShowMessageBox(kInformationBox, LangText(Text::kThisModuleKeepsNoRecording));
        return;
    }
    ShowCouplerRecordingDialog(OwnSegmentId(), identity->GetEffectiveHardwareType());
}

void BusMonitor::MergeCouplerRecording()
{
    std::vector<MonitorRecord> records = TakeCouplerRecords();
    if (records.empty())
        return;
    lines_.ComputeScrollAnchor(browser_->topline(), !lines_.paused && IsConnected());
    lines_.MergeRecords(records);
    FILE_LOG->info("CouplerRecordingMerging {}", records.size());
    LookForRebuiltLines();
}

bool BusMonitor::ReturnUnmergedRecords()
{
    std::vector<MonitorRecord> records = lines_.TakeUnmergedRecords();
    if (records.empty())
        return false;
    FILE_LOG->error("CouplerRecordingNotMerged {}", records.size());
    ReturnCouplerRecords(std::move(records));
    return true;
}
