// connectdialog.h — the dialog through which the user goes online: gateway over the network or USB coupler, options, offline.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Window.H>

#include "buscommunication/d2xxdevice.h"

class Fl_Browser;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Input;
class Fl_Tabs;
class KIVChoice;
class KIVInput;

// The adapters attached now; the driver's list unless a test installs its own.
void SetUsbAdapterLister(std::function<std::vector<AdapterRow>()> lister);
// The list lines: couplers as "description serial"; without a coupler, "EXT-COM serial" for
// every adapter with a serial number.
std::vector<std::string> AdapterLines(const std::vector<AdapterRow>& rows);

// How the main window shows the connection; it installs its own.
class ConnectionDisplay {
public:
    virtual ~ConnectionDisplay() = default;
    // A connection is being made: the online image of its kind on yellow, status text 347.
    virtual void ShowConnecting(bool lan, const std::string& tooltip) { (void)lan, (void)tooltip; }
    // The offline image on the background colour, status text 346, tooltip text 1599.
    virtual void ShowOffline() {}
};
void SetConnectionDisplay(ConnectionDisplay* display);   // nullptr: shows nothing
ConnectionDisplay& CurrentConnectionDisplay();
bool HasConnectionDisplay();   // false while nothing shows the connection

// The module access code as the model keeps it: five 0xFF for none, else the first five
// characters in the code page, padded with blanks.
std::array<std::uint8_t, 5> AccessCodeBytes(const std::string& text);

class Connect : public Fl_Window {
public:
    Connect(const char* title, int x, int y);

    // Takes the fields into the connection settings; false keeps the dialog open.
    bool ApplyConnection(bool search, bool read, bool properties);
    // Refills the profile drop-down from the settings.
    void FillProfileChoice();

    static void cb_connectOnly(Fl_Widget* widget, void* data);
    static void cb_connectAndSearch(Fl_Widget* widget, void* data);
    static void cb_connectSearchAndRead(Fl_Widget* widget, void* data);
    static void cb_offline(Fl_Widget* widget, void* data);
    static void cb_refreshAdapters(Fl_Widget* widget, void* data);
    static void cb_selectProfile(Fl_Widget* widget, void* data);
    static void cb_saveProfile(Fl_Widget* widget, void* data);
    static void cb_help(Fl_Widget* widget, void* data);

    Fl_Tabs* tabs = nullptr;
    Fl_Group* lanTab = nullptr;
    Fl_Group* usbTab = nullptr;
    KIVChoice* profiles = nullptr;
    KIVInput* host = nullptr;
    KIVInput* port = nullptr;
    KIVInput* user = nullptr;
    Fl_Input* password = nullptr;
    Fl_Browser* adapters = nullptr;
    Fl_Button* refreshButton = nullptr;
    Fl_Check_Button* optionCheck = nullptr;
    Fl_Input* accessCode = nullptr;
    Fl_Check_Button* exactSearch = nullptr;

private:
    void ConnectWith(bool search, bool read, bool properties);
};

// The one connect dialog, made on first use by the main window's connect command.
Connect* ConnectDialog();
Connect& MakeConnectDialog(const char* title, int x, int y);

// The connection fields refuse what the connection settings cannot hold.
inline constexpr int kLoginBytes = 32;
inline constexpr int kHostBytes = 127;
inline constexpr std::size_t kAdapterBytes = 40;

