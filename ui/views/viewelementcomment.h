// viewelementcomment.h — the element comment a module view shows: loaded by load mode, edited in the dialog, shown in a field with the hint where there is none.
#pragma once

#include <cstddef>
#include <string>

class KIVOutput;
class PoolGroup;

// The room of a view's comment field: comments longer than 149 bytes are shown cut.
inline constexpr std::size_t kViewCommentShownBytes = 150;

// The comment of the view's element (kind, number, sub) as a load in the mode leaves it: mode 0
// reads it; mode 2 takes the clipboard module's comment of the same element into the module; any
// other mode clears it. Modes other than 0 first remember the earlier text, so discarding the
// view's changes restores it. At most 149 bytes, as a view's field shows it.
std::string LoadViewElementComment(PoolGroup& view, int kind, int number, int sub, int mode);

// The comment dialog for the view's element. A changed comment marks the view changed (true);
// a dialog left otherwise keeps the Escape that closed it from closing the view as well (false).
bool EditViewElementComment(PoolGroup& view, int kind, int number, int sub);

// A comment in a view's comment field, or the grey italic hint where there is none.
void ShowCommentOrHint(KIVOutput& field, const std::string& text);
// True while the field shows the hint, not a comment.
bool ShowsCommentHint(const KIVOutput& field);
// The comment a field shows; empty while it shows the hint.
std::string ShownComment(const KIVOutput& field);
