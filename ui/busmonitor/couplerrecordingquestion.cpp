// couplerrecordingquestion.cpp — the coupler's recording, read back: merged into the bus monitor's list or saved as a recording file.
#include "ui/busmonitor/couplerrecordingquestion.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "buscommunication/couplerrecording.h"
#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "platform/durablefile.h"
#include "protocol/monitorrecord.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/recordingfolders.h"
#include "ui/services/awakeevents.h"

namespace {

void MergeIntoMainBusMonitor()
{
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->MergeCouplerRecording();
    else
        FILE_LOG->warn("CouplerRecordingNotMerged: no monitor");
}

// The read-back list goes to a file the user picks. A file that cannot be written is reported:
// the user would otherwise believe the recording kept.
void SaveCouplerRecording()
{
    std::optional<std::string> path = Ui().ChooseFile(LangText(Text::kSaveCouplerRecording), "*.bmo", MakeRecordingFileName());
    if (!path || path->empty())
        return;
    ReplaceFileExtension(*path, ".bmo");
    std::vector<MonitorRecord> records;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        records = state.records;
    }
    std::string bytes;
    bytes.reserve(records.size() * kMonitorRecordBytes);
    for (MonitorRecord& record : records) {
        ScrambleMonitorRecord(record);
        bytes.append(reinterpret_cast<const char*>(&record), kMonitorRecordBytes);
    }
    // Durably: a failed save leaves the recording that was there before.
    if (!WriteFileDurably(*path, bytes))
        ShowFileWriteError(*path);
}

void CouplerRecordingRead(std::int32_t count)
{
    if (count == 0) {
        Ui().ShowMessageBox(MessageKind::Information, PrintfText("%s\n0 %s", LangText(Text::kCouplerHolds).c_str(), LangText(Text::kRecords).c_str()),
                            {});
        return;
    }
    const bool cut = count < 0;
    const std::string text = PrintfText("%s\n%d %s\n%s", LangText(cut ? Text::kRecordsLost : Text::kCouplerHolds).c_str(), cut ? -count : count,
                                        LangText(Text::kRecords).c_str(), LangText(Text::kMergeThemIntoListOrSave).c_str());
    const int button = Ui().ShowQuestion(LangText(cut ? Text::kAttention : Text::kCouplerRecording), text, {LangText(Text::kMergeIntoList), LangText(Text::kSaveToFile)}, 1);
    if (button == 0)
        MergeIntoMainBusMonitor();
    else
        SaveCouplerRecording();
}

}  // namespace

void InstallCouplerRecordingQuestion()
{
    SetAwakeHandler(AwakeCode::kCouplerRecording, AwakeRun::kAfterTick,
                    [](AwakeEvent& event) { CouplerRecordingRead(EventNumber(event)); });
}
