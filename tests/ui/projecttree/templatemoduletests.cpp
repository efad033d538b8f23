// templatemoduletests.cpp — the template tree's actions, the standard templates installed at start, modules made
// from templates and components, the module clipboard and the component and segment menus, on a main window with
// a temporary home folder (online over a simulated coupler where the interface gets its id).
#include "ui/projecttree/templatetree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>

#include "buscommunication/busconnection.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/ownsender.h"
#include "common/templatesinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/moduletextaccess.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/ptycoupler.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/testfolders.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/onlinemainwindow.h"
#include "tests/ui/treemenucapture.h"
#include "tests/ui/uievents.h"
#include "ui/projecttree/componentmenu.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/programseams.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/projecttree/segmentmenu.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace fs = std::filesystem;

namespace {

// Shorthand for the request kind that the delete, replace and interface tests expect in the
// mailbox.
constexpr SendRequestKind kEnterProgMode = SendRequestKind::EnterProgMode;
// The reason carried in the fourth value of the request when a single module is deleted. Deleting
// a whole segment posts the same request kind with 7, so the two stay distinguishable in the
// comparisons.
constexpr std::uint8_t kDeleteReason = 6;

// The first entry field of the dialog takes the text; Enter then confirms it.
ModalRobot::Step EnterName(const std::string& text)
{
    // The text is captured by value because the step runs later, inside the dialog's own event
    // loop, when the caller's temporary string may be gone.
    return [text](Fl_Window& dialog) {
        for (int i = 0; i < dialog.children(); ++i)
            if (auto* field = dynamic_cast<Fl_Input*>(dialog.child(i))) {
                // value() replaces what the field holds, so a name the dialog already proposes
                // does not mix with the given one.
                field->value(text.c_str());
                Key(FL_Enter, "\r")(dialog);
                // Leaves the loop at once: Enter may have closed the dialog, so its children are
                // not looked at again.
                return;
            }
        // A non-fatal failure; no key is pressed in this case, so the dialog is not confirmed by
        // accident.
        ADD_FAILURE() << "no entry field";
    };
}

// Packs both numbers the way the module menu callbacks expect them in their data pointer: segment
// 5 and module 20 give 5 * 256 + 20 = 1300. Going through intptr_t gives the integer the width of
// a pointer before the cast.
void* ActionData(int segment, int module) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(segment * 256 + module)); }

// Collects the labels of the direct children; deeper rows are left out. A null row gives an empty
// set, so a missing row shows up as a failed comparison and not as a crash. Equal labels collapse
// into one, so a test that cares about duplicates must also compare children().
std::set<std::string> ChildLabels(const Fl_Tree_Item* row)
{
    std::set<std::string> labels;
    for (int k = 0; row != nullptr && k < row->children(); ++k)
        labels.insert(row->child(k)->label() ? row->child(k)->label() : "");
    return labels;
}

// Gives each test a fresh home folder, an empty live model and a main window whose template tree
// is filled as at start. The model, the template list, the mailbox and the service hooks are
// shared by the whole process, so whatever SetUp or a test changes there has to be put back in
// TearDown.
class TemplateModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        MarkUserInterfaceThread();
        profile_ = MakeTestFolder("templatemodules");
        const char* old = std::getenv("USERPROFILE");
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be valid afterwards. An unset variable is remembered as an empty string and comes back
        // as an empty one.
        oldProfile_ = old ? old : "";
        // The templates and trash folders are found below this variable, so it has to point at the
        // test folder before the template tree is started.
        setenv("USERPROFILE", profile_.c_str(), 1);
        LiveModel().Clear();
        // Drops every model flag, so a change mark left by an earlier test cannot trigger a
        // rebuild here.
        LiveModel().ClearFlags(~0u);
        InstallProgramServices();
        // Messages the program reports go to the recorder, where a test reads them back through
        // ui_.shown.
        SetUserInterface(&ui_);
        window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+ 1.0.33:   Haus");
        // The program keeps a plain pointer; the fixture owns the window and clears this pointer
        // before destroying it.
        SetMainWindowPtr(window.get());
        templates = window->templateTree;
        // Must come before StartTemplateTree, which reads the list from this path.
        TemplatesIni().SetPath((profile_ / "Templates.ini").string());
        // The fixture does not create this program folder, so no shipped template files mix with
        // the ones a test adds.
        StartTemplateTree(profile_ / "program");
        window->show();
        Pump(0.01);
        StopSendRequestThread();   // the requests stay in the mailbox for the test to read
        // Drained after the thread has stopped: requests posted during start would otherwise turn
        // up in the first exact comparison a test makes.
        DrainRequests();
    }
    void TearDown() override
    {
        // Takes away the queries a test may have installed to appear online, so the next test
        // begins without them.
        SetModelQueries({});
        InstallProgramServices();
        // Cleared while the window still exists, so nothing can reach a destroyed window through
        // the global pointer.
        SetMainWindowPtr(nullptr);
        window->hide();
        window.reset();
        Pump(0.01);
        // A timer still pending would otherwise fire in the event loop of a later test.
        Fl::remove_timeout(OnUiTimer);
        DrainRequests();
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        // The tree went away together with the window, and the process-wide list must not keep its
        // address.
        TemplatesIni().SetTree(nullptr);
        setenv("USERPROFILE", oldProfile_.c_str(), 1);
        UnmarkUserInterfaceThread();
    }

    // What the program does at start: the stored list, the user's row, the standard templates, the trash.
    void StartTemplateTree(const fs::path& programFolder)
    {
        // The tree has to be known before Read, so that the stored rows have somewhere to go. The
        // steps after it add what is missing: the test with two starts shows that a row restored
        // from the list is not listed a second time.
        TemplatesIni().SetTree(templates);
        TemplatesIni().Read();
        templates->ListProjects();
        templates->ListTemplates(programFolder);
        templates->AddTrash();
    }
    // Finds a row by its bare label, not by its path, and returns the first match in tree order or
    // null. With the same label in two folders it gives the upper one; the trash is added last at
    // start, so a row outside it is normally met first.
    Fl_Tree_Item* Row(const std::string& label)
    {
        // The root is skipped, so its own label can never pass for a template or folder.
        for (Fl_Tree_Item* row = templates->first(); row != nullptr; row = templates->next(row))
            if (row != templates->root() && row->label() != nullptr && label == row->label())
                return row;
        return nullptr;
    }
    // Walks the project tree for the row that stands for the whole segment; a result of 1 from
    // GetSegmentModule marks such a row, as opposed to a module below it. The pointer is good
    // until the next rebuild, which makes the rows anew.
    Fl_Tree_Item* SegmentRow(int segment)
    {
        for (Fl_Tree_Item* row = window->projectTree->first(); row != nullptr; row = window->projectTree->next(row)) {
            int s = -1;
            int m = -1;
            if (KIVTreeItem::GetSegmentModule(row, s, m) == 1 && s == segment)
                return row;
        }
        return nullptr;
    }
    fs::path TemplatesFolder() const { return TemplatesIni().TemplatesFolder(); }
    fs::path TrashFolder() const { return TemplatesIni().TrashFolder(); }

    // Segment 5 (own segment) with module 20 of type 11 whose name is given.
    Fl_Tree_Item* AddModuleRow(int module, const std::string& name)
    {
        AllModuleData& model = LiveModel();
        // The segment is made by the first call only, so a test can add several modules, and a
        // segment it prepared itself is kept.
        if (model.GetSegmentUnlocked(5) == nullptr) {
            model.CreateSegment(5, 0);
            model.SetOwnSegment(5);
        }
        AddKnownModule(model, 5, module, 11, 0x1D0501);
        SetModuleName(model, 5, module, name);
        // Flag, request and refresh together rebuild the rows right here, without waiting for the
        // timer tick.
        model.SetFlags(ModelFlag::kChanged);
        RequestTreeRebuild();
        RefreshMainWindow();
        // Looked up after the rebuild because the rows were made anew. For the same reason a row
        // returned by an earlier call must be looked up again after this one.
        return window->projectTree->FindModuleItem(5, module);
    }
    // A template file made by the program's own writer from a module of type 11, listed under T262.
    Fl_Tree_Item* AddTemplateRow(const std::string& name)
    {
        // A model of its own, so writing the template leaves the live model and its flags
        // untouched.
        AllModuleData scratch;
        scratch.CreateSegment(5, 0);
        AddKnownModule(scratch, 5, 30, 11, 0x1D0501);
        const std::array<std::uint8_t, 14> answer = {0x7F, 30, 6, 1, 1, 30, 1, 29, 5, 1, 0, 11, 4, 0x35};
        ReceiveItem(scratch, 5, 30, 0, answer);
        SetModuleName(scratch, 5, 30, name);
        SetConfigWord(scratch, 5, 30, 0x123);
        // The file lies directly in the templates folder, wherever the row is moved in the tree
        // later.
        EXPECT_TRUE(scratch.SaveTemplateFile((TemplatesFolder() / (name + ".kve")).string(), "test", 5, 30));
        // The qualified call takes the base class's AddItem, which just adds a row below the given
        // parent. The file has already been written above, so row and file match by name.
        return templates->KIVTree::AddItem(name, Row("T262"));
    }

    // Declared before the window, so the recorder outlives it on destruction.
    RecordingUi ui_;
    fs::path profile_;
    std::string oldProfile_;
    std::unique_ptr<MainWindow> window;
    // Owned by the window; it dangles once TearDown has reset the window.
    TemplateTree* templates = nullptr;
};

}  // namespace

