// connectdialog.cpp — the connect dialog: profiles, fields, adapter list, the connect buttons and going offline.
#include "ui/dialogs/connectdialog.h"

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Tabs.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/connectiondefaults.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/modulepassword.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/dialogs/passwordfieldcheck.h"
#include "ui/dialogs/passwordquestionmemory.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/messageboxes.h"

namespace {

// Runs the connect dialog: it gathers LAN or USB settings, checks them, stores them as connection
// defaults and starts or ends the bus connection. The connect buttons all go through ConnectWith,
// which lets ApplyConnection validate and store the input before ConnectBus runs. The open tab
// decides which kind of connection is made. Progress goes to a replaceable display that is never
// null, and there is a single dialog, created on first request and then reused.
constexpr int kOfflineSegment = 5;
constexpr int kLowestPort = 1025;
constexpr int kHighestPort = 65534;
constexpr std::size_t kTooltipChars = 39;
constexpr const char* kConnectHelpPage = "Schnitstellensetup.htm";

// While this is empty, the refresh button asks the D2XX driver itself.
std::function<std::vector<AdapterRow>()> adapterLister;
ConnectionDisplay noDisplay;
// Points at noDisplay until a real one is set, so the code below can call it without a null check.
ConnectionDisplay* display = &noDisplay;
Connect* dialog = nullptr;

// window() returns the nearest enclosing window, so this also works for widgets nested in the
// tabs. The cast holds only for widgets placed directly in a Connect window or its groups.
Connect& Owner(Fl_Widget* widget)
{
    return *static_cast<Connect*>(widget->window());
}

KIVInput* LanField(int y, int label, const std::string& start, int maxBytes)
{
    auto* field = new KIVInput(170, y, 140, 18, nullptr);
    field->copy_label(LangText(label).c_str());
    field->align(FL_ALIGN_LEFT);
    field->box(FL_THIN_DOWN_BOX);
    field->maxBytes = maxBytes + 1;   // counts the terminator
    // The stored value is cut to the same limit as typed text, at a character boundary.
    field->value(Utf8Prefix(start, static_cast<std::size_t>(maxBytes)).c_str());
    return field;
}

KIVLabel* LeftLabel(int y, int text)
{
    auto* label = new KIVLabel(30, y, 130, 18, nullptr);
    label->copy_label(LangText(text).c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return label;
}

// A key of 0 leaves the button without a shortcut of its own.
KIV_Button_shortcut* ConnectButton(int x, int y, int text, int tooltip, int key, Fl_Callback* callback)
{
    auto* button = new KIV_Button_shortcut(x, y, 215, 18, nullptr);
    button->copy_label(LangText(text).c_str());
    button->copy_tooltip(LangText(tooltip).c_str());
    button->shortcut(key);
    button->callback(callback);
    return button;
}

// The designator of a coupler line ("KIV-TFZ", "KIV-VHZ2"), for the button's tooltip.
std::string CouplerDesignator(const std::string& line)
{
    // The eighth character decides. "KIV-TFZ 123" has a space there and gives "KIV-TFZ"; "KIV-VHZ2
    // 123" has a digit and gives "KIV-VHZ2". The size test comes first so that index 7 exists, and
    // a shorter line is returned whole.
    const std::size_t cut = line.size() > 7 && line[7] == ' ' ? 7 : 8;
    return line.substr(0, std::min(cut, line.size()));
}

}  // namespace

void SetUsbAdapterLister(std::function<std::vector<AdapterRow>()> lister)
{
    adapterLister = std::move(lister);
}

void SetConnectionDisplay(ConnectionDisplay* newDisplay)
{
    // Null switches back to the silent default. Only the pointer is kept, so the display must
    // outlive its use here.
    display = newDisplay ? newDisplay : &noDisplay;
}

ConnectionDisplay& CurrentConnectionDisplay()
{
    return *display;
}

bool HasConnectionDisplay()
{
    return display != &noDisplay;
}

// Lists the couplers known by name and turns to other adapters only when there are none. With one
// "KIV-TFZ" row and one unnamed row, just the first is listed; with the unnamed row alone, its
// serial appears as "EXT-COM" and the number.
std::vector<std::string> AdapterLines(const std::vector<AdapterRow>& rows)
{
    std::vector<std::string> lines;
    for (const AdapterRow& row : rows)
        if (row.description.find("KIV-TFZ") != std::string::npos || row.description.find("KIV-VHZ") != std::string::npos)
            lines.push_back(row.description + " " + row.serial);
    if (!lines.empty())
        return lines;
    // No row is a known coupler, so one with a serial is offered as a general adapter; a row
    // without a serial could not be told apart and is left out.
    for (const AdapterRow& row : rows)
        if (!row.serial.empty())
            lines.push_back("EXT-COM " + row.serial);
    return lines;
}

// Turns the typed code into five bytes. Input that ModulePasswordFromInput does not accept, gives
// the "no password" filling, so the caller has a full array in either case.
std::array<std::uint8_t, 5> AccessCodeBytes(const std::string& text)
{
    ModulePasswordBytes none{};
    none.fill(kNoModulePasswordByte);
    return ModulePasswordFromInput(text).value_or(none);
}

// Builds the widgets in screen order. FLTK adds a new widget to the group that is open at the
// time, so each tab has to be ended before the next begins, and the tabs before the option and
// connect frames.
Connect::Connect(const char* title, int x, int y) : Fl_Window(x, y, 500, 400)
{
    copy_label(title);
    SettingsIniFile& settings = Settings();
    AddDialogTopBar(w());
    tabs = new Fl_Tabs(15, 8, 470, 168);
    tabs->box(FL_ENGRAVED_FRAME);
    // Starts 20 pixels below the top of the tabs, which leaves the strip where FLTK draws the tab
    // labels.
    lanTab = new Fl_Group(15, 28, 470, 148);
    lanTab->copy_label(LangText(Text::kLAN).c_str());
    profiles = new KIVChoice(170, 48, 140, 18, nullptr);
    profiles->copy_label(LangText(Text::kProfile_1486).c_str());
    profiles->callback(cb_selectProfile);
    auto* save = new Fl_Button(330, 48, 140, 18);
    save->copy_label(LangText(Text::kSaveProfile).c_str());
    save->copy_tooltip(LangText(Text::kSaveProfile).c_str());
    save->callback(cb_saveProfile);
    host = LanField(72, Text::kHost, settings.lastIp, kHostBytes);
    port = LanField(96, Text::kPort, std::to_string(settings.lastPort), 5);
    port->numeric = true;
    user = LanField(120, Text::kUser_1493, settings.lastIpUserName, static_cast<int>(kProfileUserMax));
    LeftLabel(144, Text::kPassword);
    password = new Fl_Secret_Input(170, 144, 140, 18);
    password->box(FL_THIN_DOWN_BOX);
    password->maximum_size(kLoginBytes);
    lanTab->end();
    usbTab = new Fl_Group(15, 28, 470, 148);
    usbTab->copy_label(LangText(Text::kUSB).c_str());
    LeftLabel(48, Text::kAdapters);
    adapters = new Fl_Hold_Browser(170, 48, 140, 108);
    refreshButton = new Fl_Button(330, 48, 140, 18);
    refreshButton->copy_label(LangText(Text::kRefresh).c_str());
    refreshButton->callback(cb_refreshAdapters);
    usbTab->end();
    tabs->end();
    // Opens the tab of the last connection. The choice matters beyond looks, as ApplyConnection
    // reads the open tab to pick LAN or USB.
    tabs->value(settings.lastConnectionOverLan ? lanTab : usbTab);

    auto* options = new Fl_Box(FL_ENGRAVED_FRAME, 15, 200, 470, 88, nullptr);
    options->copy_label(LangText(Text::kOptions_1497).c_str());
    options->align(FL_ALIGN_TOP_LEFT);
    LeftLabel(208, Text::kOption_1498);
    optionCheck = new Fl_Check_Button(170, 208, 140, 18);
    optionCheck->copy_label(LangText(Text::kLightScenes).c_str());
    LeftLabel(232, Text::kAccessCode_1495);
    accessCode = new Fl_Secret_Input(170, 232, 140, 18);
    accessCode->box(FL_THIN_DOWN_BOX);
    accessCode->copy_tooltip(LangText(Text::kAccessCode).c_str());
    accessCode->callback(cb_checkPasswordInput);
    exactSearch = new Fl_Check_Button(170, 256, 140, 18);
    exactSearch->copy_label(LangText(Text::kExactModuleSearch).c_str());
    // Starts hidden, yet ApplyConnection still passes its value on.
    exactSearch->hide();

    auto* connectFrame = new Fl_Box(FL_ENGRAVED_FRAME, 15, 312, 470, 72, nullptr);
    connectFrame->copy_label(LangText(Text::kConnect).c_str());
    connectFrame->align(FL_ALIGN_TOP_LEFT);
    auto* all = ConnectButton(25, 320, Text::kConnectSearchAndRead, Text::kConnectsAndReadsEveryModule, 0, cb_connectSearchAndRead);
    MakeOkButton(*all);
    ConnectButton(260, 320, Text::kConnectAndSearch, Text::kConnectsAndSearchesForModules, FL_F + 5, cb_connectAndSearch);
    ConnectButton(25, 352, Text::kOffline, Text::kWorkWithoutBus, FL_F + 3, cb_offline);
    ConnectButton(260, 352, Text::kConnectOnly, Text::kConnectsWithoutSearch, FL_F + 4, cb_connectOnly);
    // A button without size cannot be seen or clicked; it is there only to catch F1.
    auto* help = new Fl_Button(0, 0, 0, 0);
    help->shortcut(FL_F + 1);
    help->callback(cb_help);
    end();
    // Runs last because it needs the profile choice built above.
    FillProfileChoice();
}

// Rebuilds the choice from the settings, both at the start and after a save. Entries keep the
// order of settings.profiles, and the other methods rely on the menu index being the profile
// index.
void Connect::FillProfileChoice()
{
    const SettingsIniFile& settings = Settings();
    profiles->clear();
    int selected = -1;
    for (std::size_t i = 0; i < settings.profiles.size(); ++i) {
        const ConnectionProfile& profile = settings.profiles[i];
        // add() reads '/' and '&' as menu syntax; the profile's name is plain text. The choice
        // shows the name only: host and user show in the fields once it is chosen.
        const int index = profiles->add("x");
        profiles->replace(index, profile.name.c_str());
        // The port is not compared. When several profiles share host and user, the last of them is
        // selected, since the loop runs on.
        if (profile.host == settings.lastIp && profile.user == settings.lastIpUserName)
            selected = static_cast<int>(i);
    }
    if (selected >= 0)
        profiles->value(selected);
}

void Connect::cb_selectProfile(Fl_Widget* widget, void*)
{
    Connect& self = Owner(widget);
    const int index = self.profiles->value();
    const auto& list = Settings().profiles;
    // The index is -1 while nothing is chosen, and it must be checked before it is used on the
    // vector.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    const ConnectionProfile& profile = list[static_cast<std::size_t>(index)];
    // A profile without a port is taken as not filled in, and the fields keep what they hold.
    if (profile.port == 0)
        return;
    self.host->value(profile.host.c_str());
    self.port->value(std::to_string(profile.port).c_str());
    self.user->value(profile.user.c_str());
}

void Connect::cb_saveProfile(Fl_Widget* widget, void*)
{
    Connect& self = Owner(widget);
    SettingsIniFile& settings = Settings();
    const int index = self.profiles->value();
    std::string name;
    // The chosen profile's name is offered first, so confirming it unchanged overwrites that
    // profile.
    if (index >= 0 && index < static_cast<int>(settings.profiles.size()))
        name = settings.profiles[static_cast<std::size_t>(index)].name;
    // A character takes up to four bytes; the limit is in characters.
    InputTextDialog(30, LangText(Text::kProfileName).c_str(), name, 4 * kProfileNameMax + 1, static_cast<int>(kProfileNameMax));
    // Without a name there is nothing to find the profile by, so the settings stay as they are.
    if (name.empty())
        return;
    ConnectionProfile profile;
    profile.name = name;
    // The user field holds no more than a profile keeps; a longer host is refused, not cut.
    profile.host = self.host->value();
    // Checked before the list is touched, so a refused host leaves both the list and the file
    // unchanged.
    if (profile.host.size() > kProfileHostMax) {
        ShowMessageBox(kInformationBox, LangText(Text::kHostNameIsTooLongTo));
        return;
    }
    profile.port = std::atoi(self.port->value());
    profile.user = self.user->value();
    // The name is the key: a known name is overwritten in place and keeps its position, a new one
    // goes to the end.
    auto same = std::find_if(settings.profiles.begin(), settings.profiles.end(),
                             [&name](const ConnectionProfile& p) { return p.name == name; });
    if (same != settings.profiles.end())
        *same = profile;
    else
        settings.profiles.push_back(profile);
    settings.Write();
    // The selection follows the last used host and user again, so the entry just saved is not
    // necessarily the one shown.
    self.FillProfileChoice();
}

// Checks the input of the open tab and stores it for the next connection. False means that the
// attempt stops and the dialog stays open, after a message or with the focus on the field that
// needs input.
bool Connect::ApplyConnection(bool search, bool read, bool properties)
{
    SettingsIniFile& settings = Settings();
    // Done before the checks, so the access code takes effect even when the attempt is then
    // refused.
    SetPasswordForAll(LiveModel(), AccessCodeBytes(accessCode->value()));
    const bool option = optionCheck->value() != 0;
    const bool exact = exactSearch->value() != 0;
    ConnectionDefaults& connection = GetConnectionDefaults();
    if (tabs->value() == usbTab) {
        settings.lastConnectionOverLan = false;
        // Browser lines count from 1, and 0 means that none is selected.
        const int line = adapters->value();
        const char* text = line > 0 ? adapters->text(line) : nullptr;
        if (!text || text[0] == '\0' || std::string(text) == "-") {
            ShowMessageBox(kWarningBox, LangText(Text::kNoUSBAdapterWasFound));
            return false;
        }
        // Set only once an adapter is known, so a refused attempt leaves the earlier options in
        // place.
        SetConnectionOptions(search ? 1 : 0, read, properties, option, exact);
        connection.overLan = false;
        connection.adapterName = Utf8Prefix(text, kAdapterBytes);
        const std::string tooltip = FormatLangText(Text::kConnectedThrough, CouplerDesignator(text));
        display->ShowConnecting(false, Utf8Prefix(tooltip, kTooltipChars));
        return true;
    }
    if (tabs->value() != lanTab)
        return false;
    const int portNumber = std::atoi(port->value());
    // Both limits are allowed: 1025 and 65534 pass, 1024 and 65535 do not. Text that is no number
    // becomes 0 through atoi and is refused here as well.
    if (portNumber < kLowestPort || portNumber > kHighestPort) {
        ShowMessageBox(kWarningBox, LangText(Text::kPortMustLieBetween1025And));
        port->take_focus();
        return false;
    }
    const std::string hostName = host->value();
    if (hostName.empty()) {
        ShowMessageBox(kWarningBox, LangText(Text::kEnterHost));
        host->take_focus();
        return false;
    }
    const std::string userName = user->value();
    // Stored before user name and password are checked, so the host and the tab choice are
    // remembered even when one of those is still empty.
    settings.lastConnectionOverLan = true;
    settings.lastIp = hostName;
    settings.lastIpUserName = userName;
    if (userName.empty()) {
        user->take_focus();
        return false;
    }
    // An empty password is answered by moving the focus there, without a message, like an empty
    // user name above.
    if (password->size() == 0) {
        password->take_focus();
        return false;
    }
    // The password stays in memory for this run: the settings file never holds it.
    settings.lastIpPassword = password->value();
    settings.lastPort = portNumber;   // the next opening offers the port that was used
    SetConnectionOptions(search ? 1 : 0, read, properties, option, exact);
    connection.overLan = true;
    connection.loginName = userName;
    connection.password = password->value();
    connection.host = hostName;
    connection.port = portNumber;
    // FLTK labels read a single @ as the start of a symbol; doubled, it is drawn as one, so
    // "user@@host" shows as "user@host".
    std::string shownAs = PrintfText("%s@@%s", userName.c_str(), hostName.c_str());
    // A matching profile's name replaces the user and host text; with several matches the last one
    // wins.
    for (const ConnectionProfile& profile : settings.profiles)
        if (profile.host == hostName && profile.user == userName)
            shownAs = profile.name;
    display->ShowConnecting(true, FormatLangText(Text::kProfile_1648, shownAs));
    return true;
}

void Connect::ConnectWith(bool search, bool read, bool properties)
{
    if (!ApplyConnection(search, read, properties))
        return;
    // Hidden only after the input was accepted, and before the connection starts, so that the
    // dialog is out of the way of what follows.
    hide();
    // Cleared before connecting, so that password questions already dealt with on the last
    // connection can come up again on this one.
    ForgetModulePasswordQuestions();
    ConnectBus();
    // No session was made (a refused security password): the attempt is over already.
    if (!CurrentSession())
        display->ShowOffline();
}

// The three connect callbacks differ only in their flags for search, read and properties; this one
// sets none and just opens the connection.
void Connect::cb_connectOnly(Fl_Widget* widget, void*)
{
    Owner(widget).ConnectWith(false, false, false);
}

void Connect::cb_connectAndSearch(Fl_Widget* widget, void*)
{
    Owner(widget).ConnectWith(true, false, false);
}

void Connect::cb_connectSearchAndRead(Fl_Widget* widget, void*)
{
    // Reading needs the modules to be found first, so search is set together with read and
    // properties.
    Owner(widget).ConnectWith(true, true, true);
}

void Connect::cb_offline(Fl_Widget* widget, void*)
{
    // The connection ends first, so that the bus state is reset with no session still at work on
    // the model.
    DisconnectBus();
    AllModuleData& model = LiveModel();
    ResetBusState(model, true);
    // An empty model gets a placeholder segment with id 5, so there is something to work on
    // without a bus. A model that already has segments keeps them.
    if (GetSegmentIdsLocked(model, 0) == 0) {
        model.SetOwnSegment(kOfflineSegment);
        model.CreateSegment(kOfflineSegment, kPlaceholderId);
        // The unlocked setter needs the caller to hold the lock. It is released at the end of this
        // block, before the display and the project tree are updated.
        auto lock = model.Lock();
        SetSegmentFlagsUnlocked(model, kOfflineSegment, SegmentFlag::kPlaceholderCoupler);
    }
    display->ShowOffline();
    Ui().RebuildProjectTree();
    Owner(widget).hide();
}

void Connect::cb_refreshAdapters(Fl_Widget* widget, void*)
{
    // The driver is not touched while a session holds an adapter.
    if (IsConnected())
        return;
    Connect& self = Owner(widget);
    self.adapters->clear();
    const std::vector<AdapterRow> rows = adapterLister ? adapterLister() : D2xxDevice::ListDevices();
    for (const std::string& line : AdapterLines(rows))
        self.adapters->add(line.c_str());
    // Selects the first adapter so that a connect button works at once. With an empty list nothing
    // is selected, and ApplyConnection reports that no adapter was found.
    if (self.adapters->size() > 0)
        self.adapters->value(1);
}

void Connect::cb_help(Fl_Widget*, void*)
{
    FILE_LOG->info("Connect::cb_help");
    ShowHelpPage(kConnectHelpPage);
}

// Returns null until MakeConnectDialog has run.
Connect* ConnectDialog()
{
    return dialog;
}

Connect& MakeConnectDialog(const char* title, int x, int y)
{
    // Title and position count only on the first call; later calls return the same window with its
    // fields as they were left. Showing it is up to the caller.
    if (!dialog)
        dialog = new Connect(title, x, y);
    return *dialog;
}
