// templatesinifile.cpp — reading and writing the template tree, relabelling built-in folders, making the folders.
#include "common/templatesinifile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"

namespace {

constexpr int kStandardTemplatesText = 259;
constexpr int kSampleCaseText = 260;
constexpr int kWeatherStationText = 261;

struct BuiltInFolder {
    int textNo;
    const char* labels[4];  // German, English, Spanish, Polish
};

// Built-in folders always show in the user's language, whatever language stored them.
constexpr BuiltInFolder kBuiltInFolders[] = {
    {259, {"Standard Vorlagen", "Standard Templates", "Plantillas estándar", "Szablony standardowe"}},
    {262, {"Benutzer Vorlagen", "User Templates", "Plantillas de usuario", "Szablony użytkownika"}},
    {263, {"Mülleimer", "Trash Bin", "Papelera", "Kosz"}},
    {260, {"Musterkoffer", "Sample case", "Ejemplo", "Przykład"}},
    {261, {"Wetterstation", "Weather station", "Estación meteorológica", "Stacja meteorologiczna"}},
};

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void RelabelBuiltInFolder(TemplateTreeItems& tree, TemplateTreeItems::Item item, const std::string& name)
{
    for (const BuiltInFolder& folder : kBuiltInFolders)
        if (std::ranges::find(folder.labels, name) != std::end(folder.labels)) {
            tree.SetLabel(item, LangText(folder.textNo));
            return;
        }
}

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
    standardFolder_ = JoinPath(templatesFolder_, LangText(kStandardTemplatesText));
    // The documents folder that stands in for the Windows one may not exist yet on a fresh account.
    if (!EnsureFolderExists(documents.string()) || !EnsureFolderExists(programFolder))
        return;
    EnsureFolderExists(templatesFolder_);
    EnsureFolderExists(trashFolder_);
    if (Exists(standardFolder_) || !EnsureFolderExists(standardFolder_))
        return;
    CreateFolder(JoinPath(standardFolder_, LangText(kSampleCaseText)));
    CreateFolder(JoinPath(standardFolder_, LangText(kWeatherStationText)));
}

void TemplatesIniFile::Read()
{
    Load();
    SelectSection("[Settings]");
    // A count beyond the last stored entry would only read missing sections.
    entryCount_ = std::min(GetNumber("Entrys", 0), HighestNumberedSection("[Entry") + 1);
    PrepareFolders();
    if (tree_) {
        const TemplateTreeItems::Item root = tree_->Root();
        entryCounter_ = 0;
        while (entryCounter_ < entryCount_)
            ReadEntry(root);
    }
    Release();
}

void TemplatesIniFile::ReadEntry(TemplateTreeItems::Item parent)
{
    static auto log = FileLogger("templatesinifile");
    // Each level: the folder item and how many of its children are still to read.
    struct Level {
        TemplateTreeItems::Item item;
        int childrenLeft;
    };
    std::vector<Level> levels{{parent, 1}};
    while (!levels.empty()) {
        if (levels.back().childrenLeft <= 0) {
            levels.pop_back();
            continue;
        }
        --levels.back().childrenLeft;
        if (entryCounter_ >= entryCount_)
            return;
        SelectSection(fmt::format("[Entry{}]", entryCounter_));
        const std::string name = GetString("Name", "");
        const bool folder = GetFlag("Folder", false);
        const int children = GetNumber("Children", 0);
        ++entryCounter_;
        const TemplateTreeItems::Item under = levels.back().item;
        if (folder) {
            const TemplateTreeItems::Item item = tree_->AddItem(name, under);
            tree_->SetIcon(item, TemplateIcon::Folder);
            RelabelBuiltInFolder(*tree_, item, name);
            levels.push_back({item, children});
        } else if (!IsSafeTemplateName(name)) {
            log->warn("Template entry '{}' is no file name and is left out", name);
        } else if (Exists(JoinPath(templatesFolder_, name + ".kve"))) {
            tree_->AddItem(name, under);
        }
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