// Runs the start twice over one home folder. The first run has to copy the shipped templates; then
// a copy is edited and the list is saved, and the second run must neither overwrite the edit nor
// list a row twice. It builds its trees by hand because the fixture starts just once.
TEST(TemplateFolders, StandardTemplatesAreInstalledOnceAndKeepTheUsersEdits)
{
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    const fs::path root = MakeTestFolder("standardtemplates");
    const char* old = std::getenv("USERPROFILE");
    const std::string oldProfile = old ? old : "";
    // Set before the first start, since the installed folder is derived from it.
    setenv("USERPROFILE", (root / "home").c_str(), 1);
    fs::create_directories(root / "home");
    const fs::path shipped = root / "program" / "Standardvorlagen";
    fs::create_directories(shipped / "Musterkoffer");
    fs::create_directories(shipped / "Wetterstation");
    std::ofstream(shipped / "Std.kve") << "shipped";
    std::ofstream(shipped / "a.txt") << "x";
    std::ofstream(shipped / "Musterkoffer" / "Koffer.kve") << "x";
    std::ofstream(shipped / "Wetterstation" / "Wetter.kve") << "x";
    std::ofstream(root / "outside.kve") << "secret";
    // A link inside the shipped folder that points out of it. Installing it, or the file behind
    // it, would bring foreign content into the user's templates.
    fs::create_symlink(root / "outside.kve", shipped / "Link.kve");

    TemplatesIniFile& list = TemplatesIni();
    list.SetPath((root / "Templates.ini").string());
    // The same order as the fixture's start but without the trash, which is why the root is
    // expected to have two children and not three.
    auto start = [&](TemplateTree& tree) {
        list.SetTree(&tree);
        list.Read();
        tree.ListProjects();
        tree.ListTemplates(root / "program");
    };
    const fs::path installed = root / "home" / "Documents" / "KIV-VEK+" / "Templates" / kStandardFolderOnDisk;
    {
        Fl_Window window(300, 300);
        // Created between the window's constructor and end(), so it becomes the window's child.
        // Being declared later it is also destroyed first and takes itself out of the group, which
        // would otherwise try to delete it.
        TemplateTree tree(0, 0, 300, 300);
        window.end();
        start(tree);
        Fl_Tree_Item* standard = tree.first();
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(tree.root()->children(), 2);   // T262 and T259
        Fl_Tree_Item* found = tree.find_item("T259");
        ASSERT_NE(found, nullptr);
        // The two subfolders appear under language texts, not under their folder names, and the
        // files appear without their extension: Std.kve becomes Std and a.txt becomes a.
        EXPECT_EQ(ChildLabels(found), (std::set<std::string>{"T260", "T261", "Std", "a"}));
        EXPECT_EQ(ChildLabels(tree.find_item("T259/T260")), std::set<std::string>{"Koffer"});
        EXPECT_EQ(ChildLabels(tree.find_item("T259/T261")), std::set<std::string>{"Wetter"});
        EXPECT_NE(tree.find_item("T262"), nullptr);
        // symlink_status looks at the link itself. A plain exists would follow it, and a copied
        // link whose target is missing would wrongly count as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(installed / "Link.kve")));
        // The row path uses the translated folder label while the file path uses the name on disk:
        // T259/T260/Koffer leads to Musterkoffer/Koffer.kve.
        EXPECT_EQ(tree.TemplatePath(tree.find_item("T259/T260/Koffer")), (installed / "Musterkoffer" / "Koffer.kve").string());
        // The temporary stream closes at the end of the statement, so the edit is on disk before
        // the second start.
        std::ofstream(installed / "Std.kve") << "edited";
        list.SetTree(&tree);
        // Saves the rows of the first run. The second run then meets both the stored rows and the
        // files on disk, which is where duplicates could arise.
        EXPECT_TRUE(list.Write());
    }
    {
        Fl_Window window(300, 300);
        TemplateTree tree(0, 0, 300, 300);
        window.end();
        start(tree);
        EXPECT_EQ(ReadFileText(installed / "Std.kve"), "edited");
        int stdRows = 0;
        int userRows = 0;
        // Counts over the whole tree, since a duplicate could also appear in another folder; each
        // comparison adds 0 or 1.
        for (Fl_Tree_Item* row = tree.first(); row != nullptr; row = tree.next(row)) {
            stdRows += row->label() != nullptr && std::string(row->label()) == "Std";
            userRows += row->label() != nullptr && std::string(row->label()) == "T262";
        }
        EXPECT_EQ(stdRows, 1);
        EXPECT_EQ(userRows, 1);
    }
    // The list outlives the block above and would still hold the address of its destroyed tree.
    list.SetTree(nullptr);
    setenv("USERPROFILE", oldProfile.c_str(), 1);
}

