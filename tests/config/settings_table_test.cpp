// The settings table as the control panel reads it: each item's field, label, step, bar,
// limits and place, and the limits that follow other settings.
#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "config/settings_table.h"

namespace {

// Each case starts from the default record with every delay buffer counted, since some limits
// below are computed from DelayBufferCount.
class SettingsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings(Settings);
    DelayBufferCount = MaxDelayBuffers;
  }
  // DelayBufferCount is a global that a test lowers to 5; putting it back here keeps the echo
  // delay limit at its full 3534 for whatever test runs next.
  void TearDown() override { DelayBufferCount = MaxDelayBuffers; }
};

}  // namespace

TEST_F(SettingsTable, ItemsOfEveryFamily) {
  // The first and the last item of each family, with the Settings field each one edits and
  // what a change of it applies.
  struct Case {
    int item;
    uint16_t* field;
    const char* label;
    uint16_t step, barWidth, min, max;
    int x, y;
    BarScale bar;
    uint16_t barStep, barBase;
    ValueText text;
    Applies applies;
    // The index the applied change goes to: the voice or band number, 0 for the left channel and 1
    // for the right, and 0 where nothing is applied.
    int target;
  } cases[] = {
      {1, &Settings.LV, "LVOL", 4, 128, 0, 511, 164, 71, BarScale::Linear, 4, 0, ValueText::Whole, Applies::ChannelVolume, 0},
      {2, &Settings.RV, "RVOL", 4, 128, 0, 511, 164, 85, BarScale::Linear, 4, 0, ValueText::Whole, Applies::ChannelVolume, 1},
      {3, &Settings.FR, "FREQ", 25, 112, 8000, 64000, 164, 57, BarScale::Linear, 500, 8000, ValueText::Whole, Applies::Frequency, 0},
      {4, &Settings.V[0].vol, "VOL", 2, 51, 0, 100, 124, 217, BarScale::Linear, 2, 0, ValueText::Whole, Applies::VoiceVolume, 0},
      {17, &Settings.V[13].vol, "VOL", 2, 51, 0, 100, 124, 399, BarScale::Linear, 2, 0, ValueText::Whole, Applies::VoiceVolume, 13},
      {18, &Settings.V[0].bal, "BAL", 1, 16, 0, 15, 272, 217, BarScale::Linear, 1, 0, ValueText::Whole, Applies::VoicePan, 0},
      {31, &Settings.V[13].bal, "BAL", 1, 16, 0, 15, 272, 399, BarScale::Linear, 1, 0, ValueText::Whole, Applies::VoicePan, 13},
      {32, &Settings.V[0].del, "DEL", 4, 50, 0, 0, 385, 217, BarScale::Linear, 8, 0, ValueText::Whole, Applies::VoiceDelay, 0},
      {33, &Settings.V[1].del, "DEL", 4, 50, 0, 400, 385, 231, BarScale::Linear, 8, 0, ValueText::Whole, Applies::VoiceDelay, 1},
      {45, &Settings.V[13].del, "DEL", 4, 50, 0, 400, 385, 399, BarScale::Linear, 8, 0, ValueText::Whole, Applies::VoiceDelay, 13},
      {46, &Settings.E[1].vol, "V-L1", 1, 100, 0, 100, 124, 217, BarScale::Linear, 1, 0, ValueText::Whole, Applies::Nothing, 0},
      {51, &Settings.E[6].vol, "V-R3", 1, 100, 0, 100, 124, 287, BarScale::Linear, 1, 0, ValueText::Whole, Applies::Nothing, 0},
      {52, &Settings.E[1].del, "D-L1", 4, 100, 0, 3534, 324, 217, BarScale::Linear, 20, 0, ValueText::Whole, Applies::Nothing, 0},
      {57, &Settings.E[6].del, "D-R3", 4, 100, 0, 3534, 324, 287, BarScale::Linear, 20, 0, ValueText::Whole, Applies::Nothing, 0},
      {58, &Settings.F1, "DEL", 1, 100, 10, 1000, 124, 217, BarScale::Linear, 10, 0, ValueText::Tenths, Applies::FlangerTable, 0},
      {59, &Settings.F2, "RANG", 1, 100, 0, 100, 124, 231, BarScale::Linear, 2, 0, ValueText::Tenths, Applies::FlangerTable, 0},
      {60, &Settings.F3, "FREQ", 1, 100, 5, 100, 124, 245, BarScale::Linear, 1, 0, ValueText::Tenths, Applies::FlangerTable, 0},
      {61, &Settings.Q[1].freq, "F-L1", 20, 200, 20, 20000, 224, 217, BarScale::Logarithmic, 1, 0, ValueText::Whole, Applies::BandDesign, 1},
      {66, &Settings.Q[6].freq, "F-R3", 20, 200, 20, 20000, 224, 287, BarScale::Logarithmic, 1, 0, ValueText::Whole, Applies::BandDesign, 6},
      {67, &Settings.Q[1].qt, "Q-L1", 1, 100, 8, 500, 124, 326, BarScale::Linear, 5, 0, ValueText::Tenths, Applies::BandDesign, 1},
      {72, &Settings.Q[6].qt, "Q-R3", 1, 100, 8, 500, 124, 396, BarScale::Linear, 5, 0, ValueText::Tenths, Applies::BandDesign, 6},
      {73, &Settings.Q[1].k0, "K-L1", 1, 61, 0, 60, 320, 326, BarScale::Linear, 1, 0, ValueText::Whole, Applies::BandDesign, 1},
      {78, &Settings.Q[6].k0, "K-R3", 1, 61, 0, 60, 320, 396, BarScale::Linear, 1, 0, ValueText::Whole, Applies::BandDesign, 6},
      {79, &Settings.DL, "LDIG", 1, 101, 0, 100, 164, 99, BarScale::Linear, 1, 0, ValueText::Whole, Applies::Nothing, 0},
      {80, &Settings.DR, "RDIG", 1, 101, 0, 100, 164, 113, BarScale::Linear, 1, 0, ValueText::Whole, Applies::Nothing, 0},
  };
  // Item 32 is the only row with a highest value of 0: voice 0's delay is fixed on the panel,
  // while items 33 to 45 allow 400.
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    const SettingRow& row = PanelItemRow(c.item);
    const PanelColumns& p = row.panel;
    EXPECT_EQ(p.item, c.item);
    // 0xBEEF matches no default and fits in 16 bits, so reading it back through the case's own
    // pointer shows which field the row's accessor reaches.
    SetSettingValue(row, Settings, 0xBEEF);
    EXPECT_EQ(*c.field, 0xBEEF) << "the row writes its own field";
    EXPECT_EQ(SettingValue(row, Settings), 0xBEEF);
    // Defaults go back before the limits are read, because a limit may follow another field; with
    // F1 left at 0xBEEF, item 59's highest value would not be 100.
    SetDefaultSettings(Settings);
    EXPECT_STREQ(p.label, c.label);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.barWidth, c.barWidth);
    // Limits are not constants in the row: LowestValue and HighestValue work them out against the
    // record passed in.
    EXPECT_EQ(LowestValue(PanelLimits(row), Settings), c.min);
    EXPECT_EQ(HighestValue(PanelLimits(row), Settings), c.max);
    EXPECT_EQ(p.place.x, c.x);
    EXPECT_EQ(p.place.y, c.y);
    EXPECT_EQ(p.bar, c.bar);
    EXPECT_EQ(p.barStep, c.barStep);
    EXPECT_EQ(p.barBase, c.barBase);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.applies, c.applies);
    EXPECT_EQ(p.target, c.target);
  }
}

