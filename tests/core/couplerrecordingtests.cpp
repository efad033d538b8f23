// The coupler's own recording read back: records become monitor records, blocks are asked for in
// turn, and the end of the read-out reaches the user interface.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "buscommunication/couplerrecording.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"

namespace {

// Feeds 14-byte records directly into the coupler recording and checks the results: monitor
// records, queued block requests, busy texts and the closing event. The recording state and both
// queues outlive a single test, so the fixture empties them before and after each one. A timed
// record is kept only once a base time is set, which is why tests call SetCouplerRecordingBase
// before the appends they expect to find. The state is shared behind a mutex that direct accesses
// take.
class CouplerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        DrainRequests();
        DrainAwakeEvents();
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        state.records.clear();
        state.recordsRead = 0;
        state.blocksLeft = 0;
        // -1 means that no base is known, while 0 is a usable base that two tests set.
        state.baseTime = -1;
        state.startTime = 0;
    }
    void TearDown() override
    {
        // The same reset runs again so that later tests in this process find no leftover records.
        // SetUp has released the mutex by the time the base is forgotten.
        SetUp();
        ForgetCouplerRecordingBase();
    }

    static std::vector<MonitorRecord> Records()
    {
        // The copy is made while the lock is held, so callers can inspect it afterwards without
        // locking.
        std::lock_guard lock(CouplerRecording().mutex);
        return CouplerRecording().records;
    }
    static int BlockRequests(const std::vector<SendRequestItem>& items)
    {
        int n = 0;
        // The whole item is compared, so other queued requests, such as the closing kEnd, do not
        // count.
        for (const SendRequestItem& item : items)
            n += item == SendRequestItem{SendRequestKind::BusRecording, 0, 0,
                                         CouplerRecordingRequest::kNextBlock, 8};
        return n;
    }

    RecordingUi ui;
};

std::array<std::uint8_t, 14> TimedRecord(std::uint8_t seconds, std::uint8_t hundredths)
{
    // Byte 1 holds the seconds and byte 4 the hundredths. The telegram starts at byte 2, so
    // hundredths also lie inside the telegram bytes.
    return {4, seconds, 0x1E, 0x04, hundredths, 0x00, 0x0A, 0x69, 0x01, 0x02, 0, 0, 0, 0};
}

}  // namespace

TEST_F(CouplerRecordingTest, TimedRecordsTakeTheirTimeFromTheBaseAndWaitForOne)
{
    {
        // The inner braces release the mutex before the append, which works on the same state.
        std::lock_guard lock(CouplerRecording().mutex);
        CouplerRecording().startTime = 1'700'000'000;
    }
    AppendCouplerRecord(TimedRecord(10, 37));   // no base yet: dropped
    EXPECT_TRUE(Records().empty());

    SetCouplerRecordingBase(600);
    AppendCouplerRecord(TimedRecord(10, 37));
    const std::vector<MonitorRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Start minus base plus the record's seconds: 1,700,000,000 - 600 + 10. Going through
    // localtime_r keeps the check independent of the machine's time zone.
    const std::time_t expected = 1'700'000'000 - 590;
    std::tm tm{};
    localtime_r(&expected, &tm);
    const LocalTime& time = records[0].time;
    EXPECT_EQ(time.year, tm.tm_year + 1900);
    EXPECT_EQ(time.hour, tm.tm_hour);
    EXPECT_EQ(time.minute, tm.tm_min);
    EXPECT_EQ(time.second, tm.tm_sec);
    EXPECT_EQ(time.millisecond, 370);
    // The recorded telegram from its first byte: 8 bytes, the rest zero.
    EXPECT_EQ(records[0].telegram.bytes[0], 0x1E);
    EXPECT_EQ(records[0].telegram.bytes[5], 0x69);
    EXPECT_EQ(records[0].telegram.bytes[7], 0x02);
    EXPECT_EQ(records[0].telegram.bytes[8], 0);
    // Two records were appended, but the one dropped for lack of a base does not show in the
    // count.
    EXPECT_EQ(CouplerRecording().recordsRead, 1);
}

