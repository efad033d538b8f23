// settingsinifile.cpp — reading the settings file with its format adjustments, and writing it in key order.
#include "common/settingsinifile.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "common/inibase64.h"
#include "common/logging.h"
#include "common/utf8text.h"

namespace {

// Any fixed non-zero byte serves; 0x80 turns no printable byte into NUL, CR, LF or "[".
constexpr std::uint8_t kLastIpScramble = 0x80;
// Format version 1 stored a wrong USB coupler pause.
constexpr int kVhzDelayFixed = 2;
// Upper limits for the retry counts and, in milliseconds, for the pauses read from
// [Communication].
constexpr int kMaxRetries = 20;
constexpr int kMaxDelayMs = 1000;

// Ties a key to the member that holds its geometry. Reading, dropping and writing all loop over
// the same table, so a new window needs one row here and no code in those loops.
struct GeometryKey {
    const char* key;
    WindowGeometry SettingsIniFile::*member;
};

// In written order.
constexpr GeometryKey kGeometryKeys[] = {
    {"MainWindow", &SettingsIniFile::mainWindow},
    {"CentralWorkingArea", &SettingsIniFile::centralWorkingArea},
    {"BusMonitor", &SettingsIniFile::busMonitor},
    {"BusMonitorFilter", &SettingsIniFile::busMonitorFilter},
    {"BusMonitorSearch", &SettingsIniFile::busMonitorSearch},
    {"Messages", &SettingsIniFile::messages},
    {"Templates", &SettingsIniFile::templates},
};

// Keys in the file count from 1, so position 0 is stored under "1".
std::string NumberKey(std::size_t position)
{
    return std::to_string(position + 1);
}

// Splits at every comma, so an empty part keeps its place.
std::vector<std::string_view> SplitAtCommas(std::string_view text)
{
    // The parts are views into text, which must outlive them. "a,,b" gives three parts with an
    // empty middle one, and an empty text gives one empty part.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// A line with too few parts is no error: the missing field reads as empty. That lets a short
// "name,host" profile load.
std::string Field(const std::vector<std::string_view>& parts, std::size_t index, std::size_t limit)
{
    return index < parts.size() ? Utf8Prefix(std::string(parts[index]), limit) : std::string();
}

}  // namespace

SettingsIniFile& Settings()
{
    // Built at the first call, so it does not depend on the order in which other files' static
    // objects are initialised.
    static SettingsIniFile settings;
    return settings;
}

void SettingsIniFile::Read()
{
    // Lookups happen between Load and Release, and each reader selects its own section first. The
    // settings section must come before the communication section, which needs the file version,
    // and CheckGeometry needs the sizes already read.
    Load();
    const int fileVersion = ReadSettingsSection();
    ReadCommunicationSection(fileVersion);
    ReadFormSizesSection();
    ReadLastProjectsSection();
    CheckGeometry();
    ReadProfilesSection();
    ReadSearchesSection();
    SelectSection("[Logging]");
    retentionTimeErrorLog = GetNumber("RetentionTimeErrorLog", retentionTimeErrorLog);
    Release();
}

int SettingsIniFile::ReadSettingsSection()
{
    SelectSection("[Settings]");
    // A file without a version counts as version 0, which is the case that gets the extra filter
    // bit below.
    const int fileVersion = GetNumber("Version", 0);
    // The field's present value is passed as the fallback, here and for most keys, so an absent
    // key leaves the setting as it was.
    language = GetString("Language", language);
    theme = GetNumber("Theme", theme);
    projectDir = GetString("ProjectDir", projectDir);
    applicationUser = GetString("ApplicationUser", applicationUser);
    busMonitorFilterFlags = GetNumber("BusMonitorFilterFlags", busMonitorFilterFlags);
    if (fileVersion == 0)
        busMonitorFilterFlags |= SettingsIniFile::kFilterBitAddedInVersion1;
    busMonitorFontSize = GetNumber("BusMonitorFontSize", busMonitorFontSize);
    busMonitorLineCap = std::clamp(GetNumber("BusMonitorLineCap", busMonitorLineCap), kLeastBusMonitorLineCap,
                                   kMostBusMonitorLineCap);
    projectTreeShowProgress = GetFlag("ProjectTreeShowProgress", projectTreeShowProgress);
    laptopModeActive = GetFlag("LaptopModeActive", laptopModeActive);
    showIPortMenu = GetFlag("ShowIPortMenu", showIPortMenu);
    laptopModeStrength = GetNumber("LaptopModeStrength", laptopModeStrength);
    laptopModeHotkey = GetNumber("LaptopModeHotkey", laptopModeHotkey);
    expertModeEnabled = GetFlag("ExpertModeEnabled", expertModeEnabled);
    autoCreateExistingModules = GetFlag("AutoCreateExistingModules", autoCreateExistingModules);
    autoCheckNewOnlines = GetFlag("AutoCheckNewOnlines", autoCheckNewOnlines);
    openUnprogrammedKeys = GetFlag("OpenUnprogrammedKeys", openUnprogrammedKeys);
    return fileVersion;
}

void SettingsIniFile::ReadCommunicationSection(int fileVersion)
{
    SelectSection("[Communication]");
    lastConnectionOverLan = GetFlag("LastConnectionOverLan", lastConnectionOverLan);
    // Write must use the same scramble byte, or the address does not survive a round trip.
    lastIp = GetString("LastIP", lastIp, kLastIpScramble);
    lastPort = GetNumber("LastPort", lastPort);
    lastIpUserName = GetString("LastIpUserName", lastIpUserName);
    gatewaySecurityPassword = ReadSecurityPassword();
    // The bus session loops and waits by these numbers: a damaged file must not make a loop
    // run for ever or a wait last for hours.
    testSegPresentRetry = std::clamp(GetNumber("TestSegPresentRetry", testSegPresentRetry), 0, kMaxRetries);
    telegramRetry = std::clamp(GetNumber("TelegramRetry", telegramRetry), 0, kMaxRetries);
    vekPlusId = std::clamp(GetNumber("VekPlusId", vekPlusId), 1, 254);
    // A version 1 file has its stored pause ignored and gets 2. From other versions the number is
    // kept within 0..1000, so 5000 becomes 1000.
    vhzDelay = fileVersion == 1 ? kVhzDelayFixed : std::clamp(GetNumber("VHZDelay", vhzDelay), 0, kMaxDelayMs);
    vrtkDelay = std::clamp(GetNumber("VRTKDelay", vrtkDelay), 0, kMaxDelayMs);
    sendBufferMode = GetNumber("SendBufferMode", sendBufferMode);
    iPortGlobal = GetNumber("IPortGlobal", iPortGlobal);
    iPortSegment = GetNumber("IPortSegment", iPortSegment);
}

std::string SettingsIniFile::ReadSecurityPassword() const
{
    // The gateway's operator hands the password to the installer, who types it into the file as
    // it is; the program writes it back scrambled. A scrambled text has its high bits set.
    const std::string stored = GetString("GatewaySecurityPassword", "", 0);
    // The text is first fetched unscrambled to look at its raw bytes. A typed "A" is 0x41 and is
    // returned as it stands; the scrambled form is 0xC1, which has the high bit and leads to the
    // second, unscrambling fetch. An empty text passes the test and is returned empty.
    if (std::ranges::all_of(stored, [](char c) { return (static_cast<std::uint8_t>(c) & 0x80) == 0; }))
        return stored;
    return GetString("GatewaySecurityPassword", "", kLastIpScramble);
}

void SettingsIniFile::ReadFormSizesSection()
{
    SelectSection("[FormSizes]");
    saveFormSizes = GetFlag("SaveFormSizes", saveFormSizes);
    // The screens are asked for once and serve every window in the loop.
    const std::vector<ScreenArea> screens = Ui().Screens();
    for (const GeometryKey& g : kGeometryKeys)
        this->*g.member = ReadGeometry(g.key, screens);
    columnNr = GetNumber("ColumnNr", columnNr);
    columnType = GetNumber("ColumnType", columnType);
    columnName = GetNumber("ColumnName", columnName);
    columnComment = GetNumber("ColumnComment", columnComment);
    columnPort = GetNumber("ColumnPort", columnPort);
    projectTreeViewMode = GetNumber("ProjectTreeViewMode", projectTreeViewMode);
}

void SettingsIniFile::ReadLastProjectsSection()
{
    SelectSection("[LastProjects]");
    // The list ends at the first empty entry, and the slots behind it are blanked even if the file
    // has values for them. With keys 1 and 3 filled and 2 missing, only the first project remains,
    // so the list has no gaps.
    bool ended = false;
    for (std::size_t i = 0; i < lastProjects.size(); ++i) {
        lastProjects[i] = ended ? std::string() : GetString(NumberKey(i), "");
        ended = ended || lastProjects[i].empty();
    }
}

// Geometry that does not fit together (the central area and the bus monitor wider than the
// main window, or no central area) is dropped whole; the main window takes its default place.
void SettingsIniFile::CheckGeometry()
{
    // The first operand is widened so that the whole sum is done in 64 bits; huge numbers from a
    // damaged file cannot overflow it. With x 200, width 800 and a bus monitor of 400 the main
    // window needs at least 200 + 800 + 400 + 2 = 1402.
    const std::int64_t needed = std::int64_t{centralWorkingArea.x} + centralWorkingArea.width + busMonitor.width + 2;
    if (mainWindow.width >= needed && centralWorkingArea.x >= 10 && centralWorkingArea.width >= 1 &&
        busMonitor.width >= 1)
        return;
    for (const GeometryKey& g : kGeometryKeys)
        this->*g.member = WindowGeometry{};
}

void SettingsIniFile::ReadProfilesSection()
{
    // Cleared first, so reading again replaces the profiles instead of adding them a second time.
    profiles.clear();
    SelectSection("[Profiles]");
    for (std::size_t i = 0;; ++i) {
        // There is no stored count: the first missing or empty key ends the list, and profiles
        // numbered after a gap are not read.
        const auto value = FindKey(NumberKey(i));
        if (!value || value->empty())
            return;
        const std::vector<std::string_view> parts = SplitAtCommas(*value);
        ConnectionProfile profile;
        profile.name = parts.empty() ? std::string() : Utf8PrefixChars(std::string(parts[0]), kProfileNameMax);
        profile.host = Field(parts, 1, kProfileHostMax);
        // A missing or unreadable port becomes 0, the value for which Write stores only the name
        // and host.
        profile.port = parts.size() > 2 ? ParseNumber(parts[2]).value_or(0) : 0;
        profile.user = Field(parts, 3, kProfileUserMax);
        profiles.push_back(std::move(profile));
    }
}

void SettingsIniFile::ReadSearchesSection()
{
    // Static, so the logger is fetched once, at the first call.
    static auto log = FileLogger("settingsinifile");
    searchPresets.clear();
    SelectSection("[Searches]");
    for (std::size_t i = 0;; ++i) {
        const auto value = FindKey(NumberKey(i));
        if (!value || value->empty())
            return;
        // A damaged preset is skipped without ending the loop, unlike a missing key. If the second
        // of three is damaged, the list holds two, and the next Write numbers them 1 and 2.
        if (auto preset = SearchPresetFromBytes(IniBase64Decode(*value)))
            searchPresets.push_back(*preset);
        else
            log->warn("Search preset {} is damaged and left out", i + 1);
    }
}

bool SettingsIniFile::Write()
{
    BeginOutput();
    // The UTF-8 byte order mark, which has to be the first thing in the file.
    PutText("\xEF\xBB\xBF");

    PutSection("[Settings]");
    // The current version is written whatever version was read, because the adjustments for older
    // files are already in the fields.
    PutNumber("Version", kFormatVersion);
    PutString("Language", language);
    PutNumber("Theme", theme);
    PutString("ProjectDir", projectDir);
    PutString("ApplicationPath", applicationPath);
    PutString("ApplicationUser", applicationUser);
    PutNumber("BusMonitorFilterFlags", busMonitorFilterFlags);
    PutNumber("BusMonitorFontSize", busMonitorFontSize);
    if (busMonitorLineCap != kDefaultBusMonitorLineCap)
        PutNumber("BusMonitorLineCap", busMonitorLineCap);
    PutNumber("ProjectTreeShowProgress", projectTreeShowProgress);
    PutNumber("LaptopModeActive", laptopModeActive);
    PutNumber("LaptopModeStrength", laptopModeStrength);
    PutNumber("LaptopModeHotkey", laptopModeHotkey);
    // These flags are stored only when on. The first element spells out the pair type because the
    // list's type is deduced from it; the other braces convert to that type.
    for (const auto& [key, on] : {std::pair<const char*, bool>{"ShowIPortMenu", showIPortMenu},
                                  {"ExpertModeEnabled", expertModeEnabled},
                                  {"AutoCreateExistingModules", autoCreateExistingModules},
                                  {"AutoCheckNewOnlines", autoCheckNewOnlines}})
        if (on)
            PutNumber(key, 1);

    PutSection("[Communication]");
    PutNumber("LastConnectionOverLan", lastConnectionOverLan);
    PutString("LastIP", lastIp, kLastIpScramble);
    PutNumber("LastPort", lastPort);
    PutString("LastIpUserName", lastIpUserName);
    // Without a password the key is left out, and ReadSecurityPassword then falls back to an empty
    // text.
    if (!gatewaySecurityPassword.empty())
        PutString("GatewaySecurityPassword", gatewaySecurityPassword, kLastIpScramble);
    PutNumber("TestSegPresentRetry", testSegPresentRetry);
    PutNumber("TelegramRetry", telegramRetry);
    PutNumber("VekPlusId", vekPlusId);
    PutNumber("VHZDelay", vhzDelay);
    PutNumber("IPortGlobal", iPortGlobal);
    PutNumber("IPortSegment", iPortSegment);
    if (vrtkDelay != 0)
        PutNumber("VRTKDelay", vrtkDelay);
    if (sendBufferMode != 0)
        PutNumber("SendBufferMode", sendBufferMode);

    PutSection("[FormSizes]");
    PutNumber("SaveFormSizes", saveFormSizes);
    for (const GeometryKey& g : kGeometryKeys)
        PutGeometry(g.key, this->*g.member);
    PutNumber("ColumnNr", columnNr);
    PutNumber("ColumnType", columnType);
    PutNumber("ColumnName", columnName);
    PutNumber("ColumnComment", columnComment);
    PutNumber("ColumnPort", columnPort);
    PutNumber("ProjectTreeViewMode", projectTreeViewMode);

    PutSection("[LastProjects]");
    for (std::size_t i = 0; i < lastProjects.size(); ++i)
        PutString(NumberKey(i), lastProjects[i]);

    // No profiles, no section: the reader then finds no key "1" and leaves the list empty.
    if (!profiles.empty()) {
        PutSection("[Profiles]");
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            const ConnectionProfile& p = profiles[i];
            // The order of the parts must match ReadProfilesSection. The long form ends in a
            // comma, so "a,b,4000,u," splits into five parts, of which the empty fifth is not
            // read.
            PutString(NumberKey(i), p.port == 0 ? fmt::format("{},{}", p.name, p.host)
                                                : fmt::format("{},{},{},{},", p.name, p.host, p.port, p.user));
        }
    }

