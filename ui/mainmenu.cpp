// mainmenu.cpp — the main menu: every entry's label is a language text read as a menu path.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "ui/buscommands.h"
#include "ui/mainexit.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/treeviewmenu.h"
#include "ui/toolcommands.h"
#include "ui/uitexts.h"

namespace {

// Fills the main window's menu bar from a table with one row per entry, in the order the entries
// are added. AddMainMenu takes the initial ticks from the settings, registers a label type for
// entries with a shortcut, then adds row by row, with the language text as the path that also
// creates the submenus. The ticks are a snapshot: a setting changed later does not reach them
// through this code.
struct MenuEntry {
    int text;                 // language text of the label
    int shortcut;
    int flags;
    Fl_Callback* callback;
    const char* data;         // a text as user data, or null
    long number;              // the user data when data is null
};

// Both 0 and -1 count as shown and tick the panel's entry; any other value, such as 1, leaves it
// unticked.
bool Shown(const WindowGeometry& panel) { return panel.hidden == 0 || panel.hidden == -1; }

int SetWhen(bool on) { return on ? FL_MENU_VALUE : 0; }

// The toolkit draws a toggle or radio entry's label further right than it measures it, so the
// widest such entry of a menu would run into its shortcut ("Bus monitorF8"). Entries with a
// shortcut take this label type, drawn as a plain label and measured a gap wider.
constexpr Fl_Labeltype kShortcutEntryLabel = FL_FREE_LABELTYPE;

// Draws the text in the font, size and colour the menu item carries, within the box and alignment
// the toolkit passes.
void DrawShortcutEntryLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align)
{
    fl_font(label->font, label->size);
    fl_color(static_cast<Fl_Color>(label->color));
    fl_draw(label->value, x, y, w, h, align, label->image);
}

void MeasureShortcutEntryLabel(const Fl_Label* label, int& w, int& h)
{
    // fl_measure uses the current font, so it is set first; otherwise the width would come from
    // whatever was drawn last.
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h);
    // The toolkit sizes the menu from this width: with a normal size of 14, a label of 80 pixels
    // reports 94, and the extra stays free before the shortcut.
    w += FL_NORMAL_SIZE;   // the gap
}

}  // namespace