TEST_F(TemplateModules, AModuleDroppedOnTheTreeIsSavedUnderItsCleanedNameInsideTheTemplatesFolder)
{
    struct Case {
        const char* name;
        // Whether the type column has a width. Shown or hidden, it must not change the name the
        // file gets.
        bool typeShown;
        const char* file;
    };
    // The first name loses the slash, the colon, the question mark and the trailing blank. In
    // "../x" the slash goes first, leaving "..x", and then the pair of dots turns into an
    // underscore, giving "_x".
    const Case cases[] = {
        {"Kü/che: Licht? ", true, "Küche Licht"},
        {"Kü/che: Licht? ", false, "Küche Licht"},
        {"../x", true, "_x"},
    };
    for (const Case& c : cases) {
        // A width of 0 hides the type column, 40 shows it.
        window->projectTree->columnSettings[kColumnType] = c.typeShown ? 40 : 0;
        Fl_Tree_Item* source = AddModuleRow(20, c.name);
        ASSERT_NE(source, nullptr) << c.name;
        EXPECT_TRUE(templates->DropItem(Row("T262"), source)) << c.name;
        const fs::path file = TemplatesFolder() / (std::string(c.file) + ".kve");
        EXPECT_TRUE(fs::exists(file)) << c.name;
        EXPECT_EQ(ChildLabels(Row("T262")).count(c.file), 1u) << c.name;
        // This is where "../x" would end up if it were used as a path without cleaning: one level
        // above the templates folder.
        EXPECT_FALSE(fs::exists(TemplatesFolder().parent_path() / "x.kve")) << c.name;
        // Row and file are removed again because the first two cases give the same name; the
        // second would otherwise find the first one's file.
        templates->remove(Row(c.file));
        fs::remove(file);
    }
}

TEST_F(TemplateModules, AModuleDroppedOnTheTrashIsRenamedAndDeletedOnTheBus)
{
    Fl_Tree_Item* source = AddModuleRow(20, "Kü/che: Licht? ");
    // T238 agrees to the deletion; other tests use T239 to decline.
    ModalRobot robot({Click("T238")});
    // The drop reports false even though the deletion has begun: the work is done by the backup
    // and the posted request, not by moving the row.
    EXPECT_FALSE(templates->DropItem(templates->TrashRow(), source));
    EXPECT_TRUE(robot.Done());
    std::string name;
    GetModuleName(LiveModel(), 5, 20, name);
    // The module itself carries the cleaned name now, so the model, the backup file and the trash
    // row agree.
    EXPECT_EQ(name, "Küche Licht");
    EXPECT_TRUE(fs::exists(TrashFolder() / "Küche Licht.kve"));
    EXPECT_EQ(ChildLabels(templates->TrashRow()), std::set<std::string>{"Küche Licht"});
    // Compares the whole mailbox, so an additional request would fail the test as well.
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{kEnterProgMode, 5, 20, kDeleteReason, 0}}));
}

