// viewcommentfield.cpp — loads, copies, clears and edits the element comment shown in a view's field.
#include "ui/viewcommentfield.h"

#include <string>

#include "database/allmoduledata.h"
#include "database/modelcomments.h"
#include "kivelements/kivinput.h"
#include "kivelements/poolgroup.h"
#include "kivelements/tabwindow.h"
#include "ui/modulecomment.h"

// Moves one element comment between the live model, the clipboard module and a view's field.
// EditViewComment reloads with mode 0 after a change, so showing the new text writes nothing back.
void LoadViewComment(PoolGroup& view, KIVOutput& field, int kind, int number, int mode)
{
    AllModuleData& model = LiveModel();
    std::string text;
    if (mode == 0) {
        GetElementComment(model, view.segment, view.module, kind, number, 0, text, kViewCommentShownBytes);
    } else {
        view.RememberComment(kind, number, 0, 0, 0);
        if (mode == kViewLoadClipboard)
            GetElementComment(model, kViewClipboardSegment, 0, kind, number, 0, text, kViewCommentShownBytes);
        // Only the clipboard branch fills text; in any other mode it is still empty here, and
        // storing it clears the comment.
        SetElementComment(model, view.segment, view.module, kind, number, 0, text);
    }
    field.value(text.c_str());
}

void EditViewComment(PoolGroup& view, KIVOutput& field, int kind, int number)
{
    if (EditElementComment(kind, number, view.PoolKey(), 0)) {
        view.SetChanged(true);
        LoadViewComment(view, field, kind, number, 0);
    } else {
        IgnoreNextViewEscape(view);
    }
}

void IgnoreNextViewEscape(PoolGroup& view)
{
    // A view whose parent is no PoolWindow, such as a docked one, gives null here and nothing is
    // marked.
    if (auto* window = dynamic_cast<PoolWindow*>(view.parent()))
        window->escapeReleasesToIgnore = 1;
}
