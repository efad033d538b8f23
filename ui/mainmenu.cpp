// mainmenu.cpp — the main menu: every entry's label is a language text read as a menu path.
#include <FL/Fl_Menu_Bar.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/treeviewmenu.h"

namespace {

struct MenuEntry {
    int text;                 // language text of the label
    int shortcut;
    int flags;
    Fl_Callback* callback;
    const char* data;         // a text as user data, or null
    long number;              // the user data when data is null
};

bool Shown(const WindowGeometry& panel) { return panel.hidden == 0 || panel.hidden == -1; }

int SetWhen(bool on) { return on ? FL_MENU_VALUE : 0; }

}  // namespace

void MainWindow::AddMainMenu()
{
    const SettingsIniFile& s = Settings();
    // A language the text files do not hold shows in English: that is the one marked.
    const int stored = GetLanguageIndex(s.language);
    const int language = TextFilesHoldLanguage(stored) ? stored : kEnglishLanguage;
    constexpr int kToggle = FL_MENU_TOGGLE;
    constexpr int kRadio = FL_MENU_RADIO;
    constexpr int kOff = FL_MENU_INACTIVE;
    constexpr int kDivider = FL_MENU_DIVIDER;
    const MenuEntry entries[] = {
        {1579, 0, 0, cb_newProject, nullptr, 0},
        {1580, 0, 0, cb_openProject, nullptr, 0},
        {1581, 0, 0, cb_projectSettings, nullptr, 0},
        {1582, 0, 0, cb_saveProject, nullptr, 0},
        {1583, 0, 0, cb_saveProjectAs, nullptr, 0},
        {1584, 0, 0, cb_exportCSV, nullptr, 0},
        {1585, 0, 0, cb_dbfExport, nullptr, 0},
        {1586, 0, kDivider, cb_exportXML, nullptr, 0},
        {1587, 0, FL_SUBMENU | kDivider, nullptr, nullptr, 0},
        {1588, 0, 0, cb_closeProject, nullptr, 0},
        {1589, FL_CTRL + 'q', 0, cb_quit, nullptr, 0},
        {1592, FL_CTRL + 'f', kDivider, cb_search, nullptr, 0},
        {1593, FL_CTRL + 'c', 0, cb_copy, nullptr, 0},
        {1594, FL_CTRL + 'x', 0, cb_cut, nullptr, 0},
        {1595, FL_CTRL + 'v', 0, cb_paste, nullptr, 0},
        {1596, FL_Delete, kDivider, cb_delete, nullptr, 0},
        {1597, FL_CTRL + 's', kDivider, cb_pgSave, nullptr, 0},
        {1598, FL_SHIFT + FL_Escape, 0, cb_closeAllTabs, nullptr, 0},
        {1599, FL_F + 4, 0, cb_connect, nullptr, 0},
        {1606, FL_F + 4, kOff, cb_disconnect, nullptr, 0},
        {1600, 0, kOff, cb_searchModules, nullptr, 1},
        {1601, 0, kOff, cb_searchModules, nullptr, 0},
        {1602, 0, kOff, cb_readModules, nullptr, 0},
        {1603, 0, kOff, cb_readLightScenes, nullptr, 0},
        {1605, FL_F + 3, 0, cb_cancel, nullptr, 0},
        {1607, 0, kDivider, cb_addSegment, nullptr, 0},
        {1608, FL_F + 5, kOff, cb_command, nullptr, 0},
        {1609, FL_F + 6, kOff, cb_status, nullptr, 0},
        {1610, FL_F + 7, kOff, cb_statusAnalog, nullptr, 0},
        {1611, FL_F + 9, 0, cb_diagnostic, nullptr, 0},
        {1612, 0, kOff, cb_50_200steps, nullptr, 0},
        {1613, 0, kOff, cb_setBusTime, nullptr, 0},
        {2142, 0, 0, cb_checkFirmware, nullptr, 0},
        {1616, 0, kRadio | FL_MENU_VALUE, cb_viewChanged, nullptr, 0},
        {1617, 0, kRadio, cb_viewChanged, nullptr, 1},
        {1618, 0, kToggle | SetWhen(s.columnType >= 0), cb_colChanged, nullptr, 1},
        {1619, 0, kToggle | SetWhen(s.columnComment >= 0), cb_colChanged, nullptr, 2},
        {1620, 0, kToggle | SetWhen(s.columnPort >= 0), cb_colChanged, nullptr, 3},
        {1621, 0, kToggle | SetWhen(s.projectTreeShowProgress), cb_readOutProgress, nullptr, 0},
        {1622, 0, kToggle | SetWhen(Shown(s.messages)), cb_toggleMessageDisplay, nullptr, 0},
        {1623, 0, kToggle | SetWhen(Shown(s.templates)), cb_toggleTemplateDisplay, nullptr, 0},
        {1624, FL_F + 8, kToggle | SetWhen(Shown(s.busMonitor)), cb_toggleBusMonitorDisplay, nullptr, 0},
        {1625, 0, kToggle | FL_MENU_VALUE, cb_toggleSearchresultDisplay, nullptr, 0},
        {1626, FL_ALT + FL_SHIFT + 's', 0, cb_vekSettings, nullptr, 0},
        {1627, 0, kRadio | SetWhen(s.theme == 1), cb_theme, nullptr, 1},
        {1628, 0, kRadio | SetWhen(s.theme == 0), cb_theme, nullptr, 0},
        {1629, 0, kRadio | SetWhen(language == 1), cb_language, "ENG", 0},
        {1632, 0, kRadio | SetWhen(language == 0), cb_language, "GER", 0},
        {1633, 0, kRadio | SetWhen(language == 4), cb_language, "SPA", 0},
        {1637, 0, kRadio | SetWhen(language == 10), cb_language, "POL", 0},
        {1642, FL_F + 1, 0, cb_help, nullptr, 0},
        {1644, 0, 0, cb_feedback, nullptr, 0},
        {1645, 0, 0, cb_about, nullptr, 0},
    };
    static_assert(std::size(entries) == 53);
    for (const MenuEntry& entry : entries) {
        // Only languages the text files hold are offered: any other would show English texts.
        if (entry.callback == cb_language && !TextFilesHoldLanguage(GetLanguageIndex(entry.data)))
            continue;
        const std::string label = LangText(entry.text);
        void* data = entry.data != nullptr ? const_cast<char*>(entry.data) : reinterpret_cast<void*>(entry.number);
        menuBar->add(label.c_str(), entry.shortcut, entry.callback, data, entry.flags);
    }
}
