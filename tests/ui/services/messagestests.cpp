// messagestests.cpp — the messages panel: day lines, scrolling to the newest line and pausing, repeated messages counted, long lines readable whole, saving, error log pruning.
#include <gtest/gtest.h>

#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <filesystem>
#include <string>

#include "common/logging.h"
#include "common/settingsinifile.h"
#include "kivelements/colortheme.h"
#include "kivelements/modelqueries.h"
#include "platform/localtime.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/support/workingfolder.h"
#include "tests/ui/uievents.h"
#include "ui/services/messages.h"

namespace {

constexpr LocalTime kToday{2026, 3, 0, 20, 10, 30, 0, 0};

class MessagesPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        SetFixedLocalTime(kToday);
    }
    void TearDown() override
    {
        SetFixedLocalTime(std::nullopt);
        SetModelQueries({});
        // Zero leaves the log as it is, so a panel built by a later test prunes nothing.
        Settings().retentionTimeErrorLog = 0;
    }
    RecordingUi ui_;
};

// A 120-pixel list shows a handful of lines; the rest needs scrolling.
void AddMany(Messages& messages, int count)
{
    for (int i = 0; i < count; ++i)
        messages.AddMessage("10:00:" + std::to_string(i) + " line\n");
}

}  // namespace

TEST_F(MessagesPanel, ANewDayStartsWithASeparatorAndItsDateLineAndSavesPlainLines)
{
    ScopedWorkingFolder folder("messages");
    Fl_Window window(400, 300);
    Messages messages(0, 0, 400, 200);
    // Closes the group that the window's constructor opened; the panel built in between is its
    // child. Being declared after the window, the panel is destroyed first and takes itself out,
    // so the window does not delete a local object.
    window.end();
    messages.AddMessage("19.03.2026\n09:00:00 first @ home\n");
    messages.AddMessage("09:05:00 second\n");
    messages.AddMessage("20.03.2026\n08:00:00 next day\n");
    // Date and first message, the second message, then separator, date and message: 2 + 1 + 3. No
    // separator precedes the first day.
    EXPECT_EQ(messages.List()->size(), 6);

    const std::filesystem::path saved = folder.Folder() / "saved.txt";
    ASSERT_TRUE(messages.SaveMessages(saved.string()));
    // The file starts with the UTF-8 byte order mark and holds the separator as an empty line. The
    // browser's @. prefix must not reach it, while the @ inside the message must survive.
    EXPECT_EQ(ReadFileText(saved), "\xEF\xBB\xBF"
                                   "19.03.2026\n09:00:00 first @ home\n09:05:00 second\n\n"
                                   "20.03.2026\n08:00:00 next day\n");
}

TEST_F(MessagesPanel, ScrollsToTheNewestLineUnlessPaused)
{
    Fl_Window window(400, 300);
    Messages messages(0, 0, 400, 150);
    window.end();
    window.show();
    Pump();
    AddMany(messages, 40);
    Pump();
    EXPECT_TRUE(messages.List()->displayed(messages.List()->size())) << "offline too";

    messages.TogglePause();
    const int top = messages.List()->topline();
    AddMany(messages, 40);
    Pump();
    EXPECT_EQ(messages.List()->topline(), top) << "paused";
    messages.TogglePause();
    Pump();
    EXPECT_TRUE(messages.List()->displayed(messages.List()->size())) << "resuming scrolls at once";
}

// A message repeated every 2 s while the gateway is away stays one line with its count; another
// message, or a new day, starts the count anew.
TEST_F(MessagesPanel, ARepeatedMessageIsCountedOnItsLine)
{
    Fl_Window window(400, 300);
    Messages messages(0, 0, 400, 150);
    window.end();
    for (int i = 0; i < 14; ++i)
        messages.AddMessage("10:00:" + std::to_string(10 + 2 * i) + " Error: Connection refused\n");
    // The times run from 10:00:10 to 10:00:36, so the comparison has to leave the time out.
    ASSERT_EQ(messages.List()->size(), 1);
    EXPECT_STREQ(messages.List()->text(1), "@.10:00:36 Error: Connection refused (\u00D714)");
    messages.AddMessage("10:01:00 Error: Login refused\n");
    messages.AddMessage("10:01:02 Error: Connection refused\n");
    messages.AddMessage("21.03.2026\n10:01:04 Error: Connection refused\n");
    ASSERT_EQ(messages.List()->size(), 6);
    EXPECT_STREQ(messages.List()->text(3), "@.10:01:02 Error: Connection refused");
    EXPECT_STREQ(messages.List()->text(6), "@.10:01:04 Error: Connection refused");
    // Clearing also forgets the last message, else the next one would be counted as its repeat.
    messages.Clear();
    messages.AddMessage("10:02:00 Error: Connection refused\n");
    EXPECT_STREQ(messages.List()->text(1), "@.10:02:00 Error: Connection refused");
}

