// flashtransferjobtests.cpp — transfer steps: stream layout, records, missing answers, repair and CRC checks.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "database/iport/flashtransferjob.h"
#include "protocol/crc.h"
#include "tests/support/iportlinkfake.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every record the job has ready, and the results NextStep gave for them.
std::vector<TransferRecord> Drain(FlashTransferJob& job, std::vector<int>* results = nullptr)
{
    std::vector<TransferRecord> out;
    TransferRecord record{};
    // NextStep returns 0 when nothing is ready to send; the guard of 200 ends the loop even for a
    // job that never stops. Draining also moves the job on, for example from AllIn to Done.
    for (int step = job.NextStep(record), guard = 0; step != 0 && guard < 200; step = job.NextStep(record), ++guard) {
        out.push_back(record);
        if (results)
            results->push_back(step);
    }
    return out;
}

// Byte 0 of a record is its number and the other 13 are stream, so position p travels in record 5
// + p / 13. Filler after the stream's real end is kept.
Bytes StreamOf(const std::vector<TransferRecord>& records)
{
    Bytes stream;
    for (const TransferRecord& r : records)
        stream.insert(stream.end(), r.begin() + 1, r.end());
    return stream;
}

// Steps of 7 give 256 different bytes before they repeat, so data that lands at a wrong offset is
// noticed. Memory(3, 1) is 1, 8, 15.
Bytes Memory(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return bytes;
}

struct Job : ::testing::Test {
    RecordingLink link;
    FlashTransferJob job;

    void SetUp() override { job.Reset(76, 5, 20); }

    // Feeds the answers, skipping the numbers in `lost`; returns whether the last one changed the course.
    bool Answer(const std::vector<TransferRecord>& answers, std::initializer_list<int> lost = {})
    {
        // Each record fed overwrites this, so an earlier true is lost; tests that care about a
        // record in the middle call Advance themselves.
        bool changed = false;
        for (const TransferRecord& r : answers)
            if (std::find(lost.begin(), lost.end(), r[0]) == lost.end())
                changed = job.Advance(r);
        return changed;
    }
};

TEST_F(Job, ReadOfOneBlockComposesOneRecordAndExpectsThree)
{
    job.AddPart(0x1234, 30, nullptr);
    std::vector<int> results;
    const auto records = Drain(job, &results);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][0], 5);
    // A table entry is the address, low byte first, then the length. Bytes 2 and 3 are 0 for a
    // read; the write test below finds its data length 129 there.
    const Bytes head = {2, 1, 0, 0, 0x34, 0x12, 30};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), records[0].begin() + 1));
    EXPECT_EQ(records[0][8], ComputeCrc8(head));
    // 30 data bytes and a CRC make 31, which need three records of 13; the last number, 7, sits in
    // the low byte.
    EXPECT_EQ(results[0], 0x8000 | 7) << "answers 5..7 carry 30 bytes and one CRC";
    EXPECT_EQ(job.CountTelegrams(), 3);
    EXPECT_EQ(job.state, FlashTransferJob::Waiting);
}

TEST_F(Job, LongPartsTravelInPiecesOf246)
{
    job.AddPart(1000, 500, nullptr);
    const Bytes stream = StreamOf(Drain(job));
    EXPECT_EQ(stream[1], 3);
    // 500 splits into 246 + 246 + 8, and each piece has its own start: 1000 is 0x03E8, 1246 is
    // 0x04DE, 1492 is 0x05D4.
    const Bytes table = {0xE8, 0x03, 246, 0xDE, 0x04, 246, 0xD4, 0x05, 8};
    EXPECT_TRUE(std::equal(table.begin(), table.end(), stream.begin() + 4));
}

TEST_F(Job, WriteStreamCarriesACrcAfterEvery129Bytes)
{
    const Bytes data = Memory(129, 1);
    job.AddPart(0x40, 129, data.data());
    std::vector<int> results;
    const auto records = Drain(job, &results);
    const Bytes stream = StreamOf(records);
    // Four head bytes, one 3-byte table entry, 129 data bytes and two CRCs make 138, and 138 / 13
    // rounds up to 11.
    ASSERT_EQ(records.size(), 11u) << "138 stream bytes";
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{2, 1, 129, 0}));
    // The CRC interval counts head and table too: 7 + 122 = 129. The first CRC is therefore at
    // position 129, and the remaining 7 data bytes follow at 130 to 136.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 122, stream.begin() + 7));
    EXPECT_EQ(stream[129], ComputeCrc8(std::span(stream).first(129)));
    EXPECT_TRUE(std::equal(data.begin() + 122, data.end(), stream.begin() + 130));
    EXPECT_EQ(stream[137], ComputeCrc8(std::span(data).last(7)));
    // The last expected number is one below the first, 5 - 1 = 4, which stands for an empty range
    // of answers.
    EXPECT_EQ(results.back(), 0x8000 | 4) << "a write expects no data answers";
    EXPECT_EQ(job.CountTelegrams(), 0);
}

