// wkxbeditormenu.cpp — the display page editor's menu: reset, display templates (".wkxb" files
// in the templates folder), the screen layout and the panel mode.
#include "ui/displayeditor/wkxbeditor.h"

#include <filesystem>
#include <string>

#include <FL/Fl_Menu_Bar.H>

#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/moduledata.h"
#include "database/segmentdata.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "telegramtexts/nametables.h"
#include "ui/displayeditor/displaydeviceview.h"
#include "ui/displayeditor/displayeditortexts.h"

namespace {

// Builds the editor's menu and carries out its choices. The callbacks find the editor or its view
// from the menu widget and pass the choice on. The radio items themselves hold the chosen panel
// mode, so it is read back by scanning for the item that is on. Templates travel through one
// module slot of the live model, kPseudoSegmentId with kTemplateModuleId: loading fills the slot
// from the file and copies it to the view's device, while saving copies the device into the slot
// and writes the file from there.
constexpr const char* kDisplayTemplatePattern = "*.wkxb";
constexpr const char* kDisplayTemplateExtension = ".wkxb";
constexpr std::size_t kTemplateCommentMax = 100;
constexpr std::size_t kProposedNameMax = 30;
struct PanelModeItem {
    int text;
    int value;
};
// The values of the two lists and of the free layout do not overlap. A mode meant for the other
// panel shape therefore matches no item, and SelectPanelMode falls back to the free layout.
constexpr PanelModeItem kTallPanelModes[] = {{Text::kOneColumn, 0}, {Text::kOneRow, 1}, {Text::kTwoColumns, 2}, {Text::kTwoRows, 3}, {Text::kThreeColumns, 4}, {Text::kThreeRows, 5}};
constexpr PanelModeItem kSquarePanelModes[] = {{Text::kSinglePanel, 10}, {Text::kDoublePanel, 11}};
constexpr int kFreeLayoutMode = 15;

// The number itself is stored in the pointer, so nothing is allocated or freed and the pointer
// must not be followed. Readers cast it back through intptr_t.
void* MenuValueData(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

// A menu path takes '/' as a submenu separator and '\' as an escape: both are escaped.
std::string MenuPathPart(const std::string& label)
{
    // A label A/B comes out as A\/B. FLTK drops the escape when it adds the item, so the stored
    // label is the plain text again and MenuItemIndex can compare it with unescaped text.
    std::string escaped;
    for (char c : label) {
        if (c == '/' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The proposed file name holds no separator and no zero.
std::string ProposedTemplateName(std::string name)
{
    if (name.size() > kProposedNameMax)
        name.resize(kProposedNameMax);
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    }
    return name;
}

WKxBEditor* EditorOfMenu(Fl_Widget* menu) { return FindWKxBEditor(menu); }

void cb_displayReset(Fl_Widget* menu, void*)
{
    if (WKxBEditor* editor = EditorOfMenu(menu))
        editor->ResetToDefaults();
}

void cb_displayLoadTemplate(Fl_Widget* menu, void*)
{
    if (WKxBEditor* editor = EditorOfMenu(menu))
        editor->LoadTemplate();
}

void cb_displaySaveTemplate(Fl_Widget* menu, void*)
{
    if (WKxBEditor* editor = EditorOfMenu(menu))
        editor->SaveTemplate();
}

void cb_displayLayout(Fl_Widget* menu, void* layout)
{
    WKxBEditor* editor = EditorOfMenu(menu);
    if (editor == nullptr)
        return;
    editor->SetLayout(static_cast<int>(reinterpret_cast<std::intptr_t>(layout)));
    if (PoolGroup* view = FindPoolGroupOf(menu))
        view->SetChanged(true);
}

void cb_displayPanelMode(Fl_Widget* menu, void*)
{
    // FLTK has moved the radio mark before it runs the callback, so the new mode is already in the
    // menu for PanelMode to read.
    if (PoolGroup* view = FindPoolGroupOf(menu))
        view->SetChanged(true);
}

}  // namespace

void WKxBEditor::BuildMenu()
{
    // Wide enough for the title in either language.
    menu = new Fl_Menu_Bar(x() + 180, y() + 8, 140, 18);
    const std::string top = MenuPathPart(LangText(Text::kDisplayPages)) + "/";
    auto add = [this, &top](int text, Fl_Callback* callback, void* data, int flags) {
        menu->add((top + MenuPathPart(LangText(text))).c_str(), 0, callback, data, flags);
    };
    add(Text::kResetToDefaults, cb_displayReset, nullptr, 0);
    add(Text::kLoadTemplate, cb_displayLoadTemplate, nullptr, 0);
    add(Text::kSaveTemplate, cb_displaySaveTemplate, nullptr, FL_MENU_DIVIDER);
    add(Text::kLayout3, cb_displayLayout, MenuValueData(3), FL_MENU_RADIO);
    // The divider also ends the radio group. Without it the layout items and the panel modes below
    // would form one group, and choosing a mode would clear the layout.
    add(Text::kLayout4, cb_displayLayout, MenuValueData(4), FL_MENU_RADIO | FL_MENU_VALUE | FL_MENU_DIVIDER);
    if (deviceType == 64) {
        for (const PanelModeItem& item : kSquarePanelModes)
            add(item.text, cb_displayPanelMode, MenuValueData(item.value), FL_MENU_RADIO);
    } else {
        for (const PanelModeItem& item : kTallPanelModes)
            add(item.text, cb_displayPanelMode, MenuValueData(item.value), FL_MENU_RADIO);
    }
    add(Text::kFreeLayout, cb_displayPanelMode, MenuValueData(kFreeLayoutMode), FL_MENU_RADIO | FL_MENU_VALUE);
}

int WKxBEditor::MenuItemIndex(const char* label) const
{
    const Fl_Menu_Item* items = menu->menu();
    for (int i = 0; i < menu->size(); ++i) {
        // FLTK ends a submenu with an item that has no label, and size() counts it too, so the
        // null test must come before the string is built.
        if (items[i].label() != nullptr && std::string(items[i].label()) == label)
            return i;
    }
    return -1;
}

void WKxBEditor::ShowLayoutInMenu()
{
    const int index = MenuItemIndex(LangText(layout == 4 ? Text::kLayout4 : Text::kLayout3).c_str());
    // setonly clears the other item of the group and runs no callback, so showing the layout does
    // not mark the view as changed.
    if (index >= 0)
        const_cast<Fl_Menu_Item*>(menu->menu())[index].setonly();
}

bool WKxBEditor::LayoutFourChosen() const
{
    const int index = MenuItemIndex(LangText(Text::kLayout4).c_str());
    return index >= 0 && menu->menu()[index].value() != 0;
}

int WKxBEditor::PanelMode() const
{
    const Fl_Menu_Item* items = menu->menu();
    for (int i = 0; i < menu->size(); ++i) {
        // The callback tells mode items from layout items, whose data 3 and 4 are also panel mode
        // values.
        if (items[i].callback_ == cb_displayPanelMode && items[i].value() != 0)
            return static_cast<int>(reinterpret_cast<std::intptr_t>(items[i].user_data()));
    }
    return -1;
}

void WKxBEditor::SelectPanelMode(int value)
{
    auto* items = const_cast<Fl_Menu_Item*>(menu->menu());
    // The free layout is the fallback, and the scan replaces it on a match. With deviceType 64 the
    // modes are 10, 11 and 15, so value 2 finds nothing and the free layout goes on.
    int chosen = MenuItemIndex(LangText(Text::kFreeLayout).c_str());
    for (int i = 0; i < menu->size(); ++i) {
        if (items[i].callback_ == cb_displayPanelMode &&
            reinterpret_cast<std::intptr_t>(items[i].user_data()) == value)
            chosen = i;
    }
    if (chosen >= 0)
        items[chosen].setonly();
}

void WKxBEditor::ResetToDefaults()
{
    if (Ui().ShowQuestion(LangText(Text::kResetDisplay), LangText(Text::kResetEverySettingOfDisplay), {LangText(Text::kYes), LangText(Text::kNo)}, 1) != 0)
        return;
    LoadFromDevice(true, 0);
    if (DisplayDeviceView* view = View())
        view->SetChanged(true);
}

// Only the configuration of the view's device is taken from the file; a file that does not load
// changes nothing.
void WKxBEditor::LoadTemplate()
{
    DisplayDeviceView* view = View();
    if (view == nullptr)
        return;
    const std::optional<std::string> path =
        Ui().ChooseFile(LangText(Text::kDisplayTemplate), kDisplayTemplatePattern, TemplatesIni().TemplatesFolder());
    if (!path || path->empty())
        return;
    if (Ui().ShowQuestion(LangText(Text::kDisplayTemplate), LangText(Text::kTemplateReplacesDevicePages), {LangText(Text::kOK), LangText(Text::kCancel)}, 1) != 0)
        return;
    view->SaveContent(false);
    AllModuleData& model = LiveModel();
    std::string why;
    if (!model.LoadTemplateFile(*path, &why)) {
        FILE_LOG->info("LoadTemplate refused {}", *path);
        // A file that did not open has had its box with the system's reason.
        if (why != "open")
            Ui().ShowMessageBox(MessageKind::Warning, "<" + *path + ">\n" + LangText(Text::kFileCouldNotBeOpened),
                                LangText(Text::kFileIsDamagedOrIsNotDisplayTemplate));
        return;
    }
    model.CopyIPortDeviceConfig(kPseudoSegmentId, kTemplateModuleId, view->segment, view->module, deviceType, true);
    // The copy marks no new data, so the view is loaded anew: a store from the widgets as they
    // were would overwrite what the template brought.
    view->SetChanged(false);
    view->Load(view->segment, view->module, view->subIndex, kViewLoadOwn);
    view->SaveContent(false);
    // Set again at the end because the load and the store above ran with the flag down, while the
    // device's data has in fact changed.
    view->SetChanged(true);
}

void WKxBEditor::SaveTemplate()
{
    DisplayDeviceView* view = View();
    if (view == nullptr)
        return;
    AllModuleData& model = LiveModel();
    {
        // The slot is emptied first so that nothing from an earlier template ends up in the new
        // file. The module pointer is used only while the lock is held, and the lock ends with the
        // block, before the copy is called.
        auto lock = model.Lock();
        if (ModuleData* held = model.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId))
            held->Reset();
    }
    model.CopyIPortDeviceConfig(view->segment, view->module, kPseudoSegmentId, kTemplateModuleId, deviceType, false);
    std::string comment = LangText(Text::kDevice_1723) + " " + GetPeripheryName(deviceType, 1);
    if (comment.size() > kTemplateCommentMax)
        comment.resize(kTemplateCommentMax);
    {
        auto lock = model.Lock();
        if (ModuleData* held = model.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId))
            held->SetComment(comment);
    }
    const std::string proposed =
        JoinPath(TemplatesIni().TemplatesFolder(), ProposedTemplateName(comment) + kDisplayTemplateExtension);
    std::optional<std::string> path = Ui().ChooseFile(LangText(Text::kSaveTemplate), kDisplayTemplatePattern, proposed);
    if (!path || path->empty())
        return;
    std::string name = std::filesystem::path(*path).filename().string();
    // Everything from the first dot on is dropped, so hall.v2.wkxb is stored under the name hall.
    // Without a dot find returns npos and the whole name stays.
    name = name.substr(0, name.find('.'));
    {
        auto lock = model.Lock();
        if (ModuleData* held = model.GetModuleUnlocked(kPseudoSegmentId, kTemplateModuleId))
            held->SetName(name);
    }
    ReplaceFileExtension(*path, kDisplayTemplateExtension);
    std::error_code ec;
    // The test comes after the extension is set, so the question is about the file that will
    // really be written. With the error code a failed test throws nothing and counts as no such
    // file.
    if (std::filesystem::exists(*path, ec) &&
        Ui().ShowQuestion(LangText(Text::kOverwriteFile), "<" + *path + "> " + LangText(Text::kExistsOverwrite), {LangText(Text::kYes), LangText(Text::kNo)}, 1) != 0)
        return;
    if (!model.SaveTemplateFile(*path, CurrentUserName(), kPseudoSegmentId, kTemplateModuleId)) {
        FILE_LOG->info("SaveTemplate failed {}", *path);
        Ui().ShowMessageBox(MessageKind::Error, LangText(Text::kFileCouldNotBeSaved), "");
    }
}
