// durablesavetests.cpp — saves reach the disk before they replace the old file, and never write over it in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "database/allmoduledata.h"
#include "platform/durablefile.h"
#include "tests/support/filesteprecorder.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/memorytemplatetree.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace {

using Strings = std::vector<std::string>;

Strings DurableSteps(const std::string& name)
{
    return {"open " + name + ".tmp", "write " + name + ".tmp", "fsync " + name + ".tmp", "close " + name + ".tmp",
            "rename " + name + ".tmp " + name, "fsync folder"};
}

struct Save {
    const char* name;
    std::function<bool(const std::string& path)> run;
};

// Every save of the program: written, synced, renamed, and the rename synced with its folder.
TEST(DurableSave, EverySaveSyncsTheFileThenRenamesThenSyncsTheFolder)
{
    UseFixtureLanguageTexts();
    RecordingUi ui;
    const std::filesystem::path folder = MakeTestFolder("durable");
    MemoryTemplateTree tree;
    tree.AddItem("A", tree.Root());
    AllModuleData model;
    ASSERT_TRUE(model.CreateSegment(7, 0));
    ASSERT_TRUE(model.CreateModule(7, 10));
    const Save saves[] = {
        {"KIV-VEK+.ini",
         [](const std::string& path) {
             SettingsIniFile settings;
             settings.SetPath(path);
             return settings.Write();
         }},
        {"Templates.ini",
         [&tree](const std::string& path) {
             TemplatesIniFile list;
             list.SetPath(path);
             list.SetTree(&tree);
             return list.Write();
         }},
        {"Haus.kve", [&model](const std::string& path) { return model.SaveProjectFile(path, "u"); }},
        {"Modul.kvt", [&model](const std::string& path) { return model.SaveTemplateFile(path, "u", 7, 10); }},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.name);
        const std::string path = (folder / save.name).string();
        WriteFileText(path, "old");
        FileStepRecorder recorder;
        ASSERT_TRUE(save.run(path));
        EXPECT_EQ(recorder.steps, DurableSteps(save.name));
        EXPECT_NE(ReadFileText(path), "old");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A folder that refuses new files refuses the save and keeps the old file: writing into the target
// in place would leave it cut by a failure or a kill.
TEST(DurableSave, AFolderThatRefusesNewFilesRefusesTheSaveAndKeepsTheOldFile)
{
    const std::filesystem::path folder = MakeTestFolder("durable");
    const std::string path = (folder / "w.ini").string();
    WriteFileText(path, "an older and longer text");
    FileStepRecorder recorder;
    recorder.failing = "open";
    recorder.failingName = "w.ini.tmp";
    errno = 0;
    EXPECT_FALSE(WriteFileDurably(path, "new"));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(recorder.steps, (Strings{"open w.ini.tmp", "remove w.ini.tmp"}));
    EXPECT_EQ(ReadFileText(path), "an older and longer text");
}

// The project save in such a folder tells the user why, and where to go: elsewhere.
TEST(DurableSave, AProjectSaveInAFolderThatRefusesNewFilesSaysSaveElsewhere)
{
    UseFixtureLanguageTexts();
    RecordingUi ui;
    const std::filesystem::path folder = MakeTestFolder("durable");
    const std::string path = (folder / "Haus.kve").string();
    WriteFileText(path, "old");
    AllModuleData model;
    FileStepRecorder recorder;
    recorder.failing = "open";
    recorder.failingName = "Haus.kve.tmp";
    recorder.failWith = EACCES;
    EXPECT_FALSE(model.SaveProjectFile(path, "u"));
    EXPECT_EQ(ReadFileText(path), "old");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("T2387"), std::string::npos) << ui.shown[0].text;
}

// Any failed step before the rename leaves the old file as it was and no temporary file.
TEST(DurableSave, AFailedStepKeepsTheOldFile)
{
    const std::filesystem::path folder = MakeTestFolder("durable");
    const std::string path = (folder / "w.ini").string();
    for (const char* step : {"write", "fsync", "close", "rename"}) {
        SCOPED_TRACE(step);
        WriteFileText(path, "old");
        FileStepRecorder recorder;
        recorder.failing = step;
        errno = 0;
        EXPECT_FALSE(WriteFileDurably(path, "new"));
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(ReadFileText(path), "old");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    // The folder's sync fails after the rename: the bytes are there, but the save is not reported
    // as one that survives a power cut.
    FileStepRecorder recorder;
    recorder.failing = "fsync";
    recorder.failingName = "folder";
    EXPECT_FALSE(WriteFileDurably(path, "new"));
    EXPECT_EQ(ReadFileText(path), "new");
}

}  // namespace
