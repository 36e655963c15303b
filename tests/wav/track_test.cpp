// Reading the current track block by block as 16-bit stereo, in every accepted format.
#include <gtest/gtest.h>

#include "wav/track.h"
#include "support/wav_files.h"
#include "support/support.h"

namespace {

// The fixture works on the global CurrentTrack and SampleBlock, so each test opens its own file
// through Open and reads the results from those globals.
class TrackAccess : public ::testing::Test {
 protected:
  // Closing here means a test that stops on a failed assertion still leaves no track file open for
  // the next test.
  void TearDown() override { CurrentTrack.file.Close(); }

  // Writes the file and makes it the current track.
  void Open(const WavSpec& spec, const std::vector<uint8_t>& data) {
    WriteFileBytes(dir / "t.wav", WavBytes(spec, data));
    // Starting from NotRecognized makes the check below fail unless OpenTrackFile writes an
    // accepted kind itself.
    WavKind kind = WavKind::NotRecognized;
    ASSERT_TRUE(OpenTrackFile(dir / "t.wav", kind));
    // OpenTrackFile also returns true for refused and unreadable headers (see
    // OpeningLeavesNoFileOpenUnlessAccepted), so acceptance is judged by kind: the four accepted
    // kinds order at or below Mono8.
    ASSERT_LE(kind, WavKind::Mono8);
  }

  TempDir dir;
};

// Each sample goes out low byte first, as WAV data stores it; for example -2000 is 0xF830 and
// becomes 0x30, 0xF8.
std::vector<uint8_t> Le16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return bytes;
}

// Only frames from `from` up to BlockFrames - 1 are checked, so a start at or past BlockFrames
// returns true.
bool BlockIsSilent(int from = 0) {
  for (int i = from; i < BlockFrames; ++i) {
    if (SampleBlock[i].left != 0 || SampleBlock[i].right != 0) return false;
  }
  return true;
}

}  // namespace

