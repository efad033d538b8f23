// filehelpertests.cpp — folder creation, renames, file extensions and folder/name splitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/filehelper.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace fs = std::filesystem;

TEST(FileHelper, CreateFolderIsTrueOnlyWhenAFolderExistsAfterwards)
{
    const fs::path base = MakeTestFolder("create");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the calls below.
    std::ofstream(base / "file") << "x";
    EXPECT_TRUE(CreateFolder((base / "new").string()));
    EXPECT_TRUE(fs::is_directory(base / "new"));
    // A folder that is already there counts as success, but a file of the same name does not.
    EXPECT_TRUE(CreateFolder((base / "new").string()));
    EXPECT_FALSE(CreateFolder((base / "file").string()));
    // Only the last level is created: with "no" missing, "parent" cannot be made.
    EXPECT_FALSE(CreateFolder((base / "no" / "parent").string()));
}

TEST(FileHelper, EnsureFolderExistsReportsOnlyFailures)
{
    UseFixtureLanguageTexts();
    RecordingUi ui;
    const fs::path base = MakeTestFolder("ensure");
    std::ofstream(base / "file") << "x";
    EXPECT_TRUE(EnsureFolderExists((base / "made").string()));
    EXPECT_TRUE(EnsureFolderExists((base / "file").string()));  // anything that exists will do
    EXPECT_TRUE(ui.shown.empty());
    // The missing parent makes creation fail, and this is the only call here that shows a message.
    // It names the requested folder in angle brackets, with the reason on the next line.
    EXPECT_FALSE(EnsureFolderExists((base / "no" / "parent").string()));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "<" + (base / "no" / "parent").string() + ">\nT190");
}

TEST(FileHelper, AppDataFolderIsMadeUnderAppData)
{
    std::string folder;
    ASSERT_TRUE(GetAppDataFolder(folder));
    // The expected path lies under the test root, so the test depends on the application data
    // location being redirected there.
    EXPECT_EQ(folder, (TestRootFolder() / "appdata" / "KIV-VEK+").string());
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(FileHelper, RenameOnlyFromAnExistingSourceToAFreeTarget)
{
    UseFixtureLanguageTexts();
    RecordingUi ui;
    const fs::path base = MakeTestFolder("rename");
    std::ofstream(base / "a.kve") << "a";
    std::ofstream(base / "b.kve") << "b";
    fs::create_directory(base / "dir");
    const auto p = [&](const char* name) { return (base / name).string(); };

    // The last argument says whether the source has to be a folder. The three refusals here come
    // from the function's own conditions and show no message.
    EXPECT_FALSE(RenameFileOrFolder(p("a.kve"), p("b.kve"), false));  // target exists
    EXPECT_FALSE(RenameFileOrFolder(p("none"), p("c.kve"), false));
    EXPECT_FALSE(RenameFileOrFolder(p("a.kve"), p("c.kve"), true));  // not a folder
    EXPECT_TRUE(ui.shown.empty());
    // From here on a.kve is gone and c.kve exists; the failing rename below uses c.kve as its
    // source.
    EXPECT_TRUE(RenameFileOrFolder(p("a.kve"), p("c.kve"), false));
    EXPECT_TRUE(RenameFileOrFolder(p("dir"), p("dir2"), true));
    EXPECT_TRUE(fs::exists(base / "c.kve") && fs::is_directory(base / "dir2"));

    // Source and target pass the function's conditions, but the folder "no" does not exist, so the
    // rename itself fails. Only this kind of failure is shown, and the message names the source,
    // not the target.
    EXPECT_FALSE(RenameFileOrFolder(p("c.kve"), p("no/c.kve"), false));  // the system refuses
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "<" + p("c.kve") + ">\nT200");
}

TEST(FileHelper, ReplaceFileExtension)
{
    // The extension may come with or without its dot; nullopt removes the last one only, so
    // archive.tar.gz becomes archive.tar. A dot in a folder name does not count, whether the
    // separator is a slash or a backslash: "kunden.alt/report" has no extension to remove.
    struct Case { const char* path; std::optional<std::string_view> extension; const char* expected; };
    const Case cases[] = {
        {"C:\\Kunden.alt\\report", ".csv", "C:\\Kunden.alt\\report.csv"},
        {"/home/k/kunden.alt/report", std::nullopt, "/home/k/kunden.alt/report"},
        {"/p/report.txt", "csv", "/p/report.csv"},
        {"/p/report.txt", ".csv", "/p/report.csv"},
        {"/p/archive.tar.gz", std::nullopt, "/p/archive.tar"},
        {"a.b\\c/name", "bmo", "a.b\\c/name.bmo"},
        {"plain", "kve", "plain.kve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The function changes the string in place, so each case works on a copy.
        std::string path = c.path;
        ReplaceFileExtension(path, c.extension);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(FileHelper, SplitFolderAndFileName)
{
    const fs::path folder = MakeTestFolder("split");
    struct Case { std::string path; std::string folder; std::string name; };
    // The first case needs the folder on disk: an existing folder stays whole and gives an empty
    // name. Otherwise the last separator of either kind divides, so "/a/b\c.kve" gives "/a/b" and
    // "c.kve". Without a separator the text stays in the path and the name is empty.
    const Case cases[] = {
        {folder.string(), folder.string(), ""},
        {(folder / "p.kve").string(), folder.string(), "p.kve"},
        {"C:\\Projekte\\Haus.kve", "C:\\Projekte", "Haus.kve"},
        {"/a/b\\c.kve", "/a/b", "c.kve"},
        {"plain.kve", "plain.kve", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        // The call returns the name and cuts the path down to the folder, so it has to come before
        // the check of the path.
        EXPECT_EQ(SplitFolderAndFileName(path), c.name);
        EXPECT_EQ(path, c.folder);
    }
}
