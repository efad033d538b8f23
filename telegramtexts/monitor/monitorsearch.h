// monitorsearch.h — finding a text in the bus monitor's lines and marking the hits in them.
#pragma once

#include <string>
#include <string_view>

// Whether the line holds the text at its first place. With whole words the place must stand
// alone: after the line's start, one of " .,:!?-+<>()[]" or the end of the format codes, and
// before one of those or the end. Later places are not tried. Without matching case both
// are compared in lower case. The format codes at the line's start are searched too.
bool MonitorLineHasText(std::string_view line, std::string_view text, bool matchCase, bool wholeWords);

// Marks a hit with the hit background, after the line's other background codes and before its
// colour; a line without format codes gets its own.
void MarkMonitorHit(std::string& line);
// Switches a hit's mark between the hit and the current hit; false when it has none of the other kind.
bool MarkMonitorCurrentHit(std::string& line, bool current);
