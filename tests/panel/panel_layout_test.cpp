// The panel's click zones against the rectangles drawn for them: every zone's edges, in
// screen pixels, and the button, row or cell a click at a zone's edge points at. A wrong
// inset or a moved rectangle changes an edge and fails here before a user misses a click.
#include <gtest/gtest.h>

#include "panel/panel_layout.h"

namespace {

struct Edges {
  int left, top, right, bottom;
};

struct ZoneCase {
  const char* place;
  PanelRect drawn;     // what the screen shows
  ClickZone zone;      // where a click counts
  PanelRect expected;  // the drawn rectangle, pinned
  Edges edges;         // the zone's first and last pixels, pinned
};

void ExpectZone(const ZoneCase& c) {
  SCOPED_TRACE(c.place);
  EXPECT_EQ(c.drawn.x, c.expected.x);
  EXPECT_EQ(c.drawn.y, c.expected.y);
  EXPECT_EQ(c.drawn.w, c.expected.w);
  EXPECT_EQ(c.drawn.h, c.expected.h);
  EXPECT_EQ(c.zone.left, c.edges.left);
  EXPECT_EQ(c.zone.top, c.edges.top);
  EXPECT_EQ(c.zone.right, c.edges.right);
  EXPECT_EQ(c.zone.bottom, c.edges.bottom);
  // Each edge is the last pixel that counts.
  EXPECT_TRUE(c.zone.Contains(c.edges.left, c.edges.top));
  EXPECT_TRUE(c.zone.Contains(c.edges.right, c.edges.bottom));
  EXPECT_FALSE(c.zone.Contains(c.edges.left - 1, c.edges.top));
  EXPECT_FALSE(c.zone.Contains(c.edges.right + 1, c.edges.top));
  EXPECT_FALSE(c.zone.Contains(c.edges.left, c.edges.top - 1));
  EXPECT_FALSE(c.zone.Contains(c.edges.left, c.edges.bottom + 1));
}

constexpr ScreenPoint LeftVolumePlace {164, 71};  // item LVOL, bar 128 wide
constexpr ScreenPoint VoiceDelayPlace {385, 217};  // item DEL of voice 0, bar 50 wide

}  // namespace

TEST(PanelLayout, ClickZonesAgainstWhatIsDrawn) {
  const ZoneCase cases[] = {
      {"previous track", ControlButtonRect(0), ControlButtonZone(0), {164, 150, 30, 30}, {165, 151, 191, 177}},
      {"stop", ControlButtonRect(2), ControlButtonZone(2), {234, 150, 30, 30}, {235, 151, 261, 177}},
      {"pause", ControlButtonRect(5), ControlButtonZone(5), {339, 150, 30, 30}, {340, 151, 366, 177}},
      {"position bar", PositionBar, PositionBarZone, {20, 460, 502, 12}, {21, 461, 519, 469}},
      {"item label", ItemLabelCell(LeftVolumePlace), ItemLabelZone(LeftVolumePlace), {164, 71, 40, 12},
       {165, 72, 203, 82}},
      {"item bar", ItemBarCell(LeftVolumePlace, 128), ItemBarZone(LeftVolumePlace, 128), {255, 71, 130, 12},
       {256, 72, 384, 82}},
      {"voice delay bar", ItemBarCell(VoiceDelayPlace, 50), ItemBarZone(VoiceDelayPlace, 50), {476, 217, 52, 12},
       {477, 218, 527, 228}},
      {"type matrix", TypeMatrix, TypeMatrixZone, {148, 237, 70, 84}, {149, 238, 217, 320}},
      {"effects rows", EffectsRowsArea, EffectsRowsZone, {14, 217, 92, 112}, {15, 218, 105, 328}},
      {"rate button", RateButton, RateButtonZone, {373, 57, 12, 12}, {374, 58, 384, 68}},
      {"voice presets", PresetRowRect(VoicePresets), VoicePresetsZone, {124, 416, 296, 12}, {121, 417, 420, 427}},
      {"equaliser presets", PresetRowRect(EqualiserPresets), EqualiserPresetsZone, {224, 306, 176, 12},
       {221, 307, 400, 317}},
      {"flanger buttons", PresetRowRect(FlangerButtons), FlangerButtonsZone, {124, 260, 176, 12},
       {122, 261, 301, 271}},
      {"echo presets", PresetRowRect(EchoPresets), EchoPresetsZone, {124, 302, 176, 12}, {121, 303, 300, 313}},
      {"time switch", TimeSwitch, TimeSwitchZone, {110, 119, 40, 12}, {111, 120, 149, 130}},
      {"time type", TimeTypeButton, TimeTypeZone, {110, 133, 40, 12}, {111, 134, 149, 144}},
      {"VU switch", VuSwitch, VuSwitchZone, {392, 167, 32, 12}, {393, 168, 421, 176}},
      {"iteration", IterationButton, IterationZone, {426, 167, 80, 12}, {427, 168, 503, 176}},
      {"needle meters (cursor hidden)", VuMeterBox, NeedleCursorZone, {10, 40, 144, 55}, {0, 38, 151, 94}},
  };
  for (const ZoneCase& c : cases) ExpectZone(c);
}

// What a click at a zone's edges points at: the first and the last button, row or cell.
TEST(PanelLayout, ZoneEdgesPickTheFirstAndLastOfARow) {
  EXPECT_EQ(PresetAt(VoicePresetsZone, VoicePresetsZone.left), 0);
  EXPECT_EQ(PresetAt(VoicePresetsZone, VoicePresetsZone.right), 4);
  EXPECT_EQ(PresetAt(EchoPresetsZone, EchoPresetsZone.right), 2);
  EXPECT_EQ(PresetAt(FlangerButtonsZone, FlangerButtonsZone.left + 59), 0) << "MIX";
  EXPECT_EQ(PresetAt(FlangerButtonsZone, FlangerButtonsZone.left + 60), 1);
  EXPECT_EQ(PresetAt(FlangerButtonsZone, FlangerButtonsZone.right), 2);
  EXPECT_EQ(TypeAt(TypeMatrixZone.left), 0);
  EXPECT_EQ(TypeAt(TypeMatrixZone.right), BandTypeCount - 1);
  EXPECT_EQ(BandAt(TypeMatrixZone.top), 0);
  EXPECT_EQ(BandAt(TypeMatrixZone.bottom), EqBandCount - 1);
  EXPECT_EQ(EffectsRowAt(EffectsRowsZone.top), 0);
  EXPECT_EQ(EffectsRowAt(EffectsRowsZone.bottom), EffectsRowCount - 1);
  // A bar's zone spans its positions 0..barWidth, the marker standing on the position.
  const ClickZone bar = ItemBarZone(LeftVolumePlace, 128);
  EXPECT_EQ(bar.right - bar.left, 128);
  EXPECT_EQ(ItemMarkerX(LeftVolumePlace, 0), bar.left);
  EXPECT_EQ(ItemMarkerX(LeftVolumePlace, 128), bar.right);
  // The control buttons' zones leave the gaps between them dead.
  for (int k = 0; k + 1 < ControlButtonCount; ++k) {
    EXPECT_LT(ControlButtonZone(k).right + 1, ControlButtonZone(k + 1).left) << "button " << k;
  }
  EXPECT_EQ(PositionMarkerLeft, PositionBarZone.left);
  EXPECT_LE(RepeatZoneTop, PositionBar.y);
}
