// moduleviewparts.cpp — the start of a function view's load, its element comments and the Escape skip.
#include "ui/moduleviewparts.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/modelcomments.h"
#include "kivelements/poolgroup.h"
#include "kivelements/tabwindow.h"

// Starts a function view's load and carries its element comments between the model and the view.
// The title and the comment calls take the module from the view, not from a parameter, so the mode
// 0 load has to come first.
void BeginFunctionViewLoad(PoolGroup& view, int segment, int module, int subIndex, int mode, int nameText)
{
    if (mode == 0) {
        view.segment = segment;
        view.module = module;
        view.subIndex = subIndex;
    }
    view.title = fmt::format("M {:d} {}", view.module, LangText(nameText));
}

std::string LoadViewElementComment(PoolGroup& view, int kind, int number, int mode)
{
    constexpr std::size_t kShownCommentSize = 150;
    AllModuleData& model = LiveModel();
    std::string text;
    if (mode == 0) {
        GetElementComment(model, view.segment, view.module, kind, number, 0, text, kShownCommentSize);
        return text;
    }
    // Comes before SetElementComment, so the earlier text is noted while the model still holds it.
    view.RememberComment(kind, number, 0, 0, 0);
    if (mode == kViewLoadClipboard)
        GetElementComment(model, kViewClipboardSegment, 0, kind, number, 0, text, kShownCommentSize);
    // In a mode that is neither 0 nor the clipboard's, text is still empty here, and writing it
    // clears the comment.
    SetElementComment(model, view.segment, view.module, kind, number, 0, text);
    return text;
}

void IgnoreNextEscapeRelease(PoolGroup& view)
{
    if (auto* window = dynamic_cast<PoolWindow*>(view.parent()))
        window->escapeReleasesToIgnore = 1;
}
