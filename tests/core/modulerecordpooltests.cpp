// Module record storage: records apart from each other across blocks, freed records handed out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "database/modulerecordpool.h"

TEST(ModuleRecordPool, RecordsNeverOverlapAcrossBlocksAndFreedOnesComeBackFirst)
{
    constexpr std::size_t kSize = 100'000;   // large enough that a few hundred fill several blocks
    ModuleRecordPool pool(kSize, 16);
    std::vector<std::uint8_t*> records;
    for (int i = 0; i < 400; ++i) {
        auto* record = static_cast<std::uint8_t*>(pool.Take());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(record) % 16, 0U);
        std::memset(record, i & 0xFF, kSize);
        records.push_back(record);
    }
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(records[i][0], i & 0xFF) << i;
        EXPECT_EQ(records[i][kSize - 1], i & 0xFF) << i;
    }
    pool.Give(records[7]);
    pool.Give(records[300]);
    EXPECT_EQ(pool.Take(), records[300]);
    EXPECT_EQ(pool.Take(), records[7]);
}
