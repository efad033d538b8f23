// templatetree.cpp — the template panel's tree: folders, templates and the trash, as the template list stores them.
#include "ui/projecttree/templatetree.h"

#include <cstdint>
#include <string_view>
#include <system_error>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/iconset.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "protocol/sendrequestkind.h"
#include "ui/kit/messageboxes.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/projecttree/shippedtemplatenames.h"

namespace {

// Lets the user create, rename, delete and drag template rows and moves the files behind them.
// User templates lie flat in one folder whatever folder row shows them, and trashed ones in
// another, so a label doubles as a file name; only the standard templates have subfolders on disk.
// TemplateTreeCallback notes the clicked row in currentRow and its parent in currentParent; the
// menu actions work on the first, and FinishTemplateDrag reads the second to learn where a row
// came from. DropItem is the way in from outside: it saves a dropped module as a new template.
constexpr std::size_t kTemplateNameBuffer = 100;
constexpr int kTemplateNameWidth = 22;
constexpr const char kTemplateExtension[] = ".kve";

// The list's item handles are the tree's own row pointers, so the cast goes back without a check
// and a null handle stays null.
Fl_Tree_Item* TreeItem(TemplateTreeItems::Item item) { return static_cast<Fl_Tree_Item*>(item); }

// The item's kind is kept in its mark; the picture is only how the current theme shows it.
void ShowMark(Fl_Tree_Item* item)
{
    switch (KIVTreeItem::Mark(item)) {
    case TreeItemMark::Folder:
        item->usericon(GetThemedIcon(kIconFolder));
        break;
    case TreeItemMark::Trash:
        item->usericon(GetThemedIcon(kIconWasteBin));
        break;
    case TreeItemMark::Plain:
        item->usericon(nullptr);
        break;
    }
}

// The label goes into the path as it is, so a new name has to pass CleanFileName before it becomes
// a template's label. The label Hall gives Hall.kve in the folder.
std::string TemplateFile(const std::string& folder, const std::string& label)
{
    return JoinPath(folder, label + kTemplateExtension);
}

// The two fixed folders below the standard templates lie on disk under names of their own,
// whatever the language calls their rows.
std::string StandardFolderOnDisk(const Fl_Tree_Item* row, const Fl_Tree_Item* standardRow)
{
    const std::string label = row->label() ? row->label() : "";
    // The label alone does not decide: only a row directly below the standard row is the fixed
    // folder, and the same text deeper down is an ordinary name.
    if (row->parent() == standardRow && label == LangText(Text::kSampleCase))
        return kSampleCaseFolderOnDisk;
    if (row->parent() == standardRow && label == LangText(Text::kWeatherStation))
        return kWeatherFolderOnDisk;
    // Rows show translated labels, so the way to the disk has to turn them back into the German
    // file stem.
    return ShippedTemplateFileStem(label);
}

// Moves a template file; a failure is said, so that no file is lost silently. True when moved.
bool MoveTemplateFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    // With the error code given, a failed rename returns here instead of throwing through the FLTK
    // callback. The caller has to undo or stop whatever it changed on the row when the result is
    // false.
    std::filesystem::rename(from, to, error);
    if (!error)
        return true;
    FILE_LOG->warn("template file {} not moved to {}: {}", from, to, error.message());
    ShowMessageBox(kWarningBox, FormatLangText(Text::kTemplateCouldNotBeRenamedOr, error.message()));
    return false;
}

bool IsFolderRow(const Fl_Tree_Item* row)
{
    return KIVTreeItem::Mark(row) == TreeItemMark::Folder;
}

// Asks until the name, made file-safe, is no row's label; empty when the user cancels.
std::string AskFreeTemplateName(TemplateTree& tree, std::string name)
{
    const std::string title = LangText(Text::kRename);
    for (;;) {
        InputTextDialog(kTemplateNameWidth, title.c_str(), name, kTemplateNameBuffer);
        name = CleanFileName(name);
        // A name that cleaning leaves empty ends the loop just like a cancel, so callers treat an
        // empty result as nothing to do. For a taken name the dialog opens again with the cleaned
        // text in it.
        if (name.empty() || !tree.HasLabel(name))
            return name;
    }
}

