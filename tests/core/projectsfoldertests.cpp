// projectsfoldertests.cpp — the projects folder: the setting when given, else made in the documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/filehelper.h"
#include "common/projectsfolder.h"
#include "common/settingsinifile.h"
#include "platform/userfolders.h"

namespace {

TEST(ProjectsFolder, SettingWinsElseTheDocumentsFolderIsMade)
{
    const std::string saved = Settings().projectDir;
    Settings().projectDir.clear();
    std::string folder;
    ASSERT_TRUE(GetProjectsFolder(folder));
    const std::filesystem::path expected = DocumentsBaseFolder() / "KIV-VEK+" / "Projects";
    EXPECT_EQ(folder, expected.string());
    EXPECT_TRUE(IsFolder(folder));

    Settings().projectDir = "/somewhere/else";   // taken as it is, made by nobody
    ASSERT_TRUE(GetProjectsFolder(folder));
    EXPECT_EQ(folder, "/somewhere/else");
    Settings().projectDir = saved;
}

}  // namespace
