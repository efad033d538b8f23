// diagnosticwindowtests.cpp — the diagnosis window against simulated modules: sweep and progress, the mode's columns and rows, sorting by the headings.
#include <gtest/gtest.h>

#include <algorithm>

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/fl_draw.H>

#include "common/mailboxes.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivprogressbar.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/uievents.h"
#include "ui/status/diagnostictable.h"
#include "ui/status/diagnosticwindow.h"

namespace {

// Tests the diagnosis window on the live model and a rig of simulated modules. Opening the window
// queues a request per listed module, the rig then runs until the modules have answered, and a
// refresh of the registered windows brings the model's state into the table and the progress bar.
// Tests that need the answers keep to that order. Mode, sorting and sizing are checked on the rows
// and column widths the table shows. This switch is the connection the window sees.
bool diagnosisOnline = true;
bool DiagnosisConnected() { return diagnosisOnline; }

class DiagnosticWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        SetModelQueries({DiagnosisConnected, nullptr});
        diagnosisOnline = true;
        // Three modules of type 11 and, as the coupler, 30 of type 12. Each one is entered twice:
        // in the rig so that it answers, and in the model so that the window can list it.
        const std::pair<int, std::uint8_t> modules[] = {{20, 11}, {21, 11}, {22, 11}, {30, 12}};
        for (const auto& [id, type] : modules) {
            SimulatedModule sim;
            sim.id = static_cast<std::uint8_t>(id);
            sim.hardwareType = type;
            sim.firmware = 0x1E0B18;
            rig.modules.Add(sim);
            ModuleData& m = AddKnownModule(LiveModel(), PipelineRig::kSegment, id, type, 0x1E0B18);
            // The names differ in case to test the sorting: by bytes ABD would come before abc,
            // ignoring case it comes last.
            m.SetName(id == 20 ? "abc" : id == 21 ? "ABD" : "Abc");
            SetModuleFlags(LiveModel(), PipelineRig::kSegment, id, ModuleFlag::kPresent);
        }
    }
    void TearDown() override
    {
        window.reset();
        SetModelQueries({});
    }
    void Open()
    {
        window = std::make_unique<Diagnostic>("diagnosis", 10, 10);
        window->show();
        // Without the registration RefreshIntervalWindows would pass the window over.
        ProgramUpdateThread().Register(window.get(), 180);
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (const DiagnosisRow& row : window->table->ShownRows())
            out.push_back(row[static_cast<std::size_t>(column)]);
        return out;
    }

    PipelineRig rig;
    std::unique_ptr<Diagnostic> window;
};

TEST_F(DiagnosticWindowTest, TheSweepShowsItsProgressUntilEveryModuleAnswered)
{
    Open();
    // Modules 20, 21 and 22; the coupler 30 is left for mode 1.
    EXPECT_EQ(SendRequestMailbox.Count(), 3) << "regular modules only in mode 0";
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_TRUE(window->progress->visible());
    // Nothing has answered yet, as the rig has not run.
    EXPECT_EQ(window->progress->percent, 0);
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_FALSE(window->progress->visible());
    EXPECT_EQ(window->table->rows(), 3);
    EXPECT_TRUE(window->refreshButton->visible());

    diagnosisOnline = false;
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_FALSE(window->refreshButton->visible());
    EXPECT_TRUE(window->shown()) << "the diagnosis stays open offline";
}

TEST_F(DiagnosticWindowTest, ModeOneAddsTheGroupsColumnAndListsOnlyCouplers)
{
    Open();
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_EQ(window->table->cols(), 15);
    window->modeChoice->value(1);
    // In FLTK value() alone does not call the callback, so the mode change is triggered by hand.
    window->modeChoice->do_callback();
    EXPECT_EQ(window->table->cols(), 16);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"30"}));
    // Drops the requests queued so far, so that the one counted below comes from the refresh
    // button, for module 30.
    while (SendRequestMailbox.Count() > 0) {
        SendRequestItem item;
        SendRequestMailbox.TryPop(item);
    }
    window->refreshButton->do_callback();
    ASSERT_EQ(SendRequestMailbox.Count(), 1);
}

TEST_F(DiagnosticWindowTest, HeadingsSortAndTheSortedOneAgainReverses)
{
    Open();
    RefreshIntervalWindows(ProgramUpdateThread());
    DiagnosticTable& table = *window->table;
    // The four clicks on column 3 give ascending, descending, ascending, descending. The last
    // direction carries over to column 2, hence 22, 21, 20.
    table.ClickHeading(3);
    EXPECT_EQ(Column(3).front(), "abc");
    EXPECT_EQ(Column(3).back(), "ABD");
    table.ClickHeading(3);
    EXPECT_TRUE(table.Descending());
    EXPECT_EQ(Column(3).front(), "ABD");
    table.ClickHeading(3);
    EXPECT_FALSE(table.Descending()) << "twice returns to the first direction";
    table.ClickHeading(3);
    table.ClickHeading(2);
    EXPECT_TRUE(table.Descending()) << "another heading keeps the direction";
    EXPECT_EQ(Column(2), (std::vector<std::string>{"22", "21", "20"}));
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_EQ(Column(2), (std::vector<std::string>{"22", "21", "20"})) << "new rows keep the sort";
}

TEST_F(DiagnosticWindowTest, ColumnsHoldTheirWidestTextsUntilTheUserSizesTheWindow)
{
    {
        // GetModuleUnlocked leaves the locking to its caller; the block releases the lock before
        // the window opens and reads the model.
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(PipelineRig::kSegment, 21)->SetName("Hall relay of the north entrance");
    }
    Open();
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    RefreshIntervalWindows(ProgramUpdateThread());
    DiagnosticTable& table = *window->table;
    ASSERT_EQ(table.ShownRows().size(), 3u);
    fl_font(16, 12);   // the table's font
    int sum = 0;
    for (int c = 0; c < table.cols(); ++c) {
        for (const DiagnosisRow& row : table.ShownRows())
            EXPECT_GT(table.col_width(c), fl_width(row[static_cast<std::size_t>(c)].c_str()))
                << "column " << c << " cuts \"" << row[static_cast<std::size_t>(c)] << '"';
        sum += table.col_width(c);
    }
    // On a 1280-pixel screen the window must reach the column sum or 1260, whichever is smaller.
    EXPECT_GE(window->w(), std::min(sum, Fl::w() - 20)) << "the window shows every column";

    // Stands for the user's resizing; the next refresh must not fit the window to its columns
    // again.
    window->size(500, window->h());
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_EQ(window->w(), 500) << "a window the user sized keeps its size";
}

TEST_F(DiagnosticWindowTest, ALongCommentOpensTheWindowNoWiderThanTheOthersNeed)
{
    Open();
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    RefreshIntervalWindows(ProgramUpdateThread());
    // The width without a long comment, the measure for the second window.
    const int usualWidth = window->w();
    window.reset();
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(PipelineRig::kSegment, 21)->SetComment(std::string(70, 'W') + " over the door");
    }
    Open();
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_LE(window->w(), usualWidth + 240) << "the comment column grows up to its limit only";
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh, window->x(), window->y());
    EXPECT_LE(window->x() + window->w(), sx + sw) << "the last column on the screen";
}

}  // namespace
