// programmingbuilderstests.cpp — the write telegrams of a module's marked items, and what programming marks and posts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "database/access/areaaccess.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/hexbytes.h"
#include "tests/support/livebus.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/sendrequests.h"

namespace {

constexpr int kBuilderSegment = 5;   // the own segment
constexpr int kBuilderModule = 20;
constexpr std::int32_t kBuilderFirmware = 0x200101;     // I-Port, fragments, scene numbers, fourth config byte
constexpr std::int32_t kOld = 0x100101;     // none of these

// Byte 4 is the module id, 0x14 = 20, and the last six bytes are the serial that Add gives each
// module. A changed id or serial must be changed here too.
const std::string kBuilderLogin = "01 09 00 00 14 78 11 12 13 14 15 16";
const std::string kBuilderLeaveWithSerial = "01 09 00 00 14 7F 11 12 13 14 15 16";
// Differs from the login only in its serial, which is all zeros.
const std::string kLeavePlain = "01 09 00 00 14 78 00 00 00 00 00 00";

// Puts the five head bytes for module 20 before the 15 given ones, which makes a telegram of 20
// bytes. For another module id the text would have to be written out.
std::string Twenty(const std::string& fromByte5)
{
    return "01 0D 00 00 14 " + fromByte5;
}

// Runs the builders against the live model and the global request queue, with no session behind
// them. A test adds a module, marks items, calls a builder and then reads three results: the
// frames left in the queue, the item statuses and the requests posted to the mailbox. Nothing is
// acknowledged here, so a mark that disappears was taken off by the queueing itself.
class ProgrammingBuilders : public ::testing::Test {
protected:
    void SetUp() override { ResetLiveBus(kBuilderSegment, now_); }
    // Unconfirmed writes are kept by segment and module, and the tests here share the same pair,
    // so a leftover record could be restored in the next test.
    void TearDown() override
    {
        ForgetUnconfirmedWrites(kBuilderSegment, kBuilderModule);
        ReleaseLiveBus();
    }