// Needs menuBar to exist and both the settings and the language texts to be loaded, since labels
// and ticks are read here once.
void MainWindow::AddMainMenu()
{
    const SettingsIniFile& s = Settings();
    // A language the text files do not hold shows in English: that is the one marked.
    const int stored = GetLanguageIndex(s.language);
    // The result decides only which language entry is marked; the stored setting stays as it is.
    const int language = TextFilesHoldLanguage(stored) ? stored : kEnglishLanguage;
    constexpr int kToggle = FL_MENU_TOGGLE;
    constexpr int kRadio = FL_MENU_RADIO;
    // For entries that start greyed out. Connect and disconnect share F4, which works because an
    // inactive entry does not answer its shortcut: at the start F4 reaches connect only. Code that
    // changes the connection state must keep just one of them active.
    constexpr int kOff = FL_MENU_INACTIVE;
    // Draws a line below the entry it is set on, so moving such a row moves the line with it.
    constexpr int kDivider = FL_MENU_DIVIDER;
    // Rows sharing a callback differ in their user data: cb_searchModules gets 1 for new modules
    // and 0 for all, cb_colChanged the column 1 to 3, cb_theme 1 for light and 0 for dark. Radio
    // entries exclude each other only while they stand next to one another in their submenu, so
    // keep such rows together. The language rows compare with the index GetLanguageIndex gives,
    // for example 1 for English and 0 for Deutsch. The view by segment and the search results
    // start ticked whatever the settings say.
    const MenuEntry entries[] = {
        {Text::kFileNewProject, 0, 0, MainWindowCommands::cb_newProject, nullptr, 0},
        {Text::kFileOpenProject, 0, 0, MainWindowCommands::cb_openProject, nullptr, 0},
        {Text::kFileProjectProperties, 0, 0, MainWindowCommands::cb_projectSettings, nullptr, 0},
        {Text::kFileSaveProject, 0, 0, MainWindowCommands::cb_saveProject, nullptr, 0},
        {Text::kFileSaveProjectAs, 0, 0, MainWindowCommands::cb_saveProjectAs, nullptr, 0},
        {Text::kFileExportCSV, 0, 0, MainWindowCommands::cb_exportCSV, nullptr, 0},
        {Text::kFileExportDBase, 0, 0, MainWindowCommands::cb_dbfExport, nullptr, 0},
        {Text::kFileExportXML, 0, kDivider, MainWindowCommands::cb_exportXML, nullptr, 0},
        {Text::kFileRecentProjects, 0, FL_SUBMENU | kDivider, nullptr, nullptr, kRecentProjectsMenu},
        {Text::kFileCloseProject, 0, 0, MainWindowCommands::cb_closeProject, nullptr, 0},
        {Text::kFileQuit, FL_CTRL + 'q', 0, MainWindowCommands::cb_quit, nullptr, 0},
        {Text::kEditSearch, FL_CTRL + 'f', kDivider, MainWindowCommands::cb_search, nullptr, 0},
        {Text::kEditCopy, FL_CTRL + 'c', 0, MainWindowCommands::cb_copy, nullptr, 0},
        {Text::kEditCut, FL_CTRL + 'x', 0, MainWindowCommands::cb_cut, nullptr, 0},
        {Text::kEditPaste, FL_CTRL + 'v', 0, MainWindowCommands::cb_paste, nullptr, 0},
        {Text::kEditDelete, FL_Delete, kDivider, MainWindowCommands::cb_delete, nullptr, 0},
        {Text::kEditSaveView, FL_CTRL + 's', kDivider, MainWindowCommands::cb_pgSave, nullptr, 0},
        {Text::kEditCloseAllViews, FL_SHIFT + FL_Escape, 0, MainWindowCommands::cb_closeAllTabs, nullptr, 0},
        {Text::kKIVBusConnect, FL_F + 4, 0, MainWindowCommands::cb_connect, nullptr, 0},
        {Text::kKIVBusDisconnect, FL_F + 4, kOff, MainWindowCommands::cb_disconnect, nullptr, 0},
        {Text::kKIVBusSearchNewModules, 0, kOff, MainWindowCommands::cb_searchModules, nullptr, 1},
        {Text::kKIVBusSearchAllModules, 0, kOff, MainWindowCommands::cb_searchModules, nullptr, 0},
        {Text::kKIVBusReadModules, 0, kOff, MainWindowCommands::cb_readModules, nullptr, 0},
        {Text::kKIVBusReadLightScenes, 0, kOff, MainWindowCommands::cb_readLightScenes, nullptr, 0},
        {Text::kKIVBusCancel, FL_F + 3, 0, MainWindowCommands::cb_cancel, nullptr, 0},
        {Text::kKIVBusAddSegment, 0, kDivider, MainWindowCommands::cb_addSegment, nullptr, 0},
        {Text::kKIVBusSendCommand, FL_F + 5, kOff, MainWindowCommands::cb_command, nullptr, 0},
        {Text::kKIVBusStatus, FL_F + 6, kOff, MainWindowCommands::cb_status, nullptr, 0},
        {Text::kKIVBusAnalogueStatus, FL_F + 7, kOff, MainWindowCommands::cb_statusAnalog, nullptr, 0},
        {Text::kKIVBusDiagnosis, FL_F + 9, 0, MainWindowCommands::cb_diagnostic, nullptr, 0},
        {Text::kKIVBus50Or200Dimming, 0, kOff, MainWindowCommands::cb_50_200steps, nullptr, 0},
        {Text::kKIVBusSetBusTime, 0, kOff, MainWindowCommands::cb_setBusTime, nullptr, 0},
        {Text::kKIVBusCheckFirmware, 0, 0, MainWindowCommands::cb_checkFirmware, nullptr, 0},
        {Text::kViewProjectTreeBySegment, 0, kRadio | FL_MENU_VALUE, cb_viewChanged, nullptr, 0},
        {Text::kViewProjectTreeByName, 0, kRadio, cb_viewChanged, nullptr, 1},
        {Text::kViewProjectTreeTypeColumn, 0, kToggle | SetWhen(s.columnType >= 0), cb_colChanged, nullptr, 1},
        {Text::kViewProjectTreeCommentColumn, 0, kToggle | SetWhen(s.columnComment >= 0), cb_colChanged, nullptr, 2},
        {Text::kViewProjectTreePortColumn, 0, kToggle | SetWhen(s.columnPort >= 0), cb_colChanged, nullptr, 3},
        {Text::kViewProjectTreeReadProgress, 0, kToggle | SetWhen(s.projectTreeShowProgress), MainWindowCommands::cb_readOutProgress, nullptr, 0},
        {Text::kViewPanelsMessages, 0, kToggle | SetWhen(Shown(s.messages)), MainWindowCommands::cb_toggleMessageDisplay, nullptr, 0},
        {Text::kViewPanelsTemplates, 0, kToggle | SetWhen(Shown(s.templates)), MainWindowCommands::cb_toggleTemplateDisplay, nullptr, 0},
        {Text::kViewPanelsBusMonitor, FL_F + 8, kToggle | SetWhen(Shown(s.busMonitor)), MainWindowCommands::cb_toggleBusMonitorDisplay, nullptr, 0},
        {Text::kViewSearchResults, 0, kToggle | FL_MENU_VALUE, MainWindowCommands::cb_toggleSearchresultDisplay, nullptr, 0},
        {Text::kSettingsProgramSettings, FL_ALT + FL_SHIFT + 's', 0, MainWindowCommands::cb_vekSettings, nullptr, 0},
        {Text::kSettingsThemeLight, 0, kRadio | SetWhen(s.theme == 1), MainWindowCommands::cb_theme, nullptr, 1},
        {Text::kSettingsThemeDark, 0, kRadio | SetWhen(s.theme == 0), MainWindowCommands::cb_theme, nullptr, 0},
        {Text::kSettingsLanguageEnglish, 0, kRadio | SetWhen(language == 1), MainWindowCommands::cb_language, "ENG", 0},
        {Text::kSettingsLanguageDeutsch, 0, kRadio | SetWhen(language == 0), MainWindowCommands::cb_language, "GER", 0},
        {Text::kSettingsLanguageEspaOl, 0, kRadio | SetWhen(language == 4), MainWindowCommands::cb_language, "SPA", 0},
        {Text::kSettingsLanguagePolski, 0, kRadio | SetWhen(language == 10), MainWindowCommands::cb_language, "POL", 0},
        {Text::kHelpHelp, FL_F + 1, 0, MainWindowCommands::cb_help, nullptr, 0},
        {Text::kHelpSendFeedback, 0, 0, MainWindowCommands::cb_feedback, nullptr, 0},
        {Text::kHelpAbout, 0, 0, MainWindowCommands::cb_about, nullptr, 0},
    };
    // Adding or removing a row stops the build until this count is changed too, which catches a
    // row lost by accident.
    static_assert(std::size(entries) == 53);
    // The toolkit's label type table is global: another use of FL_FREE_LABELTYPE in the program
    // would replace these two functions. It must be filled before the menu is first measured or
    // drawn.
    Fl::set_labeltype(kShortcutEntryLabel, DrawShortcutEntryLabel, MeasureShortcutEntryLabel);
    for (const MenuEntry& entry : entries) {
        // Only languages the text files hold are offered: any other would show English texts.
        if (entry.callback == MainWindowCommands::cb_language && !TextFilesHoldLanguage(GetLanguageIndex(entry.data)))
            continue;
        // A '/' in the text separates menu levels: "A/B" puts B into submenu A, creating A when
        // needed. Translations of entries in one submenu must therefore spell the part before the
        // '/' alike, and two equal paths would make the later row replace the earlier one.
        const std::string label = LangText(entry.text);
        // The pointer carries either the address of a string literal, which lives as long as the
        // program, or the number itself. Nothing marks which it is, so each callback must know
        // what its rows pass, and must not write through it.
        void* data = entry.data != nullptr ? const_cast<char*>(entry.data) : reinterpret_cast<void*>(entry.number);
        // The index is used at once, because a later add may insert before this entry and shift
        // it. For the same reason menu() is fetched anew after the add, which may have moved the
        // whole array.
        const int index = menuBar->add(label.c_str(), entry.shortcut, entry.callback, data, entry.flags);
        if (entry.shortcut != 0)
            const_cast<Fl_Menu_Item&>(menuBar->menu()[index]).labeltype(kShortcutEntryLabel);
    }
}
