// diagnosistests.cpp — the diagnosis of the whole bus: the pending set's key, the sweep against simulated modules, the rows of raw values, how they show and how they sort.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/queries/diagnosisrows.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/plannedcomponent.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"

namespace {

// Checks how a diagnosis travels from request to table. A sweep picks the modules of a segment,
// enters them as pending and returns request items. The test pushes these into the mailbox, and
// the rig's simulated modules answer until nothing is pending. Rows are built from the two stored
// status blocks as raw text, and separate functions turn that text into what is shown and compare
// it for sorting. The fixture tests share the live model, so a module must exist both there and in
// the rig to be listed and to answer.
constexpr int kSegment = PipelineRig::kSegment;

TEST(DiagnosticPendingSet, KeyIsSegmentAndModuleHashedModuleByteFirst)
{
    // The segment is the high byte and the module the low byte: 5 * 256 + 12 = 0x050C. The hash
    // takes the low byte first, so swapping the order would give another value.
    EXPECT_EQ(DiagnosticPendingSet::Key(5, 12), 0x050C);
    // FNV-1a over 0x0C, then 0x05.
    EXPECT_EQ(DiagnosticKeyHash{}(0x050C), 0xAC80862Au);
    DiagnosticPendingSet set;
    set.Insert(0x050C, {SendRequestKind::RequestDiagnostic, 0, 12, 0, 0});
    // The second item differs only in its segment. The first one stays, as the segment 0 checked
    // below shows; a repeated insert does not overwrite.
    set.Insert(0x050C, {SendRequestKind::RequestDiagnostic, 5, 12, 0, 0});
    EXPECT_EQ(set.Size(), 1u) << "a key already there stays once";
    EXPECT_EQ(set.Items().front().segment, 0);
}

// The blocks as the model stores them: block byte k is telegram byte 6 + k.
struct Blocks {
    std::array<std::uint8_t, 14> one;
    std::array<std::uint8_t, 14> two;
    // When false, the second block's bytes are still stored but its status is 0, so it counts as
    // not received.
    bool twoValid = true;
};

void PutBlocks(ModuleData& m, const Blocks& b)
{
    // The lock is taken here, so callers let go of their own first, as the serial number's block
    // in the first row test does.
    auto lock = LiveModel().Lock();
    m.items[Item::kStatus].data = b.one;
    m.items[Item::kStatus].status = ItemStatus::kReceived;
    m.items[Item::kDiagnosis].data = b.two;
    m.items[Item::kDiagnosis].status = b.twoValid ? ItemStatus::kReceived : 0;
}

class Diagnosis : public ::testing::Test {
protected:
    // Enters the module twice: in the rig, so that it can answer, and in the model, so that it can
    // be listed. The present flag is needed for a row.
    ModuleData& Add(int id, std::uint8_t type, std::int32_t firmware)
    {
        SimulatedModule sim;
        sim.id = static_cast<std::uint8_t>(id);
        sim.hardwareType = type;
        sim.firmware = firmware;
        rig.modules.Add(sim);
        ModuleData& m = AddKnownModule(LiveModel(), kSegment, id, type, firmware);
        SetModuleFlags(LiveModel(), kSegment, id, ModuleFlag::kPresent);
        return m;
    }
    std::vector<std::uint8_t> segments{kSegment};
    PipelineRig rig;
};

TEST_F(Diagnosis, RowsCarryTheBlocksValuesAndShowThemReadably)
{
    ModuleData& m = Add(20, 11, 0x1E0B18);
    {
        auto lock = LiveModel().Lock();
        m.identity.serial = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x01};
    }
    // Run time 1 d 2 h 3 min 4 s: 1563 minutes and 4 seconds; C 50; T 1000; H 7; J 9.
    PutBlocks(m, {{0x7F, 0, 1563 >> 8, 1563 & 0xFF, 4, 0, 3, 0, 50, 0xFF, 0xFF, 0xFF, 0, 0},
                  {0x7C, 0, 0x03, 0xE8, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0}});
    Add(21, 11, 0x1E0B18);
    PutBlocks(*LiveModel().GetModuleUnlocked(kSegment, 21),
              {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 2, 5, 0, 0}, {}, false});

    const std::vector<DiagnosisRow> rows = BuildDiagnosisRows(LiveModel(), segments, kDiagnosisModules);
    ASSERT_EQ(rows.size(), 2u);
    const DiagnosisRow& a = rows[0];
    ASSERT_EQ(a.size(), 15u);
    // The first three bytes stand before the dash and the next two after it; the sixth byte, 0x01,
    // is not shown.
    EXPECT_EQ(a[5], "123456-789A");
    EXPECT_EQ(DiagnosisDisplayText(6, a[6], 0), "1E0B18");
    // Bytes 7 and 8 of block one give 50 and bytes 2 and 3 of block two give 0x03E8 = 1000, hence
    // 5.00%.
    EXPECT_EQ(a[7], "50/1000 (5.00%)");
    EXPECT_EQ(a[8], "3");
    // Bytes 1 to 3 of block one hold the minutes and byte 4 the seconds. 1563 minutes are 1440 +
    // 120 + 3, so one day, two hours and three minutes.
    EXPECT_EQ(DiagnosisDisplayText(9, a[9], 0), "1:02:03:04");
    EXPECT_EQ(a[11], "9");
    // Values made only of 0xFF bytes show as dashes: bytes 9 and 10 here, byte 11 for the next
    // column. Module 21 has 2 and 5 in the same places.
    EXPECT_EQ(a[12], "---");
    EXPECT_EQ(a[13], "---");
    EXPECT_EQ(a[14], "7");
    EXPECT_EQ(DiagnosisDisplayText(10, a[10], 0), "---") << "no arrival time";

    const DiagnosisRow& b = rows[1];
    EXPECT_EQ(b[7], "---") << "T = 0";
    EXPECT_EQ(b[8], "---");
    EXPECT_EQ(b[9], "---") << "a run time of four 0xFF bytes";
    EXPECT_EQ(b[10], "---") << "no valid block 2";
    // This value also comes from block two, but without a valid block it reads 0 and not dashes,
    // unlike the column before it.
    EXPECT_EQ(b[11], "0");
    EXPECT_EQ(b[12], "2");
    EXPECT_EQ(b[13], "5");
}

