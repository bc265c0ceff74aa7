// The block pool: blocks kept by size and handed out again, grown in batches at a new peak.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "HeapCount.h"
#include "engine/core/BlockPool.h"

namespace {

using eng::BlockPool::Allocate;
using eng::BlockPool::Free;

// Every block held at once is its own: a pattern written over the whole of each survives the
// others' writes, whether it came alone from the heap, out of a batch or back from the list.
TEST(BlockPool, BlocksHeldTogetherNeverOverlap) {
    for (size_t size : {24u, 200u, 1000u, 3000u, 8000u}) {
        std::vector<unsigned char*> held;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 150; ++i) held.push_back(static_cast<unsigned char*>(Allocate(size)));
            for (size_t i = 0; i < held.size(); ++i) std::memset(held[i], int(i % 251), size);
            for (size_t i = 0; i < held.size(); ++i)
                for (size_t b = 0; b < size; b += 7) ASSERT_EQ(held[i][b], i % 251) << size << " bytes, block " << i;
            // Half go back and are taken again next round, beside new ones.
            for (size_t i = 0; i < held.size() / 2; ++i) Free(held[i], size);
            held.erase(held.begin(), held.begin() + std::ptrdiff_t(held.size() / 2));
        }
        for (unsigned char* block : held) Free(block, size);
    }
}

// Play that climbs to a new peak (many tweens alive at once) takes its blocks from the heap in a
// few batches, not one at a time; once they are back, the same peak costs nothing.
TEST(BlockPool, AClimbToANewPeakComesFromTheHeapInBatches) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    constexpr size_t Size = 700, Peak = 400;
    std::vector<void*> held;
    held.reserve(Peak);
    auto climb = [&] {
        for (size_t i = 0; i < Peak; ++i) held.push_back(Allocate(Size));
    };
    auto release = [&] {
        for (void* block : held) Free(block, Size);
        held.clear();
    };
    const uint64_t first = HeapCount::Of(climb);
    EXPECT_LT(first, Peak / 4);
    release();
    EXPECT_EQ(HeapCount::Of(climb), 0u);
    release();
}

}  // namespace
