// awakeevents.h — the user-interface side of the "Awake" mailbox: one bus event per tick, one question on screen at a time.
#pragma once

#include <cstdint>
#include <string>

#include "common/awakeevent.h"

struct MonitorRecord;

// What the events reach of windows and bus steps that other parts of the program provide.
// Those parts install theirs; the defaults do nothing, so an event for a missing part passes.
class AwakeEventTargets {
public:
    virtual ~AwakeEventTargets() = default;
    // The modal module password dialog; true when a password was entered and stored.
    virtual bool AskModulePassword(int segment, int module, bool forComponent)
    {
        (void)segment, (void)module, (void)forComponent;
        return false;
    }
    // The open I-Port device view with this key.
    virtual void ShowTeachInMessage(std::uint32_t viewKey, int step) { (void)viewKey, (void)step; }
    virtual void ShowRadioDevices(std::uint32_t viewKey) { (void)viewKey; }
    virtual void RefreshBitTable(std::uint32_t viewKey) { (void)viewKey; }
    // The bus monitor takes the records read back from the coupler into its list.
    virtual void MergeCouplerRecording() {}
    // The proposed path of a recording file.
    virtual std::string MakeRecordingFileName() { return {}; }
    // Applies the recording files' scrambling to one record in place.
    virtual void ScrambleMonitorRecord(MonitorRecord& record) { (void)record; }
};
// nullptr restores the defaults.
void SetAwakeEventTargets(AwakeEventTargets* targets);

// Runs on every user-interface tick: takes at most one event, and none while the previous one's
// handler has not finished. Handlers that may open a dialog run from the event loop, outside
// the tick. Codes outside the table are dropped.
void ProcessAwakeEvent();
// True from taking an event until its handler has finished.
bool AwakeEventPending();