TEST_F(Job, CompleteAnswersLandInTheReceiveMap)
{
    const Bytes memory = Memory(300, 3);
    job.AddPart(0x100, 300, nullptr);
    Drain(job);
    const auto answers = AnswerRecords(memory);
    // 300 bytes carry a CRC after 129 bytes, after 258 and at the end: 303 stream bytes, so 24
    // records numbered 5 to 28.
    ASSERT_EQ(static_cast<int>(answers.size()), job.CountTelegrams());
    EXPECT_TRUE(Answer(answers));
    EXPECT_EQ(job.state, FlashTransferJob::AllIn);
    // AllIn is not the end: the job reaches Done through a further NextStep call, even though that
    // call yields no record.
    EXPECT_TRUE(Drain(job).empty());
    EXPECT_EQ(job.state, FlashTransferJob::Done);
    Bytes copied(300);
    ASSERT_TRUE(job.CopyReceived(0x100, copied));
    EXPECT_EQ(copied, memory);
    EXPECT_GT(link.repeatDrops, 0);
}

TEST_F(Job, AMissingCheckpointRecordIsAskedForAgain)
{
    job.AddPart(0, 300, nullptr);
    Drain(job);
    const auto answers = AnswerRecords(Memory(300, 9));
    // Records 5 to 13 hold stream bytes 0 to 116. Record 14 holds 117 to 129 and with them the
    // first CRC, so its loss is noticed when 15 arrives, long before the burst ends.
    for (int n = 5; n <= 13; ++n)
        EXPECT_FALSE(job.Advance(answers[static_cast<std::size_t>(n - 5)]));
    EXPECT_TRUE(job.Advance(answers[10])) << "record 15 arrives while 14 is missing";
    EXPECT_EQ(job.state, FlashTransferJob::Missing);
    std::vector<int> results;
    const auto out = Drain(job, &results);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(out[0], (TransferRecord{0x00, 0x02, 14}));
}

TEST_F(Job, RepeatedAndUnexpectedNumbers)
{
    job.AddPart(0, 30, nullptr);
    Drain(job);
    const auto answers = AnswerRecords(Memory(30, 0));
    EXPECT_FALSE(job.Advance(answers[1]));
    TransferRecord changed = answers[1];
    changed[3] ^= 0xFF;
    EXPECT_FALSE(job.Advance(answers[1])) << "the same record again is ignored";
    EXPECT_FALSE(job.Advance(changed));
    EXPECT_TRUE(job.Advance(answers[2]));
    EXPECT_EQ(job.state, FlashTransferJob::AllIn);
    ASSERT_FALSE(Drain(job).empty()) << "record 6 came twice, different: it is read again";
    ASSERT_EQ(job.state, FlashTransferJob::Repairing);
    job.Reset(76, 5, 20);
    job.AddPart(0, 30, nullptr);
    Drain(job);
    // This read expects 5 to 7. Number 4 lies below the range and is passed over, while 8 lies
    // above it and fails the job.
    TransferRecord open{4};
    EXPECT_FALSE(job.Advance(open)) << "no answer record";
    TransferRecord beyond{8};
    EXPECT_TRUE(job.Advance(beyond));
    EXPECT_EQ(job.state, FlashTransferJob::Failed);
}