// The labels of every template row below the folder row, at any depth.
void CollectTemplateRows(const Fl_Tree_Item* row, std::vector<std::string>& labels)
{
    for (int k = 0; k < row->children(); ++k) {
        const Fl_Tree_Item* child = row->child(k);
        // Folder rows are entered but not listed themselves. Plain labels are enough for the
        // caller, because the files of all user folders lie side by side in one directory.
        if (IsFolderRow(child))
            CollectTemplateRows(child, labels);
        else if (child->label() != nullptr)
            labels.emplace_back(child->label());
    }
}

// Any row below the parent, at any depth: a file of that name lies in the trash folder already.
bool HoldsLabel(const Fl_Tree_Item* parent, const std::string& label)
{
    for (int k = 0; parent != nullptr && k < parent->children(); ++k) {
        const Fl_Tree_Item* child = parent->child(k);
        // The search goes down because a deleted folder keeps its rows when it moves into the
        // trash. A null parent holds nothing.
        if ((child->label() != nullptr && label == child->label()) || HoldsLabel(child, label))
            return true;
    }
    return false;
}

// The template row (no folder) of the label directly below the row, or none.
Fl_Tree_Item* TemplateRowIn(Fl_Tree_Item* parent, const std::string& label)
{
    for (int k = 0; k < parent->children(); ++k) {
        Fl_Tree_Item* child = parent->child(k);
        // Folder rows are passed over, so a template never replaces a folder of the same name
        // together with everything below it.
        if (child->label() != nullptr && label == child->label() && !IsFolderRow(child))
            return child;
    }
    return nullptr;
}

void PostCheckNewModules()
{
    // This only queues the request; the caller does not wait for the check.
    SendRequestMailbox.Push({SendRequestKind::CheckNewModules, 0, 0, 0, 0});
}

