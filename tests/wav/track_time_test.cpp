// Playing times: from headers, from block numbers, their sums, differences and text.
#include <gtest/gtest.h>

#include "wav/track_time.h"
#include "wav/wav_header.h"

namespace {

TrackTime T(int m, int s, int h) {
  return TrackTime {static_cast<uint8_t>(m), static_cast<uint8_t>(s), static_cast<uint8_t>(h)};
}

}  // namespace

TEST(TrackTimes, OfAFileFromItsHeader) {
  struct Case {
    uint32_t dataSize, rate;
    uint8_t blockShift;
    const char* expected;
  } cases[] = {
      {10584000, 44100, 0, "01:00.00"},
      {176400, 44100, 0, "00:01.00"},
      {22050, 22050, 2, "00:01.00"},    // 8-bit mono: 88200 bytes as 16-bit stereo, scaled to 176400
      {176000, 44100, 0, "00:01.00"},   // 99.77 hundredths round up and carry
      {10583999, 44100, 0, "01:00.00"}, // the carry runs into the minutes
      {1764, 44100, 0, "00:00.01"},
      {882, 44100, 0, "00:00.00"},      // half a hundredth rounds to even
      {2646, 44100, 0, "00:00.02"},     // one and a half rounds to even
      {0, 44100, 0, "00:00.00"},
      {96000 * 4 * 10, 96000, 0, "00:10.00"},
      {4000000000u, 44100, 0, "121:55.74"},
      // Beyond 255 minutes the minutes wrap; wider data never wraps the byte count first.
      {4000000000u, 11025, 2, "158:51.79"},
      {100, 10, 2, "00:10.00"},         // the lowest accepted rate
  };
  for (const Case& c : cases) {
    wavInfo.dataSize = c.dataSize;
    wavInfo.rate = c.rate;
    wavInfo.blockShift = c.blockShift;
    EXPECT_EQ(FormatTrackTime(ComputeTrackTime()), c.expected) << c.dataSize << " bytes at " << c.rate;
  }
}

TEST(TrackTimes, AtTheStartOfABlock) {
  struct Case {
    int32_t block;
    uint32_t rate;
    const char* expected;
  } cases[] = {
      {100, 44100, "00:01.00"},  {100, 22050, "00:02.00"},   {-5, 44100, "00:00.00"},
      {0, 8000, "00:00.00"},     {6000, 44100, "01:00.00"},  {12345, 48000, "01:53.41"},
      {9739984, 44100, "87:19.84"},  // the last block of a 4 GB file: the product needs 64 bits
      {INT32_MAX, 44100, "25:56.47"},  // minutes wrap at 256
      {7, 9, "00:00.00"},  // rates this low are refused before they get here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTrackTime(BlockToTrackTime(c.block, c.rate)), c.expected) << c.block << " at " << c.rate;
  }
}

TEST(TrackTimes, Sums) {
  struct Case {
    TrackTime a, b, sum;
  } cases[] = {
      {T(0, 59, 60), T(0, 0, 50), T(1, 0, 10)},
      {T(0, 30, 99), T(0, 29, 1), T(1, 0, 0)},
      {T(2, 45, 0), T(3, 15, 0), T(6, 0, 0)},
      {T(0, 0, 0), T(0, 0, 0), T(0, 0, 0)},
      {T(250, 59, 99), T(10, 59, 99), T(5, 59, 98)},  // minutes wrap at 256
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTrackTime(AddTrackTime(c.a, c.b)), FormatTrackTime(c.sum));
  }
}

TEST(TrackTimes, Differences) {
  EXPECT_EQ(FormatTrackTime(SubtractTrackTime(T(1, 0, 0), T(0, 0, 1))), "00:59.99");
  EXPECT_EQ(FormatTrackTime(SubtractTrackTime(T(10, 5, 50), T(2, 59, 75))), "07:05.75");
  EXPECT_EQ(FormatTrackTime(SubtractTrackTime(T(3, 3, 3), T(3, 3, 3))), "00:00.00");
}

TEST(TrackTimes, Text) {
  EXPECT_EQ(FormatTrackTime(T(3, 7, 5)), "03:07.05");
  EXPECT_EQ(FormatTrackTime(T(125, 0, 0)), "125:00.00");
  EXPECT_EQ(FormatTrackTime(T(255, 59, 99)), "255:59.99");
}
