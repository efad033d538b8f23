// moduletransponder.cpp — the transponder view (kind 17): sixteen codes with their keys and comments, and learning a code a module reads.
#include "ui/views/moduletransponder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/access/parameteraccess.h"
#include "database/transponderlearn.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/messageboxes.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows sixteen rows, each tying a hexadecimal transponder code to a key table and key, and edits,
// checks and stores them. Load reads the module's slots into a TransponderCodes array and lets the
// field bindings fill the widgets; SaveContent goes the other way, after ValidateCode has
// normalised the code fields. Learning runs beside this: OnLearnClicked arms the shared
// TransponderLearning() for the module, TakeReceivedCode offers it telegrams, and a half-second
// timer calls TakeLearntCode until a code lands in the armed row. Captions and checks read the
// widgets, so they follow edits that are not saved yet.
constexpr int kTransponderHeaderTexts[5] = {Text::kNr, Text::kComment, Text::kCode_1966, Text::kPanelKey, Text::kType};
constexpr int kTransponderHeaderX[5] = {10, 40, 200, 310, 410};
constexpr int kTransponderHeaderWidth[5] = {28, 158, 108, 98, 80};   // each ends before the next begins
constexpr int kTransponderKeys = 8;
constexpr std::size_t kTransponderShortDigits = 6;
constexpr std::size_t kTransponderLongDigits = 8;
constexpr double kTransponderLearnSeconds = 0.5;
constexpr std::uint8_t kNoKeyEntry = 0xFF;
// What an unused slot shows: no code, no table, no key.
constexpr TransponderCode kUnusedCode{0, kNoKeyEntry, kNoKeyEntry, {}};

// A table or key choice whose first item, the dash, stands for none: a number it has no item for
// shows the dash, and the dash stores kNoKeyEntry.
template <typename At>
void BindDashFirstChoice(FieldBindings<TransponderCodes>& fields, KIVChoice* choice, At at)
{
    fields.Bind<Fl_Choice>(
        choice,
        [at](Fl_Choice& w, const TransponderCodes& shown) {
            // Numbers count from 0, items from 1 behind the dash: number 2 is item 3. kNoKeyEntry
            // gives 255 + 1 = 256, which no list reaches, so it falls to the dash. size() also
            // counts the menu's end mark, hence the - 1: the dash and eight keys give size 10, and
            // item 8 is the last one accepted.
            const int item = at(shown) + 1;
            w.value(item < w.size() - 1 ? item : 0);
        },
        [at](const Fl_Choice& w, TransponderCodes& shown) {
            at(shown) = w.value() > 0 ? static_cast<std::uint8_t>(w.value() - 1) : kNoKeyEntry;
        });
}

// A code field explains a typed code when the user leaves it; text that arrives while the field
// has no focus (a middle-click paste) is checked at once.
class TransponderCodeField : public KIVInput {
public:
    using KIVInput::KIVInput;
    int handle(int event) override
    {
        const int used = KIVInput::handle(event);
        // FLTK has already moved the focus when this event arrives, so the callback, OnCodeEdited,
        // no longer finds the field focused and goes on to ValidateCode. The flag is cleared
        // first, so one edit is explained once; a field left without an edit is not checked.
        if (event == FL_UNFOCUS && typed) {
            typed = false;
            do_callback();
        }
        return used;
    }
    bool typed = false;
};

void cb_transponderLearnTimer(void* self)
{
    // FLTK timeouts fire once. The chain goes on only while TakeLearntCode reports a waiting row.
    if (static_cast<ModuleTransponder*>(self)->TakeLearntCode())
        Fl::repeat_timeout(kTransponderLearnSeconds, cb_transponderLearnTimer, self);
}

// Lower case is refused, so ValidateCode converts to upper case before it asks.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string LearntCodeText(const LearntTransponderCode& code)
{
    // Two digits per byte keep leading zeros: the bytes 0A 1B 2C become "0A1B2C". Without the
    // padding the text would be too short for ValidateCode.
    std::string text;
    for (int i = 0; i < code.length; ++i)
        text += fmt::format("{:02X}", code.bytes[static_cast<std::size_t>(i)]);
    return text;
}