// Holes are read again by a nested job; its bytes land where complete answers would put them.
TEST_F(Job, HolesAreRepairedInPlace)
{
    const Bytes memory = Memory(400, 5);
    job.AddPart(0x2000, 150, nullptr);
    job.AddPart(0x3000, 250, nullptr);
    Drain(job);
    const auto answers = AnswerRecords(memory);
    // None of these four carries a CRC (those sit in 14, 24, 34 and 36), so the burst still ends
    // in AllIn, and the holes are left to the next step.
    EXPECT_TRUE(Answer(answers, {6, 7, 16, 17}));
    EXPECT_EQ(job.state, FlashTransferJob::AllIn);

    const auto repairRequest = Drain(job);
    ASSERT_EQ(job.state, FlashTransferJob::Repairing);
    ASSERT_NE(job.Repair(), nullptr);
    ASSERT_FALSE(repairRequest.empty());
    // The repair asks for the memory the lost records held, part by part.
    Bytes wanted;
    const FlashTransferJob& repair = *job.Repair();
    for (const auto& part : repair.parts) {
        for (int i = 0; i < part.length; ++i) {
            const std::uint32_t a = part.address + static_cast<std::uint32_t>(i);
            wanted.push_back(memory[a >= 0x3000 ? 150 + (a - 0x3000) : a - 0x2000]);
        }
    }
    // Records 6 and 7 are neighbours and form one part of 26 bytes from 0x2000 + 13. Record 16
    // starts at stream position 143, which is memory byte 142 after taking off the CRC before it:
    // 8 bytes belong to the first part and 5 to the second. Record 17 adds 13 more there, so 26 +
    // 8 + 18 = 52.
    EXPECT_EQ(repair.TotalLength(), 13 * 4);
    EXPECT_EQ(repair.parts[1].address, 0x2000u + 142) << "record 16 runs from the first part into the second";
    EXPECT_EQ(repair.parts[2].address, 0x3000u);
    EXPECT_TRUE(Answer(AnswerRecords(wanted)));
    EXPECT_TRUE(Drain(job).empty());
    EXPECT_EQ(job.state, FlashTransferJob::Done);
    Bytes first(150);
    Bytes second(250);
    ASSERT_TRUE(job.CopyReceived(0x2000, first));
    ASSERT_TRUE(job.CopyReceived(0x3000, second));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), memory.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), memory.begin() + 150));
}

TEST_F(Job, ACrcMismatchSendsTheWholeRequestAgain)
{
    job.AddPart(0, 200, nullptr);
    const auto request = Drain(job);
    auto answers = AnswerRecords(Memory(200, 1));
    // The flipped bit is in record 8, at stream position 42. Every number arrives, so no hole
    // points to the bad record and a partial repair has nothing to go by.
    answers[3][4] ^= 0x01;
    EXPECT_TRUE(Answer(answers));
    const auto again = Drain(job);
    EXPECT_EQ(again, request);
    EXPECT_EQ(job.state, FlashTransferJob::Waiting);
}

TEST_F(Job, RestartResendsFromTheNamedRecord)
{
    const Bytes data = Memory(100, 2);
    job.AddPart(0x10, 100, data.data());
    const auto request = Drain(job);
    // 4 + 3 + 100 + 1 = 108 stream bytes give nine records, 5 to 13. Restarting from 8 leaves out
    // the first three, and 14 is the first number past the end.
    ASSERT_EQ(request.size(), 9u);
    job.RestartFrom(8);
    const auto rest = Drain(job);
    EXPECT_EQ(rest, std::vector<TransferRecord>(request.begin() + 3, request.end()));
    job.RestartFrom(5 + 9);
    EXPECT_EQ(job.state, FlashTransferJob::Failed) << "a record beyond the stream";
}

TEST_F(Job, AStreamBeyondTheBufferFails)
{
    for (int i = 0; i < 6; ++i)
        job.AddPart(static_cast<std::uint32_t>(i * 1000), 200, nullptr);
    // The six reads ask for 1200 bytes. The job fails when it is stepped, and no part of the
    // oversized request goes out.
    EXPECT_GT(job.BufferNeedWith(0, false), FlashTransferJob::kBufferSize);
    EXPECT_TRUE(Drain(job).empty());
    EXPECT_EQ(job.state, FlashTransferJob::Failed);
}

// Counts the repeat requests among the records the job has ready now.
int RepeatRequests(FlashTransferJob& job, int recordNumber)
{
    int count = 0;
    for (const TransferRecord& r : Drain(job))
        count += r == TransferRecord{0x00, 0x02, static_cast<std::uint8_t>(recordNumber)};
    return count;
}

// A lost record that carries a CRC byte is asked for once, even while the rest of the burst keeps
// coming, and the read completes when the repeat comes, whichever record came last.
TEST_F(Job, ALostCrcRecordIsAskedForOnceAndItsRepeatCompletesTheRead)
{
    struct Case {
        int length;
        int lost;
    };
    // The CRCs at stream positions 129 and 259 travel in records 14 and 24. With 268 bytes the
    // stream ends in record 25, so just one record is left to reveal the loss of 24; with 300
    // bytes the burst runs on to 28.
    for (const Case c : {Case{268, 24}, Case{300, 14}, Case{300, 24}}) {
        SCOPED_TRACE(c.length * 100 + c.lost);
        job.Reset(76, 5, 20);
        const Bytes memory = Memory(static_cast<std::size_t>(c.length), 11);
        job.AddPart(0x40, static_cast<std::uint16_t>(c.length), nullptr);
        Drain(job);
        const auto answers = AnswerRecords(memory);
        int repeats = 0;
        for (const TransferRecord& r : answers) {
            if (r[0] == c.lost)
                continue;
            job.Advance(r);
            repeats += RepeatRequests(job, c.lost);   // the step composes after every answer
        }
        EXPECT_EQ(repeats, 1);
        EXPECT_TRUE(job.Advance(answers[static_cast<std::size_t>(c.lost - 5)]));
        EXPECT_EQ(job.state, FlashTransferJob::AllIn);
        EXPECT_TRUE(Drain(job).empty());
        ASSERT_EQ(job.state, FlashTransferJob::Done);
        Bytes copied(memory.size());
        ASSERT_TRUE(job.CopyReceived(0x40, copied));
        EXPECT_EQ(copied, memory);
    }
}

