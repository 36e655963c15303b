// Where the panel's boxes stand and where its places are. Every button, cell, bar and box
// that both draws and takes clicks is a named rectangle here: the drawing uses the
// rectangle, and the click test a zone derived from it by a named inset, so the two cannot
// drift apart. Item places are columns of the table of settings (config/settings_table.h).
#pragma once
#include "config/settings.h"
#include "config/settings_table.h"

namespace PanelOrigin {
using Point = ScreenPoint;
// The boxes that hold items have their origins beside the items' places.
constexpr Point G = GlobalBoxOrigin;
constexpr Point V = VoicesPageOrigin;  // the page boxes all share one area
constexpr Point E = EchoPageOrigin;
constexpr Point F = FlangerPageOrigin;
constexpr Point Q = EqualiserPageOrigin;
constexpr Point N {49, 92};    // pivot of the left needle; the right one is 65 further right
constexpr Point M {388, 150};  // " Volume meter "
constexpr Point X {10, 200};   // " Effects "
constexpr Point T {30, 122};   // the time display's reference point
constexpr Point H {400, 40};   // " Help "
constexpr Point C {160, 133};  // " Control Panel "
constexpr int RightNeedleOffset = 65;
}  // namespace PanelOrigin

// --- rectangles and click zones ----------------------------------------------------------

