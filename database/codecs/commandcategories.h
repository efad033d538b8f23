// commandcategories.h — the command editor's families as the category choice offers them: item text, help page and who gets them.
#pragma once

#include <string_view>

struct ModuleIdentity;

// The editor's flags word.
namespace CommandEditorFlag {
inline constexpr int kProgrammingCommands = 0x01;   // the raw programming commands are offered
inline constexpr int kSlotMode = 0x7F;               // what the module views pass
inline constexpr int kProgramSource = 0x80;          // the program sends the edited command itself
// The word besides kProgramSource when the target is pseudo-module 2 or 4.
inline constexpr int kKeyTableTarget = 2;
inline constexpr int kKeySendTarget = 4;
}  // namespace CommandEditorFlag

struct CommandCategoryInfo {
    int category = 0;
    int itemText = 0;            // UI text of the choice's item
    std::string_view helpPage;   // page of the help folder; empty for none
};

// The row of the category; null for 24, above 25 and below -1.
const CommandCategoryInfo* FindCommandCategory(int category);

// Whether the category choice offers the category for these flags and this target (for a group
// target the member with the lowest firmware). The item of no category (-1) is always offered.
bool CommandCategoryOffered(int category, int flags, const ModuleIdentity& target);

// The target identity decides the record layout of thresholds and counting: four registers and
// twelve variables on regular modules from kFirstWithNewVariables on.
bool HasRegisterLayout(const ModuleIdentity& target);
