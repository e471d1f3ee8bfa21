// The pools that nodes and attributes come from: cells are distinct while in use, come
// back when given back, and the pool starts over once nothing is in use.
#include "lib/scan/record_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace vorl {
namespace {

TEST(RecordPool, CellsInUseNeverOverlapAcrossBlocks) {
    RecordPool pool(40);
    std::vector<unsigned char*> cells;
    for (int i = 0; i < 50000; ++i) {
        auto* cell = static_cast<unsigned char*>(pool.take());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(cell) % alignof(std::max_align_t), 0u);
        std::memset(cell, i & 0xFF, 40);
        cells.push_back(cell);
    }
    EXPECT_EQ(pool.cellsInUse(), cells.size());
    std::vector<unsigned char*> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], 40);
    // Every cell still holds what was written into it.
    for (std::size_t i = 0; i < cells.size(); ++i)
        ASSERT_EQ(cells[i][39], static_cast<unsigned char>(i & 0xFF)) << i;
    for (unsigned char* cell : cells) pool.give(cell);
    EXPECT_EQ(pool.cellsInUse(), 0u);
}

TEST(RecordPool, GivenBackCellsAreTakenAgain) {
#ifdef VORL_POOL_PASSTHROUGH
    GTEST_SKIP() << "under the address sanitizer every record is a block of its own";
#endif
    RecordPool pool(96);
    void* a = pool.take();
    void* b = pool.take();
    pool.give(a);
    void* again = pool.take();
    EXPECT_EQ(again, a);
    pool.give(nullptr);
    EXPECT_EQ(pool.cellsInUse(), 2u);
    pool.give(again);
    pool.give(b);
    EXPECT_EQ(pool.cellsInUse(), 0u);
}

// Emptied between documents, the pool reuses its storage for the next one.
TEST(RecordPool, AnEmptiedPoolServesTheNextRoundFromWhatItKept) {
    RecordPool pool(64);
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> cells;
        for (int i = 0; i < 20000; ++i) {
            cells.push_back(pool.take());
            std::memset(cells.back(), round, 64);
        }
        std::set<void*> distinct(cells.begin(), cells.end());
        EXPECT_EQ(distinct.size(), cells.size());
        for (void* cell : cells) pool.give(cell);
        EXPECT_EQ(pool.cellsInUse(), 0u);
    }
}

}  // namespace
}  // namespace vorl