    // A present module whose items all read as known and nothing is marked to write.
    ModuleData& Add(int id, std::uint8_t type, std::int32_t firmware)
    {
        ModuleData& m = AddKnownModule(model_, kBuilderSegment, id, type, firmware);
        auto lock = model_.Lock();
        m.identity.serial = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
        m.password.fill(0xFF);
        m.flags |= ModuleFlag::kPresent;
        return m;
    }
    // Overwrites the item's bytes from the start and leaves the rest as they are. The module must
    // exist, and the data may be no longer than the item's own bytes, because the copy has no
    // bound of its own.
    void Mark(int id, int item, const std::string& data)
    {
        auto lock = model_.Lock();
        ModuleItem& it = model_.GetModuleUnlocked(kBuilderSegment, id)->items[static_cast<std::size_t>(item)];
        const std::vector<std::uint8_t> bytes = HexBytes(data);
        std::copy(bytes.begin(), bytes.end(), it.data.begin());
        it.status |= ItemStatus::kToWrite;
    }
    std::uint16_t Status(int id, int item) { return GetItemStatus(model_, kBuilderSegment, id, item, 0xFFFF); }
    // Reads table 0 of the queue only, in its order, so the comparisons check the sequence of the
    // telegrams as well as their content.
    std::vector<std::string> Frames() { return QueuedFrames(queue_.TableEntries(0)); }

    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
    std::atomic<std::int64_t> now_{1'000'000'000};
};

// From byte 2 on the low digit of each value is its own index: A2 is byte 2, AD is byte 13. An
// expected telegram thus shows which data byte went where.
const std::string kData = "00 01 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD";
// Bytes 2 to 13 of kData, for the telegrams that carry them in one piece.
const std::string kTail = "A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD";

}  // namespace

TEST_F(ProgrammingBuilders, EachItemKindGoesOutInItsOwnTelegrams)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int32_t firmware;
        int item;
        std::vector<std::string> writes;   // between the login and the leave
        std::string leave;
    };
    // In the configuration telegrams the number before the value is the data index plus one:
    // kData[1] = 01 goes out as "02 01", kData[2] = A2 as "03 A2". The transponder halves carry 00
    // where A3 and A9 would stand, and the light scene takes only A2 to A6. Configuration items
    // end with the leave that repeats the serial, the others with the plain one.
    const std::vector<Case> cases = {
        {"configuration word, new firmware: three bytes", 1, kBuilderFirmware, 1,
         {Twenty("78 FC 00 02 01 00 FF FF FF FF FF FF FF FF FF"), Twenty("78 FC 00 03 A2 00 FF FF FF FF FF FF FF FF FF"),
          Twenty("78 FC 00 04 A3 00 FF FF FF FF FF FF FF FF FF")},
         kBuilderLeaveWithSerial},
        {"configuration word, old firmware: two bytes", 1, kOld, 1,
         {Twenty("78 FC 00 02 01 00 FF FF FF FF FF FF FF FF FF"), Twenty("78 FC 00 03 A2 00 FF FF FF FF FF FF FF FF FF")},
         kBuilderLeaveWithSerial},
        {"port configuration of type 7 before 0x1F0401: bytes 3 to 5", 7, 0x1F0400, 2,
         {Twenty("78 FA 00 03 A2 00 FF FF FF FF FF FF FF FF FF"), Twenty("78 FA 00 04 A3 00 FF FF FF FF FF FF FF FF FF"),
          Twenty("78 FA 00 05 A4 00 FF FF FF FF FF FF FF FF FF")},
         kBuilderLeaveWithSerial},
        {"key table: 7A with the table as high nibble", 1, kOld, 59, {Twenty("7A 00 01 " + kTail)}, kLeavePlain},
        {"transponder code in two halves", 1, kOld, 40,
         {Twenty("78 E9 00 A2 00 A4 A5 A6 A7 FF FF FF FF FF FF"), Twenty("78 E9 01 A8 00 AA AB AC AD FF FF FF FF FF FF")},
         kLeavePlain},
        {"lamp record in three parts", 1, kOld, 32,
         {Twenty("78 ED 00 A2 A3 A4 A5 FF FF FF FF FF FF FF FF"), Twenty("78 ED 01 A6 A7 A8 A9 FF FF FF FF FF FF FF FF"),
          Twenty("78 ED 02 AA AB AC AD FF FF FF FF FF FF FF FF")},
         kLeavePlain},
        {"light scene before 0x100601: 12 bytes without the scene", 1, kOld, 317,
         {"01 09 00 00 14 10 80 A2 A3 A4 A5 A6"}, kLeavePlain},
        {"name text", 1, kOld, 220, {Twenty("7E FC 01 " + kTail)}, kLeavePlain},
    };
    // All cases use the same module id and the same global queue, so each one starts from a
    // cleared model and an empty queue; otherwise the frames of the case before would be compared
    // too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.Clear();
        model_.SetOwnSegment(kBuilderSegment);
        model_.CreateSegment(kBuilderSegment, 255);
        queue_.Clear();
        Add(kBuilderModule, c.type, c.firmware);
        Mark(kBuilderModule, c.item, kData);
        SendData(kBuilderSegment, kBuilderModule, 0, false);
        std::vector<std::string> expected{kBuilderLogin};
        expected.insert(expected.end(), c.writes.begin(), c.writes.end());
        expected.push_back(c.leave);
        EXPECT_EQ(Frames(), expected);
        // The mark goes as soon as the write is queued, long before a module could confirm it.
        EXPECT_EQ(Status(kBuilderModule, c.item) & ItemStatus::kToWrite, 0);
        // Draining also empties the mailbox for the next case, which again expects exactly one
        // request.
        const std::vector<SendRequestItem> posted = DrainRequests();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, SendRequestKind::SendComplete);
    }
}

// The short 6E telegram must stand between the login and the stamp. Although the module has the
// new firmware, the leave is the plain one, so the leave follows the kind of item and not the
// firmware alone.
TEST_F(ProgrammingBuilders, StampOfAnIPortModuleEndsTheDeviceStatusFirst)
{
    Add(kBuilderModule, 1, kBuilderFirmware);
    Mark(kBuilderModule, Item::kStampLast, kData);
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    EXPECT_EQ(Frames(), (std::vector<std::string>{kBuilderLogin, "01 04 00 00 14 6E F8 00", Twenty("7E FC 06 " + kTail),
                                                  kLeavePlain}));
}

// Without a marked item not even a login or a leave is queued. The completion request is still
// posted, so whatever handles it gets its turn for an empty programming too.
TEST_F(ProgrammingBuilders, NothingMarkedSendsNothingAndStillCompletes)
{
    Add(kBuilderModule, 1, kBuilderFirmware);
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    EXPECT_TRUE(Frames().empty());
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (SendRequestItem{SendRequestKind::SendComplete, kBuilderSegment, kBuilderModule, 0, 0}));
}

