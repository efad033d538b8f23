// awaketargets.h — what the program gives the bus threads' events to reach.
#pragma once

#include "ui/awakeevents.h"

// The password dialog and the I-Port device views are not built yet: the calls for them are
// logged and end as the user's "no" would (a declined password).
class MainAwakeTargets final : public AwakeEventTargets {
public:
    bool AskModulePassword(int segment, int module, bool forComponent) override;
    void ShowTeachInMessage(std::uint32_t viewKey, int step) override;
    void ShowRadioDevices(std::uint32_t viewKey) override;
    void RefreshBitTable(std::uint32_t viewKey) override;
    void MergeCouplerRecording() override;
    std::string MakeRecordingFileName() override;
    void ScrambleMonitorRecord(MonitorRecord& record) override;
};
