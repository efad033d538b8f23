// commandeditor.h — the command editor: the one dialog that shows a 3-byte command record as a command of its family, edits it and sends it.
#pragma once

#include <string>

#include "database/codecs/commandrecord.h"

class ToolWindows;

// Opens the editor for one command slot and returns when it has ended. Target number 0 is the
// source module itself; 2 and 4 (the pseudo-modules) replace the flags by that number. flags:
// CommandEditorFlag. current: the slot's record, or null when the program is the source.
// True when accepted: output holds the edited record. False when cancelled (output then
// holds current as passed, FF FF FF without one), when the user declined editing for a target
// the project does not know, or when the editor was open already.
bool ShowCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetNumber, bool group,
                       const std::string& caption, int flags, CommandRecord& output, const CommandRecord* current);

// Steps of ShowCommandEditor up to its event loop, for the panels' tests: the window is
// built and shown with the record decoded, the editor counts as open. False as ShowCommandEditor.
bool PrepareCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetNumber, bool group,
                          const std::string& caption, int flags, const CommandRecord* current);

// The category choice's items for the current flags and target; keeps the selection when it
// is still offered, else selects "none" and removes the panel.
void FillCommandCategories();

// The program's tool windows with this editor behind ShowCommandEditor.
ToolWindows& CommandEditorToolWindows();
