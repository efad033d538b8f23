// monitorhelppage.h — the help page of the bus monitor, which its filter, search and coupler recording windows open too.
#pragma once

inline constexpr const char* kMonitorHelpPage = "Bus_Monitor2.htm";
