// templatesinifile.h — "Templates.ini": the template tree stored in pre-order, and the template folders.
#pragma once

#include <string>
#include <string_view>

#include "common/inifile.h"
#include "common/templatetreeitems.h"

// The standard templates folder and its two fixed folders keep these names on disk in every
// language; the tree shows them under their names in the user's language.
inline constexpr char kStandardFolderOnDisk[] = "Standardvorlagen";
inline constexpr char kSampleCaseFolderOnDisk[] = "Musterkoffer";
inline constexpr char kWeatherFolderOnDisk[] = "Wetterstation";

class TemplatesIniFile : public IniFile {
public:
    TemplatesIniFile() : IniFile("Templates") {}

    // The tree that Read fills and Write stores; none: only the folders are prepared.
    void SetTree(TemplateTreeItems* tree) { tree_ = tree; }

    // Makes the template folders when missing, then adds the stored items under the tree's root.
    void Read() override;
    // After Read: the list names entries the file does not hold, or holds entries without the
    // count that says how many (the count stands last, so a cut file loses it first).
    bool ReadIncomplete() const { return incomplete_; }
    // The folders on disk below the templates folder that the tree does not show yet join it as
    // folder items, sorted by name, down to a few levels; the built-in ones under their labels.
    void AddFoldersOnDisk();
    // Every item but the root and the trash with its content, in pre-order.
    bool Write() override;

    // Known after Read: documents folder / "KIV-VEK+" / "Templates", its "Trash" and the
    // standard templates folder.
    const std::string& TemplatesFolder() const { return templatesFolder_; }
    const std::string& TrashFolder() const { return trashFolder_; }
    const std::string& StandardTemplatesFolder() const { return standardFolder_; }

private:
    void PrepareFolders();
    // Reads every stored entry into the tree under its root.
    void ReadEntries(TemplateTreeItems::Item root);
    void AddFoldersOnDisk(TemplateTreeItems::Item parent, const std::string& folder, int levelsLeft);

    TemplateTreeItems* tree_ = nullptr;
    int entryCounter_ = 0;
    int entryCount_ = 0;
    bool incomplete_ = false;
    std::string templatesFolder_;
    std::string trashFolder_;
    std::string standardFolder_;
};

// A template name names a file inside the templates folder: no separator, no "..", not empty.
bool IsSafeTemplateName(std::string_view name);

// The one template list of the program, made on first use.
TemplatesIniFile& TemplatesIni();
