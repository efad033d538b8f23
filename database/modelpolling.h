// modelpolling.h — the session thread's polling of modules whose read stayed incomplete.
#pragma once

class AllModuleData;

// The session thread's idle step: re-reads modules whose requests or devices failed.
void PollDueModules(AllModuleData& model);
// A module whose read stayed incomplete: its missing items are asked for again.
void RequestReread(AllModuleData& model, int segment, int module);
bool CheckSegmentReadComplete(AllModuleData& model, int segment);