TEST_F(TemplateModules, RenamingAsksAgainForAUsedLabelAndMovesTheFile)
{
    AddTemplateRow("b");
    templates->currentRow = AddTemplateRow("a");
    {
        // One call has to go through three dialogs: "b" belongs to the other template, "a" is the
        // row's present label and counts as used too, and "c" is free. If the program accepted an
        // earlier name, steps would be left over and Done() would be false.
        ModalRobot robot({EnterName("b"), EnterName("a"), EnterName("c")});
        // The callback is called directly, with the tree both as the widget and as the data; the
        // row it works on comes from currentRow.
        TemplateTree::RenameRow(templates, templates);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(ChildLabels(Row("T262")), (std::set<std::string>{"b", "c"}));
    EXPECT_TRUE(fs::exists(TemplatesFolder() / "c.kve"));
    EXPECT_FALSE(fs::exists(TemplatesFolder() / "a.kve"));

    // A file that cannot be renamed leaves the row as it was, and says so.
    fs::remove(TemplatesFolder() / "c.kve");
    templates->currentRow = Row("c");
    {
        // The first step enters a free name, the second one closes the message about the failed
        // rename.
        ModalRobot robot({EnterName("d"), Key(FL_Enter, "\r")});
        TemplateTree::RenameRow(templates, templates);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_NE(Row("c"), nullptr);
    EXPECT_EQ(Row("d"), nullptr);
}

TEST_F(TemplateModules, ADeletedFolderTakesEveryTemplateBelowItIntoTheTrash)
{
    // Builds F with template a and subfolder G, and G with template b, so the deletion has to go
    // down two levels. On disk both files lie side by side in the templates folder.
    Fl_Tree_Item* folder = templates->KIVTree::AddItem("F", Row("T262"));
    // AddItem is told just the label and the parent, so the row is marked as a folder separately.
    templates->SetIcon(folder, TemplateIcon::Folder);
    AddTemplateRow("a")->move_into(folder, 0);
    Fl_Tree_Item* inner = templates->KIVTree::AddItem("G", folder);
    templates->SetIcon(inner, TemplateIcon::Folder);
    AddTemplateRow("b")->move_into(inner, 0);
    templates->currentRow = folder;
    ModalRobot robot({Click("T240")});
    TemplateTree::DeleteRow(templates, templates);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(fs::exists(TrashFolder() / "a.kve"));
    EXPECT_TRUE(fs::exists(TrashFolder() / "b.kve"));
    EXPECT_FALSE(fs::exists(TemplatesFolder() / "a.kve"));
    // The folder row itself moves under the trash, so the pointer held since the beginning stays
    // usable.
    EXPECT_EQ(folder->parent(), templates->TrashRow());

}

// A template row asks first; "no" keeps row and file, "yes" takes both into the trash, also when
// the trash holds an older template of the name, which gives way.
TEST_F(TemplateModules, ADeletedTemplateIsAskedForAndGoesIntoTheTrash)
{
    // The passes depend on their order: the template the first one leaves in the trash is the
    // older one the second pass has to replace.
    for (const bool olderInTrash : {false, true}) {
        SCOPED_TRACE(olderInTrash ? "an older one in the trash" : "a fresh name");
        Fl_Tree_Item* row = AddTemplateRow("a");
        templates->currentRow = row;
        bool asked = false;
        {
            // T241 is the refusal. ClickSeeing also records whether the question with the
            // template's name was really shown, so a different dialog does not pass unnoticed.
            ModalRobot robot({ClickSeeing("T2840 a", "T241", asked)});
            TemplateTree::DeleteRow(templates, templates);
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_TRUE(asked) << "no question";
        EXPECT_EQ(row->parent(), Row("T262"));
        EXPECT_TRUE(fs::exists(TemplatesFolder() / "a.kve"));

        std::uintmax_t size = fs::file_size(TemplatesFolder() / "a.kve");
        templates->currentRow = row;
        {
            ModalRobot robot({Click("T240")});
            TemplateTree::DeleteRow(templates, templates);
            EXPECT_TRUE(robot.Done());
        }
        // Checks the parent's child count, because looking for "a" by label would now find the row
        // in the trash.
        EXPECT_EQ(Row("T262")->children(), 0) << "the row stayed";
        EXPECT_FALSE(fs::exists(TemplatesFolder() / "a.kve")) << "the file stayed";
        ASSERT_TRUE(fs::exists(TrashFolder() / "a.kve"));
        EXPECT_EQ(fs::file_size(TrashFolder() / "a.kve"), size);
        EXPECT_EQ(ChildLabels(templates->TrashRow()), std::set<std::string>{"a"});
        // The set above would hide a second row with the same label, so the number of rows is
        // checked as well.
        EXPECT_EQ(templates->TrashRow()->children(), 1);
    }
}

TEST_F(TemplateModules, OfflineCopyAndPasteKeepTheTargetsSerialAndAddress)
{
    AddModuleRow(20, "Quelle");
    AddModuleRow(21, "Ziel");
    AllModuleData& model = LiveModel();
    SetConfigWord(model, 5, 20, 0x4321);
    std::array<std::uint8_t, 14> before{};
    GetItemData(model, 5, 21, 0, before);
    // Byte 5 of the answer is the last of the five serial bytes, which start at byte 1. Without
    // the change the two modules could share a serial, and a paste that overwrote the target's
    // would go unseen.
    before[5] = 0x77;   // a serial of its own, unlike module 20's
    ReceiveItem(model, 5, 21, 0, before);

    std::uint32_t original = 0;
    // Read before the paste; the last comparison needs it to show that the configuration really
    // changed.
    GetConfigWord(model, 5, 21, original);
    // The copy is kept in the live model as module 1 of segment 128, which serves as the
    // clipboard. No file is written for it.
    cb_copyModule(nullptr, ActionData(5, 20));
    EXPECT_NE(GetModuleFlags(model, 128, 1, ModuleFlag::kIdentityDecoded), 0u);
    EXPECT_FALSE(fs::exists(TemplatesFolder() / "copyPaste.kve"));
    ModalRobot robot({Click("T238")});
    cb_pasteModule(nullptr, ActionData(5, 21));
    EXPECT_TRUE(robot.Done());

    ASSERT_TRUE(model.ModuleExists(5, 21));
    std::array<std::uint8_t, 14> after{};
    GetItemData(model, 5, 21, 0, after);
    // The whole identity answer must survive the paste, not the changed serial byte alone.
    EXPECT_EQ(after, before);
    std::uint32_t word = 0;
    // Starts with another value than word, so the two cannot be equal merely because both reads
    // failed.
    std::uint32_t copied = 1;
    GetConfigWord(model, 5, 21, word);
    GetConfigWord(model, 128, 1, copied);
    EXPECT_EQ(word, copied);
    EXPECT_NE(word, original);
    EXPECT_TRUE(DrainRequests().empty());
}

// A module with an I-Port device pasted onto a relay module, whose type has no I-Port: the target
// takes the copied module's name and comment, as the question says, holds no device, and the
// device is named among what was not applied.
TEST_F(TemplateModules, APasteOntoAnotherTypeTakesWhatItHoldsAndNamesTheRest)
{
    AllModuleData& model = LiveModel();
    model.CreateSegment(5, 0);
    model.SetOwnSegment(5);
    // The source is of type 20, which takes an I-Port device; the target below is the relay type
    // 31, which does not.
    AddKnownModule(model, 5, 20, 20, 0x1D0501);
    SetModuleName(model, 5, 20, "Quelle");
    SetModuleComment(model, 5, 20, "Flur oben");
    ASSERT_TRUE(SetIPortDevice(model, 5, 20, 0, 76));
    AddKnownModule(model, 5, 21, 31, 0x1D0501);
    // The paste keeps the target's identity answer: a relay module's own.
    const std::array<std::uint8_t, 14> relay = {0x7F, 21, 6, 1, 1, 21, 1, 29, 5, 1, 0, 31, 4, 0x35};
    ReceiveItem(model, 5, 21, 0, relay);
    // Clears the mark of a finished decoding, so the identity checked next comes from the answer
    // just stored.
    ClearModuleFlags(model, 5, 21, ModuleFlag::kIdentityDecoded);
    ASSERT_EQ(GetModuleIdentity(model, 5, 21)->hardwareType, 31);
    // Name and comment differ from the source's, so the checks after the paste can tell taken
    // values from kept ones.
    SetModuleName(model, 5, 21, "Ziel");
    SetModuleComment(model, 5, 21, "Keller");

    cb_copyModule(nullptr, ActionData(5, 20));
    std::string question;
    {
        ModalRobot robot({Reading(question, Click("T238"))});
        cb_pasteModule(nullptr, ActionData(5, 21));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_NE(question.find("T2391"), std::string::npos) << question;
    std::string name;
    std::string comment;
    GetModuleName(model, 5, 21, name);
    GetModuleComment(model, 5, 21, comment);
    EXPECT_EQ(name, "Quelle") << "the target lost its name";
    EXPECT_EQ(comment, "Flur oben") << "the target lost its comment";
    {
        // GetModuleUnlocked expects the caller to hold the lock. The block releases it before the
        // test goes on.
        auto lock = model.Lock();
        for (const auto& device : model.GetModuleUnlocked(5, 21)->devices)
            EXPECT_EQ(device, nullptr) << "a device on a module without an I-Port";
    }
    // Fatal on purpose: back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(ui_.shown.empty()) << "nothing was reported";
    // The device set on the source is the one named here, so the user learns what the paste left
    // out.
    EXPECT_NE(ui_.shown.back().details.find("T1946 WK10B"), std::string::npos) << ui_.shown.back().details;
}

TEST_F(TemplateModules, DeleteBacksUpANamelessModuleAndRemoveTakesItOutOfTheProject)
{
    AllModuleData& model = LiveModel();
    model.CreateSegment(5, 0);
    model.SetOwnSegment(5);
    // Created without a name, so the backup falls back to "M " and the module number, here "M 20".
    model.CreateModule(5, 20);
    {
        ModalRobot robot({Click("T238")});
        cb_deleteModule(nullptr, ActionData(5, 20));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(fs::exists(TrashFolder() / "M 20.kve"));
    EXPECT_EQ(ChildLabels(templates->TrashRow()), std::set<std::string>{"M 20"});
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{kEnterProgMode, 5, 20, kDeleteReason, 0}}));

    ASSERT_NE(AddModuleRow(21, "Flur"), nullptr);
    // Resets the mark set while the row was added, so the asterisk found later can come from the
    // removal alone.
    window->SetModifiedMark(false);
    {
        ModalRobot robot({Click("T238")});
        cb_removeModule(nullptr, ActionData(5, 21));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_FALSE(model.ModuleExists(5, 21));
    // The test requests no rebuild here; the row has to be gone through the callback itself.
    EXPECT_EQ(window->projectTree->FindModuleItem(5, 21), nullptr);
    EXPECT_TRUE(fs::exists(TrashFolder() / "Flur.kve"));
    EXPECT_NE(std::string(window->label()).find('*'), std::string::npos);
    // Removing changes the project and leaves the bus alone, unlike deleting, which posted a
    // request above.
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(TemplateModules, AnOlderBackupOfTheSameNameIsReplacedOnlyAfterTheUserAgreed)
{
    // Two modules with one name lead to the same backup file, Licht.kve.
    AddModuleRow(20, "Licht");
    AddModuleRow(21, "Licht");
    {
        ModalRobot robot({Click("T238")});
        cb_deleteModule(nullptr, ActionData(5, 20));
        EXPECT_TRUE(robot.Done());
    }
    const fs::path backup = TrashFolder() / "Licht.kve";
    // Kept byte for byte, to tell whether a later deletion replaced the backup.
    const std::vector<std::uint8_t> first = ReadFileBytes(backup);
    ASSERT_FALSE(first.empty());
    // Takes out the first deletion's request, so the empty mailbox checked below speaks for the
    // declined one.
    DrainRequests();

    // Declined: the older backup stays as it was and the module stays on the bus.
    {
        // The first question is about deleting, the second about replacing the older backup.
        // Declining the second one has to stop the deletion too, or the module would go without a
        // backup.
        ModalRobot robot({Click("T238"), Click("T239")});
        cb_deleteModule(nullptr, ActionData(5, 21));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(ReadFileBytes(backup), first);
    EXPECT_TRUE(DrainRequests().empty());

    {
        ModalRobot robot({Click("T238"), Click("T238")});
        cb_deleteModule(nullptr, ActionData(5, 21));
        EXPECT_TRUE(robot.Done());
    }
    // The backup of module 21 differs from that of module 20 despite the equal name, so changed
    // bytes prove the replacement.
    EXPECT_NE(ReadFileBytes(backup), first);
    EXPECT_EQ(ChildLabels(templates->TrashRow()), std::set<std::string>{"Licht"});
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{kEnterProgMode, 5, 21, kDeleteReason, 0}}));
}

// Each question names what its action does to the bus and the project, in both shipped languages;
// answered with Escape, nothing happens.
TEST_F(TemplateModules, DeleteAndRemoveQuestionsSayWhatHappensOnTheBusAndInTheProject)
{
    struct Case {
        const char* language;
        void (*action)(Fl_Widget*, void*);
        // Module actions take segment and module packed into one number; segment actions take the
        // bare segment number.
        void* data;
        const char* says;
    };
    const Case cases[] = {
        {"ENG", cb_deleteModule, ActionData(5, 20), "Delete the module on the bus?"},
        {"ENG", cb_removeModule, ActionData(5, 20), "Remove the module from the project?"},
        {"ENG", cb_deleteSegment, reinterpret_cast<void*>(std::intptr_t{5}), "Delete every module of the segment on the bus"},
        {"ENG", cb_removeSegment, reinterpret_cast<void*>(std::intptr_t{5}), "Nothing changes on the bus."},
        {"GER", cb_deleteModule, ActionData(5, 20), "Das Modul am Bus löschen?"},
        {"GER", cb_removeModule, ActionData(5, 20), "Das Modul aus dem Projekt entfernen?"},
        {"GER", cb_deleteSegment, reinterpret_cast<void*>(std::intptr_t{5}), "Alle Module des Segments am Bus löschen"},
        {"GER", cb_removeSegment, reinterpret_cast<void*>(std::intptr_t{5}), "Am Bus bleibt alles wie es ist."},
    };
    AddModuleRow(20, "Licht");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << ": " << c.says);
        // Loads the shipped texts in place of the fixture's numbered ones, since the wording
        // itself is checked here.
        ASSERT_TRUE(LoadLanguageTexts(c.language, KIV_RESOURCES_DIR).loaded);
        std::string shown;
        {
            // Reading stores the dialog's text before the inner step presses Escape.
            ModalRobot robot({Reading(shown, Key(FL_Escape, "\x1b"))});
            c.action(nullptr, c.data);
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        EXPECT_TRUE(LiveModel().ModuleExists(5, 20));
        EXPECT_TRUE(DrainRequests().empty());
    }
    UseFixtureLanguageTexts();
    // The backup is part of the deletion, so an unanswered question must not leave one behind
    // either.
    EXPECT_FALSE(fs::exists(TrashFolder() / "Licht.kve"));
}

TEST_F(TemplateModules, OfflineATemplateOnASegmentPlansAComponentOnlineAModuleRefusesIt)
{
    AddModuleRow(20, "Licht");
    Fl_Tree_Item* templateRow = AddTemplateRow("Vorlage");
    AllModuleData& model = LiveModel();
    {
        // No queries are installed at this point, so the program works offline. Escape gives up
        // the dialog, and no planned component may stay behind.
        ModalRobot robot({Key(FL_Escape, "\x1b")});
        EXPECT_FALSE(window->projectTree->DropItem(SegmentRow(5), templateRow));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(CountUnprogComponents(model, 5), 0);
    {
        ModalRobot robot({Key(FL_Enter, "\r")});
        EXPECT_TRUE(window->projectTree->DropItem(SegmentRow(5), templateRow));
        EXPECT_TRUE(robot.Done());
    }
    // The id is chosen by the dialog, so the test searches for the new module and leaves out 20,
    // which it added itself. Zero means that none was found.
    int made = 0;
    for (int id = 5; id <= 254; ++id)
        if (id != 20 && model.ModuleExists(5, id))
            made = id;
    ASSERT_NE(made, 0);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, 5, made);
    ASSERT_TRUE(identity.has_value());
    // Type and firmware date must be those stored in the template file, which was written from a
    // module of type 11.
    EXPECT_EQ(identity->hardwareType, 11);
    EXPECT_EQ(identity->firmwareDate, 0x1D0501);
    std::string name;
    GetModuleName(model, 5, made, name);
    EXPECT_EQ(name, "Vorlage");
    EXPECT_TRUE(DrainRequests().empty());

    // From here on the program believes it is online; the first query answers that question.
    SetModelQueries({[] { return true; }, nullptr});
    // No step is planned, because the drop has to be refused without asking anything.
    ModalRobot none({});
    EXPECT_FALSE(window->projectTree->DropItem(window->projectTree->FindModuleItem(5, 20), templateRow));
    EXPECT_TRUE(model.ModuleExists(5, 20));
    EXPECT_TRUE(DrainRequests().empty());
}

namespace {

// Adds what the menu tests need to the template fixture: reading a segment menu without a user,
// and switching the program to online. The next TearDown takes the online answer away again.
class TreeMenus : public TemplateModules {
protected:
    std::vector<int> SegmentMenuFlags(int segment)
    {
        TreeMenuCapture capture{window->projectTree, {}};
        // Armed before the menu opens, because ShowSegmentMenu runs its own loop and returns after
        // the menu has closed. The timer reads the lines from inside that loop and closes the
        // menu.
        Fl::add_timeout(0.02, TreeMenuCapture::Take, &capture);
        window->projectTree->ShowSegmentMenu(segment, 10, 10);
        // The capture is a local variable, so a timer still pending must not outlive it.
        Fl::remove_timeout(TreeMenuCapture::Take, &capture);
        std::vector<int> flags;
        for (const TreeMenuLine& line : capture.lines)
            flags.push_back(line.flags);
        return flags;
    }
    // An entry counts as usable when it is neither greyed out nor hidden.
    static bool Active(int flags) { return (flags & (FL_MENU_INACTIVE | FL_MENU_INVISIBLE)) == 0; }
    void GoOnline() { SetModelQueries({[] { return true; }, nullptr}); }
};


}  // namespace

TEST_F(TreeMenus, SegmentEntriesFollowTheSegmentsAnswerAndTheConnection)
{
    AddModuleRow(10, "Licht");
    struct Case {
        const char* name;
        std::uint32_t segmentFlags;
        bool online;
        bool scanActive;     // read, program, program all
        bool searchActive;   // both searches
        bool deleteShown;
        // Zero for the cases that leave it out; just the last case puts a module into reading.
        std::uint32_t moduleFlags = 0;
    };
    const Case cases[] = {
        {"never answered, offline", 0, false, false, false, false},
        {"answered, offline", SegmentFlag::kAnswered, false, true, true, false},
        {"answered, its scan runs", SegmentFlag::kAnswered | SegmentFlag::kSearchRunning, true, false, true, true},
        {"answered, online", SegmentFlag::kAnswered, true, true, true, true},
        {"answered, online, a module still read", SegmentFlag::kAnswered, true, false, true, true, ModuleFlag::kReadRunning},
    };
    for (const Case& c : cases) {
        // Flags add up, so those of the previous case are cleared first, for the segment here and
        // for the module below.
        ClearSegmentFlags(LiveModel(), 5, ~0u);
        SetSegmentFlags(LiveModel(), 5, c.segmentFlags);
        ClearModuleFlags(LiveModel(), 5, 10, ModuleFlag::kReadRunning);
        SetModuleFlags(LiveModel(), 5, 10, c.moduleFlags);
        // The unary plus turns each lambda into a plain function pointer; without it the two
        // branches would have different types and the conditional would not compile.
        SetModelQueries({c.online ? +[] { return true; } : +[] { return false; }, nullptr});
        const std::vector<int> flags = SegmentMenuFlags(5);
        // Fatal, because the checks below index the lines up to 11.
        ASSERT_EQ(flags.size(), 12u) << c.name;
        EXPECT_FALSE(Active(flags[11])) << c.name;   // no interface of the program's own id
        for (int k : {0, 1, 2})
            EXPECT_EQ(Active(flags[k]), c.scanActive) << c.name << " entry " << k;
        for (int k : {5, 6})
            EXPECT_EQ(Active(flags[k]), c.searchActive) << c.name << " entry " << k;
        EXPECT_FALSE(Active(flags[3])) << c.name;   // nothing waits to be programmed
        EXPECT_EQ(Active(flags[4]), c.moduleFlags == 0) << c.name;   // no segment is removed under a read
        EXPECT_TRUE(Active(flags[7])) << c.name;
        // Deleting needs the bus, so the entry appears online only. With a scan running it is
        // still shown: in the third case entries 0 to 2 are off while 5, 6 and 9 are on.
        EXPECT_EQ(Active(flags[9]), c.deleteShown) << c.name;
        EXPECT_TRUE(Active(flags[10])) << c.name;
    }
}

namespace {

// Rebuilds the rows under the open menu as the tick does after the bus changed the model, then
// reads the menu; a menu the tree no longer knows is closed all the same, so the test ends.
void RebuildUnderTheMenuThenTake(void* data)
{
    auto* capture = static_cast<TreeMenuCapture*>(data);
    // The timer may fire before the menu is open; it then tries again shortly after and changes
    // nothing.
    if (capture->tree->openMenu == nullptr) {
        Fl::repeat_timeout(0.02, RebuildUnderTheMenuThenTake, data);
        return;
    }
    LiveModel().SetFlags(ModelFlag::kChanged);
    RequestTreeRebuild();
    RefreshMainWindow();
    if (capture->tree->openMenu != nullptr)
        TreeMenuCapture::Take(data);
    else
        TreeMenuCapture::CloseOpenMenu();
}

}  // namespace

// During a read every answer rebuilds the rows: a segment menu open meanwhile keeps its entries
// and still closes with Escape.
TEST_F(TreeMenus, ASegmentMenuStaysWholeWhileTheRowsAreRebuiltUnderIt)
{
    AddModuleRow(10, "Licht");
    SetSegmentFlags(LiveModel(), 5, SegmentFlag::kAnswered);
    GoOnline();
    TreeMenuCapture capture{window->projectTree, {}};
    Fl::add_timeout(0.02, RebuildUnderTheMenuThenTake, &capture);
    // Returns after the timer function has rebuilt the rows, read the lines and closed the menu.
    window->projectTree->ShowSegmentMenu(5, 10, 10);
    Fl::remove_timeout(RebuildUnderTheMenuThenTake, &capture);
    // The tree must have let go of the menu, otherwise it would keep a pointer to a closed one.
    EXPECT_EQ(window->projectTree->openMenu, nullptr);
    ASSERT_EQ(capture.lines.size(), 12u);
    EXPECT_EQ(capture.lines[0].label, LangText(Text::kReadSegment));
    EXPECT_TRUE(capture.lines[0].Active());
}

TEST_F(TreeMenus, ProgramAllAndDeleteSegmentPostTheirRequests)
{
    AddModuleRow(10, "Licht");
    AddModuleRow(11, "Flur");
    AddModuleRow(12, "Absent");   // never answered: nothing to delete on the bus
    // Marks the two modules as present on the bus; module 12 stays without the mark and must not
    // appear among the requests.
    SetModuleFlags(LiveModel(), 5, 10, ModuleFlag::kPresent);
    SetModuleFlags(LiveModel(), 5, 11, ModuleFlag::kPresent);
    GoOnline();
    // The segment number -1 stands for all segments and becomes the target 255, 255 in the
    // request.
    cb_programSegment(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)));
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendAllData, 255, 255, 1, 0}}));

    ModalRobot robot({Click("T238")});
    cb_deleteSegment(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(5)));
    EXPECT_TRUE(robot.Done());
    // One request for each present module in ascending order, with the reason 7, and after them
    // the check that counts the result. It comes last because it concerns the modules asked before
    // it.
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, 5, 10, 7, 0}, {SendRequestKind::EnterProgMode, 5, 11, 7, 0}, {SendRequestKind::CheckKillCount, 5, 0, 0, 0}}));
}