    PutSection("[Searches]");
    // Keys follow the position in the list, without gaps, since the reader stops at the first
    // missing number.
    for (std::size_t i = 0; i < searchPresets.size(); ++i)
        PutBinary(NumberKey(i), SearchPresetBytes(searchPresets[i]));

    PutSection("[Logging]");
    PutNumber("RetentionTimeErrorLog", retentionTimeErrorLog);
    // The gateway's security password is only scrambled: the file's permissions keep it from
    // the other users of the machine.
    return FinishOutput(FileReaders::kOwnerOnly);
}

bool SettingsIniFile::AddLastProject(const std::string& path)
{
    // The project is already the newest: the order stays, and the file is not written.
    if (lastProjects.front() == path)
        return false;
    // The search starts at the second entry because the first has just been compared.
    auto found = std::find(lastProjects.begin() + 1, lastProjects.end(), path);
    if (found == lastProjects.end())
        found = lastProjects.end() - 1;  // the oldest drops out
    // Moves the entries before found one place back, over found itself; it runs from the end
    // because the ranges overlap. Opening C in A, B, C, D gives C, A, B, D, and opening E gives E,
    // A, B, C. The path must not refer to an entry of this list, since the entries move before it
    // is copied.
    std::move_backward(lastProjects.begin(), found, found + 1);
    lastProjects.front() = path;
    // Stored at once rather than at exit. The return value says that the list changed, not that
    // the file was written.
    Write();
    return true;
}
