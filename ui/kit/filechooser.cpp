// filechooser.cpp — the chooser window; places are the XDG user folders and the mounted file systems.
#include "ui/kit/filechooser.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>

#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivfilebrowser.h"
#include "kivelements/kivinput.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "ui/kit/kittexts.h"
#include "ui/kit/messageboxes.h"

// Runs one modal chooser window from construction to result. ShowFileChooser keeps a Chooser on
// its stack and hands its address to the local callbacks, so clicks on places, files and patterns
// work on the same widgets until the window is hidden. The folder field is the shared state:
// LoadFolder writes it together with the listing, and the click handlers and the result read it.
// Cancel empties that field, which is how the code after the loop tells a cancelled run from a
// confirmed one.
std::string lastChooserFolder;

namespace {

constexpr std::size_t kMaxPattern = 9;
constexpr std::size_t kNewFolderBuffer = 21;
constexpr const char* kAllFiles = "*.*";

struct Place {
    std::string path;
};

// The widget pointers are borrowed: the window owns its children, so none may be used once the
// window is handed over for deletion.
struct Chooser {
    Fl_Window* window = nullptr;
    KIVFileBrowser* files = nullptr;
    Fl_Hold_Browser* places = nullptr;
    Fl_Input* folder = nullptr;
    KIVInput* name = nullptr;
    KIVIndexChoice* pattern = nullptr;
    std::vector<std::string> patterns;   // item n + 1 of the pattern choice
    std::vector<Place> placePaths;   // line n of the places list is entry n - 1
};

// Empty items and items over nine characters are dropped silently, so "*.kve;;*.csv" gives two
// patterns. The order is kept because the first one becomes the initial filter.
std::vector<std::string> SplitPatterns(const std::string& patterns)
{
    std::vector<std::string> list;
    std::stringstream in(patterns);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty() && item.size() <= kMaxPattern)
            list.push_back(item);
    return list;
}

// "\040" and its kin stand for blanks and other characters in the mount table.
std::string UnescapeMountField(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it: in
        // "/mnt/my\040disk" octal 040 is 32, a blank. Anything else is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                text += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

bool IsNetworkFileSystem(const std::string& type)
{
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
           type.starts_with("fuse.sshfs");
}

// Mounted file systems the user keeps files on: block devices and network shares.
void AddMountedFileSystems(Chooser& chooser)
{
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string type;
        if (!(fields >> device >> mountPoint >> type))
            continue;
        // Unescaping has to follow the split at blanks; done earlier, a blank inside a mount point
        // would cut the field in two.
        device = UnescapeMountField(device);
        mountPoint = UnescapeMountField(mountPoint);
        const bool network = IsNetworkFileSystem(type);
        if (!network && !device.starts_with("/dev/"))
            continue;
        // A mount point can also be a single file, as with bind mounts, and that could not be
        // opened as a place.
        if (!IsFolder(mountPoint))
            continue;
        // "/dev/sda1" is shown as "sda1", while a network share keeps its whole device text.
        const std::size_t cut = LastPathSeparator(device);
        const std::string volume = network ? device : device.substr(cut == std::string::npos ? 0 : cut + 1);
        chooser.places->add(("(" + mountPoint + ") " + volume).c_str());
        chooser.places->icon(chooser.places->size(), GetThemedIcon(network ? kIconDevice : kIconDrive));
        // Added in step with the list line, since PlaceClicked finds the path by line number
        // alone.
        chooser.placePaths.push_back({mountPoint});
    }
}

void FillPlaces(Chooser& chooser, const std::string& startFolder)
{
    struct UserPlace {
        int text;
        int icon;
        UserFolderKind kind;
    };
    constexpr UserPlace kUserPlaces[] = {{Text::kDesktop, kIconScreen, UserFolderKind::Desktop},
                                         {Text::kDownloads, kIconDownload, UserFolderKind::Downloads},
                                         {Text::kDocuments, kIconFolder, UserFolderKind::Documents}};
    // These fill entries 0 to 2 whether or not the folders exist; the mount search below relies on
    // that by starting at 3.
    for (const UserPlace& place : kUserPlaces) {
        chooser.places->add(LangText(place.text).c_str());
        chooser.places->icon(chooser.places->size(), GetThemedIcon(place.icon));
        chooser.placePaths.push_back({UserFolder(place.kind).string()});
    }
    AddMountedFileSystems(chooser);
    // The file system holding the start folder is selected, as the start drive would be.
    std::size_t best = 0;
    int bestLine = 0;
    for (std::size_t i = 3; i < chooser.placePaths.size(); ++i) {
        const std::string& mount = chooser.placePaths[i].path;
        // The character after the mount must be a separator, or "/home/eva2" would count as inside
        // "/home/eva". Reading it stays in range because equal texts have already matched. "/"
        // needs its own case, as a name follows it directly.
        const bool inside = startFolder == mount || mount == "/" ||
                            (startFolder.starts_with(mount) && IsPathSeparator(startFolder[mount.size()]));
        // The longest mount wins: for "/home/eva" both "/" (1) and "/home" (5) fit, and "/home" is
        // taken. On equal length the later mount replaces the earlier one, which it covers.
        if (inside && mount.size() >= best) {
            best = mount.size();
            bestLine = static_cast<int>(i) + 1;
        }
    }
    // Selecting a line from code runs no callback, so the start folder is not replaced by the
    // mount point.
    if (bestLine)
        chooser.places->value(bestLine);
}

