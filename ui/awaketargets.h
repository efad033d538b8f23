// awaketargets.h — what the program gives the bus threads' events to reach.
#pragma once

#include "ui/awakeevents.h"

// The I-Port device views take their events by view key; a key of no open device view reaches
// nothing.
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