void ShowTemplateRowMenu(TemplateTree& tree, Fl_Tree_Item* row)
{
    // A menu item keeps just the character pointer of its label, so these strings must live until
    // the popup has returned. Passing LangText(...).c_str() straight into an item would leave it
    // pointing at freed text.
    const std::string newFolder = LangText(Text::kNewFolder);
    const std::string renameFolder = LangText(Text::kRenameFolder);
    const std::string renameTemplate = LangText(Text::kRename);
    const std::string remove = LangText(Text::kDelete);
    const std::string autoDescribe = LangText(Text::kDescribeNewModulesAutomatically);
    auto entry = [&tree](const std::string& label, Fl_Callback* action) {
        return Fl_Menu_Item{label.c_str(), 0, action, &tree, 0, 0, 0, 0, 0};
    };
    // FLTK finds the end of a menu array by an item without text, so this one has to be pushed
    // last.
    const Fl_Menu_Item end{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
    std::vector<Fl_Menu_Item> items;
    const std::string label = row->label() ? row->label() : "";
    // The trash row bears the Trash mark, not Folder. Without this first test it would fall
    // through to the last branch and be offered the template actions.
    if (row == tree.TrashRow()) {
        items = {entry(newFolder, TemplateTree::NewFolder)};
    } else if (tree.IsStandardRow(row) && (row == tree.TopLevelRow(row) || IsFolderRow(row))) {
        return;
    } else if (IsFolderRow(row) || row == tree.root()) {
        items = {entry(newFolder, TemplateTree::NewFolder)};
        // The root can be neither renamed nor deleted, and neither can a folder labelled with the
        // kInternalError_368 text; both still take new folders.
        if (row != tree.root() && label != LangText(Text::kInternalError_368)) {
            items.push_back(entry(renameFolder, TemplateTree::RenameRow));
            items.push_back(entry(remove, TemplateTree::DeleteRow));
        }
    } else {
        items = {entry(renameTemplate, TemplateTree::RenameRow), entry(remove, TemplateTree::DeleteRow),
                 entry(autoDescribe, TemplateTree::StartAutoProgramming)};
    }
    items.push_back(end);
    // The popup returns when the user has picked or dismissed it. The result points into items, or
    // is null when nothing was picked, so the vector must stay unchanged until the callback has
    // run.
    const Fl_Menu_Item* picked = items.front().popup(Fl::event_x(), Fl::event_y());
    if (picked != nullptr && picked->callback() != nullptr)
        picked->do_callback(&tree, picked->user_data());
}

// The tree already moved the row; its file follows the row's new place as far as it needs to.
void FinishTemplateDrag(TemplateTree& tree, Fl_Tree_Item* dragged)
{
    Fl_Tree_Item* target = tree.FindItemAtY(tree.root(), Fl::event_y());
    // The row already hangs in its new place, so its own parent no longer tells where it came
    // from. This is the parent noted by TemplateTreeCallback at the click.
    Fl_Tree_Item* parent = tree.currentParent;
    if (target == nullptr || parent == nullptr || dragged == nullptr || tree.IsStandardRow(dragged) ||
        dragged == tree.TrashRow())
        return;
    const TemplatesIniFile& list = TemplatesIni();
    const std::string label = dragged->label() ? dragged->label() : "";
    const bool folder = IsFolderRow(dragged);
    const std::string fileName = folder ? label : label + kTemplateExtension;
    // The old parent decides the source folder. A template Hall taken from directly below the
    // trash row starts as Hall.kve in the trash folder, otherwise in the templates folder.
    const std::string from = JoinPath(parent == tree.TrashRow() ? list.TrashFolder() : list.TemplatesFolder(), fileName);
    const std::string intoTemplates = JoinPath(list.TemplatesFolder(), fileName);
    // The half of the row under the pointer decides the meaning: for a row at y 100 with height
    // 20, 110 and more is the lower half and places the dragged row into or below the target,
    // while 109 is still the upper half.
    const bool lowerHalf = Fl::event_y() >= target->y() + target->h() / 2;
    Fl_Tree_Item* grandParent = target->parent() != nullptr ? target->parent()->parent() : nullptr;
    const bool targetBelowStandard = target->parent() != nullptr && tree.IsStandardRow(target->parent()) &&
                                     tree.TopLevelRow(target) != target;
    if (lowerHalf && target == tree.TrashRow()) {
        dragged->move_into(target, 0);
        // A row dragged within the trash has its file there already, so source and destination are
        // equal and no rename is tried.
        if (from != JoinPath(list.TrashFolder(), fileName))
            MoveTemplateFile(from, JoinPath(list.TrashFolder(), fileName));
    } else if (lowerHalf && IsFolderRow(target) && target != dragged) {
        const std::string targetLabel = target->label() ? target->label() : "";
        const std::string parentLabel =
            target->parent() && target->parent()->label() ? target->parent()->label() : "";
        if (targetLabel == parentLabel || (tree.IsStandardRow(target) && tree.TopLevelRow(target) != target))
            return;
        // Folders inside the standard templates have returned above, so this is the top standard
        // row itself. It takes no user rows; the dragged one goes beside it, below the root.
        if (tree.IsStandardRow(target))
            dragged->move_into(target->parent(), 0);
        else {
            dragged->move_into(target, 0);
            target->open();
        }
        // Moving between user folders changes only the tree, because both paths are the same. They
        // differ when the row comes back out of the trash, and then the file has to follow.
        if (from != intoTemplates)
            MoveTemplateFile(from, intoTemplates);
    } else if (lowerHalf) {
        if (target->parent() != nullptr && tree.IsStandardRow(target->parent()) && grandParent != nullptr)
            dragged->move_into(grandParent, 0);
        else if (target->parent() != nullptr)
            dragged->move_below(target);
    } else {
        if (from != intoTemplates)
            MoveTemplateFile(from, intoTemplates);
        if (targetBelowStandard && grandParent != nullptr) {
            dragged->select_toggle();
            dragged->move_into(grandParent, 0);
        }
    }
    tree.currentRow = dragged;
    tree.redraw();
}

}  // namespace