TEST_F(SettingsTable, LimitsThatFollowOtherSettings) {
  // With 5 buffers the highest echo delay is (5 - 1) * 186 = 744, and the panel row and the file's
  // "E4" row give the same bound.
  const Limits& echoDelay = PanelLimits(PanelItemRow(52));
  DelayBufferCount = 5;
  EXPECT_EQ(HighestValue(echoDelay, Settings), 744);
  EXPECT_EQ(HighestValue(FindSetting("E4", "del")->range, Settings), 744) << "the file reads against the same limit";

  const Limits& flangerDelay = PanelLimits(PanelItemRow(58));
  const Limits& flangerRange = PanelLimits(PanelItemRow(59));
  // The pair's limits are read from the record asked about.
  SettingsRecord own = Settings;
  own.F1 = 150;
  EXPECT_EQ(HighestValue(flangerRange, own), 150);
  EXPECT_EQ(HighestValue(flangerRange, Settings), 100);
  // The range's top follows F1 only up to 200: F1 of 150 gives 150, but F1 of 800 gives 200, not
  // 800.
  own.F1 = 800;
  EXPECT_EQ(HighestValue(flangerRange, own), 200);
  own.F2 = 30;
  // The dependence also runs the other way: the delay's lowest value rises to whatever F2 holds.
  EXPECT_EQ(LowestValue(flangerDelay, own), 30);
  // The file tests each flanger value against its own range only.
  EXPECT_EQ(LowestValue(FindSetting("F1")->range, Settings), 0);
  // These are the rows the file reader checks against, so a file can hold an F1 below F2 that the
  // panel would never allow.
  EXPECT_EQ(HighestValue(FindSetting("F2")->range, Settings), 200);
  // Voice 0's delay is fixed at 0 on the panel, while the file may carry any delay.
  EXPECT_EQ(HighestValue(FindSetting("V0", "del")->range, Settings), 400);
}