TEST_F(Diagnosis, ArrivalTimeShowsInLocalTime)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 1700000000 is 22:13:20 in UTC, and Berlin is one hour ahead in November.
    EXPECT_EQ(DiagnosisDisplayText(10, "1700000000", 1800000000), "14.11.2023 23:13:20");
    EXPECT_EQ(DiagnosisDisplayText(10, "0", 1800000000), "---");
    EXPECT_EQ(DiagnosisDisplayText(9, "0", 0), "---");
}

TEST_F(Diagnosis, ModeOneSweepsAndListsOnlyCouplersAndInterfaces)
{
    Add(20, 11, 0x1E0B18);
    for (const auto& [id, type] : std::vector<std::pair<int, std::uint8_t>>{{21, 12}, {22, 16}, {23, 33}, {24, 34}})
        Add(id, type, 0x1E0B18);
    Add(25, 12, 0x210B02);   // counts as 212
    // Four modules have the types 12, 16, 33 and 34, and module 25 makes five. Module 20 of type
    // 11 belongs to the other mode and is swept only by the second call.
    const std::vector<SendRequestItem> couplers = StartDiagnosisSweep(LiveModel(), segments, kDiagnosisCouplers, false);
    EXPECT_EQ(couplers.size(), 5u);
    EXPECT_TRUE(std::ranges::none_of(couplers, [](const SendRequestItem& i) { return i.module == 20; }));
    const std::vector<DiagnosisRow> rows = BuildDiagnosisRows(LiveModel(), segments, kDiagnosisCouplers);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].size(), 16u) << "column 15 in mode 1";
    const std::vector<SendRequestItem> modules = StartDiagnosisSweep(LiveModel(), segments, kDiagnosisModules, false);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0], (SendRequestItem{SendRequestKind::RequestDiagnostic, 0, 20, 0, 0})) << "the own segment asked as 0";
}

