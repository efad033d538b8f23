// templatesinifile.cpp — reading and writing the template tree, relabelling built-in folders, making the folders.
#include "common/templatesinifile.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"

namespace {

struct BuiltInFolder {
    int textNo;
    const char* labels[6];  // its name on disk, then German, English, Spanish, Polish and the shipped words; the rest empty
};

// Built-in folders always show in the user's language, whatever language stored them.
constexpr BuiltInFolder kBuiltInFolders[] = {
    {Text::kStandardTemplates, {kStandardFolderOnDisk, "Standard Vorlagen", "Standard Templates", "Standard templates", "Plantillas estándar", "Szablony standardowe"}},
    {Text::kUserTemplates, {"Benutzer Vorlagen", "User Templates", "Plantillas de usuario", "Szablony użytkownika", "Benutzervorlagen", "User templates"}},
    {Text::kTrash, {"Mülleimer", "Trash Bin", "Papelera", "Kosz", "Papierkorb", "Trash"}},
    {Text::kSampleCase, {kSampleCaseFolderOnDisk, "Sample case", "Ejemplo", "Przykład", "", ""}},
    {Text::kWeatherStation, {kWeatherFolderOnDisk, "Weather station", "Estación meteorológica", "Stacja meteorologiczna", "", ""}},
};

bool TemplateFileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A built-in folder's label in the user's language; any other name as it is.
std::string FolderLabel(const std::string& name)
{
    for (const BuiltInFolder& folder : kBuiltInFolders)
        if (!name.empty() && std::ranges::find(folder.labels, std::string_view(name)) != std::end(folder.labels))
            return LangText(folder.textNo);
    return name;
}

void RelabelBuiltInFolder(TemplateTreeItems& tree, TemplateTreeItems::Item item, const std::string& name)
{
    const std::string label = FolderLabel(name);
    if (label != name)
        tree.SetLabel(item, label);
}

// The item after the whole subtree of `item` in pre-order.
TemplateTreeItems::Item AfterSubtree(const TemplateTreeItems& tree, TemplateTreeItems::Item item)
{
    int pending = 1;
    while (item != nullptr && pending > 0) {
        pending += tree.ChildCount(item) - 1;
        item = tree.Next(item);
    }
    return item;
}

TemplateTreeItems::Item FindFolderChild(const TemplateTreeItems& tree, TemplateTreeItems::Item parent,
                                        const std::string& label)
{
    TemplateTreeItems::Item child = tree.Next(parent);
    for (int i = 0; i < tree.ChildCount(parent) && child != nullptr; ++i, child = AfterSubtree(tree, child))
        if (tree.Icon(child) == TemplateIcon::Folder && tree.Label(child) == label)
            return child;
    return nullptr;
}

constexpr int kDiskFolderLevels = 4;

}  // namespace

