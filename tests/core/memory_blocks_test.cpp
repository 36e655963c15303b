// The memory blocks start-up reserves, with memory as scarce as DOS made it.
#include <gtest/gtest.h>

#include <limits>

#include "core/memory_blocks.h"

namespace {

class MemoryBlocks : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeMemoryBlocks();
    memoryLimit = std::numeric_limits<uint64_t>::max();
    DelayBufferCount = MaxDelayBuffers;
  }
};

}  // namespace

TEST_F(MemoryBlocks, PlentyOfMemoryGivesTwentyDelayBuffers) {
  AllocateFlangerTable();
  AllocateRenderBuffer();
  AllocateSampleRing();
  EXPECT_EQ(DelayBufferCount, 20);
  for (int b = 1; b <= 20; ++b) ASSERT_NE(SampleRing[b], nullptr) << b;
  EXPECT_EQ(SampleRing[1]->Samples(Channel::Left)[100], 0) << "buffers start silent";
}

TEST_F(MemoryBlocks, TheRingTakesWhatLeavesThirtyThousandBytesFree) {
  struct Case {
    uint64_t limit;
    int count;
  } cases[] = {
      {5 * 32776 + 30000, 5},
      {5 * 32776 + 29999, 4},
      {62776, 1},
      {100000000, 20},
  };
  for (const Case& c : cases) {
    memoryLimit = c.limit;
    AllocateSampleRing();
    EXPECT_EQ(DelayBufferCount, c.count) << c.limit;
    if (c.count < 20) {
      EXPECT_EQ(SampleRing[c.count + 1], nullptr);
    }
    FreeMemoryBlocks();
    EXPECT_EQ(LargestFreeBlock(), c.limit) << "freeing gives everything back";
  }
}

TEST_F(MemoryBlocks, TooLittleMemoryEndsTheProgram) {
  memoryLimit = 44099;
  EXPECT_EXIT(AllocateFlangerTable(), ::testing::ExitedWithCode(1), "");
  memoryLimit = 44100 + 32767;
  AllocateFlangerTable();
  EXPECT_EXIT(AllocateRenderBuffer(), ::testing::ExitedWithCode(1), "");
  memoryLimit = 44100 + 62775;
  EXPECT_EXIT(AllocateSampleRing(), ::testing::ExitedWithCode(1), "");
}
