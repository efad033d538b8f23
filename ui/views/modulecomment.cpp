// modulecomment.cpp — the comment dialog and its three doorways: element, key element and group name.
#include "ui/views/modulecomment.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Output.H>
#include <fmt/format.h>

#include "common/errorpost.h"
#include "common/elementname.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/segmentprefix.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/commentelementid.h"
#include "database/comments/commentaccess.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivlabel.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/kit/callbackindex.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr std::size_t kCommentTextSize = 3100;
constexpr int kCommentDialogWidth = 340;
constexpr int kCommentDialogHeight = 144;
constexpr int kGroupNameCategory = 201;
constexpr int kGroupNameSeverity = 3;
constexpr int kGroupNameFullCode = 222;

// Room is counted in bytes of the code page and not in those of the UTF-8 text in the field, where
// one character can take several bytes.
int StoredBytes(const char* utf8) { return static_cast<int>(Utf8ToCodePage(utf8).size()); }

// The cast is unchecked, so it holds just for widgets whose enclosing window is a ModuleComment,
// as with the dialog's three buttons.
ModuleComment* DialogOf(Fl_Widget* widget) { return static_cast<ModuleComment*>(widget->window()); }

void cb_commentButton(Fl_Widget* button, void* result)
{
    ModuleComment* dialog = DialogOf(button);
    // The result has to be set before do_callback, which runs the dialog's own callback and hides
    // the window.
    dialog->result = DataAsIndex(result);
    dialog->do_callback();
}

void HideCommentDialog(Fl_Widget* dialog, void*) { dialog->hide(); }

// The dialog's text after the button that ended it: the field's, or empty for Del.
std::string DialogText(const ModuleComment& dialog)
{
    // Del counts as an accepted empty text, whatever is still in the field.
    if (dialog.result == kCommentDelete)
        return {};
    const std::string_view text = dialog.input->value();
    // Keeps at most 3099 bytes. The copy is needed because the view points into the input's
    // buffer, which goes away with the dialog.
    return std::string(text.substr(0, kCommentTextSize - 1));
}

// Runs the dialog on the text; the result, with the text the user left.
int RunCommentDialog(std::string& text, int freeBytes, const std::string& caption, const std::string& name)
{
    // The dialog lives on the stack of this call, so its text is fetched before returning. After a
    // cancel the caller's text is left untouched.
    ModuleComment dialog(text, freeBytes, caption, name);
    const int result = dialog.Run();
    if (result != kCommentEsc)
        text = DialogText(dialog);
    return result;
}

}  // namespace

HandledInput::HandledInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

int HandledInput::handle(int event)
{
    // Outside a comment dialog the widget behaves like a plain Fl_Input, without a limit or a
    // display of the room left.
    auto* dialog = dynamic_cast<ModuleComment*>(window());
    if (dialog == nullptr)
        return Fl_Input::handle(event);
    if (event == FL_KEYBOARD) {
        // Keys that delete, move the cursor or end the dialog get through even when the text is
        // full; otherwise the user could neither shorten it nor leave by keyboard.
        switch (Fl::event_key()) {
        case FL_BackSpace:
        case FL_Enter:
        case FL_KP_Enter:
        case FL_Escape:
        case FL_Left:
        case FL_Right:
        case FL_Delete:
            break;
        default:
            // Once the limit is reached the key is reported as used without reaching the input, so
            // nothing is added to the text.
            if (dialog->StoredLength() >= dialog->maxLength)
                return 1;
        }
    }
    // The base class goes first, because ShowRoomLeft measures the text as it is after the key.
    const int used = Fl_Input::handle(event);
    if (event == FL_KEYUP || event == FL_KEYBOARD)
        dialog->ShowRoomLeft();
    return used;
}

