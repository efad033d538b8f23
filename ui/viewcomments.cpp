// viewcomments.cpp — element comments shown in module views by load mode, and the Escape a cancelled dialog leaves behind.
#include "ui/viewcomments.h"

#include "common/languagetext.h"
#include "database/modelcomments.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/poolgroup.h"
#include "kivelements/tabwindow.h"
#include "kivelements/viewmodel.h"
#include "ui/modulecomment.h"

namespace {

// Shows element comments in view fields and reads them back. An empty comment goes through
// ShowCommentOrHint as the hint, and ShownComment turns that hint text back into an empty string,
// so callers do not take it for a comment.
constexpr int kNoCommentHintText = 284;
constexpr Fl_Color kCommentHintLight = 33;
constexpr Fl_Color kCommentHintDark = 52;
constexpr std::size_t kShownCommentBytes = 150;

}  // namespace

std::string ShownComment(const KIVOutput& field)
{
    const std::string text = field.value();
    return text == LangText(kNoCommentHintText) ? std::string{} : text;
}

void ShowViewElementComment(PoolGroup& view, KIVOutput& field, int kind, int number, int sub, int mode)
{
    AllModuleData& model = LiveModel();
    std::string text;
    if (mode == 0) {
        GetElementComment(model, view.segment, view.module, kind, number, sub, text, kShownCommentBytes);
    } else {
        // Must come before SetElementComment, which overwrites the text to be remembered.
        view.RememberComment(kind, number, sub, 0, 0);
        // The 150-byte display limit is passed only by the plain read above, not by this copy,
        // whose text is stored in the module.
        if (mode == kViewLoadClipboard)
            GetElementComment(model, kViewClipboardSegment, 0, kind, number, sub, text);
        SetElementComment(model, view.segment, view.module, kind, number, sub, text);
    }
    ShowCommentOrHint(field, text);
}

void IgnoreNextEscapeOf(PoolGroup& view)
{
    if (auto* window = dynamic_cast<PoolWindow*>(view.parent()))
        window->escapeReleasesToIgnore = 1;
}
