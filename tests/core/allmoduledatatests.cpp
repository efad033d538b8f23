// allmoduledatatests.cpp — the project model: addressing, segments, placeholder coupler, renumbering, slots.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/allmoduledata.h"
#include "platform/localtime.h"
#include "common/settingsinifile.h"
#include "tests/support/testmodules.h"

namespace {

// Exercises the AllModuleData project model, with a fresh instance for each test from the fixture.
// The tests build segments first, because a module can only be created in an existing one, then
// change the model and read back its records and flags. The two helpers hold the model lock just
// for one lookup. Tests that work on a SegmentData directly take the lock themselves and keep it
// while they call the Unlocked functions. Several tests reset flags before the step under test, so
// that the flags seen afterwards come from that step.
struct Model : ::testing::Test {
    AllModuleData model;

    // The pointer outlives the lock, which ends on return. Look the record up again after deleting
    // or renumbering modules, or replacing a coupler.
    ModuleData* Module(int segment, int module)
    {
        auto lock = model.Lock();
        return model.GetModuleUnlocked(segment, module);
    }
    // The lookup result is dereferenced at once, so the segment has to exist.
    std::uint32_t SegmentFlags(int segment)
    {
        auto lock = model.Lock();
        return model.GetSegmentUnlocked(segment)->flags;
    }
};

TEST_F(Model, StartsEmptyWithPseudoModules)
{
    // With all mask bits set this is an exact comparison, so a stray flag fails the test too.
    EXPECT_EQ(model.GetFlags(0xFFFFFFFF), ModelFlag::kEmpty);
    ModuleData* scratch = Module(128, 0);
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(std::ranges::all_of(scratch->items, [](const ModuleItem& i) { return i.status == 0x400; }));
    EXPECT_EQ(scratch->identity.hardwareType, 11);
    EXPECT_EQ(scratch->identity.firmwareDate, 0xFE0C1F);
    ModuleData* templ = Module(128, 1);
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->segment, 128u);
    EXPECT_EQ(templ->moduleId, 1u);
    // Segment 128 holds just the records 0 and 1 in a new model; the next id finds nothing.
    EXPECT_EQ(Module(128, 2), nullptr);
}

TEST_F(Model, SegmentZeroAddressesNothingUntilTheOwnSegmentIsKnown)
{
    ASSERT_TRUE(model.CreateSegment(7, 20));
    ASSERT_TRUE(model.CreateModule(7, 30));
    // Segment 0 is an alias for the own segment. Module 7/30 exists by now, so the null result
    // comes from the alias being unset.
    EXPECT_EQ(Module(0, 30), nullptr);
    EXPECT_FALSE(model.CreateSegment(0, 0));
    // An id outside the valid range is ignored and the own segment stays 0, meaning unknown.
    model.SetOwnSegment(200);
    EXPECT_EQ(model.OwnSegment(), 0);
    model.SetOwnSegment(7);
    // Comparing pointers shows that both addresses reach the same record, not a copy.
    EXPECT_EQ(Module(0, 30), Module(7, 30));
}

TEST_F(Model, CreateSegmentCouplers)
{
    // Id 4 is refused while PlaceholderCoupler creates segment 5, which fixes the lower edge. Id
    // 128 belongs to the pseudo modules.
    EXPECT_FALSE(model.CreateSegment(4, 0));
    EXPECT_FALSE(model.CreateSegment(128, 0));
    // 4 and 256 lie just outside the accepted coupler ids. The segment is still created, but with
    // coupler 0 and without marking the model as changed.
    for (int coupler : {4, 256}) {
        SCOPED_TRACE(coupler);
        ASSERT_TRUE(model.CreateSegment(6, coupler));
        auto lock = model.Lock();
        EXPECT_EQ(model.GetSegmentUnlocked(6)->couplerId, 0);
        // The second pass checks this on the same model, so DeleteSegment must not set kChanged
        // either.
        EXPECT_EQ(model.FlagsUnlocked() & ModelFlag::kChanged, 0u);
        // The guard would otherwise live to the end of the loop body and still be held during
        // DeleteSegment.
        lock.unlock();
        // Without the deletion the next pass would find segment 6 in place and its coupler id
        // would never be tried.
        model.DeleteSegment(6);
    }
    ASSERT_TRUE(model.CreateSegment(6, 20));
    EXPECT_EQ(SegmentFlags(6), SegmentFlag::kChanged);
    EXPECT_TRUE(model.GetFlags(ModelFlag::kChanged));
    // Creating an existing segment reports success, although coupler 30 is dropped.
    ASSERT_TRUE(model.CreateSegment(6, 30));
    auto lock = model.Lock();
    EXPECT_EQ(model.GetSegmentUnlocked(6)->couplerId, 20) << "an existing segment stays as it is";
}

