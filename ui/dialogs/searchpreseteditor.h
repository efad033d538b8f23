// searchpreseteditor.h — the modal editor that orders, renames and deletes the saved searches.
#pragma once

// Edits a copy of the saved searches; OK replaces the list in one step, anything else drops
// the copy. startRename selects the last search and asks for its name at once.
void EditSearchPresets(bool startRename);

// The main window's search panel; "+" closes the editor and opens it.
void SetSearchPanelOpener(void (*opener)());
