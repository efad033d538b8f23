// kivfilebrowser.cpp — lists a folder for the file chooser; hidden files (a leading ".") are left out.
#include "kivelements/kivfilebrowser.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include <FL/fl_draw.H>
#include <fmt/format.h>

#include "common/utf8text.h"
#include "kivelements/iconset.h"
#include "platform/pathtext.h"

namespace {

constexpr std::size_t kMaxLine = 289;

struct BrowserEntry {
    std::string name;
    bool folder = false;
    std::time_t modified = 0;
};

// The folder's entries in name order, "." left out; a folder that cannot be read gives none.
std::vector<BrowserEntry> ReadFolder(const std::string& folder)
{
    std::vector<BrowserEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == ".")
            continue;
        struct stat info {};
        // The name is appended directly, so the folder must end in '/', which Load sees to. stat
        // follows links: a link to a folder counts as a folder, and a link with no target is
        // skipped.
        if (stat((folder + name).c_str(), &info) != 0)
            continue;
        // Sockets, pipes and devices are no files the program can open.
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            continue;
        entries.push_back({name, S_ISDIR(info.st_mode), info.st_mtime});
    }
    closedir(dir);
    std::ranges::sort(entries, [](const BrowserEntry& a, const BrowserEntry& b) {
        // When just one of the two is "..", it goes first. Other names compare byte by byte, so
        // "Zoo" comes before "apple".
        if ((a.name == "..") != (b.name == ".."))
            return a.name == "..";
        return a.name < b.name;
    });
    return entries;
}

bool MatchesPattern(const std::string& pattern, const std::string& name)
{
    // fnmatch would demand a point for "*.*", so this case is answered first and a name such as
    // "README" is listed too.
    if (pattern.empty() || pattern == "*.*")
        return true;
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::string DateText(std::time_t time)
{
    // The C library counts months from 0 and years from 1900, so month 2 of year 124 prints as
    // 03.2024.
    std::tm local{};
    localtime_r(&time, &local);
    return fmt::format("{:02d}.{:02d}.{:4d} {:02d}:{:02d}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                       local.tm_hour, local.tm_min);
}

std::string Bounded(std::string line)
{
    return Utf8Prefix(std::move(line), kMaxLine);
}

}  // namespace

KIVFileBrowser::KIVFileBrowser(int x, int y, int w, int h, const char* label) : Fl_Browser(x, y, w, h, label)
{
    column_char('\t');
}

int KIVFileBrowser::Load(const std::string& folder)
{
    folderPath = folder;
    // ReadFolder and folderPath both rely on exactly this ending. An empty folder name becomes
    // "/", the root.
    if (folderPath.empty() || !IsPathSeparator(folderPath.back()))
        folderPath += '/';
    else
        folderPath.back() = '/';
    clear();
    int nameWidth = 0;
    // fl_width measures in the current drawing font, so the browser's own font has to be set
    // before names are measured.
    fl_font(textfont(), textsize());
    const std::vector<BrowserEntry> entries = ReadFolder(folderPath);
    // The listing is read once and walked twice, which puts folders ahead of files while each part
    // keeps its sorted order.
    for (const BrowserEntry& entry : entries) {
        if (!entry.folder)
            continue;
        // In an FLTK browser "@." ends the format codes, so an '@' in a folder name is shown as it
        // is.
        add(Bounded("@." + entry.name + "\t").c_str());
        // Browser lines count from 1, so size() is the line just added.
        icon(size(), GetThemedIcon(entry.name == ".." ? kIconParentFolder : kIconFolder));
        nameWidth = std::max(nameWidth, static_cast<int>(fl_width(entry.name.c_str())));
    }
    for (const BrowserEntry& entry : entries) {
        // The leading point is tested for files only; folders whose names start with one were
        // listed above.
        if (entry.folder || entry.name.starts_with('.') || !MatchesPattern(pattern, entry.name))
            continue;
        add(Bounded(entry.name + "\t" + DateText(entry.modified)).c_str());
        icon(size(), GetThemedIcon(kIconFile));
        nameWidth = std::max(nameWidth, static_cast<int>(fl_width(entry.name.c_str())));
    }
    columnWidths[0] = nameWidth + 32;
    // FLTK reads widths up to a zero and keeps the pointer instead of copying, which is why the
    // array is a member and not a local.
    columnWidths[1] = 0;
    column_widths(columnWidths);
    return size();
}