TEST_F(Model, PlaceholderCoupler)
{
    // The identity of the placeholder carries its creation date: bytes 7 to 9 are expected as 34,
    // 3 and 5 for this clock. Without a fixed time they would change with the day of the run.
    SetFixedLocalTime(LocalTime{2024, 3, 2, 5, 7, 8, 9, 0});
    ASSERT_TRUE(model.CreateSegment(5, 255));
    // The override is set through a free function and is not tied to the fixture, so it has to be
    // lifted for the tests that follow.
    SetFixedLocalTime(std::nullopt);
    EXPECT_TRUE(model.HasPlaceholderCoupler());
    ModuleData* coupler = Module(5, 255);
    ASSERT_NE(coupler, nullptr);
    const std::array<std::uint8_t, 14> identity = {0x7F, 0, 0, 0, 0, 0, 0, 34, 3, 5, 0, 12, 0, 0};
    EXPECT_EQ(coupler->items[0].data, identity);
    EXPECT_EQ(coupler->items[0].status, ItemStatus::kReceived);
    EXPECT_EQ(coupler->items[220].data[0], 0x80);
    EXPECT_EQ(coupler->items[220].data[2], 0xFF);
    EXPECT_EQ(model.GetFlags(ModelFlag::kChanged), 0u) << "no change flags for the placeholder";
    EXPECT_EQ(Module(5, 256), nullptr);

    // Naming a real coupler removes the placeholder record at 255 as well as the flagless state it
    // stood for.
    model.SetSegmentCoupler(5, 9);
    EXPECT_FALSE(model.HasPlaceholderCoupler());
    EXPECT_EQ(Module(5, 255), nullptr);
}

TEST_F(Model, CreateModuleMarksChanges)
{
    ASSERT_TRUE(model.CreateSegment(9, 0));
    EXPECT_FALSE(model.CreateModule(9, 4));
    EXPECT_FALSE(model.CreateModule(8, 10)) << "no such segment";
    ASSERT_TRUE(model.CreateModule(9, 10));
    // The mask compares the low 16 bits only. kEmpty is still set after a module was created, so
    // creating records does not clear it.
    EXPECT_EQ(model.GetFlags(0xFFFF), ModelFlag::kEmpty | ModelFlag::kChanged | ModelFlag::kUnsaved);
    EXPECT_TRUE(SegmentFlags(9) & SegmentFlag::kChanged);
    EXPECT_TRUE(Module(9, 10)->flags & ModuleFlag::kStateChanged);
    EXPECT_EQ(Module(9, 10)->segment, 9u);
    model.DeleteModule(9, 10);
    EXPECT_FALSE(model.ModuleExists(9, 10));
}

TEST_F(Model, ChangeModuleIdOntoAnExistingRecordKeepsItsIdentity)
{
    ASSERT_TRUE(model.CreateSegment(9, 0));
    ASSERT_TRUE(model.CreateModule(9, 10));
    ASSERT_TRUE(model.CreateModule(9, 20));
    // Each record gets its own mark, so the result shows which part came from which: item 1 from
    // module 10, item 0 from module 20.
    Module(9, 10)->items[1].data[3] = 0x42;
    Module(9, 20)->items[0].data[1] = 0x99;
    // Marks item 0 of the target as an answer received from the module, the identity that has to
    // survive the move.
    Module(9, 20)->items[0].status = ItemStatus::kReceived;

    ASSERT_TRUE(model.ChangeModuleId(9, 10, 20));
    EXPECT_EQ(Module(9, 10), nullptr);
    ModuleData* moved = Module(9, 20);
    EXPECT_EQ(moved->items[1].data[3], 0x42) << "the moved parameters";
    EXPECT_EQ(moved->items[0].data[1], 0x99) << "the target's identity answer";
    EXPECT_EQ(moved->moduleId, 20u);

    // Id 30 is free, so this time the record moves without merging and the parameters go along.
    ASSERT_TRUE(model.ChangeModuleId(9, 20, 30));
    EXPECT_EQ(Module(9, 20), nullptr);
    EXPECT_EQ(Module(9, 30)->items[1].data[3], 0x42);
    EXPECT_FALSE(model.ChangeModuleId(9, 40, 50)) << "no record at the old id";
    // Module 30 exists here, so the refusal is due to the new id being out of range.
    EXPECT_FALSE(model.ChangeModuleId(9, 30, 256));
}