// A line wider than the panel can be read whole in the tooltip of the line under the pointer.
TEST_F(MessagesPanel, ALongLineShowsWholeUnderThePointer)
{
    Fl_Window window(400, 300);
    Messages messages(0, 0, 200, 150);
    window.end();
    window.show();
    Pump();
    const std::string longLine = "10:00:00 Error: The gateway refused the login of the user with the stored password";
    messages.AddMessage("10:00:00 short\n");
    messages.AddMessage(longLine + "\n");
    Pump();
    Fl_Browser& list = *messages.List();
    fl_font(list.textfont(), list.textsize());
    const int lineHeight = fl_height() + 2;
    Mouse(&window, FL_MOVE, list.x() + 20, list.y() + 2 + lineHeight / 2);
    EXPECT_EQ(list.tooltip(), nullptr) << "a line that fits needs no tooltip";
    Mouse(&window, FL_MOVE, list.x() + 20, list.y() + 2 + lineHeight + lineHeight / 2);
    ASSERT_NE(list.tooltip(), nullptr);
    EXPECT_EQ(list.tooltip(), longLine);
}

TEST_F(MessagesPanel, SavingWithoutAPathProposesTheDatedNameAndAnEmptyListWritesNothing)
{
    const std::filesystem::path folder = MakeTestFolder("messagesave") / "Messages";
    Fl_Window window(400, 300);
    Messages messages(0, 0, 400, 200);
    window.end();
    std::string offered;
    messages.saveFolder = [&] { return folder.string(); };
    messages.chooseFile = [&](const std::string& start, const std::string& pattern, const std::string& title,
                              std::string& chosen) {
        offered = start + "|" + pattern + "|" + title;
        chosen = start;
        return true;
    };
    EXPECT_FALSE(messages.SaveMessages(""));
    EXPECT_TRUE(offered.empty()) << "an empty list asks nothing";

    messages.AddMessage("10:00:00 one\n");
    ASSERT_TRUE(messages.SaveMessages(""));
    const std::filesystem::path expected = folder / "Messages_2026_03_20_10h30m.txt";
    EXPECT_EQ(offered, expected.string() + "|*.txt|T28");
    EXPECT_EQ(ReadFileText(expected), "\xEF\xBB\xBF"
                                      "10:00:00 one\n");

    // A given path skips the chooser; its parent folder does not exist, so writing fails. The
    // single recorded box also shows that the successful save reported nothing.
    EXPECT_FALSE(messages.SaveMessages((folder / "missing" / "x.txt").string()));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_NE(ui_.shown[0].text.find("T189"), std::string::npos);
    EXPECT_EQ(messages.List()->size(), 1);
}

TEST_F(MessagesPanel, BuildingThePanelPrunesTheErrorLogByRetention)
{
    const std::string log = "\xEF\xBB\xBF"
                            "03.02.2026 08:00:00 E old entry\n"   // 45 days before 20.03.2026
                            "10.03.2026 08:00:00 E recent entry\n";
    // With 30 days the entry aged 45 goes and the one aged 10 stays; 0 turns pruning off. The log
    // is written anew in each pass because the first one shortens it.
    for (const int retention : {30, 0}) {
        SCOPED_TRACE(retention);
        const std::filesystem::path errorLog = ProgramDataFile("LogError.txt");
        WriteFileText(errorLog, log);
        Settings().retentionTimeErrorLog = retention;
        Fl_Window window(400, 300);
        Messages messages(0, 0, 400, 200);
        window.end();
        EXPECT_EQ(ReadFileText(errorLog),
                  retention == 0 ? log : "\xEF\xBB\xBF"
                                         "10.03.2026 08:00:00 E recent entry\n");
        EXPECT_EQ(messages.List()->size(), 0);
    }
}