TEST_F(CouplerRecordingTest, ADateRecordBecomesAGroupFourTelegramWithTheDate)
{
    SetCouplerRecordingBase(0);
    // Bytes 3, 4 and 5 are second, minute and hour, giving 15:07:06; byte 7 is the year within the
    // century, so 25 becomes 2025.
    const std::array<std::uint8_t, 14> date = {8, 0xF3, 5, 6, 7, 15, 1, 25, 3, 0, 0, 0, 0, 0};
    AppendCouplerRecord(date);
    const std::vector<MonitorRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const Telegram& t = records[0].telegram;
    EXPECT_EQ(t.bytes[4], 4);
    EXPECT_EQ(t.bytes[5], 0x22);
    EXPECT_EQ(t.bytes[6], 0x03);
    EXPECT_EQ(t.bytes[8], 5);
    EXPECT_EQ(GetTelegramLength(t), 20);
    EXPECT_EQ(records[0].time, (LocalTime{2025, 1, 3, 15, 7, 6, 5, 0}));
}

TEST_F(CouplerRecordingTest, EveryThirtiethTelegramAsksForTheNextBlockDroppedRecordsCountingToo)
{
    StartCouplerReadout();
    std::vector<SendRequestItem> requests = DrainRequests();
    EXPECT_EQ(BlockRequests(requests), 1);
    ASSERT_FALSE(ui.ThreadCalls().empty());
    EXPECT_EQ(ui.ThreadCalls().back(), "Busy T72 0 0 0");

    // The base is unknown for the first ten records: they still count for the block.
    for (int i = 0; i < 10; ++i)
        AppendCouplerRecord(TimedRecord(1, 0));
    SetCouplerRecordingBase(60);
    // The appends alone come to 10 + 18 + 1 = 29; this step supplies the remaining one of the
    // thirty.
    CouplerRecordingBlockStep();
    for (int i = 0; i < 18; ++i)
        AppendCouplerRecord(TimedRecord(2, 0));
    EXPECT_EQ(BlockRequests(DrainRequests()), 0);
    AppendCouplerRecord(TimedRecord(3, 0));   // the 30th
    EXPECT_EQ(BlockRequests(DrainRequests()), 1);
    // The first number is the count of records kept: 18 + 1, without the ten that had no base.
    EXPECT_EQ(ui.ThreadCalls().back(), "Busy T72 19 0 0");
    EXPECT_EQ(Records().size(), 19u);
}

TEST_F(CouplerRecordingTest, TheEndClearsTheBusyTextPostsTheCountAndAcknowledges)
{
    SetCouplerRecordingBase(0);
    AppendCouplerRecord(TimedRecord(1, 0));
    AppendCouplerRecord(TimedRecord(1, 0));
    // Empties the queue so that the single request found later must come from the end of the
    // read-out.
    DrainRequests();
    EndCouplerReadout(true);
    EXPECT_EQ(ui.ThreadCalls().back(), "Busy  0 0");
    const std::vector<AwakeEvent> events = DrainAwakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // The count of two records travels negated. The cast restores the sign, since the byte 0xFE
    // would otherwise compare as 254.
    EXPECT_EQ(static_cast<std::int8_t>(events[0].argument[0]), -2);
    const std::vector<SendRequestItem> requests = DrainRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param1, CouplerRecordingRequest::kEnd);
}

TEST(CouplerKeepsRecording, OnlyTheNewerUsbCouplerAndType34)
{
    struct Case {
        std::uint8_t type;
        std::int32_t firmware;
        bool keeps;
    };
    // For type 12 the limit lies exactly between 0x210B01 and 0x210B02. Type 34 passes with a
    // lower firmware value, and type 7 fails with a higher one.
    const Case cases[] = {{12, 0x210B02, true}, {12, 0x210B01, false}, {34, 0x200101, true}, {7, 0x220101, false}};
    for (const Case& c : cases) {
        ModuleIdentity identity;
        identity.hardwareType = c.type;
        identity.firmwareDate = c.firmware;
        EXPECT_EQ(CouplerKeepsRecording(identity), c.keeps) << int(c.type) << " " << std::hex << c.firmware;
    }
}
