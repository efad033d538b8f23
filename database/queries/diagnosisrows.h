// diagnosisrows.h — the diagnosis of the whole bus: the sweep that asks every module, its progress, and the table rows built from the modules' diagnosis blocks.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "protocol/sendrequestitem.h"

class AllModuleData;

// Mode 0 lists regular modules, mode 1 couplers and interfaces.
inline constexpr int kDiagnosisModules = 0;
inline constexpr int kDiagnosisCouplers = 1;
inline constexpr int kDiagnosisColumns = 15;   // one more in mode 1

using DiagnosisRow = std::vector<std::string>;

// The sweep, the progress and the rows take the model mutex themselves; callers must not hold it.

// Empties the model's pending set and fills it with the modules of the segments that the mode
// takes (present, firmware not being checked); with `everySegment` false the segments being
// read are left out. Returns the requests to post, after the model mutex is released.
std::vector<SendRequestItem> StartDiagnosisSweep(AllModuleData& model, std::span<const std::uint8_t> segments,
                                                 int mode, bool everySegment);
// The share answered in percent, or -1 when nobody is left to answer.
int DiagnosisProgress(AllModuleData& model, int sweepTotal);
// One row of raw values per module of the mode with identity and record.
std::vector<DiagnosisRow> BuildDiagnosisRows(AllModuleData& model, std::span<const std::uint8_t> segments, int mode);
// The text a raw value shows in its column; an arrival time after `now` is not plausible.
std::string DiagnosisDisplayText(int column, const std::string& raw, std::time_t now);
// Orders two raw values of a column: serial numbers by their hex text, numbers by value, two
// zeros by their text without case.
// Negative, 0 or positive as for ascending order.
int CompareDiagnosisValues(int column, const std::string& a, const std::string& b);
