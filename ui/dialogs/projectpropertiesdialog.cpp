// projectpropertiesdialog.cpp — the project's own record edited in one window; texts in the block are Windows-1252.
#include "ui/dialogs/projectpropertiesdialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>

#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/projectsfolder.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/projectproperties.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/filechooser.h"
#include "ui/kit/helpcommand.h"

namespace {

// Edits a ProjectProperties record in one window and writes it back only after confirmation.
// Comment and addresses sit in one fixed block without separators: the comment first, then the
// texts of kAddressFields, each found by adding up the sizes before it. EditProjectProperties does
// this to fill the fields and Store to save them, so both walk the table in the same order. The
// widgets hold UTF-8, and ReadBlockText and WriteBlockText convert at the block's edge. The folder
// field doubles as the result: cancelling empties it, and an empty folder at closing means nothing
// is stored.
constexpr std::size_t kPathBytes = 259;
constexpr std::size_t kCommentBytes = 2360;

// The nine address texts behind the comment, in block order, with where they stand: the
// address with its telephone, then a further one.
constexpr int kRightColumn = 340;
constexpr int kRightLabel = 270;
struct AddressField {
    std::size_t size;
    int text;
    int x, y, w;
};
// Row order and sizes are the layout of the block: the first street starts at byte 2360, the town
// at 2410, the postcode at 2510. Swapping rows would read existing texts into the wrong fields,
// and the static_assert would not notice, as it checks only a sum.
constexpr std::array<AddressField, 9> kAddressFields{{
    {50, Text::kStreet, 100, 280, 160},
    {100, Text::kTown, kRightColumn, 280, 240},
    {20, Text::kPostcode, 100, 312, 160},
    {100, Text::kContact, kRightColumn, 312, 240},
    {100, Text::kTelephone, 100, 344, 160},
    {50, Text::kStreet, 100, 408, 160},
    {100, Text::kTown, kRightColumn, 408, 240},
    {20, Text::kPostcode, 100, 440, 160},
    {100, Text::kContact, kRightColumn, 440, 240},
}};
// The framed blocks of the dialog; a block with a heading shows it at its top.
struct PropertiesFrame {
    int y, h;
    int heading;   // 0: none
};
constexpr std::array<PropertiesFrame, 3> kPropertiesFrames{{{8, 232, 0}, {256, 116, Text::kPostalAddress}, {384, 84, Text::kFurtherAddress}}};
constexpr int kPropertiesWidth = 600;
constexpr int kPropertiesHeight = 512;
constexpr int kPropertiesButtonsY = 484;
// The sizes are written out here and not taken from kAddressFields, so a size changed there has to
// be changed here too. They add up to 2360 + 640 = 3000 bytes.
static_assert(kCommentBytes + 50 + 100 + 20 + 100 + 100 + 50 + 100 + 20 + 100 == kProjectBlockSize);

struct PropertiesDialog {
    KIVInput* name = nullptr;
    KIVInput* folder = nullptr;
    KIVIndexChoice* mains = nullptr;
    KIVIndexChoice* option = nullptr;
    Fl_Check_Button* check = nullptr;
    // Not a widget, so the window does not delete it; EditProjectProperties does, after the editor
    // is gone.
    Fl_Text_Buffer* comment = nullptr;
    std::array<KIVInput*, 9> addresses{};
};

// A zero-terminated Windows-1252 field of the block, as UTF-8.
std::string ReadBlockText(const ProjectProperties& properties, std::size_t offset, std::size_t size)
{
    // strnlen stops at the field's end, so a field filled to its last byte without a zero does not
    // run on into the next one.
    const char* start = reinterpret_cast<const char*>(properties.block.data() + offset);
    return CodePageToUtf8(std::string_view(start, strnlen(start, size)));
}

// Cut to the field with room for its zero; every code-page character is one byte.
void WriteBlockText(ProjectProperties& properties, std::size_t offset, std::size_t size, const std::string& utf8)
{
    std::string text = Utf8ToCodePage(utf8);
    // A 20-byte postcode keeps 19 characters. The size has to be at least 1, or size - 1 wraps
    // around.
    if (text.size() > size - 1)
        text.resize(size - 1);
    std::memset(properties.block.data() + offset, 0, size);
    std::memcpy(properties.block.data() + offset, text.data(), text.size());
}

std::string BoundedNumber(std::string text)
{
    CutUtf8(text, kPathBytes);
    return text;
}

void EmptyFolderAndHide(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<PropertiesDialog*>(data);
    // The empty folder is what tells EditProjectProperties that the dialog was cancelled; hiding
    // the window ends its wait loop.
    dialog.folder->value("");
    dialog.folder->window()->hide();
}

void ChooseFolder(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<PropertiesDialog*>(data);
    std::string path = dialog.folder->value();
    std::string name = dialog.name->value();
    std::string folder;
    if (!ShowFileChooser(path, "*.*", LangText(Text::kProjectsFolder).c_str(), folder, &name, kPathBytes + 1))
        return;
    // Only the last extension goes: "Haus 1.2.kve" names the project "Haus 1.2".
    ReplaceFileExtension(name, std::nullopt);
    dialog.folder->value(folder.c_str());
    dialog.name->value(name.c_str());
}

KIVInput* PropertiesTextField(int x, int y, int w, const std::string& label, std::size_t bytes)
{
    // The label starts at the column's left edge and ends 4 pixels before the field: 76 wide for a
    // field at 100, 66 for one at 340.
    const int labelX = x == kRightColumn ? kRightLabel : 20;
    auto* field = new KIVInput(x, y, w, 18, labelX, x - labelX - 4, label.c_str());
    field->maxBytes = static_cast<int>(bytes);
    return field;
}

void Store(const PropertiesDialog& dialog, ProjectProperties& properties)
{
    const std::string folder = BoundedNumber(dialog.folder->value());
    // A missing folder is created. If that fails, the user is told, properties.folder keeps its
    // former value and the remaining fields are still stored.
    if (IsFolder(folder) || CreateFolder(folder))
        properties.folder = folder;
    else
        ShowCreateFolderError(folder);
    properties.name = BoundedNumber(dialog.name->value());
    properties.mains50Hz = dialog.mains->GetSelectedValue() == 0 ? 0 : 1;
    // The item's position, which equals the values 0, 1 and 2 given to AddItem, so the items have
    // to stay in that order.
    properties.stepMode = dialog.option->value();
    properties.checkOption = dialog.check->value() != 0 ? 1 : 0;
    // text() returns a copy made with malloc, which the caller has to free. The editor is given no
    // limit, so a comment over 2359 bytes is cut when written.
    char* comment = dialog.comment->text();
    WriteBlockText(properties, 0, kCommentBytes, comment);
    std::free(comment);
    std::size_t offset = kCommentBytes;
    for (std::size_t i = 0; i < kAddressFields.size(); ++i) {
        WriteBlockText(properties, offset, kAddressFields[i].size, dialog.addresses[i]->value());
        offset += kAddressFields[i].size;
    }
}

}  // namespace