TemplateTree::TemplateTree(int x, int y, int w, int h) : KIVTree(x, y, w, h, false)
{
    showroot(0);
    KIVTree::AddItem("", nullptr);   // the root, never stored
}

// Pictures belong to a theme but marks do not, so every row's picture is fetched again from its
// mark once the base class has switched.
void TemplateTree::ApplyTheme()
{
    KIVTree::ApplyTheme();
    for (Fl_Tree_Item* item = first(); item != nullptr; item = next(item))
        ShowMark(item);
}

TemplateTreeItems::Item TemplateTree::AddTrash()
{
    Item trash = AddItem(LangText(Text::kTrash), Root());
    SetIcon(trash, TemplateIcon::Trash);
    // Later checks compare with this pointer rather than the label, so they do not depend on the
    // language. Until it is set, DeleteRow returns without doing anything.
    trashRow_ = TreeItem(trash);
    return trash;
}

TemplateTreeItems::Item TemplateTree::AddItem(const std::string& label, Item parent)
{
    return KIVTree::AddItem(label, TreeItem(parent));
}

std::string TemplateTree::Label(Item item) const
{
    const char* label = TreeItem(item)->label();
    // FLTK may hand out a null label, from which no std::string can be built; callers get an empty
    // one instead.
    return label != nullptr ? label : "";
}

void TemplateTree::SetLabel(Item item, const std::string& label)
{
    // The tree item copies the text, so the caller's string may go afterwards.
    TreeItem(item)->label(label.c_str());
    redraw();
}

TemplateIcon TemplateTree::Icon(Item item) const
{
    switch (KIVTreeItem::Mark(TreeItem(item))) {
    case TreeItemMark::Folder:
        return TemplateIcon::Folder;
    case TreeItemMark::Trash:
        return TemplateIcon::Trash;
    case TreeItemMark::Plain:
        break;
    }
    return TemplateIcon{};   // a template: X11 headers hide the name None here
}

void TemplateTree::SetIcon(Item item, TemplateIcon icon)
{
    const TreeItemMark mark = icon == TemplateIcon::Folder  ? TreeItemMark::Folder
                              : icon == TemplateIcon::Trash ? TreeItemMark::Trash
                                                            : TreeItemMark::Plain;
    // The mark has to be set before ShowMark, which picks the picture from it.
    KIVTreeItem::SetMark(TreeItem(item), mark);
    ShowMark(TreeItem(item));
    redraw();
}

int TemplateTree::ChildCount(Item item) const { return TreeItem(item)->children(); }

// FLTK's next() goes to the children before the siblings, so repeated calls from the root visit
// the whole tree from top to bottom.
TemplateTreeItems::Item TemplateTree::Next(Item item) const { return TreeItem(item)->next(); }

// Turns free text into a usable file name, or an empty string when nothing acceptable is left.
// Control characters become underscores, the listed characters vanish and spaces at the end are
// cut: "Hall: 1/2 " gives "Hall 12". Two dots in a row become one underscore, so "a..b" gives
// "a_b", and "a...b" gives "a_.b" because the third dot follows an underscore.
std::string CleanFileName(const std::string& name)
{
    static constexpr std::string_view kDropped = "\"*/:<>?\\|";
    std::string clean;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32)
            clean += '_';
        else if (c == '.' && !clean.empty() && clean.back() == '.')
            clean.back() = '_';   // ".." could climb out of its folder elsewhere
        else if (kDropped.find(c) == std::string_view::npos)
            clean += c;
    }
    while (!clean.empty() && clean.back() == ' ')
        clean.pop_back();
    // The cleaned text still has to pass the common name check; a refusal looks the same to
    // callers as an empty name.
    return IsSafeTemplateName(clean) ? clean : std::string();
}

int TemplateTree::handle(int event)
{
    switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
        SetMouseCursor(FL_CURSOR_DEFAULT);
        // Returning 1 tells FLTK that this widget accepts the drag; otherwise it would not be
        // offered the release.
        return 1;
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
        SetMouseCursor(1);
        return KIVTree::handle(event);
    case FL_PUSH: {
        // The flag is up only while the base class handles the press, and TemplateTreeCallback
        // demands it for selections. A selection made by code at another time therefore neither
        // changes currentRow nor opens the menu.
        clickPending = true;
        const int result = KIVTree::handle(event);
        clickPending = false;
        return result;
    }
    default:
        return KIVTree::handle(event);
    }
}