TEST_F(TreeMenus, AComponentHeldByAProjectModuleIsProgrammedAsThatModule)
{
    AddModuleRow(17, "Küche");
    AllModuleData& model = LiveModel();
    std::array<std::uint8_t, 14> answer{};
    GetItemData(model, 5, 17, 0, answer);
    answer[0] = 0x7F;
    ReceiveItem(model, 5, 17, 0, answer);
    // Module and component get the same answer and thus the same serial, which is how the program
    // recognises them as one device.
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, answer));
    // The menu normally remembers the chosen component's serial; the test sets it by hand from the
    // five bytes after the first.
    std::copy_n(answer.begin() + 1, 5, SelectedComponentSerial().begin());
    GoOnline();
    // Three numbers in one pointer: the module id 17 in the upper bits, the segment 5 in the
    // middle byte and the component's id 255 in the lowest, together 1115647.
    cb_programUnprogrammed(nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(17 << 16 | 5 << 8 | 255)));
    // The component first gets the id 17, then the data goes to module 17. The order matters,
    // since before the first request no module answers under that id.
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::NewId, 0, 255, 17, 0}, {SendRequestKind::SendAllData, 5, 17, 0, 0}}));
}

TEST_F(TreeMenus, APlannedComponentGivenAnIdOnlineSendsNoData)
{
    AddModuleRow(10, "Licht");
    AllModuleData& model = LiveModel();
    UnprogComponent planned;
    ASSERT_TRUE(CreatePlannedComponent(model, 5, planned, 11));
    std::copy_n(planned.Serial().begin(), 5, SelectedComponentSerial().begin());
    GoOnline();
    ModalRobot robot({Key(FL_Enter, "\r")});
    // Segment 5 with the unprogrammed id 255 gives 5 * 256 + 255 = 1535. The serial set above
    // tells which component is meant.
    cb_changeUnprogID(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(5 * 256 + 255)));
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(CountUnprogComponents(model, 5), 0);
    int made = 0;
    for (int id = 5; id <= 254; ++id)
        if (id != 10 && model.ModuleExists(5, id))
            made = id;
    EXPECT_NE(made, 0);
    // A planned component has no device on the bus that could take the data, so even online
    // nothing is posted.
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(TreeMenus, AutomaticDescriptionGivesTheNextFreeIdAndStopsWhenNoneIsLeft)
{
    AddModuleRow(5, "Erster");
    Fl_Tree_Item* templateRow = AddTemplateRow("Vorlage");
    templates->currentRow = templateRow;
    // Works on currentRow and begins by asking the bus for new modules.
    TemplateTree::StartAutoProgramming(templates, templates);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::CheckNewModules, 0, 0, 0, 0}}));
    AllModuleData& model = LiveModel();
    std::array<std::uint8_t, 14> answer = {0x7F, 30, 6, 1, 0x12, 0x34, 1, 29, 5, 1, 0, 11, 4, 0x35};
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, answer));
    {
        ModalRobot robot({Key(FL_Enter, "\r")});
        // The argument is the component's index in the list; the one added above is the first and
        // so has index 0.
        AutoDescribeNewModule(0);
        EXPECT_TRUE(robot.Done());
    }
    // The id follows the last one handed out in this run, skipping taken ones (5 is).
    int made = 0;
    for (int id = 6; id <= 241; ++id)
        if (model.ModuleExists(5, id))
            made = id;
    ASSERT_NE(made, 0);
    std::string name;
    GetModuleName(model, 5, made, name);
    EXPECT_EQ(name, "Vorlage");

    // Every id the description hands out (5 to 241) taken: the component stays, no dialog opens.
    for (int id = 5; id <= 241; ++id)
        if (!model.ModuleExists(5, id))
            model.CreateModule(5, id);
    // Changes the last serial byte from 0x34 to 0x35, so this counts as another device than the
    // one already described.
    answer[5] = 0x35;
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, answer));
    const int components = CountUnprogComponents(model, 5);
    // The newest component is the last in the list, hence the count minus one. No robot waits
    // here, as no dialog may open.
    AutoDescribeNewModule(components - 1);
    EXPECT_EQ(CountUnprogComponents(model, 5), components);
    // 242 is the first id above the range; a module there would mean the search ran past its end.
    EXPECT_FALSE(model.ModuleExists(5, 242));

    // Loading another template switches the description off.
    cb_copyModule(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(5 * 256 + 5)));
    EXPECT_EQ(model.automaticProgramming, 0);
}