ModuleComment::ModuleComment(const std::string& text, int freeBytes, const std::string& caption,
                             const std::string& name)
    : Fl_Window(kCommentDialogWidth, kCommentDialogHeight)
{
    copy_label(caption.c_str());
    // The present text gives its own bytes back when it is replaced, so they count as available.
    // With 40 bytes free and a stored text of 10 the limit is 50, and the display starts at 50 -
    // 10 = 40.
    maxLength = freeBytes + StoredBytes(text.c_str());
    AddDialogTopBar(kCommentDialogWidth);
    roomLeft = new Fl_Output(290, 16, 40, 18);
    roomLeft->box(FL_DOWN_BOX);
    roomLeft->copy_label(LangText(Text::kCharactersLeft).c_str());
    roomLeft->value(fmt::format("{:d}", freeBytes).c_str());
    auto* nameLabel = new KIVLabel(20, 48, 320, 18, nullptr);
    nameLabel->copy_label(name.c_str());
    nameLabel->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    input = new HandledInput(10, 80, 320, 18);
    input->box(FL_DOWN_BOX);
    input->color(FL_WHITE);
    input->value(text.c_str());
    auto* ok = new KIV_Button_shortcut(110, 112, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(cb_commentButton, IndexAsData(kCommentOk));
    auto* esc = new Fl_Button(170, 112, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(cb_commentButton, IndexAsData(kCommentEsc));
    auto* del = new Fl_Button(265, 112, 65, 18);
    del->copy_label(LangText(Text::kDelete).c_str());
    del->shortcut(FL_Delete);
    del->callback(cb_commentButton, IndexAsData(kCommentDelete));
    end();
    // Every button and the close box end the dialog; the close box leaves the result at ESC.
    callback(HideCommentDialog);
    PlaceDialog(*this, DialogPlace::OnWorkArea);
}

int ModuleComment::Run()
{
    // Set anew on every run, so closing the window without a button reads as a cancel.
    result = kCommentEsc;
    input->take_focus();
    RunModalLoop(*this);
    return result;
}

int ModuleComment::StoredLength() const { return StoredBytes(input->value()); }

void ModuleComment::ShowRoomLeft() { roomLeft->value(fmt::format("{:d}", maxLength - StoredLength()).c_str()); }

// Reads the comment, lets the user edit it, stores it and records the earlier text for undo. True
// means the dialog ended with OK or Del, even if the text is the same as before.
bool EditSubElementComment(int kind, int number, std::uint32_t viewKey, int sub, int third, int fourth)
{
    AllModuleData& model = LiveModel();
    // The view key holds the segment in its lowest byte and the module in the next: 0x0502 is
    // segment 2, module 5.
    const int segment = static_cast<int>(viewKey & 0xFF);
    const int module = static_cast<int>(viewKey >> 8 & 0xFF);
    std::string text;
    // If the comment cannot be read, it ends here without opening the dialog.
    if (!GetSubElementComment(model, segment, module, kind, number, sub, third, fourth, text, kCommentTextSize))
        return false;
    // Kept apart because the dialog overwrites text, and the undo entry needs the old wording.
    const std::string earlier = text;
    const int result = RunCommentDialog(text, GetFreeCommentBytes(model, segment, module), LangText(Text::kComment),
                                        FormatElementName(kind, number, sub, third, fourth));
    if (result == kCommentEsc)
        return false;
    SetSubElementComment(model, segment, module, kind, number, sub, third, fourth, text);
    // The undo entry names the element by its encoded id, so the same five numbers have to go in
    // here as in the store above.
    const CommentElementId id = EncodeCommentElementId(kind, number, sub, third, fourth);
    AddCommentUndo(id.id, id.second, viewKey, earlier);
    return true;
}

// Works like EditSubElementComment for elements without the two further numbers, which are passed
// as 0. The result of the read is not looked at, so an element without a comment opens the dialog
// with an empty text.
bool EditElementComment(int kind, int number, std::uint32_t viewKey, int sub)
{
    AllModuleData& model = LiveModel();
    const int segment = static_cast<int>(viewKey & 0xFF);
    const int module = static_cast<int>(viewKey >> 8 & 0xFF);
    std::string text;
    GetElementComment(model, segment, module, kind, number, sub, text, kCommentTextSize);
    const std::string earlier = text;
    const int result = RunCommentDialog(text, GetFreeCommentBytes(model, segment, module), LangText(Text::kComment),
                                        FormatElementName(kind, number, sub, 0, 0));
    if (result == kCommentEsc)
        return false;
    SetElementComment(model, segment, module, kind, number, sub, text);
    const CommentElementId id = EncodeCommentElementId(kind, number, sub, 0, 0);
    AddCommentUndo(id.id, id.second, viewKey, earlier);
    return true;
}

// Group names are kept in the comment store of the segment's coupler, not in that of the given
// module; the module serves for the undo entry alone.
bool EditGroupComment(int segment, int module, int group)
{
    AllModuleData& model = LiveModel();
    // Stays 0 if the segment is not in the model.
    int coupler = 0;
    {
        // The lock covers just this lookup. It is released before the dialog opens, so the model
        // is not held while the user types.
        auto lock = model.Lock();
        if (const SegmentData* seg = model.GetSegmentUnlocked(segment))
            coupler = seg->couplerId;
    }
    std::string name;
    GetGroupName(model, segment, group, name, kCommentTextSize);
    const std::string earlier = name;
    const std::string nameLine = fmt::format("{} {:d}", LangText(Text::kGroup), group);
    // The room left is that of the coupler, because the name will be stored there.
    const int result =
        RunCommentDialog(name, GetFreeCommentBytes(model, segment, coupler), LangText(Text::kGroupName), nameLine);
    if (result == kCommentEsc)
        return false;
    // Group 0 is stored under number 1, other groups under their own. The undo entry below uses
    // the same number, so it refers to the same stored name.
    const auto stored = static_cast<std::uint8_t>(group == 0 ? 1 : group);
    // When the name cannot be stored, the user gets an error message with the segment prefix,
    // group and name, and the log gets a warning.
    if (!SetCommentById(model, segment, coupler, kGroupCommentElement, stored, name)) {
        const std::string what =
            fmt::format("{}G{:d} : {}", FormatSegmentPrefix(segment, false, 0, false), group, name);
        PostErrorMessageWithText(kGroupNameSeverity, kGroupNameCategory, kGroupNameFullCode, what, 0);
        FILE_LOG->warn("EditGroupComment: the store of S{} M{} is full", segment, coupler);
    }
    // The undo entry is filed under the settings view of the module the call came with, while the
    // name itself lies with the coupler.
    AddCommentUndo(kGroupCommentElement, stored, MakePoolKey(segment, module, kSettingsViewKind, 0), earlier);
    return true;
}