bool EditProjectProperties(ProjectProperties& properties, bool isNew)
{
    ClosePopupMenus();
    PropertiesDialog dialog;
    auto* window = new Fl_Window(kPropertiesWidth, kPropertiesHeight);
    window->copy_label(LangText(Text::kProjectProperties).c_str());
    AddDialogTopBar(kPropertiesWidth);
    AddHelpKey(kStartHelpPage);
    for (const PropertiesFrame& frame : kPropertiesFrames) {
        auto* box = new Fl_Box(FL_ENGRAVED_FRAME, 5, frame.y, kPropertiesWidth - 10, frame.h, nullptr);
        if (frame.heading != 0) {
            box->copy_label(LangText(frame.heading).c_str());
            box->labelfont(FL_HELVETICA_BOLD);
            box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        }
    }
    dialog.name = PropertiesTextField(100, 16, 460, LangText(Text::kName), kPathBytes + 1);
    dialog.folder = PropertiesTextField(100, 48, 460, LangText(Text::kFolder), kPathBytes + 1);
    auto* folderButton = new Fl_Button(560, 48, 18, 18);
    folderButton->image(GetThemedIcon(kIconOpenFolder));
    folderButton->callback(ChooseFolder, &dialog);
    dialog.mains = new KIVIndexChoice(240, 80, 110, 18, 20, 200, LangText(Text::kMainsFrequency).c_str());
    dialog.mains->AddItem(0, "60 Hz");
    dialog.mains->AddItem(1, "50 Hz");
    dialog.option = new KIVIndexChoice(240, 112, 110, 18, 20, 200, LangText(Text::kDimmingSteps_1749).c_str());
    dialog.option->AddItem(0, LangText(Text::k50Steps));
    dialog.option->AddItem(1, LangText(Text::k200Steps));
    dialog.option->AddItem(2, LangText(Text::kPerModule));
    dialog.check = new Fl_Check_Button(360, 112, 230, 18);
    dialog.check->copy_label(LangText(Text::kCheckBeforeProgramming).c_str());
    auto* commentLabel = new Fl_Box(6, 144, 92, 18);
    commentLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    commentLabel->copy_label(LangText(Text::kComment).c_str());
    dialog.comment = new Fl_Text_Buffer;
    auto* editor = new Fl_Text_Editor(100, 144, 460, 80);
    editor->box(FL_DOWN_BOX);
    editor->buffer(dialog.comment);
    std::size_t offset = kCommentBytes;
    for (std::size_t i = 0; i < kAddressFields.size(); ++i) {
        const AddressField& field = kAddressFields[i];
        dialog.addresses[i] = PropertiesTextField(field.x, field.y, field.w, LangText(field.text), field.size);
        dialog.addresses[i]->value(ReadBlockText(properties, offset, field.size).c_str());
        offset += field.size;
    }
    auto* ok = new KIV_Button_shortcut(20, kPropertiesButtonsY, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(HideWindowCallback);
    auto* esc = new Fl_Button(450, kPropertiesButtonsY, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(EmptyFolderAndHide, &dialog);
    // Closing the window by its frame has to count as cancel. FLTK's default callback would only
    // hide it, the folder would stay filled and the input would be stored.
    window->callback(EmptyFolderAndHide, &dialog);
    window->end();

    dialog.comment->text(ReadBlockText(properties, 0, kCommentBytes).c_str());
    if (isNew) {
        // A new project starts with the folder the caller gave, or else the projects folder, and
        // with 50 Hz, 50 steps and the check on. The name stays empty.
        std::string folder = properties.folder;
        if (folder.empty())
            GetProjectsFolder(folder);
        dialog.folder->value(folder.c_str());
        dialog.mains->SelectValue(1);
        dialog.option->value(0);
        dialog.check->value(1);
    } else {
        dialog.name->value(properties.name.c_str());
        dialog.folder->value(properties.folder.c_str());
        dialog.mains->SelectValue(properties.mains50Hz != 0 ? 1 : 0);
        if (properties.stepMode >= 0 && properties.stepMode <= 2)
            dialog.option->value(properties.stepMode);
        dialog.check->value(properties.checkOption != 0 ? 1 : 0);
    }

    // Stays above the main window without blocking it; the call still waits for it to close.
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    window->set_non_modal();
    window->show();
    // Other windows go on receiving events during this loop, so the caller's properties must stay
    // alive and in place until it ends.
    while (window->shown())
        Fl::wait();
    // Read before the window and its fields are deleted. Confirming with an empty folder also ends
    // here as not stored.
    const bool stored = dialog.folder->value()[0] != '\0';
    if (stored)
        Store(dialog, properties);
    // The editor lets its buffer go in its destructor, so the window goes first, at once.
    delete window;
    delete dialog.comment;
    return stored;
}