TEST_F(SettingsTable, RowsReachTheirFieldsInTheRecordGiven) {
  const SettingRow* gain = FindSetting("Q5", "k0");
  ASSERT_NE(gain, nullptr);
  // The panel shows a gain as the stored k0 minus K0Offset, the same shift the config test's K0
  // helper removes.
  EXPECT_EQ(gain->shownOffset, -K0Offset);
  const SettingRow* type = FindSetting("Q5", "type");
  ASSERT_NE(type, nullptr);
  // An item of 0 marks a row that the file reader and writer know but that has no place on the
  // control panel.
  EXPECT_EQ(type->panel.item, 0) << "the band type has no item of its own";

  // Every kind of field, 16 and 8 bits wide, in a record of its own: the program's
  // Settings stay as they were.
  SettingsRecord own {};
  SetSettingValue(*gain, own, 33);
  EXPECT_EQ(own.Q[5].k0, 33);
  SetSettingValue(*type, own, 3);
  EXPECT_EQ(own.Q[5].type, 3);
  EXPECT_EQ(SettingValue(*type, own), 3);
  // The type is an 8-bit field next to the 16-bit ones, so this check shows that the 8-bit write
  // stays inside its own field.
  EXPECT_EQ(own.Q[5].freq, 0) << "a narrow field leaves its neighbours alone";
  SetSettingValue(*FindSetting("VD", "bal"), own, 9);
  EXPECT_EQ(own.V[13].bal, 9);
  SetSettingValue(*FindSetting("E6", "del"), own, 1234);
  EXPECT_EQ(own.E[6].del, 1234);
  SetSettingValue(*FindSetting("VU"), own, 0);
  EXPECT_EQ(own.VU, 0);
  SetSettingValue(*FindSetting("F4"), own, 1);
  EXPECT_EQ(own.F4, 1);
  EXPECT_EQ(SettingValue(*FindSetting("F4"), own), 1);
  EXPECT_EQ(Settings.Q[5].type, 0);
  EXPECT_EQ(Settings.V[13].bal, 15);
  EXPECT_EQ(Settings.VU, 1);

  // Group keys are two characters, with voice 10 written as "VA", so "V10" finds nothing; a key
  // like "Q1" also needs a field name to find a row.
  EXPECT_EQ(FindSetting("V10"), nullptr);
  EXPECT_EQ(FindSetting("Q1"), nullptr) << "a group key names a field";
}