// Climbs until the parent is the root: for a template in the sample case folder this is the
// standard templates row. Null stays null, and the root, having no parent, comes back as itself,
// so callers that must exclude it have to test for it.
const Fl_Tree_Item* TemplateTree::TopLevelRow(const Fl_Tree_Item* row)
{
    while (row != nullptr && row->parent() != nullptr && row->parent() != root())
        row = row->parent();
    return row;
}

// True for the standard templates row itself as well as for everything below it. The row is known
// by its label in the current language.
bool TemplateTree::IsStandardRow(const Fl_Tree_Item* row)
{
    const Fl_Tree_Item* top = TopLevelRow(row);
    return top != nullptr && top != root() && top->label() != nullptr && LangText(Text::kStandardTemplates) == top->label();
}

bool TemplateTree::HasLabel(const std::string& label)
{
    // The whole tree is searched, with folders and the trash, because two templates of one name in
    // different folders would share one file.
    for (Fl_Tree_Item* row = first(); row != nullptr; row = next(row))
        if (row != root() && row->label() != nullptr && label == row->label())
            return true;
    return false;
}

std::string TemplateTree::TemplatePath(const Fl_Tree_Item* row)
{
    const TemplatesIniFile& list = TemplatesIni();
    const std::string label = row != nullptr && row->label() != nullptr ? row->label() : "";
    const Fl_Tree_Item* top = TopLevelRow(row);
    // The trash is tested first, by pointer. The remaining rows are either standard templates with
    // a real folder path or user templates in the one flat folder.
    if (top != nullptr && top == trashRow_)
        return TemplateFile(list.TrashFolder(), label);
    if (!IsStandardRow(row))
        return TemplateFile(list.TemplatesFolder(), label);
    std::string relative;
    // The path grows from the row upwards, each parent being put in front. A template in the
    // sample case row first gives its own stem, then kSampleCaseFolderOnDisk before it; the loop
    // stops short of the top row, which StandardTemplatesFolder stands for.
    for (const Fl_Tree_Item* part = row; part != nullptr && part != top; part = part->parent())
        relative = relative.empty() ? StandardFolderOnDisk(part, top) : JoinPath(StandardFolderOnDisk(part, top), relative);
    return TemplateFile(list.StandardTemplatesFolder(), relative);
}

void TemplateTree::NewFolder(Fl_Widget*, void* data)
{
    auto* tree = static_cast<TemplateTree*>(data);
    std::string name = LangText(Text::kNewFolder);
    const std::string title = LangText(Text::kRename);
    // The dialog edits name in place, so a taken label comes up again for correction; an empty one
    // leaves without a new row.
    do {
        InputTextDialog(kTemplateNameWidth, title.c_str(), name, kTemplateNameBuffer);
        if (name.empty())
            return;
    } while (tree->HasLabel(name));
    // currentRow is the row whose menu was opened, so the new folder lands inside it.
    Fl_Tree_Item* parent = tree->currentRow != nullptr ? tree->currentRow : tree->root();
    Fl_Tree_Item* folder = tree->KIVTree::AddItem(name, parent);
    tree->SetIcon(folder, TemplateIcon::Folder);
    folder->close();
    // The list is written after the row has its label and mark, so that both are stored.
    TemplatesIni().Write();
    tree->redraw();
}

