// errormessagetests.cpp — wording of error messages, their log files, the messages-tab stamp and posting.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iterator>
#include <vector>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "platform/localtime.h"
#include "common/mailboxes.h"
#include "common/uithread.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

// Tuesday, 5 March 2024, 07:08:09. The weekday stands between month and day, so {3, 2, 5} is month
// 3, weekday 2, day 5, and the log lines begin with 05.03.2024.
const LocalTime kFixedTime{2024, 3, 2, 5, 7, 8, 9, 0};

// The clock, the log files, the mailbox and the user-interface mark outlive a single test. SetUp
// and TearDown therefore reset them on both sides, so that the tests can run in any order.
class ErrorMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        SetFixedLocalTime(kFixedTime);
        // Log lines are appended and the tests compare whole files, byte-order mark included, so
        // lines left by an earlier test would break the comparison.
        for (const char* name : {"LogWarning.txt", "LogError.txt"})
            std::filesystem::remove(ProgramDataFile(name));
        // Messages still waiting from elsewhere are thrown away; they would upset the exact counts
        // of 20 and 21 below.
        DrainErrorMessages([](const std::string&) {});
    }
    void TearDown() override
    {
        DrainErrorMessages([](const std::string&) {});
        UnmarkUserInterfaceThread();
        SetFixedLocalTime(std::nullopt);
    }
    // As a member it is set up before SetUp runs and released after TearDown, so it covers the
    // whole test.
    ScopedWorkingFolder folder_{"errors"};
};

// Empties the mailbox and returns the texts in the order they were delivered. While another thread
// is still posting, one call may return only part of them, so a caller needs a second call once
// that thread has finished.
std::vector<std::string> DrainTexts()
{
    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    return texts;
}

}  // namespace

TEST_F(ErrorMessages, WarningsAndErrorsAreAppendedToTheirLogFiles)
{
    // Constructing the temporary is enough to write the line; no further call is needed. The value
    // 10061 ends up in the brackets, while the session message after it has neither heading nor
    // code part.
    ErrorMessage(kWarning, kConnectionCategory, 1011, {}, 10061);
    ErrorMessage(kWarning, kSessionCategory, 211, {}, 0);
    EXPECT_EQ(ReadFileText(ProgramDataFile("LogWarning.txt")),
              "\xEF\xBB\xBF"
              "05.03.2024 07:08:09 T79: T85. T139 (Code: 10061)\n"
              "05.03.2024 07:08:09 T79: T108\n");

    // Both severities share LogError.txt and differ only in the first word, T244 or T80. The mark
    // is written once, at the start of the file, and here a value of 0 is still printed as a code.
    ErrorMessage(kError, kInternalCategory, 21, {}, 0);
    ErrorMessage(kSevere, kInternalCategory, 22, {}, 0);
    const std::string errors = "\xEF\xBB\xBF"
                               "05.03.2024 07:08:09 T244: T368. T93 (Code: 0)\n"
                               "05.03.2024 07:08:09 T80: T368. T94 (Code: 0)\n";
    EXPECT_EQ(ReadFileText(ProgramDataFile("LogError.txt")), errors);

    // The same category and code as the logged error above, so only the severity can be the reason
    // that no line is written.
    ErrorMessage(kInformation, kInternalCategory, 21, {}, 0);
    ErrorMessage(7, kInternalCategory, 21, {}, 0);
    EXPECT_FALSE(std::filesystem::exists(ProgramDataFile("LogInformation.txt")));
    EXPECT_EQ(ReadFileText(ProgramDataFile("LogError.txt")), errors) << "information and unknown severities write no line";
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "the logs lie beside the settings, not in the working folder";
}