// Unused slots compare equal whatever their other bytes hold.
bool SameTransponderCode(const TransponderCode& a, const TransponderCode& b)
{
    // With one slot unused the pair is equal only if the other is unused too; a used slot against
    // an unused one counts as a change.
    if (a.used == 0 || b.used == 0)
        return a.used == b.used;
    // strcmp stops at the terminator, so leftover bytes behind a 6-digit code make no difference.
    return a.kind == b.kind && a.number == b.number && std::strcmp(a.text.data(), b.text.data()) == 0;
}

}  // namespace

ModuleTransponder::ModuleTransponder() : PoolGroup(0, 4, 710, 428)
{
    kind = kTransponderViewKind;
    title = LangText(Text::kTransponder);
    for (std::size_t h = 0; h < std::size(kTransponderHeaderTexts); ++h) {
        auto* header = new KIVLabel(x() + kTransponderHeaderX[h], y() + 16, kTransponderHeaderWidth[h], 18, nullptr);
        header->copy_label(LangText(kTransponderHeaderTexts[h]).c_str());
        header->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    }
    for (int row = 0; row < kTransponderRows; ++row)
        BuildRow(row);
    // Closes the group, so widgets created later do not become its children. The bindings come
    // after the rows because they take the widget pointers BuildRow has set.
    end();
    BindFields();
}

ModuleTransponder::~ModuleTransponder()
{
    // The timer holds a bare pointer to this view and would otherwise call into a destroyed
    // object.
    Fl::remove_timeout(cb_transponderLearnTimer, this);
    if (learningRow >= 0)
        TransponderLearning().ClearFor(segment, module);
}

void ModuleTransponder::BuildRow(int row)
{
    TransponderRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
    const int left = x();
    // Rows are 24 apart, starting 48 below the view's top: the last one, row 15, starts at 408 and
    // ends at 426, just inside the height of 428.
    const int top = y() + 48 + 24 * row;
    auto* number = new KIVLabel(left + 10, top, 30, 18, nullptr);
    number->copy_label(std::to_string(row + 1).c_str());
    number->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    widgets.comment = new KIVOutput(left + 40, top, 150, 18);
    widgets.comment->SetClickCallback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::EditComment>, IndexAsData(row));
    widgets.comment->color(FL_WHITE);
    widgets.code = new TransponderCodeField(left + 200, top, 80, 18);
    widgets.code->copy_tooltip(LangText(Text::kTransponderCode6Or8Hexadecimal).c_str());
    // Every keystroke reaches OnCodeEdited, which marks the change at once but leaves the check
    // until the field loses the focus.
    widgets.code->when(FL_WHEN_CHANGED);
    widgets.code->callback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::OnCodeEdited>, IndexAsData(row));
    widgets.learn = new Fl_Button(left + 285, top, 18, 18);
    widgets.learn->box(FL_NO_BOX);
    widgets.learn->callback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::OnLearnClicked>, IndexAsData(row));
    ShowLearnIdle(row);
    widgets.table = new KIVChoice(left + 310, top, 40, 18);
    widgets.table->callback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::OnKeyChosen>, IndexAsData(row));
    // One table is a placeholder, as no module is known yet; Load fills the choice again with the
    // module's own count.
    FillKeyTableChoice(*widgets.table, 1);
    widgets.key = new KIVChoice(left + 350, top, 40, 18);
    FillKeyChoice(*widgets.key, kTransponderKeys);
    widgets.key->callback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::OnKeyChosen>, IndexAsData(row));
    widgets.caption = new KIVOutput(left + 400, top, 300, 18);
    widgets.caption->SetClickCallback(ViewRowCallback<ModuleTransponder, &ModuleTransponder::OpenRowKey>, IndexAsData(row));
    widgets.caption->color(FL_WHITE);
}

