// keyaccess.h — the key tables and their command lists over the locked model, with their checks and timed-key slots.
#pragma once

#include "database/modulekeys.h"
#include "database/parameterrecords.h"

class AllModuleData;

// Entry 0 and 1 are the key's first and second command, 2k and 2k + 1 those of its k-th link.
bool GetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry, KeyEntry& record);
void SetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry,
                   const KeyEntry& record);
int GetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, KeyCommandList& list);
int SetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list);
void DeleteKeyCommands(AllModuleData& model, int segment, int module, int table, int key);   // key -1: all eight
int GetKeyTable(AllModuleData& model, int segment, int module, int table, KeyTableLists& lists);
void SetKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists);
// KeyCheck codes: whether the module can take the new commands.
int CheckKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list);
int CheckKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists);
// Points the target list's links at the target module's timed-key slots, so the list can be
// written there, and copies the comments of the key and its entries to the target. With a
// backup list (not -1) the target's comments are first kept for the view's discard.
void CopyKeyCommands(AllModuleData& model, int sourceSegment, int sourceModule, int sourceTable, int sourceKey,
                     const KeyCommandList& source, int targetSegment, int targetModule, int targetTable, int targetKey,
                     KeyCommandList& target, int backupList);
bool ResetTimedKeySlots(AllModuleData& model, int segment, int module);
void FreeTimedKeySlot(AllModuleData& model, int segment, int module, int table, int key);
