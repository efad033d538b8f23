// moduleviewparts.h — what the function views of a module share: the start of a load, element comments, callback data and the Escape skip after a dialog.
#pragma once

#include <cstdint>
#include <string>

class Fl_Widget;
class PoolGroup;

// The start of a function view's load: mode 0 takes the address, every mode sets the title
// "M <module> <name of the view>".
void BeginFunctionViewLoad(PoolGroup& view, int segment, int module, int subIndex, int mode, int nameText);

// An index carried as a widget callback's data, and back.
inline void* IndexAsData(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
inline int DataAsIndex(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

// The comment of the view's element (kind, number, sub-number 0) as a load in the mode leaves it:
// mode 0 reads it; mode 2 takes the clipboard module's comment into the module; any other mode
// clears it. Both changes keep the earlier text for the view's undo. At most 149 bytes.
std::string LoadViewElementComment(PoolGroup& view, int kind, int number, int mode);

// A dialog the view opened was left with Escape: its release must not close the view's window too.
void IgnoreNextEscapeRelease(PoolGroup& view);