namespace {

// Stands in for the bus layer: once the program has asked the module to go, it goes and its
// component answers. It watches the request mailbox, not the clock: a timer armed by the test
// runs at once when the loop that armed it was late, which on a loaded machine deleted the
// module before its backup was written.
struct DeletedOnTheBus {
    int segment;
    int module;
    std::array<std::uint8_t, 14> answer;
    // Short enough not to slow the test; a longer wait would change nothing but its duration.
    static constexpr double kPollSeconds = 0.01;
    static void Poll(void* self)
    {
        auto* bus = static_cast<DeletedOnTheBus*>(self);
        const SendRequestItem asked{kEnterProgMode, static_cast<std::uint8_t>(bus->segment),
                                    static_cast<std::uint8_t>(bus->module), kDeleteReason, 0};
        // Looks into the mailbox without taking the request out, so the test can still drain and
        // compare it afterwards.
        if (!SendRequestMailbox.ContainsIf(IsSameKindAndTarget, asked)) {
            Fl::repeat_timeout(kPollSeconds, Poll, self);
            return;
        }
        AllModuleData& model = LiveModel();
        // First the module goes, then its component appears under the id 255, as a deleted device
        // answers without an id of its own.
        model.DeleteModule(bus->segment, bus->module);
        AddUnprogComponent(model, bus->segment, 255, 0, bus->answer);
    }
};

}  // namespace

