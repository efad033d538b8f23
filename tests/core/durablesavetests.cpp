// durablesavetests.cpp — saves reach the disk before they replace the old file, and never write over it in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/ziparchive.h"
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

// The temporary name is made anew for each save: a link planted there never sends the save
// elsewhere, and a file a killed save left never stops the next one.
TEST(DurableSave, WhatStandsAtTheTemporaryNameNeitherRedirectsNorBlocksTheSave)
{
    namespace fs = std::filesystem;
    const fs::path folder = MakeTestFolder("durable");
    const std::string path = (folder / "w.ini").string();
    const fs::path elsewhere = MakeTestFolder("elsewhere") / "other.txt";
    struct Plant {
        const char* what;
        std::function<void()> plant;
        const char* elsewhereAfter;   // null: no file there
    };
    const Plant plants[] = {
        {"a link to another file", [&] { WriteFileText(elsewhere, "other"); fs::create_symlink(elsewhere, path + ".tmp"); }, "other"},
        {"a link to no file yet", [&] { fs::remove(elsewhere); fs::create_symlink(elsewhere, path + ".tmp"); }, nullptr},
        {"a file a killed save left", [&] { WriteFileText(path + ".tmp", "cut"); }, nullptr},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        WriteFileText(path, "old");
        fs::remove(elsewhere);
        plant.plant();
        EXPECT_TRUE(WriteFileDurably(path, "new"));
        EXPECT_EQ(ReadFileText(path), "new");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
        EXPECT_EQ(fs::exists(elsewhere), plant.elsewhereAfter != nullptr);
        if (plant.elsewhereAfter)
            EXPECT_EQ(ReadFileText(elsewhere), plant.elsewhereAfter);
    }
}

// A save keeps the permissions of the file it replaces: a protection the user set stays.
TEST(DurableSave, TheSavedFileKeepsTheOldFilesPermissions)
{
    namespace fs = std::filesystem;
    const std::string path = (MakeTestFolder("durable") / "Haus.kve").string();
    for (const fs::perms mode : {fs::perms(0444), fs::perms(0600), fs::perms(0640)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        WriteFileText(path, "old");
        fs::permissions(path, mode);
        EXPECT_TRUE(WriteFileDurably(path, "new"));
        EXPECT_EQ(ReadFileText(path), "new");
        EXPECT_EQ(fs::status(path).permissions(), mode);
    }
}

// A failed archive save keeps the older archive byte for byte, and leaves nothing else behind.
TEST(DurableSave, AFailedArchiveSaveKeepsTheOlderArchive)
{
    namespace fs = std::filesystem;
    const fs::path folder = MakeTestFolder("durable");
    const std::string path = (folder / "Bericht.zip").string();
    const std::string source = (folder / "Formular.txt").string();
    WriteFileText(source, "older report");
    ASSERT_TRUE(WriteZipArchive(path, {{source, "Formular.txt"}}));
    const std::string older = ReadFileText(path);
    WriteFileText(source, "newer report");
    for (const char* step : {"open", "write", "fsync", "close", "rename"}) {
        SCOPED_TRACE(step);
        FileStepRecorder recorder;
        recorder.failing = step;
        EXPECT_FALSE(WriteZipArchive(path, {{source, "Formular.txt"}}));
        EXPECT_EQ(ReadFileText(path), older);
        Strings names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        EXPECT_EQ(names, (Strings{"Bericht.zip", "Formular.txt"}));
    }
    EXPECT_TRUE(WriteZipArchive(path, {{source, "Formular.txt"}}));
    EXPECT_NE(ReadFileText(path), older);
}

}  // namespace
