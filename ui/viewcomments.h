// viewcomments.h — element comments in the comment fields of module views: shown by load mode, the hint where there is none.
#pragma once

#include <string>

#include "ui/modulecomment.h"

class KIVOutput;
class PoolGroup;

// The comment a field shows; empty while it shows the hint.
std::string ShownComment(const KIVOutput& field);

// The element (kind, number, sub) of the view's module, by load mode: 0 reads it; 2 takes the
// clipboard module's comment of the same element into the module; other modes clear it. Modes
// other than 0 remember the earlier text first, so discarding the view's changes restores it.
void ShowViewElementComment(PoolGroup& view, KIVOutput& field, int kind, int number, int sub, int mode);

// The Escape that closed a cancelled dialog must not also close the view's window.
void IgnoreNextEscapeOf(PoolGroup& view);