void TemplateTree::RenameRow(Fl_Widget*, void* data)
{
    auto* tree = static_cast<TemplateTree*>(data);
    Fl_Tree_Item* row = tree->currentRow;
    if (row == nullptr || row->label() == nullptr)
        return;
    const std::string old = row->label();
    const bool folder = IsFolderRow(row);
    std::string name = old;
    if (folder) {
        do {
            InputTextDialog(kTemplateNameWidth, LangText(Text::kRename).c_str(), name, kTemplateNameBuffer);
            // The row still bears its old label here, so confirming it unchanged counts as taken
            // and asks again; an empty name leaves.
            if (name.empty())
                return;
        } while (tree->HasLabel(name));
    } else if (name = AskFreeTemplateName(*tree, name); name.empty()) {
        return;
    }
    tree->SetLabel(row, name);
    if (folder)
        return;
    const std::string& templates = TemplatesIni().TemplatesFolder();
    // The row already shows the new name. If the file could not be moved the old label comes back,
    // since the label is what later finds the file.
    if (!MoveTemplateFile(TemplateFile(templates, old), TemplateFile(templates, name)))
        tree->SetLabel(row, old);
    TemplatesIni().Write();
}

void TemplateTree::DeleteRow(Fl_Widget*, void* data)
{
    auto* tree = static_cast<TemplateTree*>(data);
    Fl_Tree_Item* row = tree->currentRow;
    Fl_Tree_Item* trash = tree->trashRow_;
    if (row == nullptr || trash == nullptr || row->label() == nullptr || row == trash)
        return;
    const TemplatesIniFile& list = TemplatesIni();
    const std::string label = row->label();
    // A folder whose label occurs anywhere in the trash is refused before the user is asked.
    if (IsFolderRow(row) && HoldsLabel(trash, label))
        return;
    if (IsFolderRow(row)) {
        const std::string title = LangText(Text::kDelete);
        // Only answer 0, the Yes button, goes on; any other result leaves row and files untouched.
        if (AskQuestion(title.c_str(), LangText(Text::kDeleteThisFolderWithItsContents), LangText(Text::kYes).c_str(),
                        LangText(Text::kNo).c_str(), nullptr, 1) != 0)
            return;
        // Every template below the folder goes with it, so that the trash holds what the row shows.
        std::vector<std::string> templates;
        CollectTemplateRows(row, templates);
        // Names without a file are passed over, so a row whose file is gone causes no warning
        // about a failed move.
        for (const std::string& name : templates)
            if (std::filesystem::exists(TemplateFile(list.TemplatesFolder(), name)))
                MoveTemplateFile(TemplateFile(list.TemplatesFolder(), name), TemplateFile(list.TrashFolder(), name));
        // The row moves with everything below it, so the trash shows the folder as it was.
        row->move_into(trash, 0);
    } else {
        const std::string title = LangText(Text::kDelete);
        if (AskQuestion(title.c_str(), FormatLangText(Text::kDeleteTheTemplateItStaysInTheTrash, label),
                        LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 1) != 0)
            return;
        const std::string file = TemplateFile(list.TemplatesFolder(), label);
        const std::string inTrash = TemplateFile(list.TrashFolder(), label);
        if (Fl_Tree_Item* older = TemplateRowIn(trash, label)) {
            // The user asked for this one: an older copy of the same name in the trash gives way.
            std::error_code ignored;
            std::filesystem::remove(inTrash, ignored);
            tree->remove(older);
        }
        // A row whose file is gone already has nothing left to keep: only the row goes.
        if (std::filesystem::exists(file) && !MoveTemplateFile(file, inTrash))
            return;
        tree->KIVTree::AddItem(label, trash);
        // Removing the row destroys it, so the pointer to it is cleared first; the menu actions
        // and NewFolder would otherwise use a dead row.
        if (row == tree->currentRow)
            tree->currentRow = nullptr;
        tree->remove(row);
    }
    TemplatesIni().Write();
    tree->redraw();
}

bool TemplateTree::LoadRowTemplate(const Fl_Tree_Item* row)
{
    // The row's place in the tree decides the directory, so user, standard and trashed templates
    // all load through this one path.
    const std::string path = TemplatePath(row);
    std::string why;
    if (LiveModel().LoadTemplateFile(path, &why))
        return true;
    // A file that cannot be opened has been reported by the loader already.
    if (why != "open")
        ShowMessageBox(kWarningBox, FormatLangText(Text::kTemplateCouldNotBeOpened, path), LangText(Text::kFileIsDamagedOrIsNotTemplate).c_str());
    return false;
}

