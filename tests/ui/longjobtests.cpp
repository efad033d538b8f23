// longjobtests.cpp — the jobs that grow with the project run on a worker beside the tick: the XML
// export, the project search and the project load at start, each held in its work while the test
// watches the tick, then cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivinput.h"
#include "kivelements/uicallqueue.h"
#include "platform/filesystemsteps.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/heldjobs.h"
#include "ui/dialogs/kivsearch.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/longjob.h"
#include "ui/services/messages.h"
#include "ui/programstart.h"
#include "ui/projectmenucommands.h"
#include "ui/projecttree/projecttree.h"

namespace {

namespace fs = std::filesystem;

class LongJobs : public HeldJobs {};

TEST_F(LongJobs, TheXmlExportLeavesTheTickRunningAndACancelKeepsTheOldFile)
{
    Start();
    AddProject();
    const fs::path file = fs::temp_directory_path() / ("longjob" + std::to_string(::getpid()) + ".xml");
    fs::remove(file);
    RecordingUi ui;
    ui.chosenFiles = {file.string()};
    writes = std::make_unique<HeldJobWrites>(gate);
    ExportXmlCommand();
    ASSERT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    ASSERT_TRUE(LongJobRunning());
    EXPECT_TRUE(LongJobWindow()->shown());
    EXPECT_TRUE(TickRuns()) << "the tick goes on while the export writes";
    EXPECT_TRUE(LongJobRunning());
    ClickCancel();
    gate.Open();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    EXPECT_FALSE(fs::exists(file)) << "a cancelled export writes no file";
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_TRUE(ui.shown.empty()) << "and reports no error";
    EXPECT_EQ(LongJobWindow(), nullptr);
}

TEST_F(LongJobs, TheProjectSearchLeavesTheTickRunningAndACancelStopsIt)
{
    Start();
    AddProject();
    RecordingUi ui;
    SetLongJobStartGate([this] { gate.Hold(); });
    window->searchPanel->show();
    SearchCriteriaWindow& form = *window->searchPanel->criteria;
    form.textEntry->value("light");
    form.searchButton->do_callback();
    ASSERT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    EXPECT_FALSE(form.shown());
    EXPECT_TRUE(LongJobWindow()->shown());
    EXPECT_TRUE(TickRuns()) << "the tick goes on while the search runs";
    ClickCancel();
    gate.Open();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    EXPECT_TRUE(ui.searchLines[0].empty()) << "the cancelled search stopped before its first module";

    // Uncancelled, the same search finds every module.
    SetLongJobStartGate(nullptr);
    window->searchPanel->show();
    form.searchButton->do_callback();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    EXPECT_EQ(ui.searchLines[0].size(), 200u);
}

// A worker's hits wait for the result page's next showing, at most a tenth of a second apart,
// and those still waiting when the job ends are listed with its end: all of them are there once
// the job has ended, in order, and the count line counts them all.
TEST_F(LongJobs, ASearchOnAWorkerListsEveryHitAndCountsThem)
{
    Start();
    AddProject();
    window->searchPanel->show();
    SearchCriteriaWindow& form = *window->searchPanel->criteria;
    form.textEntry->value("light");
    form.searchButton->do_callback();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    KIVSearchResult& page = *window->searchPanel->pages[0];
    ASSERT_EQ(page.hitCount, 200);
    ASSERT_EQ(page.list->size(), 200);
    EXPECT_NE(std::string(page.list->text(1)).find("\"Light 5\""), std::string::npos) << page.list->text(1);
    EXPECT_NE(std::string(page.list->text(200)).find("\"Light 204\""), std::string::npos) << page.list->text(200);
    EXPECT_EQ(page.countLine->value(), FormatLangText(Text::kHitsFor, 200, '"', page.description, '"'));
}

// A worker's slice that holds the model is no reason for the tick to stop: when nothing changed,
// the tick learns it without the model's mutex.
TEST_F(LongJobs, TheTickGoesOnWhileAJobHoldsTheModel)
{
    Start();
    AddProject();
    ASSERT_TRUE(PumpUntil([&] { return window->projectTree->FindSegmentItem(kJobSegment) != nullptr; }));
    std::atomic<bool> released = false;
    SetLongJobStartGate([this, &released] {
        const auto lock = LiveModel().Lock();
        gate.Hold();
        released = true;
    });
    window->searchPanel->show();
    SearchCriteriaWindow& form = *window->searchPanel->criteria;
    form.textEntry->value("light");
    form.searchButton->do_callback();
    ASSERT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    EXPECT_TRUE(TickRuns());
    EXPECT_FALSE(released) << "the tick waited for the job to let the model go";
    ClickCancel();
    gate.Open();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
}

TEST_F(LongJobs, AProjectGivenAtStartLoadsBesideTheShownWindowAndACancelLeavesNoProject)
{
    Start();
    AddProject();
    const fs::path path = MakeTestFolder("longjobload") / "large.kve";
    ASSERT_TRUE(LiveModel().SaveProjectFile(path.string(), "tester"));
    LiveModel().Clear();
    RecordingUi ui;
    SetLongJobStartGate([this] { gate.Hold(); });
    ASSERT_TRUE(OpenStartArgument(path.string()));
    ASSERT_TRUE(PumpUntil([&] { return gate.Reached(); }));
    EXPECT_TRUE(window->shown());
    EXPECT_TRUE(LongJobWindow()->shown());
    // What reaches the model meanwhile waits for the load's end before the tree shows it.
    LiveModel().CreateSegment(kJobSegment, 0);
    MarkModuleChanged(LiveModel(), kJobSegment, kFirstModuleId);
    EXPECT_TRUE(TickRuns()) << "the tick goes on while the project loads";
    EXPECT_EQ(window->projectTree->FindSegmentItem(kJobSegment), nullptr) << "the tree waits for the load";
    ClickCancel();
    gate.Open();
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    EXPECT_EQ(GetSegmentIds(LiveModel(), 0), 0) << "a cancelled load leaves no project";
    EXPECT_TRUE(CurrentProjectPath().empty());
    EXPECT_TRUE(ui.shown.empty()) << "and no error";

    // Let through, the same file loads whole, and the tree is built once it has.
    SetLongJobStartGate(nullptr);
    ASSERT_TRUE(OpenStartArgument(path.string()));
    ASSERT_TRUE(PumpUntil([] { return !LongJobRunning(); }));
    EXPECT_EQ(CurrentProjectPath(), path.string());
    EXPECT_EQ(GetModuleIdsLocked(LiveModel(), kJobSegment, 0, 0), 200);
    EXPECT_TRUE(PumpUntil([&] { return window->projectTree->FindSegmentItem(kJobSegment) != nullptr; }));
}

}  // namespace
