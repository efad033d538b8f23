// modeloperationstests.cpp — the model operations of the bus layer: flags, marking, resets, cascade steps, ids, slots.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "common/settingsinifile.h"
#include "common/viewkinds.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbusoperations.h"
#include "tests/support/testmodules.h"

namespace {

// Gives each test a fresh model. The helpers take the model lock themselves and release it on
// return; a test that reaches into records directly takes it first, in a block of its own where a
// later call has to run without it. Calls with Unlocked in their name expect the lock to be held
// already.
struct BusModel : ::testing::Test {
    AllModuleData model;

    // A present module with a serial, type 20 and current firmware.
    ModuleData& AddModule(int segment, int id, std::uint32_t flags = ModuleFlag::kPresent)
    {
        // Creating a segment that exists keeps its modules and flags, so a test may call this
        // several times for one segment.
        model.CreateSegment(segment, 0);
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(segment, id);
        m->identity.hardwareType = 20;
        m->identity.firmwareDate = 0x210101;
        m->items[Item::kIdentity].data[1] = 0x12;
        // Flags passed by a caller replace the default, so a module stays present only if kPresent
        // is named again; kIdentityDecoded is added in each case.
        m->flags = flags | ModuleFlag::kIdentityDecoded;
        // The record belongs to the model. The reference outlives the lock and ends with the
        // deletion of the module or its segment.
        return *m;
    }
    // The segment must exist, since the pointer is used without a check.
    std::uint32_t SegmentFlags(int segment)
    {
        auto lock = model.Lock();
        return model.GetSegmentUnlocked(segment)->flags;
    }
    // Overwrites the whole flag word. It hides the free function of the same name, which is why
    // the test for missing records calls that one with a leading ::.
    void SetSegmentFlags(int segment, std::uint32_t flags)
    {
        auto lock = model.Lock();
        model.GetSegmentUnlocked(segment)->flags = flags;
    }
};

TEST_F(BusModel, MarkForReadOfEverySegment)
{
    AddModule(7, 10, 0x4);   // conflicting: never marked
    model.CreateSegment(8, 0);
    // Both segments start with the scan bits 0xC00, and only segment 8 also has a read pending
    // (0x100). Marking must drop the first and keep the second.
    SetSegmentFlags(7, 0xC00);
    SetSegmentFlags(8, 0x100 | 0xC00);
    // Cleared first, so that finding the flag set afterwards proves that MarkForRead set it.
    model.ClearFlags(ModelFlag::kChanged);
    // -1 stands for every segment and every module.
    MarkForRead(model, -1, -1, true);
    EXPECT_EQ(SegmentFlags(7), 0u);
    EXPECT_EQ(SegmentFlags(8), 0x100u) << "a pending read stays pending";
    EXPECT_TRUE(model.GetFlags(ModelFlag::kChanged));

    // Segment 8 now has a module that may be read, so marking adds 0x4 to the segment and 0x1000
    // to the module, while the pending 0x100 stays.
    AddModule(8, 11);
    MarkForRead(model, 8, -1, true);
    EXPECT_EQ(SegmentFlags(8), 0x104u);
    EXPECT_EQ(GetModuleFlags(model, 8, 11, 0x1000), 0x1000u);
}

TEST_F(BusModel, MarkForReadOfOneModuleKeepsTheScanState)
{
    AddModule(7, 10);
    SetSegmentFlags(7, 0x800 | 0x400);
    MarkForRead(model, 7, 10, true);
    // Marking one module drops 0x800 but keeps 0x400, and adds 0x100 and 0x4: 0xC00 becomes 0x504.
    // Marking the whole segment cleared both scan bits in the test above.
    EXPECT_EQ(SegmentFlags(7), 0x504u);
    SetSegmentFlags(7, 0x800);
    MarkForRead(model, 7, 99, true);
    EXPECT_EQ(SegmentFlags(7), 0x800u) << "a missing module marks nothing";
}

TEST_F(BusModel, LightScenesForRead)
{
    AddModule(7, 10);
    MarkLightScenesForRead(model, 7, 10);
    EXPECT_EQ(SegmentFlags(7) & 0x104, 0x104u);
    // Read with the full mask, so the item carries the request bit and no other.
    EXPECT_EQ(GetItemStatus(model, 7, 10, 316, 0xFFFF), ItemStatus::kToRequest);
}

TEST_F(BusModel, MarkForProgramming)
{
    ModuleData& differs = AddModule(7, 10, ModuleFlag::kPresent | ModuleFlag::kDiffers);
    ModuleData& same = AddModule(7, 11);
    model.CreateSegment(8, 0);
    {
        auto lock = model.Lock();
        // Both modules get the same bytes in every item, so only kDiffers can decide which of them
        // is marked.
        for (ModuleData* m : {&differs, &same})
            for (ModuleItem& item : m->items)
                item.data.fill(0x00);
    }
    // Over the whole model only a module flagged as differing gets its items marked; a module
    // named by its id, as in the second call, is marked without that flag.
    MarkForProgramming(model, -1, -1, false);
    EXPECT_EQ(SegmentFlags(8), 0x2004u) << "even a segment without modules";
    EXPECT_EQ(GetItemStatus(model, 7, 10, 3, ItemStatus::kToWrite), ItemStatus::kToWrite);
    EXPECT_EQ(GetItemStatus(model, 7, 11, 3, ItemStatus::kToWrite), 0);
    MarkForProgramming(model, 7, 11, false);
    EXPECT_EQ(GetItemStatus(model, 7, 11, 3, ItemStatus::kToWrite), ItemStatus::kToWrite) << "a chosen module always";
    // IsProgrammingPending is called with the lock held, unlike the marking calls above.
    auto lock = model.Lock();
    EXPECT_TRUE(IsProgrammingPending(model, 7, 11));
    EXPECT_TRUE(IsProgrammingPending(model, -1, -1));
    EXPECT_FALSE(IsProgrammingPending(model, 7, 12));
    // Segment 8 has no module, so this answer rests on the segment's own flags, set by the first
    // marking call.
    EXPECT_TRUE(IsProgrammingPending(model, 8, -1));
    EXPECT_FALSE(IsProgrammingPending(model, 8, 11)) << "module 11 to write lives in segment 7";
    // An id past the last segment answers false and must not be used for a lookup.
    EXPECT_FALSE(IsProgrammingPending(model, kLastSegmentId + 1, -1));
    model.SetOwnSegment(7);
    EXPECT_FALSE(IsProgrammingPending(model, 0, -1)) << "0 is no segment's own id";
}

// The answer follows the marks wherever they move: the item found marked before is looked at
// first, and only a mark standing anywhere makes the module pending.
TEST_F(BusModel, ProgrammingPendingFollowsTheMarksAsTheyMove)
{
    ModuleData& module = AddModule(7, 10, ModuleFlag::kPresent);
    // The segment flag stays set through all steps, so the changing answers can come only from the
    // items' marks.
    SetSegmentFlags(7, SegmentFlag::kProgrammingPending);
    struct Step {
        std::vector<int> marked;
        bool pending;
    };
    // The steps run on one module, so each starts with what the last one left behind. After 200
    // was found, the step with only 5 must not trust the old place and has to search again;
    // kItemCount - 1 and 0 test both ends of the item range.
    const Step steps[] = {
        {{}, false},
        {{200}, true},
        {{200, 5}, true},
        {{5}, true},          // the mark found before is gone, another stands
        {{}, false},
        {{kItemCount - 1}, true},
        {{0}, true},
        {{}, false},
    };
    for (const Step& step : steps) {
        auto lock = model.Lock();
        // Only the write mark is cleared. The cast is there because ~ turns the 16-bit value into
        // an int.
        for (ModuleItem& item : module.items)
            item.status &= static_cast<std::uint16_t>(~ItemStatus::kToWrite);
        for (const int item : step.marked)
            module.items[item].status |= ItemStatus::kToWrite;
        EXPECT_EQ(IsProgrammingPending(model, 7, 10), step.pending) << "marks " << step.marked.size();
        // Both ways of asking must agree at each step, since they look at the same marks.
        EXPECT_EQ(module.HasItemToWrite(), step.pending);
    }
}

TEST_F(BusModel, ResetScanStateDropsOnlyUnfinishedReads)
{
    ModuleData& reading = AddModule(7, 10, ModuleFlag::kPresent | ModuleFlag::kReadRunning);
    // The two modules differ in 0x20000, which makes ResetScanState treat the read as done and
    // leave what was received.
    ModuleData& done = AddModule(7, 11, ModuleFlag::kPresent | ModuleFlag::kReadRunning | 0x20000);
    {
        auto lock = model.Lock();
        // kReceived is to go and kFromFile to stay, so the item still counts as known from the
        // file after the unfinished read is dropped.
        reading.items[3].status = ItemStatus::kReceived | ItemStatus::kFromFile;
        reading.ownStamp[0] = 0x01;
        done.items[3].status = ItemStatus::kReceived;
        model.GetSegmentUnlocked(7)->flags = 0x100 | 0x600;
    }
    model.SetFlags(0x30F0);
    ResetScanState(model);
    auto lock = model.Lock();
    EXPECT_EQ(reading.items[3].status, ItemStatus::kFromFile);
    // The stamp goes back to 0xFF, so a read that broke off leaves no stamp that looks valid.
    EXPECT_EQ(reading.ownStamp[0], 0xFF);
    EXPECT_EQ(reading.flags & (ModuleFlag::kReadRunning | ModuleFlag::kIdentityDecoded), 0u);
    EXPECT_EQ(done.items[3].status, ItemStatus::kReceived);
    // 0x600 is gone and the pending read, 0x100, stays.
    EXPECT_EQ(model.GetSegmentUnlocked(7)->flags, 0x100u);
    // Of the model bits under this mask only kChanged is left, so the scan bits set before the
    // call are gone and the views can still see that something changed.
    EXPECT_EQ(model.FlagsUnlocked() & 0xB0F0, ModelFlag::kChanged);
}

TEST_F(BusModel, ResetBusStateReturnsModulesOffline)
{
    ModuleData& m = AddModule(7, 10, ModuleFlag::kPresent | ModuleFlag::kLoggedIn | ModuleFlag::kStampWritten);
    {
        auto lock = model.Lock();
        // Neither the answer received nor the request still open outlives the bus session; the
        // data is then known as coming from the file.
        m.items[3].status = ItemStatus::kReceived | ItemStatus::kToRequest;
        model.GetSegmentUnlocked(7)->flags = 0x1E08;
        // The link runs both ways, from the slot to segment and module and from the module to the
        // slot. The reset must undo it, or the module would point at a slot given to someone else.
        TransferSlot* slot = model.GetSegmentUnlocked(7)->AllocTransferSlot(10);
        slot->segment = 7;
        m.transferSlot = slot;
    }
    ResetBusState(model, true);
    auto lock = model.Lock();
    EXPECT_EQ(m.items[3].status, ItemStatus::kFromFile);
    EXPECT_EQ(m.flags & (ModuleFlag::kPresent | ModuleFlag::kLoggedIn | ModuleFlag::kStampWritten), 0u);
    // All bits of 0x1E08 are dropped and kChanged alone is set.
    EXPECT_EQ(model.GetSegmentUnlocked(7)->flags, SegmentFlag::kChanged);
    EXPECT_EQ(m.transferSlot, nullptr);
    EXPECT_EQ(model.GetSegmentUnlocked(7)->AllocTransferSlot(0) != nullptr, true);
}

TEST_F(BusModel, AStoppedScanKeepsTheSessionsWrittenStamp)
{
    ModuleData& m = AddModule(7, 10, ModuleFlag::kPresent | ModuleFlag::kStampWritten);
    // The second argument decides about kStampWritten: true, as in the test above, clears it, and
    // false keeps it.
    ResetBusState(model, false);
    auto lock = model.Lock();
    EXPECT_NE(m.flags & ModuleFlag::kStampWritten, 0u) << "the bus session goes on";
}

TEST_F(BusModel, ResetModuleOnlineState)
{
    ModuleData& m = AddModule(7, 10, ModuleFlag::kPresent | ModuleFlag::kIPortListReceived | ModuleFlag::kReadRunning);
    {
        auto lock = model.Lock();
        // A pattern other than zero, so that a cleared byte can be told from one left alone.
        m.items[225].data.fill(0x33);
    }
    ResetModuleOnlineState(model, 7, 10);
    auto lock = model.Lock();
    // The item is not cleared as a whole: byte 1 keeps its value, while bytes 2 and 13, the ends
    // of the part checked, become zero.
    EXPECT_EQ(m.items[225].data[1], 0x33);
    EXPECT_EQ(m.items[225].data[2], 0x00);
    EXPECT_EQ(m.items[225].data[13], 0x00);
    EXPECT_EQ(m.flags & (ModuleFlag::kIPortListReceived | ModuleFlag::kReadRunning), 0u);
}

TEST_F(BusModel, KeyRequestCodes)
{
    ModuleData& m = AddModule(7, 10);
    struct Case { int table, entry, tableCode, keyCode; };
    // The table code is 255 minus the table, so table 9 gives 246. The key code is the entry
    // itself up to 8; from 9 on it starts again at 1 with 0x80 added, so entry 9 gives 0x81 and
    // entry 16 gives 0x88.
    const Case cases[] = {{0, 9, 255, 0x81}, {9, 8, 246, 8}, {3, 16, 252, 0x88}, {0, 1, 255, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        {
            auto lock = model.Lock();
            // Items 59 to 218 are ten tables of sixteen entries. All are set to received, so the
            // single item marked next is the only one that can be requested.
            for (int i = 59; i <= 218; ++i)
                m.items[i].status = ItemStatus::kReceived;
            // Table 3, entry 16 lands on 59 + 48 + 15 = item 122.
            m.items[59 + 16 * c.table + c.entry - 1].status = ItemStatus::kToRequest;
        }
        int tableCode = 0;
        int keyCode = 0;
        ASSERT_TRUE(NextKeyRequest(model, 7, 10, tableCode, keyCode, false));
        EXPECT_EQ(tableCode, c.tableCode);
        EXPECT_EQ(keyCode, c.keyCode);
    }
}

TEST_F(BusModel, KeyMasksNarrowTheRequests)
{
    ModuleData& m = AddModule(7, 10);
    int tableCode = 0;
    int keyCode = 0;
    {
        auto lock = model.Lock();
        m.MarkKeysToRead();
    }
    // The last argument makes the call use the masks in items 57 and 58, and until both are
    // received it finds nothing to ask for, although all keys are marked.
    EXPECT_FALSE(NextKeyRequest(model, 7, 10, tableCode, keyCode, true)) << "the masks are not in yet";
    {
        auto lock = model.Lock();
        m.items[57].status = m.items[58].status = ItemStatus::kReceived;
        m.items[57].data.fill(0x00);
        m.items[58].data.fill(0x00);
        // Item 57 covers entries 1 to 8 and item 58 entries 9 to 16, with one byte for each table
        // starting at byte 2 - 1 for table 0. Bit 2 in byte 2 is therefore table 1, entry 3.
        m.items[57].data[2] = 0x04;   // table 1, entry 3
        m.items[58].data[10] = 0x80;  // table 9, entry 16
    }
    // Besides finding the next request, the call sorts the marked keys: those with a mask bit stay
    // to be requested, the others become not needed.
    ASSERT_TRUE(NextKeyRequest(model, 7, 10, tableCode, keyCode, true));
    EXPECT_EQ(tableCode, 254);
    EXPECT_EQ(keyCode, 3);
    auto lock = model.Lock();
    EXPECT_EQ(m.items[59 + 16 + 2].status & 0x2A, ItemStatus::kToRequest);
    // The last of the 160 key items, 59 + 144 + 15, checks that table 9 and entry 16 fall inside
    // the range.
    EXPECT_EQ(m.items[218].status & 0x2A, ItemStatus::kToRequest);
    EXPECT_EQ(m.items[59].status & 0x2A, ItemStatus::kNotNeeded);
    // A key that needs no read is filled with 0xFF, so it reads as empty and keeps no old bytes.
    EXPECT_EQ(m.items[59].data[3], 0xFF);
}

TEST_F(BusModel, ItemRequestParameters)
{
    ModuleData& m = AddModule(7, 10);
    {
        auto lock = model.Lock();
        m.items[220].status = ItemStatus::kToRequest;
        m.items[57].status = ItemStatus::kToRequest;
        m.items[58].status = ItemStatus::kToRequest | ItemStatus::kReceived;
    }
    int parameter = 0;
    // The parameter is not the place within the range asked for: item 220 gives 1 here, while item
    // 57, the first of its range, gives 2 below.
    ASSERT_TRUE(NextItemRequest(model, 7, 10, 220, 311, parameter));
    EXPECT_EQ(parameter, 1);
    ASSERT_TRUE(NextItemRequest(model, 7, 10, 57, 58, parameter));
    EXPECT_EQ(parameter, 2);
    // Item 58 still has its request bit, but it is also received, and that keeps it from being
    // asked for again.
    EXPECT_FALSE(NextItemRequest(model, 7, 10, 58, 58, parameter));
    EXPECT_FALSE(NextItemRequest(model, 7, 99, 57, 58, parameter));
}

TEST_F(BusModel, TransponderAndLightSceneSteps)
{
    ModuleData& m = AddModule(7, 10);
    {
        auto lock = model.Lock();
        for (int i = 40; i <= 47; ++i)
            m.items[i].status = ItemStatus::kReceived;
        // Each item from 40 on holds two codes, so item 43 answers with the first of its pair: (43
        // - 40) * 2 = 6.
        m.items[43].status = ItemStatus::kToRequest;
        for (int i = 316; i <= 415; ++i)
            m.items[i].status = ItemStatus::kNotNeeded;
        // Scenes lie in tables of ten from item 316 on, so this is table 2, scene 7. All the
        // others are set to not needed and cannot be picked before it.
        m.items[316 + 10 * 2 + 7].status = ItemStatus::kToRequest;
    }
    EXPECT_EQ(NextTransponderRequest(model, 7, 10), 6);
    // -1 means nothing to request, as 0 would be a valid code number.
    EXPECT_EQ(NextTransponderRequest(model, 7, 99), -1);
    int table = -1;
    int scene = -1;
    ASSERT_TRUE(NextLightSceneRequest(model, 7, 10, table, scene));
    EXPECT_EQ(table, 2);
    EXPECT_EQ(scene, 7);
}

TEST_F(BusModel, SegmentReadCompletion)
{
    AddModule(7, 10, 0);   // not present: not looked at
    EXPECT_TRUE(CheckSegmentReadComplete(model, 7));
    // With no present module to wait for, the segment counts as complete at once and gets 0x1000
    // beside 0x804.
    EXPECT_EQ(SegmentFlags(7), 0x1804u);
    // A segment that does not exist is never complete.
    EXPECT_FALSE(CheckSegmentReadComplete(model, 9));

    AddModule(8, 10, ModuleFlag::kPresent | 0x1000);
    SetSegmentFlags(8, 0x100);
    EXPECT_FALSE(CheckSegmentReadComplete(model, 8)) << "a module still marked for reading";
    EXPECT_EQ(SegmentFlags(8), 0x100u);
    // The module still has its 0x1000 mark; the 0x20 added here is enough for the check to pass
    // over it.
    SetModuleFlags(model, 8, 10, 0x20);   // differs: not waited for
    EXPECT_TRUE(CheckSegmentReadComplete(model, 8));
    // The pending 0x100 is dropped, and 0x1000 is missing compared with the first case.
    EXPECT_EQ(SegmentFlags(8), 0x804u) << "not every module was in step";
}

TEST_F(BusModel, IdLists)
{
    AddModule(7, 10);
    AddModule(7, 12, ModuleFlag::kPresent | 0x40);
    AddModule(7, 200, 0x80);
    model.CreateSegment(20, 0);
    SetSegmentFlags(20, 0x100);
    std::array<std::uint8_t, 250> ids{};
    // One bit of the first mask is enough: 12 has only 0x40 and 200 only 0x80, and both are
    // listed, in rising order. The second mask names flags a module must not have.
    EXPECT_EQ(GetModuleIdsLocked(model, 7, 0xC0, 0x602000, ids), 2);
    EXPECT_EQ(ids[0], 12);
    EXPECT_EQ(ids[1], 200);
    // A first mask of 0 asks for nothing, so only module 12 is left out, for its 0x40. Without an
    // array the call just counts.
    EXPECT_EQ(GetModuleIdsLocked(model, 7, 0, 0x40), 2);
    EXPECT_EQ(GetModuleIdsLocked(model, 9, 0, 0), 0);
    std::array<std::uint8_t, 123> segments{};
    EXPECT_EQ(GetSegmentIdsLocked(model, 0, segments), 2);
    EXPECT_EQ(segments[1], 20);
    // Segment 20 alone has the bit; segment 7 is in the list only when nothing is asked for.
    EXPECT_EQ(GetSegmentIdsLocked(model, 0x100), 1);
}

TEST_F(BusModel, FirstFreeModuleId)
{
    model.CreateSegment(7, 0);
    // The search begins at 5 and ends at 254, the range the loop below fills. 0 means that no id
    // is free, or that the segment is missing.
    EXPECT_EQ(GetFirstFreeModuleId(model, 7), 5);
    for (int id = 5; id <= 254; ++id)
        model.CreateModule(7, id);
    EXPECT_EQ(GetFirstFreeModuleId(model, 7), 0);
    model.DeleteModule(7, 77);
    EXPECT_EQ(GetFirstFreeModuleId(model, 7), 77);
    EXPECT_EQ(GetFirstFreeModuleId(model, 9), 0);
}

TEST_F(BusModel, ClipboardKinds)
{
    // Each kind is one bit of the mask. A whole key, a table and an entry exclude one another, so
    // setting one clears the other two, while all other kinds add up.
    constexpr std::uint32_t kKey = 1u << 3;
    constexpr std::uint32_t kTable = 1u << 21;
    constexpr std::uint32_t kEntry = 1u << 22;
    struct Case {
        const char* name;
        std::uint32_t before;
        int kind;
        std::uint32_t after;
    };
    // The last rows need a range check before the shift: shifting a 32-bit value by 40 or by -1 is
    // undefined in C++, so without the check the mask could end up with a bit of some other kind.
    const Case cases[] = {
        {"a view kind joins the kinds held", 1u << 5, kOutputsViewKind, 1u << 5 | 1u << 8},
        {"the last view kind", 0, kLastViewKind, 1u << 20},
        {"a view kind keeps a key part", kEntry, kVariablesOldViewKind, kEntry | 1u << 5},
        {"a whole key replaces a table and an entry", kTable | kEntry | 1u << 8, kKeyViewKind, kKey | 1u << 8},
        {"a table replaces a whole key and an entry", kKey | kEntry | 1u << 8, kClipboardKeyTable, kTable | 1u << 8},
        {"an entry replaces a whole key and a table", kKey | kTable, kClipboardKeyEntry, kEntry},
        {"a part again", kTable, kClipboardKeyTable, kTable},
        {"above the key parts: nothing", 1u << 5, 23, 1u << 5},
        {"far above: nothing", 1u << 5, 40, 1u << 5},
        {"below zero: nothing", 1u << 5, -1, 1u << 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask is set afresh for each row, so no row depends on the one before.
        model.clipboardKindMask = c.before;
        SetClipboardKind(model, static_cast<ClipboardKind>(c.kind));
        EXPECT_EQ(model.clipboardKindMask, c.after);
    }
    model.clipboardKindMask = kEntry | 1u << 5;
    EXPECT_TRUE(ClipboardHasKind(model, ClipboardKindOfView(kVariablesOldViewKind)));
    EXPECT_TRUE(ClipboardHasKind(model, kClipboardKeyEntry));
    EXPECT_FALSE(ClipboardHasKind(model, kClipboardWholeKey));
    EXPECT_FALSE(ClipboardHasKind(model, static_cast<ClipboardKind>(40)));
}

TEST_F(BusModel, FlagWordsOfMissingRecords)
{
    ::SetSegmentFlags(model, 9, 0x4);
    // Writing to a missing segment or module is ignored, and reading gives 0 even under a full
    // mask, so callers need not look first whether the record exists.
    EXPECT_EQ(GetSegmentFlags(model, 9, 0xFFFFFFFF), 0u);
    SetModuleFlags(model, 9, 10, 0x4);
    EXPECT_EQ(GetModuleFlags(model, 9, 10, 0xFFFFFFFF), 0u);
    AddModule(7, 10, 0);
    model.ClearFlags(ModelFlag::kChanged);
    MarkModuleChanged(model, 7, 10);
    EXPECT_TRUE(model.GetFlags(ModelFlag::kChanged));
    EXPECT_EQ(GetModuleFlags(model, 7, 10, ModuleFlag::kStateChanged), ModuleFlag::kStateChanged);
    EXPECT_EQ(GetSegmentCouplerId(model, 7), 0);
    std::array<std::uint8_t, 20> data{};
    // A known fill shows which bytes the copy touched. For the missing module 99 the buffer has to
    // stay as it was.
    data.fill(0x11);
    GetItemData(model, 7, 99, 3, data);
    EXPECT_EQ(data[0], 0x11);
    GetItemData(model, 7, 10, 219, data);
    EXPECT_EQ(data[1], 0x0C);
    EXPECT_EQ(data[14], 0x11) << "never more than the item's 14 bytes";
}

TEST_F(BusModel, MarkItemRequested)
{
    AddModule(7, 10);
    AddModule(7, 11);
    // The last argument is the end of a range, here items 3 to 4. The next call leaves it out and
    // marks item 3 alone.
    SetItemStatusBits(model, 7, 10, 3, ItemStatus::kToRequest, 4);
    SetItemStatusBits(model, 7, 11, 3, ItemStatus::kToRequest);
    // -1 means each module of the segment. The request bit is swapped for kAwaited, so the item is
    // not asked for twice while its answer is on the way.
    MarkItemRequested(model, 7, -1, 3);
    EXPECT_EQ(GetItemStatus(model, 7, 10, 3, 0xFFFF), ItemStatus::kAwaited);
    EXPECT_EQ(GetItemStatus(model, 7, 11, 3, 0xFFFF), ItemStatus::kAwaited);
    EXPECT_EQ(GetItemStatus(model, 7, 10, 4, 0xFFFF), ItemStatus::kToRequest);
    EXPECT_EQ(GetItemStatus(model, 7, 11, 4, 0xFFFF), 0);
}

// ---- Transfer slots: a freed slot goes to the next module that waits for one.

struct Transfers : BusModel {
    // A module being read whose items are in and whose panel waits to be read.
    ModuleData& AddReadingModule(int segment, int id)
    {
        ModuleData& m = AddModule(segment, id, ModuleFlag::kPresent | 0x1000);
        auto lock = model.Lock();
        // With every item received, the panel is the only thing left to read and so the only
        // reason to need a slot.
        for (ModuleItem& item : m.items)
            item.status = ItemStatus::kReceived;
        m.SetIPortDevice(0, 76);
        m.devices[0]->state = DeviceState::kPresent | DeviceState::kToRead;
        // Added with |=, so that a second module in the segment does not wipe flags set for the
        // first.
        model.GetSegmentUnlocked(segment)->flags |= 0x100;
        return m;
    }
    // Gives the module number written in the slot, not the record's own id, so it shows whether
    // the two still agree; 0 means the module has no slot.
    int SlotModule(const ModuleData& m)
    {
        auto lock = model.Lock();
        return m.transferSlot ? m.transferSlot->module : 0;
    }
};

TEST_F(Transfers, DeletingAModuleHandsItsSlotOn)
{
    // The first number limits the slots in use over the whole model, the second those in one
    // segment.
    const TransferLimits limits(15, 1);
    ModuleData& first = AddReadingModule(7, 10);
    ModuleData& second = AddReadingModule(7, 11);
    EXPECT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    EXPECT_EQ(SlotModule(first), 10);
    EXPECT_EQ(SlotModule(second), 0) << "one slot per segment";
    // Module 11 is waiting, but the segment's one slot is taken, so no transfer starts and the
    // answer is false.
    EXPECT_FALSE(ContinueTransfers(model, 7, 0, {}, 0));
    // The deletion itself must pass the slot on: no ContinueTransfers follows, yet module 11 has
    // it at once.
    model.DeleteModule(7, 10);
    EXPECT_EQ(SlotModule(second), 11);
    auto lock = model.Lock();
    EXPECT_EQ(second.transferSlot->deviceSlot, 0);
    EXPECT_EQ(second.transferSlot->segment, 7);
}

TEST_F(Transfers, ReleasingStartsTheWaitingTransferElsewhere)
{
    const TransferLimits limits(1, 5);
    ModuleData& first = AddReadingModule(7, 10);
    ModuleData& other = AddReadingModule(9, 20);
    EXPECT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    EXPECT_EQ(SlotModule(first), 10);
    {
        auto lock = model.Lock();
        // Marked as read before the release; otherwise module 10 would still be waiting and could
        // take its own slot back.
        first.devices[0]->state = DeviceState::kPresent | DeviceState::kReadComplete;
        first.ReleaseTransferSlot();
    }
    EXPECT_EQ(SlotModule(other), 20) << "the one global slot went to segment 9";
}

TEST_F(Transfers, RenumberingAndClearingKeepTheTableTrue)
{
    const TransferLimits limits(15, 5);
    ModuleData& m = AddReadingModule(7, 10);
    ASSERT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    // The slot stores the module number, so renumbering must change it there as well, or the slot
    // would point at an id that is gone.
    ASSERT_TRUE(model.ChangeModuleId(7, 10, 30));
    EXPECT_EQ(SlotModule(m), 30) << "the slot follows the record";
    // From here on m refers to a deleted record and must not be used.
    model.DeleteSegment(7);
    AddReadingModule(8, 30);
    AddReadingModule(8, 31);
    EXPECT_TRUE(ContinueTransfers(model, 8, 0, {}, 0)) << "module id 30 is free again";
    model.Clear();
    ASSERT_TRUE(model.CreateSegment(8, 0));
    auto lock = model.Lock();
    // After Clear, fifteen requests for different modules must all be granted, so none of the
    // earlier transfers may still hold a slot.
    for (int i = 0; i < 15; ++i)
        ASSERT_NE(model.GetSegmentUnlocked(8)->AllocTransferSlot(40 + i), nullptr) << "slot " << i;
}

TEST_F(Transfers, SilentTransferEndsAndHandsItsSlotOn)
{
    const TransferLimits limits(15, 1);
    ModuleData& silent = AddReadingModule(7, 10);
    ModuleData& waiting = AddReadingModule(7, 11);
    ASSERT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    {
        auto lock = model.Lock();
        silent.flags &= ~0x1000u;   // its own read is through: the slot is not taken again
    }
    auto now = std::chrono::steady_clock::now();
    int calls = 0;
    // Time is moved on by hand, one answer time-out a round, so nothing sleeps. The limit of ten
    // ends the loop if the transfer never gives up, and the lock is released each round before
    // SlotModule takes it again.
    while (SlotModule(silent) != 0 && calls < 10) {
        auto lock = model.Lock();
        WatchTransfersUnlocked(model, now);
        now += IPortFlashDeviceData::kTransferAnswerTimeout;
        ++calls;
    }
    // The first call still has the starting time, before any time-out has passed, which accounts
    // for the extra 1.
    EXPECT_LE(calls, 1 + IPortFlashDeviceData::kSilentTimeouts) << "a bounded number of answer time-outs";
    // Giving up works like a normal release: the waiting module has the slot without a further
    // call, and the silent one is flagged with 0x80.
    EXPECT_EQ(SlotModule(waiting), 11);
    EXPECT_EQ(GetModuleFlags(model, 7, 10, 0x80), 0x80u);
}

TEST_F(Transfers, FinishedDeviceHandsTheSlotToTheModulesNextDevice)
{
    const TransferLimits limits(15, 5);
    ModuleData& m = AddReadingModule(7, 10);
    {
        auto lock = model.Lock();
        m.SetIPortDevice(1, 76);
        m.devices[1]->state = DeviceState::kPresent | DeviceState::kToRead;
    }
    ASSERT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    auto lock = model.Lock();
    ASSERT_NE(m.transferSlot, nullptr);
    // The slot is kept by reference because the test must see the same slot go from one device to
    // the next.
    TransferSlot& slot = *m.transferSlot;
    EXPECT_EQ(slot.deviceSlot, 0);
    auto* first = dynamic_cast<IPortFlashDeviceData*>(m.devices[0].get());
    auto* second = dynamic_cast<IPortFlashDeviceData*>(m.devices[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Slot and device are set by hand to the state after the last answer, so that ContinueTransfer
    // finds this read finished and looks for the next.
    slot.kind = SlotState::kFinished;   // the first device's read is through
    first->state = DeviceState::kPresent | DeviceState::kReadComplete;
    EXPECT_TRUE(m.ContinueTransfer(0));
    // The module keeps its slot between its two devices; if it were given back, another waiting
    // module could take it in the middle.
    ASSERT_EQ(m.transferSlot, &slot);
    EXPECT_EQ(slot.deviceSlot, 1);
    // The finished device has to let go of the slot, or two devices would act on the same
    // transfer.
    EXPECT_EQ(first->transferSlot, nullptr);
    EXPECT_EQ(second->transferSlot, &slot);

    slot.kind = SlotState::kFinished;   // and so is the second's: nothing is left
    second->state = DeviceState::kPresent | DeviceState::kReadComplete;
    // The answer is true again although nothing is left to start; this time the slot is given
    // back, and module 0 marks it as free.
    EXPECT_TRUE(m.ContinueTransfer(0));
    EXPECT_EQ(m.transferSlot, nullptr);
    EXPECT_EQ(slot.module, 0);
}

}  // namespace
