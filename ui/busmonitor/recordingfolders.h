// recordingfolders.h — where the bus monitor's recordings are proposed, saved and recorded live.
#pragma once

#include <string>

// The open project's folder followed by "/Monitor", or the projects folder without a project.
// Not created; empty when no folder can be had.
std::string MonitorSaveFolder();
// The open project's folder, or the projects folder, followed by "/Monitor" in both cases.
std::string MonitorLiveFolder();
// The save folder followed by a name for now ("BM_2025_01_07_09h05m.bmo"). When the folder
// cannot be made the user is told and the folder alone is returned.
std::string MakeRecordingFileName();
