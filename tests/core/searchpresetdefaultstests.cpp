// searchpresetdefaultstests.cpp — the eight default search presets: their stored bytes, and their names given back at start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/searchpresetdefaults.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"

namespace {

// Checks what InitSearchPresets does to a preset list at start: an empty list receives the eight
// defaults, a loaded list keeps its size and only has names restored. The expected names are
// fixture language texts, so SetUp must load those before a test calls InitSearchPresets.
class SearchPresetDefaults : public ::testing::Test {
protected:
    void SetUp() override { UseFixtureLanguageTexts(); }

    static SearchPreset Named(const char* name, const SearchCriteria& criteria)
    {
        SearchPreset preset;
        std::strncpy(preset.name, name, sizeof(preset.name) - 1);
        preset.criteria = criteria;
        return preset;
    }
};

TEST_F(SearchPresetDefaults, AnEmptyListGetsTheEightDefaultsInOrder)
{
    std::vector<SearchPreset> presets;
    InitSearchPresets(presets);
    ASSERT_EQ(presets.size(), 8u);
    const char* names[] = {"T2373", "T2374 T342", "T2374 T286", "T2374 T1950",
                           "T2374 T276", "T2374 T552", "T2374 T341", "T2374 T1952"};
    // The types skip 2 and 7, so a preset's position does not give its element type.
    const int types[] = {-1, 1, 3, 4, 5, 6, 8, 9};
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_STREQ(presets[i].name, names[i]) << i;
        EXPECT_EQ(presets[i].criteria.elementType, types[i]) << i;
    }
    // kind, element type, the text, target segment and module, key table, value, time, flags,
    // filter segment and module, result page
    const std::vector<std::uint8_t> expected = HexBytes("02000000 FFFFFFFF" + std::string(208, '0') +
                                                        "00000000 00000000 00000000 FFFFFFFF 0000000000000000"
                                                        "F8FF0000 FFFFFFFF FFFFFFFF 00000000");
    // The comparison starts at byte 96 and covers the 152 bytes of the criteria. Comparing whole
    // vectors also pins the record's total length at 248 bytes.
    const auto bytes = SearchPresetBytes(presets[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 96, bytes.end()), expected);
}

TEST_F(SearchPresetDefaults, LoadedDefaultsGetTheirNamesBackOthersKeepTheirs)
{
    // Differs from the first default in its flags alone, so a match on the element type would
    // wrongly rename "mine".
    SearchCriteria otherAreas = DefaultPresetCriteria(-1);
    otherAreas.flags = SearchFlag::kKeys;
    std::vector<SearchPreset> presets = {
        Named("mine", otherAreas),
        Named("renamed", DefaultPresetCriteria(-1)),
        Named("twin", DefaultPresetCriteria(-1)),
        Named("keys", DefaultPresetCriteria(1)),
    };
    // Names follow the criteria and not the position: the last entry equals the second default and
    // gets that name although it stands fourth.
    InitSearchPresets(presets);
    ASSERT_EQ(presets.size(), 4u) << "nothing is added to a loaded list";
    EXPECT_STREQ(presets[0].name, "mine");
    EXPECT_STREQ(presets[1].name, "T2373");
    EXPECT_STREQ(presets[2].name, "twin") << "only the first of two equal defaults";
    EXPECT_STREQ(presets[3].name, "T2374 T342");
}

}  // namespace
