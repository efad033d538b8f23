// serialanswer.h — a module's serial-number answer over the locked model, and the conflicts it reveals.
#pragma once

class AllModuleData;
struct Telegram;

// A serial-number answer for an existing module: keeps it as the module's item 0 unless a
// different component answers under the module's id. Both kinds of conflict add the
// double-id records and ask for the investigation, posted after the lock is released.
bool StoreSerialNumberAnswer(AllModuleData& model, int segment, int module, const Telegram& answer);
// A serial-number request to the module got no answer: records waiting for it note that.
void MarkSerialRequestUnanswered(AllModuleData& model, int segment, int module);
