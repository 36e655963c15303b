// The memory blocks the program's audio reserves at start-up, with memory as scarce as DOS
// made it.
#include <gtest/gtest.h>

#include "core/program_audio.h"

namespace {

class MemoryBlocks : public ::testing::Test {
 protected:
  // AllocateSampleRing lowers the global DelayBufferCount when memory is short, so each test puts
  // it back to MaxDelayBuffers for the next.
  void TearDown() override { DelayBufferCount = MaxDelayBuffers; }
};

}  // namespace

TEST_F(MemoryBlocks, PlentyOfMemoryGivesTwentyDelayBuffers) {
  ProgramAudio audio;
  audio.AllocateFlangerTable();
  audio.AllocateRenderBuffer();
  audio.AllocateSampleRing();
  EXPECT_EQ(DelayBufferCount, 20);
  // Ring blocks are numbered from 1 to DelayBufferCount.
  for (int b = 1; b <= 20; ++b) ASSERT_NE(audio.RingBlock(b), nullptr) << b;
  EXPECT_EQ(audio.RingBlock(1)->Samples(Channel::Left)[100], 0) << "buffers start silent";
  EXPECT_EQ(audio.RenderBuffer()[RenderBufferSamples - 1], 0);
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
  // Each ring block costs 32776 bytes, and another is taken only while 30000 bytes stay free. So 5
  // * 32776 + 30000 gives 5 blocks, one byte less gives 4, 62776 gives 1, and a large limit stops
  // at the maximum of 20.
  for (const Case& c : cases) {
    ProgramAudio audio(c.limit);
    audio.AllocateSampleRing();
    EXPECT_EQ(DelayBufferCount, c.count) << c.limit;
    // Below the maximum, the block after the last one taken is null.
    if (c.count < 20) {
      EXPECT_EQ(audio.RingBlock(c.count + 1), nullptr);
    }
    audio.Free();
    EXPECT_EQ(audio.LargestFreeBlock(), c.limit) << "freeing gives everything back";
  }
}

// Each step exits with code 1 when its block does not fit. The flanger table needs 44100 bytes,
// the render buffer 32768 more, and the ring at least one block plus the 30000 kept free, which is
// 62776 bytes.
TEST_F(MemoryBlocks, TooLittleMemoryEndsTheProgram) {
  {
    ProgramAudio audio(44099);
    EXPECT_EXIT(audio.AllocateFlangerTable(), ::testing::ExitedWithCode(1), "");
  }
  {
    ProgramAudio audio(44100 + 32767);
    audio.AllocateFlangerTable();
    EXPECT_EXIT(audio.AllocateRenderBuffer(), ::testing::ExitedWithCode(1), "");
  }
  {
    ProgramAudio audio(44100 + 62775);
    audio.AllocateFlangerTable();
    EXPECT_EXIT(audio.AllocateSampleRing(), ::testing::ExitedWithCode(1), "");
  }
}

// The engine works in the reserved blocks and keeps the panel's memory beside it for the
// whole run; the time display starts on, in mode 1.
TEST_F(MemoryBlocks, TheEngineWorksInTheReservedBlocks) {
  SetDefaultSettings(Settings);
  ProgramAudio audio;
  audio.AllocateFlangerTable();
  audio.AllocateRenderBuffer();
  audio.AllocateSampleRing();
  EXPECT_FALSE(audio.HasEngine());
  audio.CreateEngine();
  ASSERT_TRUE(audio.HasEngine());
  // The engine's buffer count is DelayBufferCount, and its buffer 1 is the very object that ring
  // block 1 points to.
  EXPECT_EQ(audio.Engine().BufferCount(), DelayBufferCount);
  EXPECT_EQ(&audio.Engine().Buffer(1), audio.RingBlock(1));
  EXPECT_TRUE(audio.Panel().timeDisplayOn);
  EXPECT_EQ(audio.Panel().timeMode, 1);
  audio.Free();
  EXPECT_FALSE(audio.HasEngine());
}