// Field and listing change together, so a name picked from the listing is joined to the folder it
// came from.
void LoadFolder(Chooser& chooser, const std::string& folder)
{
    chooser.folder->value(folder.c_str());
    chooser.files->Load(folder);
}

// "/home/eva/" loses its trailing separator and gives "/home"; "/home" has its cut at 0 and gives
// "/", which is its own parent. A text without a separator comes back unchanged.
std::string ParentFolder(std::string folder)
{
    while (folder.size() > 1 && IsPathSeparator(folder.back()))
        folder.pop_back();
    const std::size_t cut = LastPathSeparator(folder);
    if (cut == std::string::npos)
        return folder;
    return cut == 0 ? std::string("/") : folder.substr(0, cut);
}

void FileListClicked(Fl_Widget*, void* data)
{
    auto& chooser = *static_cast<Chooser*>(data);
    const int line = chooser.files->value();
    if (line == 0)
        return;
    std::string text = chooser.files->text(line);
    // The name ends at the first tab; without one, find returns npos and the whole line is kept.
    text = text.substr(0, text.find('\t'));
    const bool doubleClick = Fl::event_clicks() != 0;
    if (!text.starts_with("@.")) {
        chooser.name->value(text.c_str());
        // Hiding the window ends the loop with both fields filled, the same way out as OK.
        if (doubleClick)
            chooser.window->hide();
        return;
    }
    if (!doubleClick)
        return;
    // What follows the "@." mark is a folder name. It is a copy, so it survives the reload of the
    // list it came from.
    const std::string entry = text.substr(2);
    const std::string folder = chooser.folder->value();
    LoadFolder(chooser, entry == ".." ? ParentFolder(folder) : JoinPath(folder, entry));
}

void PlaceClicked(Fl_Widget*, void* data)
{
    auto& chooser = *static_cast<Chooser*>(data);
    const int line = chooser.places->value();
    if (line < 1 || line > static_cast<int>(chooser.placePaths.size()))
        return;
    const std::string& path = chooser.placePaths[static_cast<std::size_t>(line - 1)].path;
    // The folder may be missing or unmounted since the list was filled; the click then changes
    // nothing.
    if (IsFolder(path))
        LoadFolder(chooser, path);
}

void NewFolderClicked(Fl_Widget*, void* data)
{
    auto& chooser = *static_cast<Chooser*>(data);
    std::string name;
    InputTextDialog(20, LangText(Text::kNewFolder).c_str(), name, kNewFolderBuffer);
    if (name.empty())
        return;
    const std::string folder = JoinPath(chooser.folder->value(), name);
    // The new folder becomes the current one, and so the result folder; on failure the old listing
    // stays.
    if (CreateFolder(folder))
        LoadFolder(chooser, folder);
}

// Item 0 is every file; the others are the caller's patterns in order.
std::string ChosenPattern(const Chooser& chooser)
{
    const int item = chooser.pattern->value();
    if (item < 1 || item > static_cast<int>(chooser.patterns.size()))
        return kAllFiles;
    return chooser.patterns[static_cast<std::size_t>(item - 1)];
}

void PatternChosen(Fl_Widget*, void* data)
{
    // The filter is set ahead of the reload, which keeps the folder and only renews the listing.
    auto& chooser = *static_cast<Chooser*>(data);
    chooser.files->pattern = ChosenPattern(chooser);
    chooser.files->Load(chooser.folder->value());
}

void Cancel(Fl_Widget*, void* data)
{
    auto& chooser = *static_cast<Chooser*>(data);
    chooser.folder->value("");
    chooser.name->value("");
    chooser.window->hide();
}