void ModuleTransponder::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    // Must run while segment and module still name the old module, since StopLearning clears the
    // learning under that address. Loading the same module again, or loading in another mode,
    // leaves a waiting row armed.
    if (mode == kViewLoadOwn && (newSegment != segment || newModule != module))
        StopLearning();
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kTransponder);
    const int tables = ViewModuleIdentity(*this).GetBaseKeyTableCount();
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    TransponderCodes shown;
    for (int row = 0; row < kTransponderRows; ++row) {
        ShowComment(row, mode);
        TransponderCode& record = shown[static_cast<std::size_t>(row)];
        GetTransponderCode(LiveModel(), source.segment, source.module, row, record);
        // An unused slot of zeros would show table "A" and key "1", because number 0 is item 1.
        // kUnusedCode makes both choices show the dash.
        if (record.used == 0)
            record = kUnusedCode;
        // The list must have the module's length before fields_.Load selects in it: with one
        // table, number 2 asks for item 3 and shows the dash.
        FillKeyTableChoice(*rows[static_cast<std::size_t>(row)].table, tables);
    }
    fields_.Load(shown);
    // Captions are built from the table and key choices, so they have to wait until the bindings
    // have set them.
    for (int row = 0; row < kTransponderRows; ++row)
        ShowCaption(row);
    redraw();
}

void ModuleTransponder::BindFields()
{
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TransponderRowWidgets& widgets = rows[row];
        fields_.Bind<KIVInput>(
            widgets.code, [row](KIVInput& f, const TransponderCodes& shown) { f.value(shown[row].text.data()); },
            [row](const KIVInput& f, TransponderCodes& shown) {
                // strncpy pads a short code with zeros but writes no terminator after a full eight
                // digits; the array has to be zeroed before the store.
                std::strncpy(shown[row].text.data(), f.value(), kTransponderLongDigits);
            });
        BindDashFirstChoice(fields_, widgets.table, [row](auto& shown) -> auto& { return shown[row].number; });
        BindDashFirstChoice(fields_, widgets.key, [row](auto& shown) -> auto& { return shown[row].kind; });
    }
}

void ModuleTransponder::ShowComment(int row, int mode)
{
    ShowCommentOrHint(*rows[static_cast<std::size_t>(row)].comment,
                      LoadViewElementComment(*this, CommentKind::kTransponder, row, 0, mode));
}

void ModuleTransponder::EditComment(int row)
{
    if (EditViewElementComment(*this, CommentKind::kTransponder, row, 0))
        ShowComment(row, 0);
}

void ModuleTransponder::ShowCaption(int row)
{
    TransponderRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
    // Item 0 is the dash, so a choice without a selection gives -1 and the row counts as having no
    // key.
    const int table = widgets.table->value() - 1;
    const int key = widgets.key->value() - 1;
    if (table >= 0 && key >= 0) {
        ShowElementCaption(table, key, *widgets.caption);
        widgets.caption->activate();
    } else {
        widgets.caption->value(LangText(Text::kNoKeyChosen).c_str());
        // An inactive widget gets no mouse events, so a click cannot reach OpenRowKey with a table
        // or key of -1.
        widgets.caption->deactivate();
    }
    widgets.caption->redraw();
}

void ModuleTransponder::OnKeyChosen(int row)
{
    SetChanged(true);
    ShowCaption(row);
}

void ModuleTransponder::OpenRowKey(int row)
{
    const TransponderRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
    // Takes the choices as shown, also unsaved ones. It has no check of its own and relies on
    // ShowCaption having disabled the caption while either is missing.
    OpenViewModuleKey(*this, widgets.table->value() - 1, widgets.key->value() - 1);
}

// Every edit of a code marks the view changed, also one the check then normalises or empties:
// the field no longer shows what the module holds.
void ModuleTransponder::OnCodeEdited(int row)
{
    auto& field = static_cast<TransponderCodeField&>(*rows[static_cast<std::size_t>(row)].code);
    SetChanged(true);
    // While the user is still typing, a half-entered code would fail the length check at each key.
    // The flag hands the check to TransponderCodeField::handle.
    if (Fl::focus() == &field) {
        field.typed = true;
        return;
    }
    ValidateCode(row, false);
}

bool ModuleTransponder::LongCodesAllowed() const
{
    // Decides how far ValidateCode cuts a code, 8 digits or 6, and which length it reports as
    // missing.
    return ViewModuleIdentity(*this).firmwareDate >= kFirstWithLongTransponderCodes;
}