// A repair job starts with its parent's last number; its own last record may carry it.
TEST_F(Job, ARepairTakesItsLastRecordUnderItsParentsLastNumber)
{
    // 13 bytes fill record 5 exactly and leave the CRC alone in record 6. Each repair reads the
    // same 13 bytes, so the same answers serve all three rounds.
    const Bytes memory = Memory(13, 4);
    job.AddPart(0x500, 13, nullptr);
    Drain(job);
    const auto answers = AnswerRecords(memory);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(Answer(answers, {5}));
    ASSERT_FALSE(Drain(job).empty());
    ASSERT_EQ(job.state, FlashTransferJob::Repairing);
    EXPECT_TRUE(Answer(answers, {5})) << "the repair's record 6";
    ASSERT_FALSE(Drain(job).empty()) << "record 5 lost again: a repair of the repair";
    EXPECT_TRUE(Answer(answers));
    EXPECT_TRUE(Drain(job).empty());
    ASSERT_EQ(job.state, FlashTransferJob::Done);
    Bytes copied(13);
    ASSERT_TRUE(job.CopyReceived(0x500, copied));
    EXPECT_EQ(copied, memory);
}

// After an answer time-out the job asks for what it cannot repair, repairs the rest, or sends
// its request again, and fails once it has sent it too often.
TEST_F(Job, ANudgeAsksRepairsOrResends)
{
    const Bytes memory = Memory(300, 6);
    job.AddPart(0, 300, nullptr);
    const auto request = Drain(job);
    const auto answers = AnswerRecords(memory);

    // Record 6 is plain data, but 28 holds the final CRC; while it is out, the job keeps waiting
    // and does not repair 6 either.
    EXPECT_FALSE(Answer(answers, {6, 28}));
    EXPECT_EQ(job.state, FlashTransferJob::Waiting) << "the burst's end never came";
    ASSERT_TRUE(job.Nudge());
    EXPECT_EQ(RepeatRequests(job, 28), 1);
    EXPECT_TRUE(job.Advance(answers.back()));
    EXPECT_FALSE(Drain(job).empty()) << "record 6 is repaired";
    // Record 6 carried memory bytes 13 to 25, so the repair reads those and gets two records of
    // its own, 5 and 6. Losing 5 leaves a hole in the repair, whose state ActiveState reports.
    EXPECT_TRUE(Answer(AnswerRecords(std::span(memory).subspan(13, 13)), {5}));
    EXPECT_EQ(job.ActiveState(), FlashTransferJob::AllIn) << "the repair lost its data record";
    EXPECT_FALSE(Drain(job).empty());
    EXPECT_TRUE(Answer(AnswerRecords(std::span(memory).subspan(13, 13))));
    EXPECT_TRUE(Drain(job).empty());
    ASSERT_EQ(job.state, FlashTransferJob::Done);
    Bytes copied(300);
    ASSERT_TRUE(job.CopyReceived(0, copied));
    EXPECT_EQ(copied, memory);

    job.Reset(76, 5, 20);
    job.AddPart(0, 300, nullptr);
    Drain(job);
    for (int resend = 0; resend < FlashTransferJob::kMaxResends; ++resend) {
        ASSERT_TRUE(job.Nudge()) << "nothing came: the whole request again";
        EXPECT_EQ(Drain(job), request);
    }
    // Nudge returns true here as well, so its result alone does not tell whether the job goes on;
    // the state does.
    EXPECT_TRUE(job.Nudge());
    EXPECT_EQ(job.state, FlashTransferJob::Failed);
}

TEST_F(Job, AWriteWithoutAcknowledgementIsSentAgain)
{
    const Bytes data = Memory(40, 3);
    job.AddPart(0x10, 40, data.data());
    const auto request = Drain(job);
    ASSERT_EQ(job.state, FlashTransferJob::Waiting);
    const std::uint32_t progress = job.Progress();
    ASSERT_TRUE(job.Nudge());
    EXPECT_EQ(Drain(job), request);
    EXPECT_EQ(job.Progress(), progress) << "sending again is no progress";
}

}  // namespace