TEST_F(ProgrammingBuilders, ItemsTheModuleDoesNotHaveAreNeverWritten)
{
    // A coupler carries no configuration word, and an item its read found missing is left out.
    Add(kBuilderModule, 12, kBuilderFirmware);
    Mark(kBuilderModule, 1, kData);
    Add(21, 1, kBuilderFirmware);
    Mark(21, 5, kData);
    {
        auto lock = model_.Lock();
        // Set after Mark, so that the item is both marked to write and known as missing when
        // SendData meets it.
        model_.GetModuleUnlocked(kBuilderSegment, 21)->items[5].status |= ItemStatus::kNotPresent;
    }
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    SendData(kBuilderSegment, 21, 0, false);
    EXPECT_TRUE(Frames().empty());
    // The marks are taken off although nothing was sent; left on, they would count as work that
    // can never be done.
    EXPECT_EQ(Status(kBuilderModule, 1) & ItemStatus::kToWrite, 0);
    EXPECT_EQ(Status(21, 5) & ItemStatus::kToWrite, 0);
}

TEST_F(ProgrammingBuilders, UnconfirmedWritesAreMarkedAgainUntilTheProgrammingCompletes)
{
    Add(kBuilderModule, 1, kOld);
    Mark(kBuilderModule, 59, kData);
    Mark(kBuilderModule, 220, kData);
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    ASSERT_EQ(Status(kBuilderModule, 59) & ItemStatus::kToWrite, 0);

    // A request of the module went unanswered: both writes count as not done.
    EXPECT_TRUE(RestoreUnconfirmedWrites(0, kBuilderModule));
    // The restore was asked for with segment 0 and still reached the module in segment 5, so 0
    // addresses the own segment here.
    EXPECT_NE(Status(kBuilderModule, 59) & ItemStatus::kToWrite, 0);
    EXPECT_NE(Status(kBuilderModule, 220) & ItemStatus::kToWrite, 0);
    // The first restore used up the record. A second one finds nothing and must not mark items
    // again.
    EXPECT_FALSE(RestoreUnconfirmedWrites(kBuilderSegment, kBuilderModule)) << "restored once";

    // Takes the restored marks off by hand, so that the next SendData has item 59 alone to write.
    ClearItemStatusBits(model_, kBuilderSegment, kBuilderModule, 0, ItemStatus::kToWrite, 418);
    Mark(kBuilderModule, 59, kData);
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    // Forgetting is the counterpart of restoring: the record goes and the items stay unmarked, as
    // after a programming that was confirmed.
    ForgetUnconfirmedWrites(kBuilderSegment, kBuilderModule);
    EXPECT_FALSE(RestoreUnconfirmedWrites(kBuilderSegment, kBuilderModule));
    EXPECT_EQ(Status(kBuilderModule, 59) & ItemStatus::kToWrite, 0);
}

// The installer switches the configuration word again while the programming queues the value
// it took before: the new value keeps its mark to write and does not count as written.
TEST_F(ProgrammingBuilders, AnItemSwitchedWhileItsOldValueIsQueuedStaysMarkedToWrite)
{
    Add(kBuilderModule, 1, kBuilderFirmware);
    Mark(kBuilderModule, Item::kConfigWord, kData);
    bool switched = false;
    // The listener runs inside SendData, when a telegram is stored. std::exchange lets only the
    // first call switch the word; later stores leave it alone, so the test has a single change in
    // the middle of the programming.
    queue_.SetStoreListener([&] {
        if (!std::exchange(switched, true))
            SetConfigWord(model_, kBuilderSegment, kBuilderModule, 0x1F7B05);
    });
    SendData(kBuilderSegment, kBuilderModule, 0, false);
    // The listener refers to locals of this test while the queue is global, so it has to be
    // removed before the test ends.
    queue_.SetStoreListener({});
    ASSERT_TRUE(switched);
    EXPECT_NE(Status(kBuilderModule, Item::kConfigWord) & ItemStatus::kToWrite, 0) << "the new value is still to write";
    EXPECT_NE(GetModuleFlags(model_, kBuilderSegment, kBuilderModule, ModuleFlag::kHasItemsToWrite), 0u);
    const std::vector<std::string> frames = Frames();
    ASSERT_GE(frames.size(), 2u);
    // The 01 is kData[1]. None of the bytes of 0x1F7B05 may show up in this telegram, since the
    // write was made from the value taken earlier.
    EXPECT_EQ(frames[1], Twenty("78 FC 00 02 01 00 FF FF FF FF FF FF FF FF FF")) << "the value taken went out as it was";
}

