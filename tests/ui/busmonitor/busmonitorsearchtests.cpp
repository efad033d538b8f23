// busmonitorsearchtests.cpp — the bus monitor's search window in the assembled window: delayed search, whole words, stepping, closing.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include <functional>
#include <string>
#include <vector>

#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "tests/support/shownlinetexts.h"
#include "tests/support/recordingui.h"
#include "tests/ui/busmonitorfixture.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorsearch.h"

namespace {

class BusMonitorSearchTest : public BusMonitorTest {
protected:
    void SetUp() override
    {
        BusMonitorTest::SetUp();
        search = monitor->SearchWindow();
        // Hex column on, so the lines carry the telegram bytes to search for.
        SetOption(kHexOption, true);
        Feed({"0A 04 00 00 0B 01 01 00", "0A 04 00 00 0B 01 0A 10", "0B 04 00 00 0A 01 01 00"});
        before = ShownLineTexts(monitor->Lines());
    }

    void Type(const char* text)
    {
        search->input->value(text);
        search->input->do_callback();
    }

    // Runs inside the window's own wait, which returns once the window is hidden.
    void WhileShown(std::function<void()> steps)
    {
        pending = std::move(steps);
        Fl::add_timeout(0.0, [](void* self) {
            auto* test = static_cast<BusMonitorSearchTest*>(self);
            test->pending();
            test->search->hide();
        }, this);
        Press(monitor->SearchButton());
    }

    std::vector<std::string> Texts() const { return ShownLineTexts(monitor->Lines()); }

    static constexpr std::size_t kHexOption = 9;
    BusMonitorSearch* search = nullptr;
    std::vector<std::string> before;
    std::function<void()> pending;
};

}  // namespace

TEST_F(BusMonitorSearchTest, TypingSearchesOnceAfterTheLastKeyForWholeWords)
{
    ASSERT_EQ(monitor->Lines().LineCount(), 3);
    Type("0");
    Type("0A");
    Type("0A ");
    EXPECT_TRUE(search->Hits().empty()) << "no search while typing";
    EXPECT_STREQ(search->result->label(), "");
    Type("0A");
    for (int i = 0; i < 100 && search->Hits().empty(); ++i)
        Fl::wait(0.05);
    // The first "0A" of every line stands alone: after a blank or the line's codes, before a blank.
    EXPECT_EQ(search->Hits(), (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(search->result->label(), "T24 3");
    EXPECT_EQ(search->CurrentHit(), 0);
    EXPECT_NE(Line(1).find("@B93@"), std::string::npos);
    EXPECT_TRUE(monitor->Paused());

    // A text with a blank inside: only the line whose bytes end "0A 10".
    Type("0A 10");
    search->wholeWords->do_callback();
    EXPECT_EQ(search->Hits(), (std::vector<int>{2}));
}

TEST_F(BusMonitorSearchTest, EnterStepsThroughTheHitsAndPastTheLastABoxSaysThereIsNone)
{
    RecordingUi ui;
    Type("0B");
    search->Search();
    ASSERT_EQ(search->Hits().size(), 3u);
    search->forwardButton->do_callback();
    EXPECT_EQ(search->CurrentHit(), 1);
    EXPECT_NE(Line(2).find("@B93@"), std::string::npos);
    EXPECT_NE(Line(1).find("@B94@"), std::string::npos);
    search->forwardButton->do_callback();
    search->forwardButton->do_callback();
    EXPECT_EQ(search->CurrentHit(), 2);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "T25");
    search->backButton->do_callback();
    EXPECT_EQ(search->CurrentHit(), 1);
    EXPECT_EQ(search->forwardButton->shortcut(), FL_Enter);
}

TEST_F(BusMonitorSearchTest, TheSearchButtonSearchesAtOnceAndClosingLeavesEveryLineAsBefore)
{
    Type("0a");
    search->matchCase->value(0);
    std::vector<int> hitsWhileShown;
    WhileShown([&] { hitsWhileShown = search->Hits(); });
    EXPECT_EQ(hitsWhileShown, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(search->Hits().empty());
    EXPECT_STREQ(search->result->label(), "");
    EXPECT_EQ(Texts(), before);
    EXPECT_STREQ(search->input->value(), "0a") << "the text stays for the next opening";
}