// A rectangle as DrawBox takes it: the frame runs from x to x + w and from y to y + h.
struct PanelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// How far a click zone's edges lie inside the rectangle's frame lines; negative is outside.
struct Inset {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels a click counts in, its edges included.
struct ClickZone {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool ContainsX(int x) const { return x >= left && x <= right; }
  constexpr bool ContainsY(int y) const { return y >= top && y <= bottom; }
  constexpr bool Contains(int x, int y) const { return ContainsX(x) && ContainsY(y); }
};

constexpr ClickZone ZoneOf(PanelRect r, Inset in) {
  return {r.x + in.left, r.y + in.top, r.x + r.w - in.right, r.y + r.h - in.bottom};
}

// Strictly inside the frame lines.
constexpr Inset InsideFrame {1, 1, 1, 1};
// From one pixel inside the left and top edges to three short of the right and bottom ones.
constexpr Inset ButtonInset {1, 1, 3, 3};

// A cell's or button's text stands this far from its top left corner.
constexpr int CellTextDx = 4, CellTextDy = 3;

// --- the control panel's buttons -----------------------------------------------------------

enum class ControlButton : uint8_t { Previous, Back, Stop, Forward, Next, Pause };
constexpr int ControlButtonCount = 6;
constexpr int ControlButtonPitch = 35;
constexpr PanelRect ControlButtonRect(int k) {
  return {PanelOrigin::C.x + 4 + ControlButtonPitch * k, PanelOrigin::C.y + 17, 30, 30};
}
constexpr ClickZone ControlButtonZone(int k) { return ZoneOf(ControlButtonRect(k), ButtonInset); }

// --- the play-position bar along the bottom --------------------------------------------------

constexpr PanelRect PositionBar {20, 460, 502, 12};
constexpr ClickZone PositionBarZone = ZoneOf(PositionBar, ButtonInset);
// The marker of block b of a track of L blocks: a line at PositionMarkerLeft + b * span / L,
// from 2 to 10 below the bar's top. A click's block counts span pixels from the bar's left
// edge.
constexpr int PositionMarkerSpan = 500;
constexpr int PositionMarkerLeft = PositionBar.x + 1;
constexpr int PositionMarkerTop = PositionBar.y + 2, PositionMarkerBottom = PositionBar.y + 10;
// A button held from here down (the position bar and below) acts on every poll.
constexpr int RepeatZoneTop = 452;

// --- an item's cells at its place ------------------------------------------------------------

constexpr PanelRect ItemLabelCell(ScreenPoint at) { return {at.x, at.y, 40, 12}; }
constexpr PanelRect ItemValueCell(ScreenPoint at) { return {at.x + 40, at.y, 48, 12}; }
// Bar positions 0..barWidth lie one pixel inside the frame, as do its click zone's edges.
constexpr PanelRect ItemBarCell(ScreenPoint at, int barWidth) { return {at.x + 91, at.y, barWidth + 2, 12}; }
constexpr ClickZone ItemLabelZone(ScreenPoint at) { return ZoneOf(ItemLabelCell(at), InsideFrame); }
constexpr ClickZone ItemBarZone(ScreenPoint at, int barWidth) { return ZoneOf(ItemBarCell(at, barWidth), InsideFrame); }
// The marker of bar position p runs from 2 to 10 below the bar's top.
constexpr int ItemMarkerX(ScreenPoint at, int position) { return ItemBarCell(at, 0).x + 1 + position; }
constexpr int ItemMarkerTop = 2, ItemMarkerBottom = 10;

// --- the equaliser's band types ------------------------------------------------------------

// A cell a type 0..4 of a band 0..5, 14 pixels apart; the matrix is the cells' pitches,
// its click zone the inside of that.
constexpr int BandTypeCount = 5;
constexpr int TypeCellPitch = 14;
constexpr PanelRect TypeMatrix {PanelOrigin::Q.x + 28, PanelOrigin::Q.y + 37, BandTypeCount * TypeCellPitch,
                                EqBandCount * TypeCellPitch};
constexpr ClickZone TypeMatrixZone = ZoneOf(TypeMatrix, InsideFrame);
constexpr PanelRect TypeCell(int type, int band) {
  return {TypeMatrix.x + TypeCellPitch * type, TypeMatrix.y + TypeCellPitch * band, 12, 12};
}
constexpr int TypeDigitDx = 3, TypeDigitDy = 3;
constexpr int TypeAt(int x) { return (x - TypeMatrix.x) / TypeCellPitch; }
constexpr int BandAt(int y) { return (y - TypeMatrix.y) / TypeCellPitch; }

// --- the effects box -------------------------------------------------------------------------

constexpr int EffectsRowCount = 8, EffectsRowPitch = 14;
constexpr PanelRect EffectsRow(int row) {
  return {PanelOrigin::X.x + 4, PanelOrigin::X.y + 17 + EffectsRowPitch * row, 92, 12};
}
// The rows' pitches together; a click inside them picks the row it falls in.
constexpr PanelRect EffectsRowsArea {PanelOrigin::X.x + 4, PanelOrigin::X.y + 17, 92,
                                     EffectsRowCount * EffectsRowPitch};
constexpr ClickZone EffectsRowsZone = ZoneOf(EffectsRowsArea, InsideFrame);
constexpr int EffectsRowAt(int y) { return (y - EffectsRowsArea.y) / EffectsRowPitch; }

// --- the global box's rate button ------------------------------------------------------------

// "D": the frequency back to the track's own rate.
constexpr PanelRect RateButton {PanelOrigin::G.x + 213, PanelOrigin::G.y + 17, 12, 12};
constexpr ClickZone RateButtonZone = ZoneOf(RateButton, InsideFrame);

// --- the pages' rows of preset buttons -------------------------------------------------------

// count buttons 56 x 12, 60 pixels apart from x; a click counts across each button's whole
// pitch, from 3 pixels left of the first button to the last one's right edge.
struct PresetRow {
  int x = 0, y = 0, count = 0;
};
constexpr int PresetPitch = 60;
constexpr PanelRect PresetButton(PresetRow row, int k) { return {row.x + PresetPitch * k, row.y, 56, 12}; }
constexpr PanelRect PresetRowRect(PresetRow row) { return {row.x, row.y, PresetPitch * row.count - 4, 12}; }
constexpr Inset PresetRowInset {-3, 1, 0, 1};
// The flanger's row counts from one pixel further right.
constexpr Inset FlangerRowInset {-2, 1, -1, 1};
constexpr PresetRow VoicePresets {PanelOrigin::V.x + 4, PanelOrigin::V.y + 216, 5};
constexpr PresetRow EqualiserPresets {PanelOrigin::Q.x + 104, PanelOrigin::Q.y + 106, 3};
constexpr PresetRow FlangerButtons {PanelOrigin::F.x + 4, PanelOrigin::F.y + 60, 3};  // MIX and two presets
constexpr PresetRow EchoPresets {PanelOrigin::E.x + 4, PanelOrigin::E.y + 102, 3};
constexpr ClickZone VoicePresetsZone = ZoneOf(PresetRowRect(VoicePresets), PresetRowInset);
constexpr ClickZone EqualiserPresetsZone = ZoneOf(PresetRowRect(EqualiserPresets), PresetRowInset);
constexpr ClickZone FlangerButtonsZone = ZoneOf(PresetRowRect(FlangerButtons), FlangerRowInset);
constexpr ClickZone EchoPresetsZone = ZoneOf(PresetRowRect(EchoPresets), PresetRowInset);
// The button of a row that a click inside its zone points at.
constexpr int PresetAt(const ClickZone& zone, int x) { return (x - zone.left) / PresetPitch; }

// --- the time box's buttons ------------------------------------------------------------------

constexpr PanelRect TimeSwitch {PanelOrigin::T.x + 80, PanelOrigin::T.y - 3, 40, 12};  // ON / OFF
constexpr PanelRect TimeTypeButton {PanelOrigin::T.x + 80, PanelOrigin::T.y + 11, 40, 12};
constexpr ClickZone TimeSwitchZone = ZoneOf(TimeSwitch, InsideFrame);
constexpr ClickZone TimeTypeZone = ZoneOf(TimeTypeButton, InsideFrame);

// --- the volume meter box --------------------------------------------------------------------

constexpr PanelRect VuSwitch {PanelOrigin::M.x + 4, PanelOrigin::M.y + 17, 32, 12};  // ON / OFF
constexpr PanelRect IterationButton {PanelOrigin::M.x + 38, PanelOrigin::M.y + 17, 80, 12};
constexpr PanelRect IterationValue {PanelOrigin::M.x + 118, PanelOrigin::M.y + 17, 32, 12};
constexpr ClickZone VuSwitchZone = ZoneOf(VuSwitch, ButtonInset);
constexpr ClickZone IterationZone = ZoneOf(IterationButton, ButtonInset);

// --- the needle meters -----------------------------------------------------------------------

constexpr PanelRect VuMeterBox {PanelOrigin::N.x - 39, PanelOrigin::N.y - 52, 144, 55};
// The cursor is hidden while the pointer is over the needles: from 10 pixels left of the
// box and 2 above it (the pointer's image reaches right and down from its tip) to just
// inside its right and bottom edges.
constexpr Inset NeedleCursorInset {-10, -2, 3, 1};
constexpr ClickZone NeedleCursorZone = ZoneOf(VuMeterBox, NeedleCursorInset);

// --- the level scale beside the main view and the panel ----------------------------------

constexpr PanelRect IdxBox {555, 224, 80, 40};     // " Idx "
constexpr PanelRect IdxCount {564, 244, 63, 12};   // the playback's idle count
constexpr PanelRect LevelBox {555, 278, 80, 176};  // " [-dB] "
constexpr int LeftBarX = 568, RightBarX = 618, BarMeterY = 298;

// --- the card's status at the top left -----------------------------------------------------

// "Prepare GF1..." while the panel is built, over a strip cleared down to PrepareStripBottom;
// "Playing GF1..." once the voices run, over one cleared down to PlayingStripBottom.
constexpr ScreenPoint StatusTextAt {6, 6};
constexpr int StatusStripLeft = 5, StatusStripTop = 5, StatusStripRight = 148;
constexpr int PrepareStripBottom = 14, PlayingStripBottom = 12;