TEST_F(ProgrammingBuilders, ModuleSettingsResetThenWriteSetBytesAndProgramTheCoupler)
{
    Add(kBuilderModule, 1, kOld);
    std::array<std::uint8_t, 12> none{};
    // A byte of 0xFF means nothing to set. With all twelve at 0xFF only the first telegram, 7B FD
    // 00, is left and no request is posted.
    none.fill(0xFF);
    SendModuleSettings(kBuilderSegment, kBuilderModule, none);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"01 05 00 00 14 7B FD 00"}));
    EXPECT_TRUE(DrainRequests().empty());

    queue_.Clear();
    // The request posted below goes to this coupler, module 9, and not to module 20 whose settings
    // are sent.
    model_.SetSegmentCoupler(kBuilderSegment, 9);
    std::array<std::uint8_t, 12> some = none;
    some[3] = 0x42;
    SendModuleSettings(kBuilderSegment, kBuilderModule, some);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"01 05 00 00 14 7B FD 00", "01 05 00 00 14 7B FB 42"}));
    EXPECT_EQ(DrainRequests(),
              (std::vector<SendRequestItem>{{SendRequestKind::SendData, kBuilderSegment, 9, 0, 0}}));
}

TEST_F(ProgrammingBuilders, SendAllDataLogsInEveryModuleWithSomethingToWrite)
{
    // Only modules that differ from the project are programmed with the whole segment.
    Add(kBuilderModule, 1, kOld).flags |= ModuleFlag::kDiffers;
    Add(21, 1, kOld).flags |= ModuleFlag::kDiffers;
    Add(22, 1, kOld);
    // Queues only the logins of modules 20 and 21 (0x14 and 0x15), with no write or leave behind
    // them. Module 22 lacks kDiffers and is passed over.
    SendAllData(kBuilderSegment, -1, true);
    EXPECT_EQ(Frames(), (std::vector<std::string>{kBuilderLogin, "01 09 00 00 15 78 11 12 13 14 15 16"}));
    EXPECT_NE(GetModuleFlags(model_, kBuilderSegment, 21, 0x400000), 0u);
    EXPECT_EQ(GetSegmentFlags(model_, kBuilderSegment, SegmentFlag::kProgrammingPending), 0u);
}

TEST_F(ProgrammingBuilders, CouplerMovingToAnotherSegmentIsRebootedAndAskedThere)
{
    constexpr int kForeign = 9;
    model_.CreateSegment(kForeign, kBuilderModule);
    AddKnownModule(model_, kForeign, kBuilderModule, 12, kBuilderFirmware);
    std::array<std::uint8_t, 12> data{};
    SendCouplerSettings(kForeign, kBuilderModule, 11, data);
    const std::vector<std::string> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    // For a foreign segment the second byte has 0x40 added (0D becomes 4D) and byte 3 names the
    // segment, here 9. The new segment 11 follows EC as 0B, then come the twelve data bytes.
    EXPECT_EQ(frames[0], "01 4D 00 09 14 78 EC 0B 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(frames[1], "01 44 00 09 14 79 AA 55");
    // This one is addressed to segment 0B = 11, because after the reboot the coupler is to be
    // found there and no longer in 9.
    EXPECT_EQ(frames[2], "01 44 00 0B 14 6E FF 00");
    // The answer is matched by the new segment as well; waiting for 9 would miss it.
    EXPECT_EQ(queue_.TableEntries(0)[0].matchValue, 11);

    // Staying in its segment, it is neither rebooted nor asked.
    queue_.Clear();
    // With 0xFF the new segment is taken from the module id. That gives 20, which is not 9, so the
    // reboot and the question follow again.
    SendCouplerSettings(kForeign, kBuilderModule, 0xFF, data);
    EXPECT_EQ(Frames().size(), 3u) << "its module id 20 as segment is another segment";
    queue_.Clear();
    // The same call for the own segment, where this test has added no module 20, queues the
    // settings telegram alone.
    SendCouplerSettings(kBuilderSegment, kBuilderModule, 0xFF, data);
    EXPECT_EQ(Frames().size(), 1u);
}
