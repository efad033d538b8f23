// A double click on a monitor line opens the views of the sending module where its command is configured.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <algorithm>
#include <cstdint>
#include <set>

#include "database/access/parameteraccess.h"
#include "common/viewkinds.h"
#include "database/allmoduledata.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/busmonitorfixture.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/modalrobot.h"

namespace {

constexpr int kSenderSegment = 5;
constexpr int kSender = 10;
// Module 10 sends 01 01 00 to module 11 of its own segment.
constexpr const char* kSentCommand = "0A 04 00 00 0B 01 01 00";

class SenderViewTest : public BusMonitorTest {
protected:
    void SetUp() override
    {
        BusMonitorTest::SetUp();
        RegisterFakeViews();
        AddKnownModule(LiveModel(), kSenderSegment, kSender, 1, 0x160119);
        AddKnownModule(LiveModel(), kSenderSegment, 11, 1, 0x160119);
    }

    static void ConfigureKey(int table, int key)
    {
        KeyCommandList list;
        list[0].valid = 1;
        list[0].targetSegment = 0;
        list[0].target = 11;
        list[0].commands[1] = {0x01, 0x01, 0x00};
        SetKeyCommands(LiveModel(), kSenderSegment, kSender, table, key, list);
    }

    // The pool keys of the sender's open views: kind << 8 | sub-index.
    static std::set<int> OpenViews()
    {
        std::set<int> views;
        for (const PoolEntry& entry : ViewPool())
            if ((entry.key & 0xFFFF) == (kSenderSegment | kSender << 8))
                views.insert(static_cast<int>((entry.key >> 16 & 0xFF) << 8 | entry.key >> 24));
        return views;
    }

    // Two clicks on the first line, the second one a double click.
    void DoubleClickFirstLine()
    {
        // The display's late events may still lay the window out: the line's place is taken after
        // them, once the window is on the screen (the first window of a process takes longest).
        window->wait_for_expose();
        Pump();
        const int x = FirstLineX();
        const int y = FirstLineY();
        Fl::event_clicks(0);
        Mouse(window.get(), FL_PUSH, x, y);
        Mouse(window.get(), FL_RELEASE, x, y);
        Fl::event_clicks(1);
        Mouse(window.get(), FL_PUSH, x, y);
        Fl::event_clicks(1);
        Mouse(window.get(), FL_RELEASE, x, y);
        Fl::event_clicks(0);
    }
};

}  // namespace

TEST_F(SenderViewTest, AKeyConfiguredForTheCommandOpensItsKeyView)
{
    ConfigureKey(1, 2);
    Feed({kSentCommand});
    DoubleClickFirstLine();
    EXPECT_EQ(OpenViews(), (std::set<int>{kKeyViewKind << 8 | 0x12}));
}

TEST_F(SenderViewTest, TwoTablesOpenTwoViewsAndSaySoWhileAnOpenViewIsPassedOver)
{
    ConfigureKey(1, 2);
    ConfigureKey(3, 0);
    Feed({kSentCommand});
    {
        ModalRobot robot({[](Fl_Window& box) {
            EXPECT_NE(FindByLabel(box, "T2430 2"), nullptr);
            box.hide();
        }});
        DoubleClickFirstLine();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(OpenViews(), (std::set<int>{kKeyViewKind << 8 | 0x12, kKeyViewKind << 8 | 0x30}));

    // Both are open now: nothing new opens, so the overview does.
    DoubleClickFirstLine();
    EXPECT_TRUE(OpenViews().contains(kOverviewViewKind << 8));
}

TEST_F(SenderViewTest, GroupFourReportsNameTheirViewAndUnknownOnesOpenTheOverview)
{
    struct Case {
        const char* hex;
        int view;   // kind << 8 | sub-index
    };
    const Case cases[] = {
        {"0A 06 00 00 04 36 00 00", kThresholdViewKind << 8 | 1},
        {"0A 06 00 00 04 68 55 00", kLampsViewKind << 8},
        {"0A 06 00 00 04 69 00 21", kKeyViewKind << 8 | 0x21},
        {"0A 06 00 00 04 68 B0 00", kOverviewViewKind << 8},
    };
    for (const Case& c : cases) {
        monitor->Clear();
        Feed({c.hex});
        DoubleClickFirstLine();
        EXPECT_TRUE(OpenViews().contains(c.view)) << c.hex;
    }
}