TEST_F(TrackAccess, ConvertsEveryFormatToStereo16) {
  struct Case {
    const char* name;
    uint16_t channels, bits;
    uint32_t blockBytes;
    std::vector<uint8_t> data;  // the first frames of block 0
    std::vector<StereoFrame> expected;
  } cases[] = {
      {"stereo 16", 2, 16, 1764, Le16({1000, -2000, 32767, -32768}), {{1000, -2000}, {32767, -32768}}},
      {"mono 16", 1, 16, 882, Le16({1234, -32768, 7}), {{1234, 1234}, {-32768, -32768}, {7, 7}}},
      {"stereo 8", 2, 8, 882, {0xFF, 0x00, 0x80, 0x81}, {{32512, -32768}, {0, 256}}},
      {"mono 8", 1, 8, 441, {0xFF, 0x00, 0x80}, {{32512, 32512}, {-32768, -32768}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t blockBytes = c.blockBytes;
    std::vector<uint8_t> data = c.data;
    // Padding uses each format's silence value (0x80 for unsigned 8-bit, 0 for 16-bit), so every
    // frame after the expected ones must read as zero. blockBytes is the file-format size of one
    // block: 1764 for 16-bit stereo, halved for each halving of the frame size.
    data.resize(blockBytes * 2, c.bits == 8 ? 0x80 : 0);  // two whole blocks
    Open(WavSpec {44100, c.channels, c.bits, static_cast<uint32_t>(data.size())}, data);
    EXPECT_EQ(CurrentTrack.info.blockBytes, blockBytes);
    // Two whole blocks give lastBlock 2: blocks 0 and 1 are full and block 2 is empty.
    EXPECT_EQ(CurrentTrack.lastBlock, 2u);
    ASSERT_TRUE(ReadBlock(0));
    // 8-bit samples are re-centred and shifted up 8 bits: 0xFF gives (255 - 128) << 8 = 32512,
    // 0x00 gives -32768, 0x80 gives 0 and 0x81 gives 256.
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(SampleBlock[i].left, c.expected[i].left) << "frame " << i;
      EXPECT_EQ(SampleBlock[i].right, c.expected[i].right) << "frame " << i;
    }
    EXPECT_TRUE(BlockIsSilent(static_cast<int>(c.expected.size())));
  }
}

TEST_F(TrackAccess, SilentEightBitDataReadsAsZero) {
  Open(WavSpec {22050, 1, 8, 441}, std::vector<uint8_t>(441, 0x80));
  // A stale non-zero frame is planted first, so the silence check proves ReadBlock overwrote it.
  SampleBlock[5] = {9, 9};
  ASSERT_TRUE(ReadBlock(0));
  EXPECT_TRUE(BlockIsSilent());
}

TEST_F(TrackAccess, LastBlockHoldsTheRemainderOnly) {
  // Two whole blocks and two more frames, then bytes past the data size (another chunk).
  std::vector<int16_t> samples(2 * 882 + 4, 100);
  samples.resize(samples.size() + 8, 555);
  // The header states 3536 bytes: two blocks plus 8 bytes, which is two stereo frames. The sixteen
  // bytes of 555 after that lie outside the stated data.
  Open(WavSpec {44100, 2, 16, 2 * 1764 + 8}, Le16(samples));
  EXPECT_EQ(CurrentTrack.lastBlock, 2u);
  ASSERT_TRUE(ReadBlock(2));
  // Frame 1's right sample is the last value inside the data size.
  EXPECT_EQ(SampleBlock[1].right, 100);
  EXPECT_TRUE(BlockIsSilent(2)) << "bytes past the data size are not samples";
}

TEST_F(TrackAccess, ExactMultipleHasAnEmptyLastBlock) {
  Open(WavSpec {44100, 2, 16, 3528}, std::vector<uint8_t>(3528, 0x11));
  EXPECT_EQ(CurrentTrack.lastBlock, 2u);
  ASSERT_TRUE(ReadBlock(1));
  // Every 0x11 byte pair reads as 0x1111, and frame 440 is the last of block 1's 441 frames (1764
  // / 4).
  EXPECT_EQ(SampleBlock[440].left, 0x1111);
  ASSERT_TRUE(ReadBlock(2));
  EXPECT_TRUE(BlockIsSilent());
}

TEST_F(TrackAccess, FileShorterThanItsHeaderReadsSilenceBeyondItsEnd) {
  struct Case {
    uint16_t channels, bits;
  } cases[] = {{2, 16}, {1, 16}, {2, 8}, {1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bits");
    // The header promises ten blocks; the file holds 100 bytes of full-scale data.
    Open(WavSpec {44100, c.channels, c.bits, 10 * 1764}, std::vector<uint8_t>(100, 0x7F));
    ASSERT_TRUE(ReadBlock(0));
    EXPECT_NE(SampleBlock[0].left, 0);
    // The 100 bytes give 25 frames for 16-bit stereo, 50 for 16-bit mono or 8-bit stereo, and 100
    // for 8-bit mono.
    int framesRead = 100 / (c.channels * c.bits / 8);
    EXPECT_TRUE(BlockIsSilent(framesRead));
    // The last block lies wholly past the end of the file, yet reading it still succeeds and
    // yields silence.
    ASSERT_TRUE(ReadBlock(static_cast<int32_t>(CurrentTrack.lastBlock)));
    EXPECT_TRUE(BlockIsSilent());
  }
}

TEST_F(TrackAccess, RefusesPositionsOutsideTheTrack) {
  Open(WavSpec {44100, 2, 16, 3528}, std::vector<uint8_t>(3528, 0x22));
  ASSERT_TRUE(ReadBlock(0));
  for (int32_t p : {-1, 3, 1000000, INT32_MIN}) {
    // Block 3 is one past lastBlock, and negative positions down to INT32_MIN are refused as well.
    // The block keeps its earlier contents, so nothing is written before the refusal.
    EXPECT_FALSE(ReadBlock(p)) << p;
    EXPECT_EQ(SampleBlock[0].left, 0x2222) << "block unchanged after " << p;
  }
}

TEST_F(TrackAccess, NothingIsReadWithoutAnOpenFile) {
  Open(WavSpec {44100, 2, 16, 1764}, std::vector<uint8_t>(1764, 0x33));
  // CurrentTrack.info stays filled in, so the refusal below comes from the closed file alone.
  CurrentTrack.file.Close();
  EXPECT_FALSE(ReadBlock(0));
}

TEST_F(TrackAccess, OpeningLeavesNoFileOpenUnlessAccepted) {
  WavKind kind = WavKind::Stereo16;
  // Only a file that cannot be opened gives false. The refused and the unreadable headers below
  // return true and report the reason through kind.
  EXPECT_FALSE(OpenTrackFile(dir / "missing.wav", kind));
  EXPECT_FALSE(CurrentTrack.file.IsOpen());

  WriteFileBytes(dir / "24bit.wav", WithFormatTag(WavBytes(44100, 2, 24, std::vector<uint8_t>(60)), UnknownFormatTag));
  EXPECT_TRUE(OpenTrackFile(dir / "24bit.wav", kind));
  EXPECT_EQ(kind, WavKind::NotRecognized);
  EXPECT_FALSE(CurrentTrack.file.IsOpen());

  WriteFileBytes(dir / "tiny.wav", {'R', 'I', 'F'});
  EXPECT_TRUE(OpenTrackFile(dir / "tiny.wav", kind));
  EXPECT_EQ(kind, WavKind::ReadError);
  EXPECT_FALSE(CurrentTrack.file.IsOpen());
}
