// projectfilejobtests.cpp — open, save, save as and both exports from the main menu run their file
// work beside the tick; each is held in its work while the test watches the tick, then cancelled,
// and a cancel leaves the old file and the old project as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "database/allmoduledata.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "database/projectfiles/kivprojects.h"
#include "tests/support/filetext.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/heldjobs.h"
#include "ui/projecttree/projecttree.h"
#include "ui/uitexts.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNamedModule = kFirstModuleId + 7;

class ProjectFileJobs : public HeldJobs {
protected:
    void TearDown() override
    {
        SetProjectPath({});
        LiveModel().ClearFlags(ModelFlag::kUnsaved);
        HeldJobs::TearDown();
    }
    // Picks the menu entry with its job held at the gate, checks that the tick goes on, then
    // cancels the job and waits for its end.
    void HoldAndCancel(int menuText)
    {
        gate.Close();
        PickMenu(menuText);
        ASSERT_TRUE(PumpUntil([&] { return gate.Reached(); })) << menuText;
        ASSERT_TRUE(LongJobRunning());
        EXPECT_TRUE(TickRuns()) << "the tick goes on while the job of " << menuText << " runs";
        ClickCancel();
        gate.Open();
        ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    }
    // The same entry let through.
    void RunThrough(int menuText)
    {
        writes.reset();
        SetLongJobStartGate(nullptr);
        PickMenu(menuText);
        ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    }
    void HoldWrites() { writes = std::make_unique<HeldJobWrites>(gate); }
    void HoldStarts() { SetLongJobStartGate([this] { gate.Hold(); }); }
    static void Rename(AllModuleData& model, const std::string& name)
    {
        auto lock = model.Lock();
        model.GetModuleUnlocked(kJobSegment, kNamedModule)->SetName(name);
        model.SetFlags(ModelFlag::kUnsaved);
    }
    static std::string NameIn(AllModuleData& model)
    {
        auto lock = model.Lock();
        std::string name;
        if (const ModuleData* module = model.GetModuleUnlocked(kJobSegment, kNamedModule))
            module->GetName(name);
        return name;
    }
    static void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path folder = MakeTestFolder("projectfilejobs");
};

TEST_F(ProjectFileJobs, SaveAndSaveAsRunBesideTheTickAndACancelKeepsTheOldFileAndProject)
{
    Start();
    AddProject();
    const fs::path project = folder / "plant.kve";
    ASSERT_TRUE(LiveModel().SaveProjectFile(project.string(), "tester"));
    SetProjectPath(project.string());
    const std::string oldBytes = ReadFileText(project.string());
    Rename(LiveModel(), "Changed");
    RecordingUi ui;

    HoldWrites();
    HoldAndCancel(Text::kFileSaveProject);
    EXPECT_EQ(ReadFileText(project.string()), oldBytes) << "a cancelled save keeps the old file";
    EXPECT_FALSE(fs::exists(project.string() + ".tmp"));
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u) << "and the project stays unsaved";
    EXPECT_EQ(NameIn(LiveModel()), "Changed");
    EXPECT_TRUE(ui.shown.empty()) << "and reports no error";

    RunThrough(Text::kFileSaveProject);
    EXPECT_NE(ReadFileText(project.string()), oldBytes);
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_FALSE(ui.projectChanged);
    EXPECT_EQ(NameIn(SavedModel()), "Changed") << "the saved copy follows the save";
    EXPECT_EQ(GetModuleIdsLocked(SavedModel(), kJobSegment, 0, 0), 200);

    // Save as over an existing file: the overwrite question is answered yes each time.
    const fs::path other = folder / "other.kve";
    WriteText(other, "earlier");
    Rename(LiveModel(), "Again");
    ui.chosenFiles = {other.string(), other.string()};
    ui.answers = {0, 0};
    HoldWrites();
    HoldAndCancel(Text::kFileSaveProjectAs);
    EXPECT_EQ(ReadFileText(other.string()), "earlier");
    EXPECT_EQ(CurrentProjectPath(), project.string()) << "a cancelled save as keeps the project's name";
    EXPECT_EQ(NameIn(SavedModel()), "Changed");
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);

    RunThrough(Text::kFileSaveProjectAs);
    EXPECT_NE(ReadFileText(other.string()), "earlier");
    EXPECT_EQ(CurrentProjectPath(), other.string());
    EXPECT_EQ(NameIn(SavedModel()), "Again");
}

// The open project is closed at the user's word before the chosen file loads, so a cancelled
// open leaves no project; let through, the file fills the live model and the saved copy.
TEST_F(ProjectFileJobs, OpenRunsBesideTheTickAndFillsTheSavedCopy)
{
    Start();
    AddProject();
    Rename(LiveModel(), "Stored");
    const fs::path project = folder / "plant.kve";
    ASSERT_TRUE(LiveModel().SaveProjectFile(project.string(), "tester"));
    LiveModel().Clear();
    RecordingUi ui;
    ui.chosenFiles = {project.string(), project.string()};

    HoldStarts();
    HoldAndCancel(Text::kFileOpenProject);
    EXPECT_EQ(GetSegmentIds(LiveModel(), 0), 0);
    EXPECT_TRUE(CurrentProjectPath().empty());
    EXPECT_TRUE(ui.shown.empty());

    RunThrough(Text::kFileOpenProject);
    EXPECT_EQ(CurrentProjectPath(), project.string());
    EXPECT_EQ(GetModuleIdsLocked(LiveModel(), kJobSegment, 0, 0), 200);
    EXPECT_EQ(GetModuleIdsLocked(SavedModel(), kJobSegment, 0, 0), 200);
    EXPECT_EQ(NameIn(SavedModel()), "Stored");
    EXPECT_TRUE(PumpUntil([&] { return window->projectTree->FindSegmentItem(kJobSegment) != nullptr; }));
}

TEST_F(ProjectFileJobs, BothExportsRunBesideTheTickAndACancelKeepsTheOldFiles)
{
    Start();
    AddProject();
    RecordingUi ui;
    const fs::path csv = folder / "list.csv";
    WriteText(csv, "earlier");
    ui.chosenFiles = {csv.string(), csv.string()};
    ui.answers = {0, 0};
    HoldStarts();
    HoldAndCancel(Text::kFileExportCSV);
    EXPECT_EQ(ReadFileText(csv.string()), "earlier");
    EXPECT_TRUE(ui.shown.empty());
    RunThrough(Text::kFileExportCSV);
    EXPECT_NE(ReadFileText(csv.string()).find("Light 5"), std::string::npos);

    // The tables are named after the chosen base and the modules' type.
    const fs::path base = folder / "tables";
    ui.chosenFiles = {base.string() + ".dbf"};
    RunThrough(Text::kFileExportDBase);
    ASSERT_EQ(ui.shown.size(), 1u);
    const fs::path table = folder / "tables_ZTT.dbf";
    EXPECT_EQ(ui.shown[0].details, table.string() + "\n");
    ASSERT_TRUE(fs::exists(table));
    WriteText(table, "earlier");
    ui.chosenFiles = {base.string() + ".dbf"};
    HoldStarts();
    HoldAndCancel(Text::kFileExportDBase);
    EXPECT_EQ(ReadFileText(table.string()), "earlier");
    EXPECT_EQ(ui.shown.size(), 1u) << "a cancelled export reports nothing";
}

}  // namespace
