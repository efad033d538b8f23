// templatefolders.cpp — the template tree's rows at start: the user's templates, and the standard templates shipped beside the program.
#include "ui/projecttree/templatetree.h"

#include <system_error>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "ui/projecttree/shippedtemplatenames.h"

namespace {

// Fills the tree with its built-in folder rows and the files of the standard templates.
// ListTemplates finds or creates three folder rows, copies the shipped files that the user's
// folder lacks, and only then lists that folder, so freshly copied templates show in the same run.
// File rows carry the translated label of their stem. Folder rows are recognised by their label in
// the current language, not by a stored pointer.
constexpr const char kShippedTemplatesFolder[] = "Standardvorlagen";

// Copies what the destination lacks; existing files stay as the user left them and links are
// neither copied nor followed, so nothing outside the two folders is read or written.
void CopyMissingTemplates(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(from, error)))
        return;
    for (std::filesystem::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::file_status status = it->symlink_status(error);
        if (error)
            break;
        // The path relative to the source is repeated below the destination. The walk reaches a
        // directory before its contents, so a missing target folder is created before its files
        // are copied.
        const std::filesystem::path target = to / std::filesystem::relative(it->path(), from, error);
        // The status of the target itself is asked, not of what it links to, so even a dangling
        // link counts as present and stays.
        if (error || std::filesystem::exists(std::filesystem::symlink_status(target, error)))
            continue;
        if (std::filesystem::is_directory(status))
            std::filesystem::create_directories(target, error);
        else if (std::filesystem::is_regular_file(status))
            std::filesystem::copy_file(it->path(), target, std::filesystem::copy_options::skip_existing, error);
        if (error)
            FILE_LOG->warn("standard template {} not installed: {}", target.string(), error.message());
        // The loop condition tests this same error, so without the reset one failed file would end
        // the walk.
        error.clear();
    }
}

void ListFolderFiles(TemplateTree& tree, const std::filesystem::path& folder, Fl_Tree_Item* parent)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The stem drops the extension before the lookup: Jalousie.kve gives Jalousie, which shows
        // as the blind template's text. Subfolders are skipped; ListTemplates lists the two fixed
        // ones under their own rows.
        if (!it->is_directory(error))
            tree.KIVTree::AddItem(ShippedTemplateLabel(it->path().stem().string()), parent);
    }
}

// Gives back the row found, wherever it hangs, or creates it below the parent; either way it ends
// closed.
Fl_Tree_Item* FolderRow(TemplateTree& tree, Fl_Tree_Item* found, int text, Fl_Tree_Item* parent)
{
    if (found == nullptr) {
        found = tree.KIVTree::AddItem(LangText(text), parent != nullptr ? parent : tree.root());
        tree.SetIcon(found, TemplateIcon::Folder);
    }
    found->close();
    return found;
}

}  // namespace

void TemplateTree::ListProjects()
{
    const std::string userTemplates = LangText(Text::kUserTemplates);
    for (Fl_Tree_Item* row = first(); row != nullptr; row = next(row)) {
        if (row->label() != nullptr && userTemplates == row->label()) {
            row->close();
            return;
        }
    }
    FolderRow(*this, nullptr, Text::kUserTemplates, root());
}

void TemplateTree::ListTemplates(const std::filesystem::path& programFolder)
{
    // What the list does not name but the disk holds joins first, so the built-in folders are found below.
    TemplatesIni().AddFoldersOnDisk();
    Fl_Tree_Item* standard = nullptr;
    Fl_Tree_Item* sampleCase = nullptr;
    Fl_Tree_Item* weather = nullptr;
    const std::string standardLabel = LangText(Text::kStandardTemplates);
    const std::string sampleLabel = LangText(Text::kSampleCase);
    const std::string weatherLabel = LangText(Text::kWeatherStation);
    for (Fl_Tree_Item* row = first(); row != nullptr; row = next(row)) {
        const std::string label = row->label() != nullptr ? row->label() : "";
        if (standard == nullptr && label == standardLabel)
            standard = row;
        else if (sampleCase == nullptr && label == sampleLabel)
            sampleCase = row;
        else if (weather == nullptr && label == weatherLabel)
            weather = row;
    }
    // The standard row comes first because the other two, when missing, are created below it.
    standard = FolderRow(*this, standard, Text::kStandardTemplates, root());
    sampleCase = FolderRow(*this, sampleCase, Text::kSampleCase, standard);
    weather = FolderRow(*this, weather, Text::kWeatherStation, standard);

    const std::filesystem::path destination = TemplatesIni().StandardTemplatesFolder();
    if (!programFolder.empty() && !destination.empty())
        CopyMissingTemplates(programFolder / kShippedTemplatesFolder, destination);
    ListFolderFiles(*this, destination, standard);
    ListFolderFiles(*this, destination / kSampleCaseFolderOnDisk, sampleCase);
    ListFolderFiles(*this, destination / kWeatherFolderOnDisk, weather);
    redraw();
}
