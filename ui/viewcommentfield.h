// viewcommentfield.h — a view's field that shows one element comment of its module and opens the comment dialog on a click.
#pragma once

class KIVOutput;
class PoolGroup;

inline constexpr int kViewCommentShownBytes = 150;

// Shows the comment of the view's element by the load mode: 0 reads it; 2 takes the clipboard
// module's comment into the module; any other mode clears it in the module. Modes other than 0
// first remember the module's comment, so discarding the view restores it.
void LoadViewComment(PoolGroup& view, KIVOutput& field, int kind, int number, int mode);

// The comment dialog for the element; a changed comment marks the view changed and is shown.
// Closing the dialog otherwise keeps the Escape that closed it from closing the view as well.
void EditViewComment(PoolGroup& view, KIVOutput& field, int kind, int number);

// The next Escape release in the view's window is the one that closed a dialog of the view.
void IgnoreNextViewEscape(PoolGroup& view);
