// modelmarking.h — the read and programming marks of segments and modules, and the resets of the bus state.
#pragma once

class AllModuleData;

// Segment -1: every segment; module -1: every module of the segment.
void MarkForRead(AllModuleData& model, int segment, int module, bool readOption);
void MarkLightScenesForRead(AllModuleData& model, int segment, int module);
void MarkForProgramming(AllModuleData& model, int segment, int module, bool all);
void ResetScanState(AllModuleData& model);
void ResetBusState(AllModuleData& model, bool offline);
// A segment that no longer answers: its modules stay with what was read but count as unseen
// and take part in no read or programming pass, what they were asked and did not answer is
// stale, and their transfer slots are free.
void MarkSegmentSilent(AllModuleData& model, int segment);
void ResetModuleOnlineState(AllModuleData& model, int segment, int module);
// Under the held mutex. Compares the segment argument with the segments' own ids, so 0 matches nothing.
bool IsProgrammingPending(const AllModuleData& model, int segment, int module);
