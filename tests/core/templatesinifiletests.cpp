// templatesinifiletests.cpp — the template list: pre-order entries, relabelled folders, template folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <spdlog/spdlog.h>

#include "common/logging.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/memorytemplatetree.h"
#include "tests/support/recordingui.h"
#include "common/templatesinifile.h"
#include "tests/support/testfolders.h"

namespace {

// Each test gets its own documents folder (through "USERPROFILE") and its own list file.
class TemplateList : public ::testing::Test {
protected:
    // Order matters here: the environment variable has to point at this test's folder before the
    // list works out where the documents are, and the list needs its path and tree before the
    // first Read or Write.
    void SetUp() override
    {
        // With the fixture texts a label comes out as T and its number, so the expected shapes
        // below hold T259 or T263 instead of translated words.
        UseFixtureLanguageTexts();
        profile_ = MakeTestFolder("profile");
        std::filesystem::create_directories(profile_ / "Documents");
        // The pointer from getenv may stop being valid at the next setenv, so the old value is
        // copied into a string before the variable changes.
        const char* old = std::getenv("USERPROFILE");
        oldProfile_ = old ? old : "";
        setenv("USERPROFILE", profile_.c_str(), 1);
        listPath_ = profile_ / "Templates.ini";
        list_.SetPath(listPath_.string());
        list_.SetTree(&tree_);
    }
    // The environment belongs to the whole process, so later tests would otherwise work in this
    // test's folder.
    void TearDown() override { setenv("USERPROFILE", oldProfile_.c_str(), 1); }

    // Spells the path out independently of the list, which must derive the same one from
    // "USERPROFILE".
    std::filesystem::path TemplatesFolder() const { return profile_ / "Documents" / "KIV-VEK+" / "Templates"; }
    // Puts a one-byte .kve file for each name into the templates folder. Read keeps a plain entry
    // only if its file is there, so tests call this before reading.
    void MakeTemplateFiles(std::initializer_list<const char*> names) const
    {
        std::filesystem::create_directories(TemplatesFolder());
        for (const char* name : names)
            std::ofstream(TemplatesFolder() / (std::string(name) + ".kve")) << "x";
    }

    RecordingUi ui_;
    std::filesystem::path profile_;
    std::string oldProfile_;
    std::filesystem::path listPath_;
    MemoryTemplateTree tree_;
    // Declared after tree_, whose address SetUp hands over, so the list is destroyed before the
    // tree it points to.
    TemplatesIniFile list_;
};

// A's count of 2 covers a and b, so z falls back to the root level without any end marker. Entrys
// is the total over all levels.
const char kFolderWithTrash[] =
    "[Entry0]\r\nName=A\r\nFolder=1\r\nChildren=2\r\n"
    "[Entry1]\r\nName=a\r\nFolder=0\r\nChildren=0\r\n"
    "[Entry2]\r\nName=b\r\nFolder=0\r\nChildren=0\r\n"
    "[Entry3]\r\nName=z\r\nFolder=0\r\nChildren=0\r\n"
    "[Settings]\r\nEntrys=4\r\n";

}  // namespace

// The trash stands between A and z and holds a nested folder. Leaving it out must skip its whole
// subtree and still number z as Entry3, with no gap.
TEST_F(TemplateList, TreeIsWrittenInPreOrderWithoutTheTrashAndReadBack)
{
    MemoryTemplateTree::Item folder = tree_.Add("A", tree_.Root(), TemplateIcon::Folder);
    tree_.Add("a", folder, TemplateIcon::Plain);
    tree_.Add("b", folder, TemplateIcon::Plain);
    MemoryTemplateTree::Item trash = tree_.Add("T263", tree_.Root(), TemplateIcon::Trash);
    MemoryTemplateTree::Item trashed = tree_.Add("old", trash, TemplateIcon::Folder);
    tree_.Add("c", trashed, TemplateIcon::Plain);
    tree_.Add("d", trash, TemplateIcon::Plain);
    tree_.Add("z", tree_.Root(), TemplateIcon::Plain);
    ASSERT_TRUE(list_.Write());
    EXPECT_EQ(ReadFileText(listPath_), kFolderWithTrash);

    // The files are made only now: Write stores rows whether or not their templates exist, while
    // Read checks for them.
    MakeTemplateFiles({"a", "b", "z"});
    MemoryTemplateTree readBack;
    // A second list object shares nothing with the first but the path, so the shape can only come
    // from the file.
    TemplatesIniFile again;
    again.SetPath(listPath_.string());
    again.SetTree(&readBack);
    again.Read();
    EXPECT_EQ(readBack.Shape(), "ROOT(A/(a b) z)");
}

// There is neither a list file nor a templates folder yet. Read creates the folders but adds no
// rows, which is left to AddFoldersOnDisk.
TEST_F(TemplateList, FirstStartMakesTheTemplateFolders)
{
    list_.Read();
    const std::filesystem::path templates = TemplatesFolder();
    for (const std::filesystem::path& folder :
         {templates, templates / "Trash", templates / "Standardvorlagen", templates / "Standardvorlagen" / "Musterkoffer",
          templates / "Standardvorlagen" / "Wetterstation"})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(list_.TemplatesFolder(), templates.string());
    EXPECT_EQ(list_.TrashFolder(), (templates / "Trash").string());
    // The tree holds what the list stores; the folders on disk join it when asked, under their labels.
    EXPECT_EQ(tree_.Shape(), "ROOT");
    list_.AddFoldersOnDisk();
    // The Trash folder exists on disk too, but gets no row of its own.
    EXPECT_EQ(tree_.Shape(), "ROOT(T259/(T260/ T261/))");
    EXPECT_TRUE(ui_.shown.empty());

    // Once stored, the folders come from the list; the disk adds no second copy.
    ASSERT_TRUE(list_.Write());
    MemoryTemplateTree again;
    // An empty tree takes over, so rows must come from the file, and a duplicate made by the disk
    // pass would show.
    list_.SetTree(&again);
    list_.Read();
    list_.AddFoldersOnDisk();
    EXPECT_EQ(again.Shape(), "ROOT(T259/(T260/ T261/))");
}

