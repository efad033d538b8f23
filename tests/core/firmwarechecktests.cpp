// firmwarechecktests.cpp — the firmware check: census by effective type, the newest date, the description and the search it runs.
#include <gtest/gtest.h>

#include <array>

#include "database/allmoduledata.h"
#include "database/search/firmwarecheck.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/plannedcomponent.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"

namespace {

constexpr int kCensusSegment = 7;

// A serial-number answer of a component: serial date 2021-01-01, the firmware date and type.
std::array<std::uint8_t, 14> ComponentAnswer(std::int32_t firmware, std::uint8_t type, std::uint8_t serial)
{
    // The firmware number is split with its high byte first: 0x220303 becomes 0x22, 0x03, 0x03 for
    // year, month and day. Year bytes count from 1990, so the 0x1F (31) of the serial date is
    // 2021. The serial argument keeps two answers with the same date apart.
    return {0x7F, 0x1F, 1, 1, serial, 5, 0x10,
            static_cast<std::uint8_t>(firmware >> 16), static_cast<std::uint8_t>(firmware >> 8),
            static_cast<std::uint8_t>(firmware), 0, type, 0x04, 0x35};
}

// Each test gets a fixture object of its own, so model and recorded output start out empty.
struct FirmwareCheck : ::testing::Test {
    AllModuleData model;
    RecordingUi ui;
    void SetUp() override { UseFixtureLanguageTexts(); }
};

TEST_F(FirmwareCheck, CouplersOfBothFirmwaresCountAsTwoTypes)
{
    // Both modules have type 12 and differ only in firmware, yet they are listed as VH and VHZ.
    // The count therefore goes by the type that results from type and firmware together, and the
    // message reports 2 types, not 2 modules.
    AddKnownModule(model, kCensusSegment, 10, 12, 0x210B02);
    AddKnownModule(model, kCensusSegment, 11, 12, 0x210B01);
    const FirmwareCensus census = TakeFirmwareCensus(model);
    EXPECT_EQ(census.newestDate, 0x210B02);
    EXPECT_EQ(FirmwareTypeList(census), "VH: 1x\nVHZ: 1x\n");
    EXPECT_EQ(FirmwareTypeCountMessage(census), "T2020 2");
    // 0x210B02 reads as year 0x21 (33, so 2023), month 0x0B (11) and day 2.
    EXPECT_EQ(FirmwareCheckDescription(census.newestDate), "T1789 210B02 (02.11.2023)");
}

TEST_F(FirmwareCheck, LeftOutModulesStillSetTheDateAndComponentsCount)
{
    AddKnownModule(model, kCensusSegment, 10, 11, 0x200101);
    AddKnownModule(model, kCensusSegment, 11, 11, 0x200101);
    AddKnownModule(model, 9, 20, 8, 0x230505);
    SetModuleFlags(model, 9, 20, 0x10);   // newest firmware, but out of the type count
    // The two components lie in different segments but have the same type, so they add up to 2
    // under type 9. Their firmware is older than that of the module left out of the count.
    ASSERT_TRUE(AddUnprogComponent(model, kCensusSegment, 255, 0, ComponentAnswer(0x220303, 9, 1)));
    ASSERT_TRUE(AddUnprogComponent(model, 9, 255, 0, ComponentAnswer(0x210101, 9, 2)));

    const FirmwareCensus census = TakeFirmwareCensus(model);
    // With year, month and day from the high byte down, comparing the plain numbers also compares
    // the dates: 0x230505 is above 0x220303.
    EXPECT_EQ(census.newestDate, 0x230505);
    EXPECT_EQ(census.typeCounts, (std::map<int, int>{{9, 2}, {11, 2}}));
    EXPECT_EQ(FirmwareTypeList(census), "VF: 2x\nZTT: 2x\n");
}

TEST_F(FirmwareCheck, AnEmptyProjectGivesDateZeroAndNoTypes)
{
    // Runs the whole check, not just the census, to show that date 0 and an empty model give no
    // result lines either.
    const FirmwareCensus census = RunFirmwareCheck(model);
    EXPECT_EQ(census.newestDate, 0);
    EXPECT_TRUE(census.typeCounts.empty());
    EXPECT_TRUE(ui.searchLines[0].empty());
}

TEST_F(FirmwareCheck, TheResultPageListsEveryModuleOlderThanTheNewest)
{
    // Modules 10 and 13 carry the newest date and must not be listed; 11, just one day older, and
    // 12 are the two expected results.
    AddKnownModule(model, kCensusSegment, 10, 11, 0x210B02);
    AddKnownModule(model, kCensusSegment, 11, 11, 0x210B01);
    AddKnownModule(model, kCensusSegment, 12, 11, 0x200101);
    AddKnownModule(model, kCensusSegment, 13, 11, 0x210B02);
    // The run has to replace the old content of the page; if it only appended, three lines would
    // be found below.
    ui.searchLines[0] = {"left from an earlier search"};

    const FirmwareCensus census = RunFirmwareCheck(model);
    EXPECT_EQ(census.typeCounts.size(), 1u);
    EXPECT_EQ(ui.searchDescriptions[0], "T1789 210B02 (02.11.2023)");
    ASSERT_EQ(ui.searchLines[0].size(), 2u);
    EXPECT_EQ(model.searchResults[0].size(), 2u);
    // Rebuilds the criteria from the newest date to check their fields directly. Result page 0 is
    // the page whose lines and results were read above.
    const SearchCriteria criteria = FirmwareCheckCriteria(0x210B02);
    EXPECT_EQ(criteria.kind, 8);
    EXPECT_EQ(criteria.flags, 0x100000u);
    EXPECT_EQ(criteria.filterSegment, -1);
    EXPECT_EQ(criteria.filterModule, -1);
    EXPECT_EQ(criteria.resultPage, 0);
}

// What was only planned offline is not on the bus: neither the placeholder component nor the
// module given its id counts, until that module answers.
TEST_F(FirmwareCheck, ModulesPlannedOfflineCountOnlyOnceTheyAnswer)
{
    AddKnownModule(model, kCensusSegment, 10, 11, 0x200101);
    UnprogComponent planned;
    ASSERT_TRUE(CreatePlannedComponent(model, kCensusSegment, planned, 20));
    UnprogComponent plannedWithId;
    ASSERT_TRUE(CreatePlannedComponent(model, kCensusSegment, plannedWithId, 9));
    // The second planned component is stored under the placeholder id together with module number
    // 12, and the module added next has that same number.
    ASSERT_TRUE(AddUnprogComponent(model, kCensusSegment, kPlaceholderId, 12, plannedWithId.Answer()));
    AddKnownModule(model, kCensusSegment, 12, 9, 0x230505);

    FirmwareCensus census = TakeFirmwareCensus(model);
    // Only module 10 counts. Module 12 already has type 9 and a newer firmware date, but affects
    // neither the types nor the date yet.
    EXPECT_EQ(census.typeCounts, (std::map<int, int>{{11, 1}}));
    EXPECT_EQ(census.newestDate, 0x200101) << "a planning day is no firmware date";

    // The flag is the only change between the two censuses, so it alone brings in type 9 and the
    // date 0x230505. The planned component with the same number does not add a second 9, and the
    // one created with 20 still does not appear.
    SetModuleFlags(model, kCensusSegment, 12, ModuleFlag::kPresent);
    census = TakeFirmwareCensus(model);
    EXPECT_EQ(census.typeCounts, (std::map<int, int>{{9, 1}, {11, 1}}));
    EXPECT_EQ(census.newestDate, 0x230505);
}

}  // namespace