TEST_F(TreeMenus, AModuleDroppedOnAnotherOnlineReplacesItAfterABackupKeepingItsName)
{
    AddModuleRow(12, "Quelle");
    Fl_Tree_Item* target = AddModuleRow(20, "Ziel");
    // The second row's rebuild made the first row anew.
    Fl_Tree_Item* source = window->projectTree->FindModuleItem(5, 12);
    AllModuleData& model = LiveModel();
    DeletedOnTheBus bus{5, 20, {}};
    // The component that appears later carries this same answer, so the replacement can recognise
    // the device it asked to go. The changed serial byte sets it apart from module 12.
    GetItemData(model, 5, 20, 0, bus.answer);
    bus.answer[0] = 0x7F;
    bus.answer[5] = 0x20;
    ReceiveItem(model, 5, 20, 0, bus.answer);
    GoOnline();
    // Armed before the drop, because DropItem waits for the module to vanish and returns only
    // after the replacement.
    Fl::add_timeout(DeletedOnTheBus::kPollSeconds, DeletedOnTheBus::Poll, &bus);
    // The first dialog asks about the replacement, the second one offers the id for the component
    // that came back.
    ModalRobot robot({Click("T238"), Key(FL_Enter, "\r")});
    EXPECT_TRUE(window->projectTree->DropItem(target, source));
    EXPECT_TRUE(robot.Done());
    // The timer holds the address of a local variable.
    Fl::remove_timeout(DeletedOnTheBus::Poll, &bus);

    EXPECT_TRUE(fs::exists(TrashFolder() / "Ziel.kve"));
    const std::vector<SendRequestItem> requests = DrainRequests();
    // Fatal, because the three entries are accessed by index next. Their order is the course of
    // the replacement: delete, give an id, send the data.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], (SendRequestItem{kEnterProgMode, 5, 20, kDeleteReason, 0}));
    EXPECT_EQ(requests[1].kind, SendRequestKind::NewId);
    EXPECT_EQ(requests[2].kind, SendRequestKind::SendAllData);
    // Taken from the request, since the id comes from the dialog and need not be assumed here.
    const int made = requests[2].module;
    ASSERT_TRUE(model.ModuleExists(5, made));
    std::string name;
    GetModuleName(model, 5, made, name);
    // The new module holds the source's data but the name of the place it was dropped on.
    EXPECT_EQ(name, "Ziel");
    EXPECT_FALSE(fs::exists(TemplatesFolder() / "tmp.kve"));
}