// The standard folder has one name on disk in every language; a folder an older version made
// under a translated name joins the same row of the tree.
TEST_F(TemplateList, TheStandardFolderKeepsOneNameOnDiskAndOneRowInTheTree)
{
    list_.Read();
    // T259 is only the label in the tree and must not turn up as a folder name.
    EXPECT_FALSE(std::filesystem::exists(TemplatesFolder() / "T259"));
    std::filesystem::create_directories(TemplatesFolder() / "Standard templates");
    list_.AddFoldersOnDisk();
    EXPECT_EQ(tree_.Shape(), "ROOT(T259/(T260/ T261/))");
}

// Dropped entries still use up their folder's count: gone, ../outside and kept fill the 3 of
// Entry0, so Entry4 is back at the root. "Trash Bin" becomes T263, while "Trash bin" with a small
// b counts as an ordinary folder.
TEST_F(TemplateList, MissingOrUnsafeTemplatesAreDroppedAndBuiltInFoldersRelabelled)
{
    MakeTemplateFiles({"kept"});
    // The file really exists, so the entry ../outside can only be dropped for its name, not for a
    // missing template. The same holds for sub/inner below.
    std::ofstream(TemplatesFolder().parent_path() / "outside.kve") << "x";
    std::filesystem::create_directories(TemplatesFolder() / "sub");
    std::ofstream(TemplatesFolder() / "sub" / "inner.kve") << "x";
    WriteFileText(listPath_, "[Entry0]\r\nName=Trash Bin\r\nFolder=1\r\nChildren=3\r\n"
                             "[Entry1]\r\nName=gone\r\nFolder=0\r\n"
                             "[Entry2]\r\nName=../outside\r\nFolder=0\r\n"
                             "[Entry3]\r\nName=kept\r\nFolder=0\r\n"
                             "[Entry4]\r\nName=Trash bin\r\nFolder=1\r\nChildren=1\r\n"
                             "[Entry5]\r\nName=sub/inner\r\nFolder=0\r\n"
                             "[Entry6]\r\nName=Szablony użytkownika\r\nFolder=1\r\nChildren=0\r\n"
                      "[Settings]\r\nEntrys=7\r\n");
    list_.Read();
    list_.AddFoldersOnDisk();
    // sub comes from the disk and stays empty, because AddFoldersOnDisk adds folders and not the
    // templates inside them.
    EXPECT_EQ(tree_.Shape(), "ROOT(T263/(kept) Trash bin/ T262/ T259/(T260/ T261/) sub/)");
}

// Both counts are far larger than the two stored entries. Reading ends after Entry1, and a still
// lands inside F.
TEST_F(TemplateList, CountsBeyondTheStoredEntriesStopReading)
{
    MakeTemplateFiles({"a"});
    WriteFileText(listPath_, "[Entry0]\r\nName=F\r\nFolder=1\r\nChildren=2000000000\r\n"
                             "[Entry1]\r\nName=a\r\nFolder=0\r\n"
                      "[Settings]\r\nEntrys=2147483647\r\n");
    list_.Read();
    EXPECT_EQ(tree_.Shape(), "ROOT(F/(a))");
}

// A count far beyond a tiny file visits only the sections it holds and logs the gap as one count.
TEST_F(TemplateList, AHugeCountOverATinyFileReadsOnlyWhatItHolds)
{
    MakeTemplateFiles({"a"});
    const std::filesystem::path log = ProgramDataFolder() / "log_info.txt";
    // Earlier tests' buffered lines are written out first, so only this read's lines count.
    const auto logSize = [&log] {
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
        // A log that does not exist yet counts as size 0.
        return std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
    };
    struct Case {
        const char* file;
        const char* shape;
    };
    // A section without a name gives no row, and a lone Entry199999 is still found. In the last
    // case F's 3 children are the numbers 1 to 3, of which only Entry3 exists, so Entry4 belongs
    // to the root.
    const Case cases[] = {
        {"[Settings]\r\nEntrys=200000\r\n[Entry199999]\r\n", "ROOT"},
        {"[Settings]\r\nEntrys=2147483647\r\n[Entry199999]\r\nName=a\r\n", "ROOT(a)"},
        {"[Entry0]\r\nName=F\r\nFolder=1\r\nChildren=3\r\n[Entry3]\r\nName=a\r\n[Entry4]\r\nName=a\r\n"
         "[Settings]\r\nEntrys=5\r\n", "ROOT(F/(a) a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MemoryTemplateTree tree;
        list_.SetTree(&tree);
        WriteFileText(listPath_, c.file);
        const auto before = logSize();
        list_.Read();
        EXPECT_EQ(tree.Shape(), c.shape);
        // One line for each missing number would mean about 200000 lines, far beyond 600 bytes.
        EXPECT_LT(logSize() - before, 600u) << "a few lines at most";
    }
}

// The folder "missing" is never created, and Write does not make it. The failure must show both as
// a false result and as exactly one message box.
TEST_F(TemplateList, UnwritableListShowsTheBox)
{
    list_.SetPath((profile_ / "missing" / "Templates.ini").string());
    EXPECT_FALSE(list_.Write());
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_NE(ui_.shown[0].text.find("T189"), std::string::npos);
}
