// settingsinifile.h — the program's settings: one global object holding every setting, and its file.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "common/monitoroptions.h"
#include "common/searchpreset.h"
#include "common/windowgeometry.h"

// A saved gateway connection; it holds no password.
struct ConnectionProfile {
    std::string name;  // at most kProfileNameMax characters; the key of the list
    std::string host;  // at most kProfileHostMax bytes
    int port = 0;      // 0: stored without port and user
    std::string user;  // at most kProfileUserMax bytes

    friend bool operator==(const ConnectionProfile&, const ConnectionProfile&) = default;
};
inline constexpr std::size_t kProfileNameMax = 29;
inline constexpr std::size_t kProfileHostMax = 29;
inline constexpr std::size_t kProfileUserMax = 19;

inline constexpr int kRecentProjectCount = 5;

// "KIV-VEK+.ini" in the application-data folder. Read and written on the user-interface
// thread; the members that bus threads read are atomics, so they read without a lock.
class SettingsIniFile : public IniFile {
public:
    SettingsIniFile() : IniFile("KIV-VEK+") {}

    // Every section anew: byte-order mark, CR LF lines, the fixed key order.
    bool Write() override;
    // Loads the file and takes every value; a missing file leaves the start values. Writes nothing.
    void Read() override;

    // Puts the path first among the recent projects and writes the file; false, without
    // writing, when it already was first.
    bool AddLastProject(const std::string& path);

    static constexpr int kFormatVersion = 2;
    // The bus monitor filter bit that files before version 1 did not know; it is switched on for them.
    static constexpr int kFilterBitAddedInVersion1 = MonitorOption::kStatus105;

    // [Settings]
    std::string language = "GER";
    int theme = 1;  // 0 dark, 1 light
    std::string projectDir;       // empty: the default projects folder
    std::string applicationPath;  // the program folder; written, not read
    std::string applicationUser = "?";
    int busMonitorFilterFlags = MonitorOption::kDefault;
    int busMonitorFontSize = 14;
    // The most telegrams the bus monitor keeps; the oldest go. The default holds an hour of
    // the densest traffic at 9600 baud: ten bits a byte (8N1), six bytes the shortest
    // telegram, so 160 telegrams a second and 576,000 an hour. Written only when changed.
    static constexpr int kDefaultBusMonitorLineCap = 600000;
    static constexpr int kLeastBusMonitorLineCap = 1000;
    static constexpr int kMostBusMonitorLineCap = 10000000;
    int busMonitorLineCap = kDefaultBusMonitorLineCap;
    bool projectTreeShowProgress = true;
    bool laptopModeActive = false;
    bool showIPortMenu = false;
    int laptopModeStrength = 66;
    int laptopModeHotkey = 0x80000;
    bool expertModeEnabled = false;
    std::atomic<bool> autoCreateExistingModules{false};
    std::atomic<bool> autoCheckNewOnlines{false};
    std::atomic<bool> openUnprogrammedKeys{false};  // read, never written

    // [Communication]
    bool lastConnectionOverLan = false;
    std::string lastIp;  // scrambled in the file
    int lastPort = 4114;
    std::string lastIpUserName;
    std::string lastIpPassword;  // for the running program only; never written
    // The secret a secure gateway shares with this program; the gateway's operator gives it.
    // Typed into the file as it is, written back scrambled, and written only when set.
    std::string gatewaySecurityPassword;
    std::atomic<int> testSegPresentRetry{2};
    std::atomic<int> telegramRetry{3};
    std::atomic<int> vekPlusId{1};
    std::atomic<int> vhzDelay{2};
    std::atomic<int> vrtkDelay{0};
    std::atomic<int> sendBufferMode{0};
    std::atomic<int> iPortGlobal{15};
    std::atomic<int> iPortSegment{5};

    // [FormSizes]
    bool saveFormSizes = true;
    WindowGeometry mainWindow;  // its detached field is the maximised flag
    WindowGeometry centralWorkingArea;
    WindowGeometry busMonitor;
    WindowGeometry busMonitorFilter;
    WindowGeometry busMonitorSearch;
    WindowGeometry messages;
    WindowGeometry templates;
    int columnNr = 60;
    int columnType = 40;      // negative: column switched off
    int columnName = 150;
    int columnComment = 270;  // negative: column switched off
    int columnPort = 300;     // negative: column switched off
    int projectTreeViewMode = 0;

    // [LastProjects]: most recent first; the first empty entry ends the list.
    std::array<std::string, kRecentProjectCount> lastProjects;
    // [Profiles]
    std::vector<ConnectionProfile> profiles;
    // [Searches]
    std::vector<SearchPreset> searchPresets;
    // [Logging]
    int retentionTimeErrorLog = 0;  // days; 0 keeps the error log untouched

private:
    int ReadSettingsSection();  // returns the file's format version (0 when missing)
    void ReadCommunicationSection(int fileVersion);
    std::string ReadSecurityPassword() const;
    void ReadFormSizesSection();
    void ReadLastProjectsSection();
    void CheckGeometry();
    void ReadProfilesSection();
    void ReadSearchesSection();
};

// The one settings object of the program, made on first use.
SettingsIniFile& Settings();
