// The item model's conversions over the rows of the table of settings, and the needle and
// segment tables, with the cases where the limits and the logarithmic bar matter.
#include <gtest/gtest.h>

#include <vector>

#include "config/settings.h"
#include "host/screen.h"
#include "panel/panel.h"
#include "panel/panel_item.h"

namespace {

class ItemModel : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings(Settings);
    // The echo delay's edits depend on DelayBufferCount, as the case after the table shows, so the
    // full count is restored before each test and a lowered count cannot leak into another test.
    DelayBufferCount = MaxDelayBuffers;
  }
  // Stores value in the item's row first, so EditedValue always starts from a known setting. In
  // the table, a non-negative a lands on a bar position (BandFrequency's 0 gives 20 and 200 gives
  // 19900). An a of -2 moves up a step (401 to 405), and no a moves past a limit.
  static uint16_t Edit(int item, uint16_t value, int16_t a) {
    const SettingRow& row = PanelItemRow(item);
    SetSettingValue(row, Settings, value);
    return EditedValue(row, Settings, a);
  }
};

}  // namespace

TEST_F(ItemModel, EditsStepAndClampWithinTheLimits) {
  struct Case {
    int item;
    uint16_t value;
    int16_t a;
    uint16_t expected;
  };
  const Case cases[] = {
      {ItemNo::LeftVolume, 400, 0, 0},       {ItemNo::LeftVolume, 400, 128, 511},
      {ItemNo::LeftVolume, 401, -2, 405},    {ItemNo::Frequency, 8000, -1, 8000},
      {ItemNo::Frequency, 64000, -2, 64000}, {ItemNo::VoiceVolume, 0, -1, 0},
      {ItemNo::VoiceDelay, 0, -2, 0},        {ItemNo::VoiceDelay + 1, 396, -2, 400},
      {ItemNo::EchoDelay, 3532, -2, 3534},   {ItemNo::BandFrequency, 1000, 200, 19900},
      {ItemNo::BandFrequency, 1000, 0, 20},  {ItemNo::BandFrequency, 1000, 50, 110},
      {ItemNo::BandFrequency, 1000, 100, 630}, {ItemNo::BandFrequency, 1000, 150, 3500},
      {ItemNo::BandFrequency, 19980, -2, 20000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(c.item, c.value, c.a), c.expected) << "item " << c.item << " from " << c.value << " by " << c.a;
  }
  // With fewer delay buffers the echo delay moves further: 740 goes to 744, where the full count
  // took 3532 only to 3534.
  DelayBufferCount = 5;
  EXPECT_EQ(Edit(ItemNo::EchoDelay, 740, -2), 744);
}

TEST_F(ItemModel, FlangerPairLimitsFollowEachOther) {
  // Each field is set before the edit because it bounds the other item: while F1 is 150 a step up
  // from 150 stays at 150, and once F2 is 30 bar position 0 lands on 30.
  Settings.F1 = 150;
  EXPECT_EQ(Edit(ItemNo::FlangerRange, 150, -2), 150);
  Settings.F1 = 800;
  EXPECT_EQ(Edit(ItemNo::FlangerRange, 199, -2), 200);
  Settings.F2 = 30;
  EXPECT_EQ(Edit(ItemNo::FlangerDelay, 31, 0), 30);
}

TEST_F(ItemModel, BarPositionsAndTexts) {
  struct Case {
    int item;
    uint16_t value;
    uint16_t bar;
    const char* text;
  };
  // BandFrequency's bar is logarithmic, with 20 to 20000 spread over 0 to 200. For 1000 that is
  // 200 * log10(50) / 3, about 113.3, kept as 113.
  const Case cases[] = {
      {ItemNo::LeftVolume, 400, 100, "  400"},  {ItemNo::Frequency, 44100, 72, "44100"},
      {ItemNo::BandFrequency, 20, 0, "   20"}, {ItemNo::BandFrequency, 1000, 113, " 1000"},
      {ItemNo::BandFrequency, 12000, 185, "12000"}, {ItemNo::BandFrequency, 20000, 200, "20000"},
      {ItemNo::FlangerDelay, 100, 10, " 10.0"}, {ItemNo::BandQuality, 8, 1, "  0.8"},
      {ItemNo::BandGain, 12, 12, "  -28"},      {ItemNo::VoiceDelay + 2, 400, 50, "  400"},
  };
  for (const Case& c : cases) {
    const SettingRow& row = PanelItemRow(c.item);
    SetSettingValue(row, Settings, c.value);
    EXPECT_EQ(ItemBarPos(row, Settings), c.bar) << "item " << c.item;
    // Texts are five characters, right aligned. Some rows scale their value: FlangerDelay 100
    // reads 10.0.
    EXPECT_EQ(ItemText(row, Settings), c.text) << "item " << c.item;
  }
}

TEST(PanelTables, NeedlesAndSegments) {
  EXPECT_EQ(NeedleTip(0).dx, -27);
  EXPECT_EQ(NeedleTip(0).dy, -14);
  EXPECT_EQ(NeedleTip(63).dx, 0);
  EXPECT_EQ(NeedleTip(63).dy, -30);
  EXPECT_EQ(NeedleTip(126).dx, 27);
  EXPECT_EQ(NeedleTip(126).dy, -14);
  // Indexes outside 0..127 take the nearest end of the table.
  EXPECT_EQ(NeedleTip(-1).dx, NeedleTip(0).dx);
  EXPECT_EQ(NeedleTip(128).dy, NeedleTip(127).dy);
  EXPECT_EQ(SegmentBits(8), 0x7F);
  EXPECT_EQ(SegmentBits(1), (1 << 2) | (1 << 5));
  EXPECT_EQ(SegmentBits(10), 0);
}

// A bar meter moved from one level to another by its changed rows alone looks exactly as
// the bar drawn whole at the second level, for every pair of levels.
TEST(PanelTables, BarMeterChangesMatchTheWholeBar) {
  constexpr int X = 568, Y = 298;
  auto bar = [] {
    std::vector<uint8_t> image;
    GetImage(X, Y - 1, X + 4, Y + 132, image);
    return image;
  };
  // Each level from -1 to 128 is a start twice: once on a reset screen, and once drawn over level
  // -1, as the scale leaves it.
  for (int start = 0; start < 2 * 130; ++start) {
    int from = start % 130 - 1;
    ResetScreen();
    if (start >= 130) DrawLevelBar(X, Y, -1);  // as the scale leaves it
    DrawLevelBar(X, Y, from);
    std::vector<uint8_t> before = bar();
    for (int to = -1; to <= 128; ++to) {
      // DrawLevelBarChange draws only the changed rows, so it must start from the exact before
      // image. The second PutImage gives the whole drawing the same ground.
      PutImage(X, Y - 1, before);
      DrawLevelBarChange(X, Y, from, to);
      std::vector<uint8_t> changed = bar();
      PutImage(X, Y - 1, before);
      DrawLevelBar(X, Y, to);
      ASSERT_TRUE(changed == bar()) << "from " << from << " to " << to;
    }
  }
}
