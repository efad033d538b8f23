// viewelementcomment.cpp — loads, edits and shows the element comment of a module view.
#include "ui/views/viewelementcomment.h"

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/segmentdata.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/views/modulecomment.h"

namespace {

// Moves an element's comment between the live model, the comment dialog and a view's field. A load
// in own mode only reads, while the other modes write to the model at once and rely on the view
// remembering the earlier text. The field keeps no separate state for the hint: its italic font is
// what tells hint and comment apart, so the field should be filled through ShowCommentOrHint.
constexpr Fl_Color kViewCommentHintLight = 33;
constexpr Fl_Color kViewCommentHintDark = 52;

}  // namespace

std::string LoadViewElementComment(PoolGroup& view, int kind, int number, int sub, int mode)
{
    AllModuleData& model = LiveModel();
    std::string text;
    if (mode == kViewLoadOwn) {
        GetElementComment(model, view.segment, view.module, kind, number, sub, text, kViewCommentShownBytes);
        return text;
    }
    // Must come before SetElementComment, which overwrites the text to be remembered.
    view.RememberComment(kind, number, sub, 0, 0);
    if (mode == kViewLoadClipboard)
        GetElementComment(model, kPseudoSegmentId, kViewClipboardModuleId, kind, number, sub, text,
                          kViewCommentShownBytes);
    // Outside clipboard mode text is still empty here, and storing it is what clears the comment.
    SetElementComment(model, view.segment, view.module, kind, number, sub, text);
    return text;
}

bool EditViewElementComment(PoolGroup& view, int kind, int number, int sub)
{
    // Created before the dialog opens, because the cancelled path below still needs it.
    ViewDialogScope scope(view);
    if (!EditElementComment(kind, number, view.PoolKey(), sub)) {
        scope.IgnoreNextEscape();
        return false;
    }
    view.SetChanged(true);
    return true;
}

void ShowCommentOrHint(KIVOutput& field, const std::string& text)
{
    if (text.empty()) {
        field.value(LangText(Text::kComment).c_str());
        field.textfont(FL_HELVETICA_ITALIC);
        field.textcolor(LightThemeFlag != 0 ? kViewCommentHintLight : kViewCommentHintDark);
    } else {
        field.value(text.c_str());
        field.textfont(kUiFont);
        field.textcolor(FL_FOREGROUND_COLOR);
    }
    field.redraw();
}

// The font decides, not the text, so a real comment that reads the same as the hint still counts
// as a comment.
bool ShowsCommentHint(const KIVOutput& field) { return field.textfont() == FL_HELVETICA_ITALIC; }

std::string ShownComment(const KIVOutput& field) { return ShowsCommentHint(field) ? std::string{} : field.value(); }