// A module planned offline and given an id has no row until it answers on the bus.
TEST_F(Diagnosis, APlannedModuleHasNoRowUntilItAnswers)
{
    Add(20, 11, 0x1E0B18);
    UnprogComponent planned;
    ASSERT_TRUE(CreatePlannedComponent(LiveModel(), kSegment, planned, 11));
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), kSegment, kPlaceholderId, 21, planned.Answer()));
    AddKnownModule(LiveModel(), kSegment, 21, 11, 0x1E0B18);
    // Module 21 is known to the model but lacks the present flag, so only module 20 has a row.
    // Setting the flag alone adds the second.
    EXPECT_EQ(BuildDiagnosisRows(LiveModel(), segments, kDiagnosisModules).size(), 1u);
    SetModuleFlags(LiveModel(), kSegment, 21, ModuleFlag::kPresent);
    EXPECT_EQ(BuildDiagnosisRows(LiveModel(), segments, kDiagnosisModules).size(), 2u);
}

TEST_F(Diagnosis, AnswersEmptyThePendingSetAndSegmentsBeingReadWaitForTheButton)
{
    for (int id = 20; id < 24; ++id)
        Add(id, 11, 0x1E0B18);
    SetSegmentFlags(LiveModel(), kSegment, SegmentFlag::kBeingRead);
    // Without the last argument set, a segment still being read is passed over. With it set, the
    // same segment yields all four requests.
    EXPECT_TRUE(StartDiagnosisSweep(LiveModel(), segments, kDiagnosisModules, false).empty());
    const std::vector<SendRequestItem> items = StartDiagnosisSweep(LiveModel(), segments, kDiagnosisModules, true);
    ASSERT_EQ(items.size(), 4u);
    // The number passed is the sweep's total. With all four still pending the progress is 0; once
    // none is pending it becomes -1, which means finished and not 0 percent.
    EXPECT_EQ(DiagnosisProgress(LiveModel(), 4), 0);
    for (const SendRequestItem& item : items)
        SendRequestMailbox.Push(item);
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    EXPECT_EQ(DiagnosisProgress(LiveModel(), 4), -1) << "every module answered";
    auto lock = LiveModel().Lock();
    EXPECT_EQ(LiveModel().diagnosticPending.Size(), 0u);
}

TEST(DiagnosisSort, NumbersByValueTextsWithoutCaseOverTheShorterLength)
{
    struct Case {
        int column;
        const char* a;
        const char* b;
        int order;   // sign of the comparison
    };
    // Column 3 compares only the shorter length, so "ab" equals "abc", while in column 5 the
    // longer serial number sorts after its own beginning. Column 7 goes by the ratio: 5% comes
    // before 10% although 50 is greater than 1.
    const Case cases[] = {
        {3, "abc", "ABD", -1}, {3, "Abc", "abc", 0}, {3, "ab", "abc", 0}, {2, "9", "10", -1},
        {7, "50/1000 (5.00%)", "1/10 (10.00%)", -1}, {7, "---", "---", 0}, {1, "0", "abc", -1},
        // Serial numbers in hex, not read as decimals or exponents.
        {5, "9F0001", "120000", 1}, {5, "1E5000", "200000", -1}, {5, "120000", "120000-0001", -1},
        {5, "0A0000", "090000", 1},
    };
    for (const Case& c : cases) {
        const int compared = CompareDiagnosisValues(c.column, c.a, c.b);
        // Only the sign of the result counts, so any positive or negative number is reduced to 1
        // or -1 first.
        EXPECT_EQ((compared > 0) - (compared < 0), c.order) << c.a << " / " << c.b;
    }
}

}  // namespace