namespace {

// Online over the simulated coupler, with the program's seams and a main window.
using InterfaceIdOnline = OnlineMainWindowTest;

}  // namespace

TEST_F(InterfaceIdOnline, TheInterfaceIsToldItsNewIdAndSerialThenEntersProgrammingMode)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    // The identity is read over the bus after the session is online, so it needs a wait of its
    // own.
    ASSERT_TRUE(Eventually([] { return GetInterfaceIdentity().has_value(); }));
    const std::optional<ModuleIdentity> identity = GetInterfaceIdentity();
    ASSERT_TRUE(identity.has_value());
    AllModuleData& model = LiveModel();
    if (model.OwnSegment() == 0) {
        model.CreateSegment(5, 0);
        model.SetOwnSegment(5);
    }
    // Occupies the ids 5 to 19, so the first free one the dialog proposes is 20, the number
    // expected below.
    for (int id = 5; id < 20; ++id)
        model.CreateModule(model.OwnSegment(), id);
    StopSendRequestThread();   // the posted request stays for the test to read
    DrainRequests();
    // Forgets the telegrams of the connection phase, so the search below finds just those of the
    // id change.
    coupler.ClearReceived();
    // The interface answers under its new id as a module does.
    SimulatedModules bus(OwnBusId());
    SimulatedModule& renamed = bus.Add({});
    // The simulated module answers with the interface's serial, so the program takes it for the
    // interface under its new id.
    std::copy(identity->serial.begin(), identity->serial.end(), renamed.serial.begin());
    coupler.SetResponder([&bus](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });

    ModalRobot robot({Key(FL_Enter, "\r")});
    cb_changeInterfaceId(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(model.OwnSegment())));
    EXPECT_TRUE(robot.Done());

    // Searches the received frames for a command at byte 5 whose data begins at byte 6 with the
    // given bytes. Only the beginning is compared, so longer data matches as well.
    const auto sent = [&](std::uint8_t command, std::vector<std::uint8_t> data) {
        for (const Telegram& frame : coupler.Frames())
            if (frame.bytes[5] == command && std::equal(data.begin(), data.end(), frame.bytes.begin() + 6))
                return true;
        return false;
    };
    const std::vector<std::uint8_t> serial(identity->serial.begin(), identity->serial.end());
    // This is the one telegram waited for, the one carrying the new id 20. The others are checked
    // at once afterwards and therefore must have been sent by then.
    EXPECT_TRUE(Eventually([&] { return sent(0xFE, {0x02, 20}); }));
    EXPECT_TRUE(sent(0x78, serial));
    EXPECT_TRUE(sent(0x7F, serial));
    EXPECT_TRUE(sent(0x78, {0xFF, 0x00}));
    const std::vector<SendRequestItem> requests = DrainRequests();
    // Searched for and not compared as a whole, because an online session may post other requests
    // as well. The reason 2 sets it apart from the deletions.
    EXPECT_NE(std::find(requests.begin(), requests.end(), SendRequestItem{SendRequestKind::EnterProgMode, 0, 20, 2, 0}), requests.end());
    EXPECT_EQ(GetInterfaceId(), 20);
}

TEST(CleanFileNameTest, KeepsANameInsideItsFolder)
{
    // Forbidden characters are dropped first, then pairs of dots become an underscore from left to
    // right: "a./.b" turns into "a..b" and then "a_b", while "..." gives "_." and "...." gives
    // "__". A control character becomes an underscore, trailing blanks go, and a name made of
    // forbidden characters alone ends up empty, which a caller has to expect.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Room 1", "Room 1"},
        {"a\tb", "a_b"},
        {"a/b:c?", "abc"},
        {"..", "_"},
        {"...", "_."},
        {"....", "__"},
        {"a./.b", "a_b"},
        {"name  ", "name"},
        {"/:*", ""},
    };
    for (const auto& [name, clean] : cases)
        EXPECT_EQ(CleanFileName(name), clean) << name;
}