int ModuleTransponder::ValidateCode(int row, bool silent)
{
    KIVInput& field = *rows[static_cast<std::size_t>(row)].code;
    const std::string entered = field.value();
    // An empty field is valid here. CheckPlausibility is the one that objects when the row has a
    // comment or key but no code.
    if (entered.empty())
        return 0;
    const bool longCodes = LongCodesAllowed();
    // Cutting comes before the checks, so surplus characters are dropped without a notice:
    // "1234567" becomes the valid "123456" where only short codes are kept, but stays at seven
    // digits and fails where long ones are.
    std::string text = entered.substr(0, longCodes ? kTransponderLongDigits : kTransponderShortDigits);
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string rowText = FormatLangText(Text::kTransponderCodeInRow, row + 1);
    if (!std::ranges::all_of(text, IsHexDigit)) {
        // Emptying the field means a second call returns 0 for it, so callers must use the result
        // of the first. The notice shows the text as entered, before cutting and upper case.
        field.value("");
        if (!silent)
            ShowMessageBox(kInformationBox, rowText + "\n" + entered + "\n" + LangText(Text::kOnlyDigits0To9And));
        return kTransponderBadCharacter;
    }
    field.value(text.c_str());
    if (text.size() == kTransponderLongDigits && text.starts_with("FF")) {
        if (!silent)
            ShowMessageBox(kInformationBox, rowText + "\n" + LangText(Text::kEightDigitCodeCannotBeginWithFF));
        return kTransponderUnkeptCode;
    }
    if (text.size() == kTransponderShortDigits || text.size() == kTransponderLongDigits)
        return 0;
    if (!silent)
        ShowMessageBox(kInformationBox,
                       rowText + "\n" + LangText(longCodes ? Text::kCodeNeeds6Or8Characters : Text::kCodeNeeds6Characters));
    // The length doubles as the error code: "AB12" returns 8 with long codes and 6 without.
    // Neither collides with kTransponderBadCharacter (1) or kTransponderUnkeptCode (4).
    return static_cast<int>(longCodes ? kTransponderLongDigits : kTransponderShortDigits);
}

bool ModuleTransponder::CheckPlausibility()
{
    // Stops at the first row that fails, so the user gets one message at a time. A row without
    // code, comment and key passes.
    for (int row = 0; row < kTransponderRows; ++row) {
        const TransponderRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
        // Runs before the lines that look at the code field, because it may shorten or empty it.
        // Silent, since the box below explains the failure.
        const int result = ValidateCode(row, true);
        const bool hasCode = widgets.code->size() > 0;
        const bool hasKey = widgets.table->value() > 0 && widgets.key->value() > 0;
        const bool hasOther = !ShowsCommentHint(*widgets.comment) || widgets.table->value() > 0 || widgets.key->value() > 0;
        std::string text;
        if (result == kTransponderBadCharacter)
            text = FormatLangText(Text::kTransponderCodeInRow, row + 1) + "\n" + LangText(Text::kOnlyDigits0To9And);
        else if (result == kTransponderUnkeptCode)
            text = FormatLangText(Text::kTransponderCodeInRow, row + 1) + "\n" + LangText(Text::kEightDigitCodeCannotBeginWithFF);
        else if (result != 0)
            text = FormatLangText(Text::kTransponderCodeInRow, row + 1) + "\n" +
                   LangText(result == static_cast<int>(kTransponderShortDigits) ? Text::kCodeNeeds6Characters
                                                                                : Text::kCodeNeeds6Or8Characters);
        else if (hasCode && !hasKey)
            text = FormatLangText(Text::kRowCodeNeedsKeyTableAnd, row + 1);
        else if (!hasCode && hasOther)
            text = FormatLangText(Text::kRowCommentOrKeyWithoutCode, row + 1);
        if (!text.empty()) {
            ShowMessageBox(kErrorBox, text);
            redraw();
            return false;
        }
    }
    redraw();
    return true;
}