bool IsSafeTemplateName(std::string_view name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

TemplatesIniFile& TemplatesIni()
{
    static TemplatesIniFile templatesIni;
    return templatesIni;
}

void TemplatesIniFile::PrepareFolders()
{
    const std::filesystem::path documents = DocumentsBaseFolder();
    const std::string programFolder = (documents / "KIV-VEK+").string();
    templatesFolder_ = JoinPath(programFolder, "Templates");
    trashFolder_ = JoinPath(templatesFolder_, "Trash");
    standardFolder_ = JoinPath(templatesFolder_, kStandardFolderOnDisk);
    // The documents folder that stands in for the Windows one may not exist yet on a fresh account.
    if (!EnsureFolderExists(documents.string()) || !EnsureFolderExists(programFolder))
        return;
    EnsureFolderExists(templatesFolder_);
    EnsureFolderExists(trashFolder_);
    if (TemplateFileExists(standardFolder_) || !EnsureFolderExists(standardFolder_))
        return;
    CreateFolder(JoinPath(standardFolder_, kSampleCaseFolderOnDisk));
    CreateFolder(JoinPath(standardFolder_, kWeatherFolderOnDisk));
}

void TemplatesIniFile::Read()
{
    Load();
    SelectSection("[Settings]");
    const std::optional<std::string_view> count = FindKey("Entrys");
    entryCount_ = std::max(GetNumber("Entrys", 0), 0);
    incomplete_ = !count && !NumberedSections("[Entry").empty();
    PrepareFolders();
    if (tree_)
        ReadEntries(tree_->Root());
    Release();
}

void TemplatesIniFile::AddFoldersOnDisk()
{
    if (tree_)
        AddFoldersOnDisk(tree_->Root(), templatesFolder_, kDiskFolderLevels);
}

// The entries form the tree in pre-order: each folder is followed by its "Children" entries.
// Only the sections the file holds are visited; a run of missing numbers counts as that many
// dropped templates at once, so a count far beyond the file costs nothing.
void TemplatesIniFile::ReadEntries(TemplateTreeItems::Item root)
{
    static auto log = FileLogger("templatesinifile");
    const std::vector<NumberedSection> sections = NumberedSections("[Entry");
    auto next = sections.begin();
    // Each level: the folder item and how many of its children are still to read.
    struct Level {
        TemplateTreeItems::Item item;
        int childrenLeft;
    };
    std::vector<Level> levels{{root, std::numeric_limits<int>::max()}};
    int missing = 0;
    int unsafe = 0;
    entryCounter_ = 0;
    while (entryCounter_ < entryCount_ && !levels.empty()) {
        if (levels.back().childrenLeft <= 0) {
            levels.pop_back();
            continue;
        }
        if (next == sections.end()) {
            missing += entryCount_ - entryCounter_;   // reading stops at the last entry the file holds
            break;
        }
        if (next->number > entryCounter_) {
            const int run = std::min(std::min(next->number, entryCount_) - entryCounter_, levels.back().childrenLeft);
            levels.back().childrenLeft -= run;
            entryCounter_ += run;
            missing += run;
            continue;
        }
        SelectSection(*next++);
        --levels.back().childrenLeft;
        ++entryCounter_;
        const std::string name = GetString("Name", "");
        const bool folder = GetFlag("Folder", false);
        const int children = GetNumber("Children", 0);
        const TemplateTreeItems::Item under = levels.back().item;
        if (folder) {
            const TemplateTreeItems::Item item = tree_->AddItem(name, under);
            tree_->SetIcon(item, TemplateIcon::Folder);
            RelabelBuiltInFolder(*tree_, item, name);
            levels.push_back({item, children});
        } else if (!IsSafeTemplateName(name)) {
            if (unsafe++ == 0)
                log->warn("Template entry '{}' is no file name and is left out", name);
        } else if (TemplateFileExists(JoinPath(templatesFolder_, name + ".kve"))) {
            tree_->AddItem(name, under);
        }
    }
    if (unsafe > 1)
        log->warn("{} template entries in all are no file names and are left out", unsafe);
    if (missing > 0) {
        log->warn("{} template entries are missing from the list", missing);
        incomplete_ = true;
    }
}

void TemplatesIniFile::AddFoldersOnDisk(TemplateTreeItems::Item parent, const std::string& folder, int levelsLeft)
{
    if (levelsLeft <= 0 || folder.empty())
        return;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The trash is the tree's own item, made at every start.
        if (entry.is_directory(ec) && IsSafeTemplateName(name) && JoinPath(folder, name) != trashFolder_)
            names.push_back(name);
    }
    std::ranges::sort(names);
    for (const std::string& name : names) {
        const std::string label = FolderLabel(name);
        TemplateTreeItems::Item item = FindFolderChild(*tree_, parent, label);
        if (item == nullptr) {
            item = tree_->AddItem(label, parent);
            tree_->SetIcon(item, TemplateIcon::Folder);
        }
        AddFoldersOnDisk(item, JoinPath(folder, name), levelsLeft - 1);
    }
}

bool TemplatesIniFile::Write()
{
    BeginOutput();
    int written = 0;
    if (tree_) {
        int skip = 0;  // items of the trash still to pass over
        for (TemplateTreeItems::Item item = tree_->Next(tree_->Root()); item; item = tree_->Next(item)) {
            const int children = tree_->ChildCount(item);
            if (tree_->Icon(item) == TemplateIcon::Trash) {
                skip = children;
            } else if (skip < 1) {
                PutSection(fmt::format("[Entry{}]", written));
                PutString("Name", tree_->Label(item));
                PutNumber("Folder", tree_->Icon(item) == TemplateIcon::Folder ? 1 : 0);
                PutNumber("Children", children);
                ++written;
            } else {
                skip += children - 1;
            }
        }
    }
    PutSection("[Settings]");
    PutNumber("Entrys", written);
    return FinishOutput();
}
