// awakeevents.h — the user-interface side of the "Awake" mailbox: one bus event per tick, one question on screen at a time.
#pragma once

#include <cstdint>
#include <string>

#include "common/awakeevent.h"

struct MonitorRecord;

// What the events reach of windows and bus steps that other parts of the program provide.
// The program's installation puts its implementation in place; tests install recorders.
class AwakeEventTargets {
public:
    virtual ~AwakeEventTargets() = default;
    // The modal module password dialog; true when a password was entered and stored.
    virtual bool AskModulePassword(int segment, int module, bool forComponent) = 0;
    // The open I-Port device view with this key.
    virtual void ShowTeachInMessage(std::uint32_t viewKey, int step) = 0;
    virtual void ShowRadioDevices(std::uint32_t viewKey) = 0;
    virtual void RefreshBitTable(std::uint32_t viewKey) = 0;
    // The bus monitor takes the records read back from the coupler into its list.
    virtual void MergeCouplerRecording() = 0;
    // The proposed path of a recording file.
    virtual std::string MakeRecordingFileName() = 0;
    // Applies the recording files' scrambling to one record in place.
    virtual void ScrambleMonitorRecord(MonitorRecord& record) = 0;
};
// nullptr removes them; without targets every call is logged as an error, a password question
// counts as declined and a recording is saved as read.
void SetAwakeEventTargets(AwakeEventTargets* targets);
bool AwakeEventTargetsInstalled();

// The installed targets' scrambling of a record before it goes into a recording file.
void ScrambleForRecording(MonitorRecord& record);

// Runs on every user-interface tick: takes at most one event, and none while the previous one's
// handler has not finished. Handlers that may open a dialog run from the event loop, outside
// the tick. Codes outside the table are dropped.
void ProcessAwakeEvent();
// True from taking an event until its handler has finished.
bool AwakeEventPending();