void ModuleTransponder::SaveContent(bool toClipboard)
{
    // A quick save skips the check: a code that is not whole, or has no key, is stored as an
    // unused slot, never as bytes the module would misread.
    std::array<bool, kTransponderRows> whole{};
    // Normalises the fields before fields_.Store reads them. The size test is needed besides the
    // result, as an empty field also returns 0.
    for (int row = 0; row < kTransponderRows; ++row)
        whole[static_cast<std::size_t>(row)] =
            ValidateCode(row, true) == 0 && rows[static_cast<std::size_t>(row)].code->size() > 0;
    // Zeroed on purpose: the code binding copies up to eight characters without adding a
    // terminator.
    TransponderCodes shown{};
    fields_.Store(shown);
    ViewStore store(*this, toClipboard);
    for (int row = 0; row < kTransponderRows; ++row) {
        const TransponderRowWidgets& widgets = rows[static_cast<std::size_t>(row)];
        TransponderCode& record = shown[static_cast<std::size_t>(row)];
        // Table and key must both be chosen. If only one is, the whole slot is cleared, its code
        // included.
        if (whole[static_cast<std::size_t>(row)] && record.number != kNoKeyEntry && record.kind != kNoKeyEntry)
            record.used = 1;
        else
            record = {};
        store.PutCompared(SameTransponderCode, record, GetTransponderCode, SetTransponderCode, row);
        store.Comment(CommentKind::kTransponder, row, 0, ShownComment(*widgets.comment));
    }
    store.Finish();
}

void ModuleTransponder::TakeReceivedCode(int segment, int module, std::span<const std::uint8_t> telegram)
{
    // Only hands the telegram to the shared learning object. The view collects the result in
    // TakeLearntCode on its own timer, so a code can take up to half a second to appear.
    TransponderLearning().Offer(segment, module, telegram);
}

void ModuleTransponder::ShowLearnIdle(int row)
{
    Fl_Button& button = *rows[static_cast<std::size_t>(row)].learn;
    button.image(GetThemedIcon(kIconEmptyCircle));
    button.copy_tooltip(LangText(Text::kLearn).c_str());
    button.redraw();
}

// Arming a row moves the learning to it; a second click on the learning row ends it.
void ModuleTransponder::OnLearnClicked(int row)
{
    // Has to be worked out before StopLearning, which sets learningRow to -1 and would make each
    // click look like arming.
    const bool arm = learningRow != row;
    StopLearning();
    // Also ends a learning armed by another view. That view notices at its next timer step, when
    // IsArmedFor fails, and puts its button back.
    TransponderLearning().Clear();
    if (!arm)
        return;
    Fl_Button& button = *rows[static_cast<std::size_t>(row)].learn;
    button.image(GetThemedIcon(kIconRedCircle));
    button.copy_tooltip(LangText(Text::kWaitingForTransponder).c_str());
    button.redraw();
    learningRow = row;
    TransponderLearning().Arm(segment, module);
    Fl::add_timeout(kTransponderLearnSeconds, cb_transponderLearnTimer, this);
}

void ModuleTransponder::StopLearning()
{
    // Removed even when no row is learning, so that arming again cannot leave two timer chains
    // running.
    Fl::remove_timeout(cb_transponderLearnTimer, this);
    if (learningRow < 0)
        return;
    TransponderLearning().ClearFor(segment, module);
    ShowLearnIdle(learningRow);
    learningRow = -1;
}

bool ModuleTransponder::TakeLearntCode()
{
    if (learningRow < 0)
        return false;
    if (!TransponderLearning().IsArmedFor(segment, module)) {
        // Another view took the learning over.
        ShowLearnIdle(learningRow);
        learningRow = -1;
        return false;
    }
    const std::optional<LearntTransponderCode> code = TransponderLearning().Take();
    // Nothing received yet: true keeps the timer going.
    if (!code)
        return true;
    // Setting the value from code does not run the field's callback, so the change is marked by
    // hand below. The code is checked later, by CheckPlausibility or SaveContent.
    rows[static_cast<std::size_t>(learningRow)].code->value(LearntCodeText(*code).c_str());
    SetChanged(true);
    ShowLearnIdle(learningRow);
    learningRow = -1;
    return false;
}

PoolGroup* MakeModuleTransponder() { return new ModuleTransponder(); }
