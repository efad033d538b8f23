// modulebackup.h — a module's backup in the template trash, made before the module is deleted or replaced.
#pragma once

#include <string>

class AllModuleData;

// The name a module's backup in the template trash gets: its name, else "M <id> <type>", else "M <id>".
std::string ModuleBackupName(AllModuleData& model, int segment, int module);
// Saves the module into the template trash under its backup name and lists it there once.
// An older backup of that name is replaced only after the user agreed, and a failed save goes
// on only when the user agrees: false when the user declines either.
bool BackUpModuleIntoTrash(AllModuleData& model, int segment, int module);
