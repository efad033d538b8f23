// inputdialogs.cpp — one line of text or one module id, asked in a small modal window.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivinput.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/messageboxes.h"

namespace {

// Both limits are themselves accepted: 5 and 255 pass, 4 and 256 do not.
constexpr int kFirstEnteredModuleId = 5;
constexpr int kLastEnteredModuleId = 255;

// Cancel has no result flag: both dialogs read the field after their loop, so an emptied field
// becomes an empty text or the id 0.
void EmptyFieldAndHide(Fl_Widget* button, void* field)
{
    static_cast<Fl_Input*>(field)->value("");
    button->window()->hide();
}

// Leading decimal digits, as a typed id is read.
long LeadingNumber(const char* text)
{
    // Without leading digits strtol gives 0, and a number too long for a long gives the largest or
    // smallest long; both lie outside the id range and are refused.
    return std::strtol(text, nullptr, 10);
}

// It lives on the stack of InputModuleIdDialog and both callbacks hold its address, so it must
// last for the whole modal loop.
struct ModuleIdEntry {
    Fl_Input* field = nullptr;
};

// The field's own callback and OK share it; only OK may close on a valid id.
void CheckModuleId(ModuleIdEntry& entry, bool fromOk)
{
    // An empty field is left alone, so OK on it does nothing. "300" is cleared and the window
    // stays open; "12" closes it, but only from OK.
    const char* text = entry.field->value();
    if (text[0] == '\0')
        return;
    const long id = LeadingNumber(text);
    if (id < kFirstEnteredModuleId || id > kLastEnteredModuleId) {
        entry.field->value("");
        return;
    }
    if (fromOk)
        entry.field->window()->hide();
}

// FLTK by default calls this when the field is left, not at each key, so the 1 of a typed 12 is
// not cleared halfway.
void ModuleIdFieldChanged(Fl_Widget*, void* entry)
{
    CheckModuleId(*static_cast<ModuleIdEntry*>(entry), false);
}

void ModuleIdOk(Fl_Widget*, void* entry)
{
    CheckModuleId(*static_cast<ModuleIdEntry*>(entry), true);
}

// "12 of 29 characters" below a field with a character limit.
void ShowCharacterCount(const KIVInput& field, Fl_Box& count)
{
    const int used = std::max(CountUtf8Chars(field.value()) - 1, 0);   // the count includes the zero
    count.copy_label(FormatLangText(Text::kCharactersOfLimit, used, field.maxChars).c_str());
}

void CharacterCountChanged(Fl_Widget* field, void* count)
{
    ShowCharacterCount(*static_cast<KIVInput*>(field), *static_cast<Fl_Box*>(count));
}

}  // namespace

// The buffer size counts the closing zero: 30 allows 29 bytes of text. The text is replaced on
// Cancel too, so the caller gets an empty string then, not the old one.
void InputTextDialog(int widthChars, const char* title, std::string& text, std::size_t bufferSize, int maxChars)
{
    ClosePopupMenus();
    // Ten pixels per character; the other positions follow. For 30 characters the field runs from
    // 30 to 330, where Cancel ends too, and the counter ends at 180, ten pixels before OK.
    const int fieldWidth = widthChars * 10;
    auto* window = new Fl_Window(fieldWidth + 40, 80);
    window->copy_label(title);
    AddDialogTopBar(window->w());
    auto* field = new KIVInput(30, 16, fieldWidth, 18, ">");
    field->box(FL_THIN_DOWN_BOX);
    field->align(FL_ALIGN_LEFT);
    field->noFileNameChars = true;
    // The field refuses what the caller's buffer could not hold, so nothing is lost unseen.
    field->maxBytes = static_cast<int>(bufferSize);
    std::string start = text;
    CutUtf8(start, bufferSize > 0 ? bufferSize - 1 : 0);
    field->value(start.c_str());
    // Zero or less means no character limit and no counter; the byte limit still holds.
    if (maxChars > 0) {
        field->maxChars = maxChars;
        auto* count = new Fl_Box(30, 48, fieldWidth - 150, 18);
        count->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        ShowCharacterCount(*field, *count);
        // The counter must follow each edit, while the default would call back only on leaving the
        // field.
        field->when(FL_WHEN_CHANGED);
        field->callback(CharacterCountChanged, count);
    }
    auto* ok = new KIV_Button_shortcut(fieldWidth - 110, 48, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(HideWindowCallback);
    auto* esc = new Fl_Button(fieldWidth - 50, 48, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(EmptyFieldAndHide, field);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    // The hidden window still holds its field, so the text is read here, before the window is
    // given up for deletion.
    text = field->value();
    CutUtf8(text, bufferSize > 0 ? bufferSize - 1 : 0);
    Fl::delete_widget(window);
}

// OK closes only with an id from 5 to 255, and Cancel gives 0, which is never a valid id here. The
// segment appears only in the heading and does not affect the check.
int InputModuleIdDialog(int segment)
{
    ClosePopupMenus();
    ModuleIdEntry entry;
    auto* window = new Fl_Window(140, 112);
    window->copy_label(LangText(Text::kModuleId).c_str());
    AddDialogTopBar(window->w());
    auto* heading = new Fl_Box(10, 16, 100, 18);
    heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    heading->copy_label(fmt::format("{} {}", LangText(Text::kSegment), segment).c_str());
    auto* label = new Fl_Box(10, 48, 60, 18);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    label->copy_label(LangText(Text::kModule).c_str());
    entry.field = new Fl_Input(70, 48, 40, 18);
    // This type also lets a sign or a 0x prefix be typed. The id is read in base ten, so "0x20"
    // counts as 0 and is cleared like "-7".
    entry.field->type(FL_INT_INPUT);
    entry.field->box(FL_THIN_DOWN_BOX);
    entry.field->callback(ModuleIdFieldChanged, &entry);
    auto* ok = new KIV_Button_shortcut(10, 80, 40, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(ModuleIdOk, &entry);
    auto* esc = new Fl_Button(55, 80, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(EmptyFieldAndHide, entry.field);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    const int id = static_cast<int>(LeadingNumber(entry.field->value()));
    Fl::delete_widget(window);
    return id;
}
