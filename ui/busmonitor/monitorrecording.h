// monitorrecording.h — the bus monitor's live recording: every record the tick takes is appended, scrambled, to its file.
#pragma once

#include <string>

struct MonitorRecord;

struct MonitorRecordingState {
    bool live = false;
    std::string path;
};
// The bus monitor switches it; the tick reads it.
MonitorRecordingState& LiveMonitorRecording();

// Appends the record scrambled to the recording file, opened at the first record and kept open;
// the caller's record stays as it was. A file that does not open or take a record posts one
// error message and ends the recording; the file keeps whole records only.
void AppendToRecording(const MonitorRecord& record);
// Ends the recording and closes its file.
void EndLiveRecording();