// Only the last extension goes: "Haus 1.2.kve" starts as "Haus 1.2".
std::string StartName(std::string& path, const std::string* name)
{
    std::string start;
    if (name)
        start = *name;
    else if (!IsFolder(path))
        start = SplitFolderAndFileName(path);
    ReplaceFileExtension(start, std::nullopt);
    return start;
}

}  // namespace

bool ShowFileChooser(std::string& path, const std::string& patterns, const char* title, std::string& result,
                     std::string* name, std::size_t nameSize)
{
    ClosePopupMenus();
    // Has to run before FillPlaces and LoadFolder: without a given name it may cut
    // "/data/Haus.kve" to its folder, and both take `path` as the start folder.
    const std::string startName = StartName(path, name);
    Chooser chooser;
    chooser.patterns = SplitPatterns(patterns);
    const std::vector<std::string>& patternList = chooser.patterns;
    // Widgets created from here to end() become children of this window.
    chooser.window = new Fl_Window(700, 400);
    chooser.window->copy_label(title);
    AddDialogTopBar(700);
    chooser.files = new KIVFileBrowser(210, 48, 480, 272);
    chooser.files->type(FL_HOLD_BROWSER);
    chooser.files->callback(FileListClicked, &chooser);
    // The same filter as the item preselected in the pattern choice, so list and choice agree from
    // the start.
    chooser.files->pattern = patternList.empty() ? kAllFiles : patternList.front();
    chooser.places = new Fl_Hold_Browser(10, 48, 190, 304);
    chooser.places->callback(PlaceClicked, &chooser);
    auto* newFolder = new Fl_Button(30, 368, 140, 18);
    newFolder->copy_label(LangText(Text::kNewFolder).c_str());
    newFolder->callback(NewFolderClicked, &chooser);
    chooser.folder = new KIVInput(100, 16, 590, 18);
    chooser.folder->copy_label(LangText(Text::kFolder).c_str());
    chooser.folder->align(FL_ALIGN_LEFT);
    chooser.name = new KIVInput(300, 336, 390, 18);
    chooser.name->copy_label(LangText(Text::kFileName).c_str());
    chooser.name->align(FL_ALIGN_LEFT);
    chooser.name->value(startName.c_str());
    chooser.pattern = new KIVIndexChoice(300, 368, 150, 18);
    chooser.pattern->copy_label(LangText(Text::kFileType).c_str());
    chooser.pattern->align(FL_ALIGN_LEFT);
    chooser.pattern->AddItem(0, LangText(Text::kAllFiles));
    for (std::size_t i = 0; i < patternList.size(); ++i)
        chooser.pattern->AddItem(static_cast<int>(i) + 1, patternList[i]);
    chooser.pattern->value(patternList.empty() ? 0 : 1);
    chooser.pattern->callback(PatternChosen, &chooser);
    auto* ok = new KIV_Button_shortcut(550, 368, 50, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(HideWindowCallback);
    auto* esc = new Fl_Button(610, 368, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(Cancel, &chooser);
    // Closing by the frame must count as cancelling; the default callback would only hide the
    // window, leaving the folder filled as OK does.
    chooser.window->callback(Cancel, &chooser);
    chooser.window->end();
    FillPlaces(chooser, path);
    LoadFolder(chooser, path);
    PlaceDialog(*chooser.window, DialogPlace::OnWorkArea);
    RunModalLoop(*chooser.window);

    // Folder, name and pattern are copied out while the widgets still exist.
    const std::string folder = chooser.folder->value();
    std::string chosenName = chooser.name->value();
    const std::string pattern = ChosenPattern(chooser);
    Fl::delete_widget(chooser.window);
    result.clear();
    if (folder.empty())
        return false;
    // Stored before the name is checked, so OK with an empty name still updates it although the
    // call returns false.
    lastChooserFolder = folder;
    if (chosenName.empty())
        return false;
    // With "*.kve" chosen, "Haus" becomes "Haus.kve": the pattern without its star is appended.
    if (pattern != kAllFiles && pattern.starts_with('*') && chosenName.find('.') == std::string::npos)
        chosenName += pattern.substr(1);
    if (name) {
        *name = chosenName;
        // 260 leaves at most 259 bytes; the test for 0 keeps the unsigned subtraction from
        // wrapping round.
        CutUtf8(*name, nameSize > 0 ? nameSize - 1 : 0);
        result = folder;
    } else {
        result = JoinPath(folder, chosenName);
    }
    return true;
}