TEST_F(Model, ChangeModuleIdToTheSameIdChangesNothing)
{
    ASSERT_TRUE(model.CreateSegment(9, 0));
    ASSERT_TRUE(model.CreateModule(9, 10));
    ModuleData* before = Module(9, 10);
    // Creating the segment and module has set flags. Both levels are cleared so that any mark left
    // by the renumbering would show.
    model.ClearFlags(0xFFFFFFFF);
    before->flags = 0;
    EXPECT_TRUE(model.ChangeModuleId(9, 10, 10));
    EXPECT_EQ(Module(9, 10), before);
    EXPECT_EQ(before->flags, 0u);
    EXPECT_EQ(model.GetFlags(0xFFFFFFFF), 0u);
}

TEST_F(Model, TransferSlots)
{
    // The first limit is global, the second per segment. With 15 and 2 the segment limit is the
    // one reached below.
    const TransferLimits limits(15, 2);
    ASSERT_TRUE(model.CreateSegment(9, 0));
    auto lock = model.Lock();
    SegmentData* segment = model.GetSegmentUnlocked(9);
    TransferSlot* first = segment->AllocTransferSlot(10);
    ASSERT_NE(first, nullptr);
    // Filled in by hand so that the -1 read after the release proves a reset.
    first->segment = 9;
    EXPECT_EQ(segment->AllocTransferSlot(10), nullptr) << "a module holds one slot at most";
    TransferSlot* second = segment->AllocTransferSlot(11);
    ASSERT_NE(second, nullptr);
    second->segment = 9;
    // Module 12 holds no slot yet, so only the two slots in use can cause the refusal.
    EXPECT_EQ(segment->AllocTransferSlot(12), nullptr) << "per-segment limit";
    segment->ReleaseTransferSlots();
    // The old pointer is still read after the release: slots are reset in place, and module 0 with
    // segment -1 marks a free one.
    EXPECT_EQ(first->module, 0);
    EXPECT_EQ(first->segment, -1);
    EXPECT_NE(segment->AllocTransferSlot(12), nullptr);
}

