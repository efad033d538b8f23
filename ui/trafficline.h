// trafficline.h — the main window's line on the traffic of the connected session.
#pragma once

#include <string>

struct SessionStatistics;

// Two lines in the current language: the telegrams received and how long the session has been
// connected, then the mean rate and the failures with their share.
std::string TrafficLine(const SessionStatistics& stats);