void TemplateTree::StartAutoProgramming(Fl_Widget*, void* data)
{
    auto* tree = static_cast<TemplateTree*>(data);
    AllModuleData& model = LiveModel();
    // The template has to be in the model before automatic programming is switched on; a failed
    // load ends here, after LoadRowTemplate has dealt with the message.
    if (tree->currentRow == nullptr || !tree->LoadRowTemplate(tree->currentRow))
        return;
    {
        // The lock lives only in this block, so it is released before the request is posted and
        // whoever answers it need not wait for this function.
        const auto lock = model.Lock();
        model.automaticProgramming = 1;
    }
    PostCheckNewModules();
}

// True means that a new template was saved. Dropping on the trash row also returns false, although
// the module was handed on for deletion there.
bool TemplateTree::DropItem(Fl_Tree_Item* target, Fl_Tree_Item* source)
{
    if (target == nullptr || source == nullptr)
        return false;
    // Only folders and the trash take a drop themselves; a drop on a template row goes to the root
    // instead.
    if (KIVTreeItem::Mark(target) != TreeItemMark::Plain) {
        if (IsStandardRow(target) && (TopLevelRow(target) == target || target->parent() == TopLevelRow(target)))
            return false;
    } else {
        target = root();
    }
    int segment = -1;
    int module = -1;
    if (KIVTreeItem::GetSegmentModule(source, segment, module) != 2)
        return false;
    // The name column of the row is no name in every view mode: the model's name is.
    AllModuleData& model = LiveModel();
    std::string name;
    GetModuleName(model, segment, module, name);
    // A module's name is free text, but here it becomes a file name. If nothing usable is left, or
    // the name is taken, the user is asked, and an empty answer drops the whole action.
    name = CleanFileName(name);
    if (name.empty())
        name = AskFreeTemplateName(*this, LangText(Text::kNewFolder_369));
    else if (HasLabel(name))
        name = AskFreeTemplateName(*this, name);
    if (name.empty())
        return false;
    if (target == trashRow_) {
        SetModuleName(model, segment, module, name);
        // The callback's data pointer carries a number, not an address: segment 2 and module 17
        // give 2 × 256 + 17 = 529. This can be taken apart again only while the module id stays
        // within 0 to 255.
        if (deleteModule != nullptr)
            deleteModule(this, reinterpret_cast<void*>(static_cast<std::intptr_t>(segment * 256 + module)));
        return false;
    }
    Fl_Tree_Item* row = KIVTree::AddItem(name, target);
    currentRow = row;
    if (!model.SaveTemplateFile(TemplateFile(TemplatesIni().TemplatesFolder(), name), CurrentUserName(), segment,
                                module))
        return false;
    // The folder is opened so that the new row can be seen.
    target->open();
    TemplatesIni().Write();
    redraw();
    return true;
}

void TemplateTreeCallback(Fl_Widget* widget, void*)
{
    auto* tree = dynamic_cast<TemplateTree*>(widget);
    if (tree == nullptr)
        return;
    Fl_Tree_Item* row = tree->callback_item();
    const Fl_Tree_Reason reason = tree->callback_reason();
    // A drag is handled before the clickPending test, because it ends with the release, when the
    // flag set for the press is down again.
    if (reason == FL_TREE_REASON_DRAGGED) {
        FinishTemplateDrag(*tree, row);
        return;
    }
    const bool selection = reason == FL_TREE_REASON_SELECTED ||
                           (reason == FL_TREE_REASON_NONE && row == tree->root());
    if (!selection || !tree->clickPending || row == nullptr)
        return;
    // Both are noted before the menu opens, since its actions read currentRow. currentParent stays
    // for a drag that may follow the same press.
    tree->currentRow = row;
    tree->currentParent = row->parent();
    if (Fl::event_button() == FL_RIGHT_MOUSE)
        ShowTemplateRowMenu(*tree, row);
    // Lowering the flag here lets only the first selection within one press count, should the tree
    // report more than one.
    tree->clickPending = false;
}