TEST_F(ErrorMessages, HeadingAndDetailByCategoryAndCode)
{
    // The code selects the detail text, while the value is what is printed after "Code:". The
    // extra text is joined on differently from code to code: in angle brackets, after a colon,
    // after a plain space or on a new line.
    struct Case {
        int category, code;
        const char* extra;
        int value;
        const char* heading;
        const char* detail;
    };
    // Acknowledgement codes are 270 plus the value, so 270 + 16 selects T917 and prints 16. T98 is
    // the detail for codes without a text of their own, such as 26, 233 or 270 + 19. Internal code
    // 24 prints its value twice, as line and as code, but drops the line part when the extra text
    // is empty. Category 5 yields an empty detail, which leaves the space in front of the bracket.
    const Case cases[] = {
        {kInternalCategory, 24, "x", 97, "T368", "T96 <x> Line: 97 (Code: 97)"},
        {kInternalCategory, 24, "", 97, "T368", "T96 (Code: 97)"},
        {kInternalCategory, 25, "Text file <a.txt> missing!", 0, "T368", "T97 Text file <a.txt> missing! (Code: 0)"},
        {kInternalCategory, 26, "", 0, "T368", "T98 (Code: 0)"},
        {12, 39, "", 1, "T81", "T107 (Code: 1)"},
        {kSessionCategory, 214, "", 3, "", "T111"},
        {kSessionCategory, 215, "S5 M7", 0, "", "T112 S5 M7"},
        {kSessionCategory, 218, "", 0, "", "T116"},
        {kSessionCategory, 219, "S12", 0, "", "T2400 S12"},
        {kSessionCategory, 224, "", 0, "", "T2728"},
        {kSessionCategory, 231, "!", 0, "", "T128 !"},
        {kSessionCategory, 232, "M22: 1, 57-60", 0, "", "T2725 M22: 1, 57-60"},
        {kSessionCategory, 233, "", 0, "", "T98"},
        {kAckCategory, 270 + 16, "S5 M7", 16, "T83", "T917: S5 M7 (Code: 16)"},
        {kAckCategory, 270 + 12, "S5 M7", 12, "T83", "T2780: S5 M7 (Code: 12)"},
        {kAckCategory, 270 + 13, "", 13, "T83", "T2780 (Code: 13)"},
        {kAckCategory, 270 + 240, "S5 G2", 240, "T83", "T927: S5 G2 (Code: 240)"},
        {kAckCategory, 270 + 19, "", 19, "T83", "T98 (Code: 19)"},
        {kDeviceCategory, 241, "dev", 0, "T84", "T130 dev (Code: 0)"},
        {kConnectionCategory, 1040, "", 0, "T85", "T168 (Code: 0)"},
        {kConnectionCategory, 1043, "", 0, "T85", "T2727 (Code: 0)"},
        {kConnectionCategory, 1042, "", 0, "T85", "T2729 (Code: 0)"},
        {kConnectionCategory, 1046, "", 0, "T85", "T98 (Code: 0)"},
        {kConnectionCategory, 1173, "", 0, "T85", "T173 (Code: 0)"},
        {kAdapterCategory, 1027, "", 0, "T86", "T155 (Code: 0)"},
        {kAdapterCategory, 1042, "", 0, "T86", "T2729 (Code: 0)"},
        {kAdapterCategory, 1071, "", 0, "T86", "T195 (Code: 0)"},
        {kAdapterCategory, 1072, "", 0, "T86", "T194 (Code: 0)"},
        {kAdapterCategory, 1142, "", 0, "T86", "T98 (Code: 0)"},
        {kAdapterCategory, 1146, "", 0, "T86", "T193 (Code: 0)"},
        {1003, 1136, "p", 0, "T87", "T183\n<p> (Code: 0)"},
        {1003, 1143, "", 0, "T87", "T189 (Code: 0)"},
        {1004, 1215, "", 0, "T88", "T205 (Code: 0)"},
        {kLoginCategory, 2020, "", 0, "T89", "T215 (Code: 0)"},
        {kSecurityCategory, 3026, "", 0, "T90", "T231 (Code: 0)"},
        {kSecurityCategory, 3027, "", 0, "T90", "T234 (Code: 0)"},
        {kSecurityCategory, 3061, "", 0, "T90", "T232 (Code: 0)"},
        {5, 7, "", 0, "T91", " (Code: 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.code);
        // Information severity writes no log line, so going through the table leaves the log files
        // alone.
        const ErrorMessage message(kInformation, c.category, c.code, c.extra, c.value);
        EXPECT_EQ(message.Heading(), c.heading);
        EXPECT_EQ(message.Detail(), c.detail);
    }
}

TEST_F(ErrorMessages, MessagesTabShowsTheDateOnlyWhenItChanges)
{
    // The date last shown is remembered across messages. A year that differs from kFixedTime makes
    // the first message a change of date, whichever test ran before.
    const LocalTime firstDay{2031, 1, 4, 2, 7, 8, 9, 0};
    const LocalTime nextDay{2031, 1, 5, 3, 10, 0, 1, 0};
    SetFixedLocalTime(firstDay);
    const ErrorMessage first(kInformation, 5, 7, {}, 0);
    const ErrorMessage second(kWarning, kSessionCategory, 211, {}, 0);
    SetFixedLocalTime(nextDay);
    const ErrorMessage third(kInformation, kSessionCategory, 211, {}, 0);

    // The two spaces are expected: the heading T91 is followed by ". ", and the empty detail then
    // adds " (Code: 0)".
    EXPECT_EQ(first.FormatText(false), "02.01.2031 \n07:08:09 T245: T91.  (Code: 0)\n");
    EXPECT_EQ(second.FormatText(false), "07:08:09 T79: T108\n");
    EXPECT_EQ(third.FormatText(false), "03.01.2031 \n10:00:01 T245: T108\n");
    // With true, date and time share one line; with false, the date gets a line of its own in
    // front.
    EXPECT_EQ(third.FormatText(true), "03.01.2031 10:00:01 T245: T108\n");
}

TEST_F(ErrorMessages, PostsThatMustNotWaitReturnAtOnceWithoutAConsumer)
{
    // Two situations in which a post must not wait for room: the poster is the thread that would
    // have to drain, or no thread is marked as the user interface yet.
    const struct {
        const char* name;
        bool markThisThread;
    } modes[] = {{"user-interface thread", true}, {"before the event loop", false}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        if (mode.markThisThread)
            MarkUserInterfaceThread();
        else
            UnmarkUserInterfaceThread();
        auto posts = std::async(std::launch::async, [marked = mode.markThisThread] {
            if (marked)
                MarkUserInterfaceThread();  // the posting thread is the one that drains
            // The mailbox holds 20, as the next test shows, so the last of these 21 posts finds it
            // full.
            for (int i = 0; i < 21; ++i)
                PostErrorMessageWithText(kInformation, kInternalCategory, 25, std::to_string(i), 0);
        });
        // A post that waited would never be released, since nothing drains until this check has
        // passed; the time limit turns that into a failure.
        ASSERT_EQ(posts.wait_for(5s), std::future_status::ready);
        const std::vector<std::string> texts = DrainTexts();
        // The message beyond the capacity must be kept too, and the order preserved: the counter,
        // passed as extra text, runs from 0 in the first to 20 in the last.
        ASSERT_EQ(texts.size(), 21u);
        EXPECT_NE(texts.front().find("T97 0 (Code: 0)"), std::string::npos) << texts.front();
        EXPECT_NE(texts.back().find("T97 20 (Code: 0)"), std::string::npos) << texts.back();
    }
}

TEST_F(ErrorMessages, AWorkerWaitsWhileTheMailboxIsFull)
{
    // This thread is marked and the worker is not, so the worker is the one that has to wait for
    // this thread to drain.
    MarkUserInterfaceThread();
    auto worker = std::async(std::launch::async, [] {
        for (int i = 0; i < 21; ++i)
            PostErrorMessage(kInformation, kInternalCategory, 21, i);
    });
    // A timeout is the expected result here: the worker is still held in its 21st post, with 20
    // messages in the mailbox. Waiting does not count as an overflow.
    EXPECT_EQ(worker.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(ErrorMailbox.Count(), 20);
    EXPECT_EQ(ErrorMailbox.OverflowCount(), 0u);

    // Draining makes room and releases the worker. Its last message may arrive during this drain
    // or after it, so a second drain follows once the worker has finished.
    std::vector<std::string> texts = DrainTexts();
    ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
    for (const std::string& text : DrainTexts())
        texts.push_back(text);
    ASSERT_EQ(texts.size(), 21u);
    // The loop counter is passed as the value, so code 20 marks the 21st and last post.
    EXPECT_NE(texts.back().find("T93 (Code: 20)"), std::string::npos) << texts.back();
}
