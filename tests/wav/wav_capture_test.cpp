// The capture file: a 16-bit stereo 44100 Hz WAV of exactly the frames given, in place only
// once finished.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "support/support.h"
#include "wav/wav_capture.h"
#include "wav/wav_header.h"

namespace fs = std::filesystem;

TEST(WavCapture, WritesTheFramesBehindA44100StereoHeader) {
  TempDir dir;
  std::string target = dir / "take.wav";
  WavCapture capture;
  ASSERT_TRUE(capture.Open(target));
  std::vector<int16_t> frames;
  for (int i = 0; i < 3000; ++i) frames.push_back(static_cast<int16_t>(i * 37 - 40000));
  // TakeFrames counts frames of interleaved left/right pairs, so 1000 frames use 2000 values and
  // frames + 2000 continues right after them. The two calls together cover the first 3000 values,
  // 1500 frames.
  capture.TakeFrames(frames.data(), 1000);
  capture.TakeFrames(frames.data() + 2000, 500);
  // Until Finish, nothing exists at the target path.
  EXPECT_FALSE(fs::exists(target));  // a killed program leaves nothing
  capture.Finish();

  std::vector<uint8_t> bytes = ReadFileBytes(target);
  ASSERT_EQ(bytes.size(), 44u + 1500 * 4);
  WavHeader header;
  std::copy(bytes.begin(), bytes.begin() + 44, header.bytes.begin());
  EXPECT_EQ(ClassifyWavHeader(header), WavKind::Stereo16);
  EXPECT_EQ(header.FormatTag(), 1);
  EXPECT_EQ(header.SampleRate(), 44100u);
  EXPECT_EQ(header.ByteRate(), 176400u);
  EXPECT_EQ(header.BlockAlign(), 4);
  EXPECT_EQ(header.DataSize(), 6000u);
  // The RIFF size counts every byte after its own 8-byte chunk head.
  EXPECT_EQ(header.RiffSize(), bytes.size() - 8);
  // A byte comparison means the data holds the int16_t values in host byte order, with nothing
  // between them.
  EXPECT_EQ(std::memcmp(bytes.data() + 44, frames.data(), 6000), 0);
}

TEST(WavCapture, UnwritableTargetIsReportedAndIgnored) {
  WavCapture capture;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(capture.Open("/nonexistent-dir/take.wav"));
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("Cannot create the capture file /nonexistent-dir/take.wav"), std::string::npos) << error;
  int16_t frame[2] = {1, 2};
  // After a failed Open, these calls must still return without trouble; only that is checked.
  capture.TakeFrames(frame, 1);
  capture.Finish();
}