TEST_F(Model, TransferSlotLimitsComeFromTheSettingsWithinTheTable)
{
    struct LimitCase {
        const char* name;
        int global, perSegment;
        int handedOut;
    };
    // The smallest of global limit, segment limit and table size wins, and a negative limit counts
    // as 0: 3 and 5 give 3 slots, -3 and 5 give none.
    const LimitCase cases[] = {
        {"global limit", 3, 5, 3},
        {"more than the model holds", 60, 60, kTransferSlotCount},
        {"negative", -3, 5, 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferLimits limits(c.global, c.perSegment);
        // A new model for each case, so that slots taken in the previous one do not count against
        // the limit.
        AllModuleData fresh;
        ASSERT_TRUE(fresh.CreateSegment(9, 0));
        auto lock = fresh.Lock();
        SegmentData* segment = fresh.GetSegmentUnlocked(9);
        int handedOut = 0;
        // A module gets one slot at most, so reaching the limit takes many distinct ids. The loop
        // goes on after a refusal and would also count a slot handed out too late.
        for (int module = kFirstModuleId; module < kFirstModuleId + 60; ++module)
            handedOut += segment->AllocTransferSlot(module) != nullptr;
        EXPECT_EQ(handedOut, c.handedOut);
    }
}

TEST_F(Model, ClearKeepsTheFlags)
{
    ASSERT_TRUE(model.CreateSegment(9, 20));
    // kEmpty is taken away first, so its presence after Clear shows that Clear sets it again.
    // kSearch shows that other flags survive.
    model.ClearFlags(ModelFlag::kEmpty);
    model.SetFlags(ModelFlag::kSearch);
    model.Clear();
    EXPECT_EQ(model.GetFlags(0xFFFFFFFF), ModelFlag::kEmpty | ModelFlag::kSearch | ModelFlag::kChanged);
    auto lock = model.Lock();
    EXPECT_EQ(model.GetSegmentUnlocked(9), nullptr);
    EXPECT_NE(model.GetModuleUnlocked(128, 1), nullptr);
}

TEST_F(Model, ProjectOptionStopsAtTheFirstModuleThatRefuses)
{
    ASSERT_TRUE(model.CreateSegment(9, 0));
    // Module 30 has the same firmware as module 10 and would accept the option, so its unchanged
    // state shows that the run ended at module 20.
    const std::pair<int, std::int32_t> modules[] = {{10, 0x160901}, {20, 0x0E0907}, {30, 0x160901}};
    for (auto [id, firmware] : modules) {
        ASSERT_TRUE(model.CreateModule(9, id));
        ModuleData* m = Module(9, id);
        m->identity.hardwareType = 20;
        m->identity.firmwareDate = firmware;
        // Assigned, not added, which also drops the flags set by the creation.
        m->flags = ModuleFlag::kIdentityDecoded;
        m->items[Item::kConfigWord].status = ItemStatus::kFromFile;
        m->items[Item::kConfigWord].data = {0, 1, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    auto lock = model.Lock();
    SegmentData* segment = model.GetSegmentUnlocked(9);
    segment->flags = 0;
    std::vector<DeferredReport> reports;
    EXPECT_FALSE(segment->ApplyProjectOption(true, false, reports)) << "module 20 is too old for 60 Hz";
    EXPECT_EQ(segment->flags, SegmentFlag::kEdited | SegmentFlag::kProgrammingPending) << "module 10 accepted";
    EXPECT_TRUE(model.GetModuleUnlocked(9, 10)->items[Item::kConfigWord].status & ItemStatus::kToWrite);
    EXPECT_EQ(model.GetModuleUnlocked(9, 30)->items[Item::kConfigWord].status, ItemStatus::kFromFile)
        << "the modules after the refusal stay as they are";
    // The refusing module alone adds a report; the caller's vector collects it while the lock is
    // held.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "M20");

    // Cleared again so that the flags below come from the second call alone.
    segment->flags = 0;
    EXPECT_TRUE(segment->ApplyProjectOption(false, false, reports)) << "50 Hz needs no firmware";
    EXPECT_EQ(segment->flags, SegmentFlag::kEdited | SegmentFlag::kProgrammingPending);
}

TEST_F(Model, SerialLookupAndIdChecks)
{
    ASSERT_TRUE(model.CreateSegment(9, 0));
    ASSERT_TRUE(model.CreateModule(9, 10));
    ASSERT_TRUE(model.CreateModule(9, 11));
    const std::array<std::uint8_t, 5> serial = {1, 2, 3, 4, 5};
    for (int id : {10, 11}) {
        // The serial fills bytes 1 to 5 of the identity item; byte 0 is not part of it.
        std::ranges::copy(serial, Module(9, id)->items[0].data.begin() + 1);
        Module(9, id)->items[0].status = id == 10 ? ItemStatus::kReceived : ItemStatus::kFromFile;
    }
    auto lock = model.Lock();
    SegmentData* segment = model.GetSegmentUnlocked(9);
    bool received = false;
    // The second argument is an id to leave out. Both modules carry the serial, so leaving out 10
    // finds 11, whose identity came from a file, and received becomes false. With 0 nothing is
    // left out and 10 is found.
    EXPECT_EQ(segment->FindModuleBySerial(serial, 10, received), 11);
    EXPECT_FALSE(received);
    EXPECT_EQ(segment->FindModuleBySerial(serial, 0, received), 10);
    EXPECT_TRUE(received);

    IdCheckRecord a, b;
    const std::array<std::uint8_t, 6> six = {1, 2, 3, 4, 5, 6};
    a.InitFromId(10, six);
    b.InitFromId(11, six);
    // A repeated record is refused. Record b has the same six bytes under id 11 and is accepted,
    // so the module id is part of the comparison.
    EXPECT_TRUE(segment->AddIdCheckRecord(a));
    EXPECT_FALSE(segment->AddIdCheckRecord(a));
    EXPECT_TRUE(segment->AddIdCheckRecord(b));
}

}  // namespace
