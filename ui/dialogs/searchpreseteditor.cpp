// searchpreseteditor.cpp — saved searches in a list with up, down, delete and rename by a second click.
#include "ui/dialogs/searchpreseteditor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/messageboxes.h"

namespace {

// Edits the saved searches on a private copy and writes that copy back to the settings only after
// Save. The copy and the browser run in parallel: browser line n shows element n - 1, so a move, a
// rename or a delete has to change both. The callbacks reach the Editor on the stack of
// EditSearchPresets through their data pointer. Save and "+" only set a flag and hide the window;
// EditSearchPresets acts on the flags once the modal loop has returned.
constexpr std::size_t kNameBytes = sizeof(SearchPreset::name);   // 95 characters and the zero
// In seconds. Fl_Tooltip::delay is one setting for the whole program, so the editor has to put a
// value back when it closes.
constexpr double kUsualTooltipDelay = 0.5;

// Null until SetSearchPanelOpener is called; until then "+" just closes the editor.
void (*searchPanelOpener)() = nullptr;

// The line clicked before; a second click on it renames. Lives as long as the program.
int rememberedLine = 0;

// State of one run of the editor. The widgets' callbacks hold its address, so it must outlive the
// modal loop.
struct Editor {
    Fl_Window* window = nullptr;
    Fl_Hold_Browser* list = nullptr;
    std::vector<SearchPreset> presets;
    bool accepted = false;
    bool openSearchPanel = false;
};

// Names are shown as they are, never as browser format codes.
std::string LineText(const SearchPreset& preset)
{
    // "@." ends the format parsing of Fl_Browser: a name "@bPump" is listed with its "@b" visible
    // instead of in bold.
    return std::string("@.") + preset.name;
}

void SetName(SearchPreset& preset, std::string name)
{
    CutUtf8(name, kNameBytes - 1);
    // Clearing the whole array leaves no tail of a longer earlier name. As at most kNameBytes - 1
    // bytes are copied, the last byte stays zero and ends the string.
    std::memset(preset.name, 0, kNameBytes);
    std::memcpy(preset.name, name.data(), name.size());
}

void SelectionStep(Editor& editor)
{
    const int line = editor.list->value();
    if (line == 0 || line != rememberedLine) {
        rememberedLine = line;
        return;
    }
    SearchPreset& preset = editor.presets[static_cast<std::size_t>(line - 1)];
    std::string name = preset.name;
    InputTextDialog(95, LangText(Text::kRename_1802).c_str(), name, kNameBytes);
    // An empty name is not stored; the search and its line stay as they were.
    if (!name.empty()) {
        SetName(preset, name);
        editor.list->text(line, LineText(preset).c_str());
    }
    rememberedLine = 0;
}

void ListClicked(Fl_Widget*, void* data)
{
    SelectionStep(*static_cast<Editor*>(data));
}

// Both line numbers count from 1 and must exist; MoveUp and MoveDown check that. The selection
// goes along with the moved search, so pressing the button again carries it one line further.
void Swap(Editor& editor, int line, int other)
{
    std::swap(editor.presets[static_cast<std::size_t>(line - 1)], editor.presets[static_cast<std::size_t>(other - 1)]);
    editor.list->swap(line, other);
    editor.list->value(other);
}

void MoveUp(Fl_Widget*, void* data)
{
    auto& editor = *static_cast<Editor*>(data);
    const int line = editor.list->value();
    if (line >= 2 && line <= editor.list->size())
        Swap(editor, line, line - 1);
}

void MoveDown(Fl_Widget*, void* data)
{
    auto& editor = *static_cast<Editor*>(data);
    const int line = editor.list->value();
    if (line >= 1 && line < editor.list->size())
        Swap(editor, line, line + 1);
}

void Delete(Fl_Widget*, void* data)
{
    auto& editor = *static_cast<Editor*>(data);
    const int line = editor.list->value();
    // Without a selection the line is 0, and erasing at begin() - 1 would be undefined.
    if (line < 1 || line > editor.list->size())
        return;
    editor.presets.erase(editor.presets.begin() + (line - 1));
    editor.list->remove(line);
    const int size = editor.list->size();
    editor.list->value(line <= size ? line : (line - 1 >= 1 ? line - 1 : 0));
}

// Leaves accepted false, so changes made before pressing "+" are dropped with the copy.
void NewSearch(Fl_Widget*, void* data)
{
    auto& editor = *static_cast<Editor*>(data);
    editor.openSearchPanel = true;
    editor.window->hide();
}

void Accept(Fl_Widget*, void* data)
{
    auto& editor = *static_cast<Editor*>(data);
    editor.accepted = true;
    editor.window->hide();
}

// A new FLTK widget joins the current group, so this must be called before the window's end().
KIV_Button_shortcut* AddButton(int x, int y, int w, const char* label, Fl_Callback* callback, Editor& editor)
{
    auto* button = new KIV_Button_shortcut(x, y, w, 22);
    button->copy_label(label);
    button->callback(callback, &editor);
    return button;
}

}  // namespace

void SetSearchPanelOpener(void (*opener)())
{
    searchPanelOpener = opener;
}

void EditSearchPresets(bool startRename)
{
    ClosePopupMenus();
    Editor editor;
    editor.presets = Settings().searchPresets;
    editor.window = new Fl_Window(410, 264);
    editor.window->copy_label(LangText(Text::kSearchPresets_1801).c_str());
    AddDialogTopBar(410);
    editor.list = new Fl_Hold_Browser(20, 16, 310, 208);
    editor.list->box(FL_THIN_DOWN_BOX);
    editor.list->color(FL_WHITE);
    editor.list->selection_color(fl_rgb_color(255, 217, 0));
    editor.list->callback(ListClicked, &editor);
    for (const SearchPreset& preset : editor.presets)
        editor.list->add(LineText(preset).c_str());
    AddButton(340, 16, 50, "\xE2\x86\x91", MoveUp, editor);
    AddButton(340, 40, 50, "\xE2\x86\x93", MoveDown, editor);
    AddButton(340, 76, 50, "+", NewSearch, editor)->copy_tooltip(LangText(Text::kAdd_1803).c_str());
    AddButton(340, 100, 50, "-", Delete, editor);
    MakeOkButton(*AddButton(120, 232, 100, LangText(Text::kSave).c_str(), Accept, editor));
    AddButton(230, 232, 100, LangText(Text::kCancel).c_str(), HideWindowCallback, editor);
    editor.window->end();
    PlaceDialog(*editor.window, DialogPlace::OnWorkArea);
    Fl_Tooltip::delay(0);
    editor.window->set_modal();
    editor.window->show();
    if (startRename && editor.list->size() > 0) {
        editor.list->value(editor.list->size());
        // Two steps stand for two clicks and ask for the name exactly once. Usually the first
        // remembers the line and the second renames; if the line was still remembered from before,
        // the first renames and the second only remembers it.
        SelectionStep(editor);
        SelectionStep(editor);
    }
    RunModalLoop(*editor.window);
    Fl_Tooltip::delay(kUsualTooltipDelay);
    if (editor.accepted)
        Settings().searchPresets = editor.presets;
    // FLTK only queues the window here and frees it later from its event loop.
    Fl::delete_widget(editor.window);
    if (editor.openSearchPanel && searchPanelOpener)
        searchPanelOpener();
}
