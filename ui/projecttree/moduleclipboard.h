// moduleclipboard.h — a module's whole configuration copied, pasted onto another module, deleted on the bus or removed from the project.
#pragma once

#include <string>

class AllModuleData;
class Fl_Widget;

// Menu actions; data is segment × 256 + module.
void cb_copyModule(Fl_Widget* widget, void* data);
void cb_pasteModule(Fl_Widget* widget, void* data);
void cb_deleteModule(Fl_Widget* widget, void* data);
void cb_removeModule(Fl_Widget* widget, void* data);

// The name a module's backup in the template trash gets: its name, else "M <id> <type>", else "M <id>".
std::string ModuleBackupName(AllModuleData& model, int segment, int module);
// Saves the module into the template trash under its backup name and lists it there once.
// An older backup of that name is replaced only after the user agreed, and a failed save goes
// on only when the user agrees: false when the user declines either.
bool BackUpModuleIntoTrash(AllModuleData& model, int segment, int module);
