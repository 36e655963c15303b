// The panel screen: background, fixed boxes, the page area and its boxes, the position
// bar and the time display, drawn at the places panel_layout.h names.
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "host/screen.h"
#include "panel/panel.h"
#include "panel/panel_layout.h"
#include "playlist/playlist.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "wav/track.h"

using namespace PanelOrigin;

namespace {

constexpr uint8_t Checkerboard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Sets the current fill to the pattern in dark grey, so any Bar drawn later with no new fill style
// reuses it; SolidBar sets its own solid fill before each Bar for this reason.
void CheckerboardFill(int left, int top, int right, int bottom) {
  SetFillPattern(Checkerboard, Colour::DarkGrey);
  Bar(left, top, right, bottom);
}

void SolidBar(int left, int top, int right, int bottom, int colour) {
  SetFillStyle(FillStyle::Solid, colour);
  Bar(left, top, right, bottom);
}

void LineIn(int colour, int x1, int y1, int x2, int y2) {
  SetColor(colour);
  Line(x1, y1, x2, y2);
}

// Raised and Sunken differ only in edge colours: Raised gives the light edge colour first and the
// dark one second, Sunken swaps them; each has an overload taking a PanelRect.
void Raised(int x, int y, int w, int h) { DrawBox(x, y, w, h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey); }
void Raised(const PanelRect& r) { Raised(r.x, r.y, r.w, r.h); }
void Sunken(int x, int y, int w, int h, int fill = Colour::Grey) {
  DrawBox(x, y, w, h, fill, Colour::DarkGrey, Colour::LightGrey);
}
void Sunken(const PanelRect& r) { Sunken(r.x, r.y, r.w, r.h); }
void Titled(int x, int y, int w, int h, const char* title) {
  DrawTitledBox(x, y, w, h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, title);
}
void Titled(const PanelRect& r, const char* title) { Titled(r.x, r.y, r.w, r.h, title); }

// A cell's or button's text in its usual place.
void CellText(const PanelRect& r, int colour, std::string_view text) {
  DrawText(r.x + CellTextDx, r.y + CellTextDy, colour, WithShadow, text);
}

// A row of preset buttons with their labels in yellow.
void PresetButtons(PresetRow row, std::initializer_list<const char*> labels) {
  // The k-th label goes on button k of the row, so the number of labels passed decides how many
  // buttons are drawn.
  int k = 0;
  for (const char* label : labels) {
    Raised(PresetButton(row, k));
    CellText(PresetButton(row, k), Colour::Yellow, label);
    ++k;
  }
}

// --- time display ---

void DrawTimeColon(int colour) {
  // Two dots at T.y + 10 and T.y + 20, each a five-pixel plus centred on T.x + 42, which is in the
  // gap between the third digit (T.x + 28, ten pixels wide) and the fourth (T.x + 46).
  for (int cy : {T.y + 10, T.y + 20}) {
    int cx = T.x + 42;
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) PutPixel(cx + dx, cy + dy, colour);
  }
}

void DrawTimeModeMarks(const PanelMemory& memory) {
  bool on = memory.timeDisplayOn;
  // With the display on, the circle is lit in modes 3 and 4 and the bar in modes 2 and 4, so mode
  // 4 lights both and any other mode lights neither; with the display off both are silver.
  int playlistMark = on && (memory.timeMode == 3 || memory.timeMode == 4) ? Colour::Green : Colour::Silver;
  int leftMark = on && (memory.timeMode == 2 || memory.timeMode == 4) ? Colour::Green : Colour::Silver;
  SetColor(playlistMark);
  Circle(T.x - 9, T.y + 18, 3);
  PutPixel(T.x - 9, T.y + 18, playlistMark);
  LineIn(leftMark, T.x - 12, T.y + 9, T.x - 7, T.y + 9);
  LineIn(leftMark, T.x - 13, T.y + 10, T.x - 6, T.y + 10);
  LineIn(leftMark, T.x - 12, T.y + 11, T.x - 7, T.y + 11);
}

// Three minute digits at 14-pixel steps, then an 18-pixel step that leaves room for the colon,
// then two second digits.
constexpr int DigitX[5] = {T.x, T.x + 14, T.x + 28, T.x + 46, T.x + 60};
constexpr int BlankGlyph = 10;

void BlankTimeDigits() {
  for (int x : DigitX) DrawSegmentDigit(x, T.y, BlankGlyph);
}

void DrawTimeDigits(int minutes, int seconds) {
  // Each glyph is one decimal digit, so 125 minutes and 7 seconds give 1, 2, 5, 0, 7; minutes
  // above 999 show only their last three digits.
  int glyphs[5] = {minutes / 100 % 10, minutes / 10 % 10, minutes % 10, seconds / 10 % 10, seconds % 10};
  for (int i = 0; i < 5; ++i) DrawSegmentDigit(DigitX[i], T.y, glyphs[i]);
}

bool Later(TrackTime a, TrackTime b) {
  // std::tie compares members in order: minutes first, then seconds only on equal minutes, then
  // hundredths.
  return std::tie(a.minutes, a.seconds, a.hundredths) > std::tie(b.minutes, b.seconds, b.hundredths);
}

// a - b, nothing when b lies beyond a.
TrackTime TimeLeft(TrackTime a, TrackTime b) { return Later(b, a) ? TrackTime {} : SubtractTrackTime(a, b); }

// Both forms are 10 pixels tall from y: the left-pointing one has its tip at (x - 10, y + 5) and
// the right-pointing one at (x + 10, y + 5).
void DrawTriangle(int x, int y, bool left) {
  if (left) {
    LineIn(Colour::LightGrey, x, y, x, y + 10);
    LineIn(Colour::LightGrey, x, y + 10, x - 10, y + 5);
    LineIn(Colour::DarkGrey, x - 10, y + 5, x, y);
  } else {
    LineIn(Colour::DarkGrey, x, y, x + 10, y + 5);
    LineIn(Colour::DarkGrey, x, y, x, y + 10);
    LineIn(Colour::LightGrey, x, y + 10, x + 10, y + 5);
  }
}

void DrawHelpBox() {
  static constexpr const char* Lines[] = {"Right  : +10 s.", "Left   : -10 s.", "Up     : center", "Home   : start",
                                          "End    : end",    "PgUp   : next",   "PgDown : prev",   "F1..F4 : timer"};
  DrawTitledBox(H.x, H.y, 140, 106, Colour::DarkBlue, Colour::LightGrey, Colour::Black, " Help ");
  // Eight lines at 10-pixel steps from 22 below the top, so the last one starts at H.y + 92 inside
  // the 106-pixel box.
  for (int i = 0; i < 8; ++i) DrawText(H.x + 6, H.y + 22 + 10 * i, Colour::Yellow, WithShadow, Lines[i]);
}

// Indexed by effects row; rows 0 and 1 have no switch in EffectsSwitch, so their labels are always
// drawn white.
constexpr const char* EffectsRowLabels[] = {"OFF     F5", "Voices  F6", "Equal.  F7", "Flanger F8",
                                            "Echo    F9", "Karaoke",    "Left Ph",    "Right Ph"};

void DrawGlobalParamsBox() {
  Titled(G.x, G.y, 229, 88, " Global Params ");
  Raised(RateButton);
  DrawText(RateButton.x + 2, RateButton.y + 3, Colour::Red, WithShadow, "D");
}

void DrawControlPanelBox() {
  Titled(C.x, C.y, 213, 50, " Control Panel ");
  for (int k = 0; k < ControlButtonCount; ++k) Raised(ControlButtonRect(k));
  // The icons sit 27 pixels below the box top; the two pause bars further right are left to
  // DrawPauseBars so their fill can follow the pause state.
  const int y = C.y + 27;
  Sunken(C.x + 11, y, 5, 10);
  DrawTriangle(C.x + 28, y, true);
  DrawTriangle(C.x + 52, y, true);
  DrawTriangle(C.x + 65, y, true);
  Sunken(C.x + 84, y, 10, 10);
  DrawTriangle(C.x + 113, y, false);
  DrawTriangle(C.x + 125, y, false);
  DrawTriangle(C.x + 150, y, false);
  Sunken(C.x + 162, y, 5, 10);
}

void DrawVoicesBox() {
  Titled(V.x, V.y, 416, 232, " Voices ");
  PresetButtons(VoicePresets, {"NORMAL", "MONO", "SUPERS", "ECHO1", "ECHO2"});
}

void DrawFlangerBox(const SettingsRecord& settings) {
  Titled(F.x, F.y, 240, 76, " Flanger ");
  for (int k = 0; k < FlangerButtons.count; ++k) Raised(PresetButton(FlangerButtons, k));
  // Same colour rule and place as DrawMixLabel, which later redraws only this text when F4
  // changes.
  CellText(PresetButton(FlangerButtons, 0), settings.F4 == 1 ? Colour::Green : Colour::White, "MIX");
  CellText(PresetButton(FlangerButtons, 1), Colour::Yellow, "FLANG.");
  CellText(PresetButton(FlangerButtons, 2), Colour::Yellow, "CHORUS");
}

void DrawEchoBox() {
  Titled(E.x, E.y, 400, 118, " Echo ");
  PresetButtons(EchoPresets, {"PROP", "ECHO1", "ECHO2"});
}

}  // namespace

// --- seven-segment glyphs ------------------------------------------------------------------

uint8_t SegmentBits(int glyph) {
  // Segments: 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower left, 5 lower right, 6 bottom.
  static constexpr uint8_t Glyphs[11] = {0b1110111, 0b0100100, 0b1011101, 0b1101101, 0b0101110,
                                         0b1101011, 0b1111011, 0b0100101, 0b1111111, 0b1101111, 0};
  // Any glyph outside 0..10 lights no segment, the same as BlankGlyph.
  return glyph >= 0 && glyph <= 10 ? Glyphs[glyph] : 0;
}

void DrawSegmentDigit(int x, int y, int glyph) {
  struct Stroke {
    int x1, y1, x2, y2;
  };
  // Each segment is two or three one-pixel lines; unused third slots are zero and StrokeCount says
  // how many strokes to draw. The top segment starts at y - 1, so a digit spans y - 1 to y + 21.
  static constexpr Stroke Strokes[7][3] = {
      {{1, -1, 8, -1}, {2, 0, 7, 0}, {}},
      {{0, 0, 0, 9}, {1, 1, 1, 8}, {}},
      {{9, 0, 9, 9}, {8, 1, 8, 8}, {}},
      {{2, 9, 7, 9}, {1, 10, 8, 10}, {2, 11, 7, 11}},
      {{0, 11, 0, 20}, {1, 12, 1, 19}, {}},
      {{9, 11, 9, 20}, {8, 12, 8, 19}, {}},
      {{2, 20, 7, 20}, {1, 21, 8, 21}, {}},
  };
  static constexpr int StrokeCount[7] = {2, 2, 2, 3, 2, 2, 2};
  uint8_t lit = SegmentBits(glyph);
  for (int s = 0; s < 7; ++s) {
    // Bit s lights segment s, and unlit segments are drawn in silver rather than skipped, so a new
    // glyph fully replaces the old one without clearing first.
    SetColor(lit & (1 << s) ? Colour::Green : Colour::Silver);
    for (int i = 0; i < StrokeCount[s]; ++i) {
      const Stroke& k = Strokes[s][i];
      Line(x + k.x1, y + k.y1, x + k.x2, y + k.y2);
    }
  }
}

// --- the panel screen ------------------------------------------------------------------------

uint8_t* Panel::EffectsSwitch(int row) {
  // Returns the settings byte that switches the row's effect, or null for rows without one;
  // DrawEffectsRow checks for null before reading it.
  switch (row) {
    case 2: return &settings.EQ;
    case 3: return &settings.FC;
    case 4: return &settings.EC;
    case 5: return &settings.KA;
    case 6: return &settings.LP;
    case 7: return &settings.RP;
    default: return nullptr;
  }
}

void Panel::BuildPanelScreen() {
  MouseHide();
  SetFullScreenViewPort();
  SetLineStyle(LineStyle::Solid);
  // The top 29 rows are not covered by the pattern; the abort hint drawn below sits in that strip.
  CheckerboardFill(0, 29, ScreenWidth - 1, ScreenHeight - 1);
  DrawLevelScale();
  // -1 matches the empty bars DrawLevelScale just drew, so the first ShowBarLevel draws only the
  // rows that change from level -1.
  barLevel[0] = barLevel[1] = -1;  // the scale's bars are empty
  ShowTrackInfo();
  DrawText(480, 6, Colour::White, WithShadow, "Press ESC to abort.");
  SolidBar(StatusStripLeft, StatusStripTop, StatusStripRight, PrepareStripBottom, Colour::Grey);
  DrawText(StatusTextAt.x, StatusTextAt.y, Colour::Red, WithShadow, "Prepare GF1...");
  DrawHelpBox();
  Titled(X.x, X.y, 100, 130, " Effects ");
  for (int row = 0; row < EffectsRowCount; ++row) DrawEffectsRow(row);
  DrawGlobalParamsBox();
  Raised(PositionBar);
  // -1 tells ShowPlayPosition there is no old marker to erase on this first call.
  markerBlock = -1;
  ShowPlayPosition();
  DrawControlPanelBox();
  DrawPauseBars(panelPaused ? Colour::Red : Colour::Grey);
  Titled(M.x, M.y, 153, 32, " Volume meter ");
  DrawVolumeMeterSwitch();
  Raised(IterationButton);
  CellText(IterationButton, Colour::Red, "ITERATION");
  DrawIterationValue();
  // The time box.
  Titled(T.x - 20, T.y - 20, 144, 46, " Time ");
  DrawTimeColon(memory.timeDisplayOn ? Colour::Green : Colour::Silver);
  BlankTimeDigits();
  DrawTimeModeMarks(memory);
  DrawTimeButton();
  Raised(TimeTypeButton);
  CellText(TimeTypeButton, Colour::Red, "TYPE");
  // The needle meters: a green-yellow-red arc three pixels wide around a light grey dial.
  Titled(VuMeterBox, " VU meter ");
  // Each dial has three coloured slices of radius 34, then grey and silver slices of radius 31 and
  // 30 over them, leaving a 3-pixel coloured arc and a grey line. Level k points at 153 - k
  // degrees, so green 90..153 covers levels 0..63, yellow 52..89 levels 64..101 and red 27..51
  // levels 102..126, the same zones DrawLevelBar uses.
  for (int meter = 0; meter < 2; ++meter) {
    int px = N.x + RightNeedleOffset * meter;
    struct Slice {
      int colour, from, to, radius;
    };
    for (Slice s : {Slice {Colour::Green, 90, 153, 34}, {Colour::Yellow, 52, 89, 34}, {Colour::Red, 27, 51, 34},
                    {Colour::Grey, 27, 153, 31}, {Colour::Silver, 27, 153, 30}}) {
      SetColor(s.colour);
      SetFillStyle(FillStyle::Solid, s.colour);
      PieSlice(px, N.y, s.from, s.to, s.radius);
    }
    // Level -1 rests where level 0 does; the stored tip is what DrawNeedle later erases before
    // drawing a moved needle.
    NeedleOffset tip = NeedleTip(-1);
    needleTip[meter] = {px + tip.dx, N.y + tip.dy};
    LineIn(Colour::Black, needleTip[meter].x, needleTip[meter].y, px, N.y);
  }
  // Drawn last because DrawPage first refills the page area with the checkerboard.
  DrawPage();
  MouseShow();
}

void Panel::DrawEffectsRow(int row) {
  MouseHide();
  Raised(EffectsRow(row));
  const uint8_t* on = EffectsSwitch(row);
  CellText(EffectsRow(row), on && *on == 1 ? Colour::Green : Colour::White, EffectsRowLabels[row]);
  MouseShow();
}

void Panel::DrawPauseBars(int fill) {
  MouseHide();
  Sunken(C.x + 187, C.y + 27, 5, 10, fill);
  Sunken(C.x + 196, C.y + 27, 5, 10, fill);
  MouseShow();
}

void Panel::DrawVolumeMeterSwitch() {
  MouseHide();
  Raised(VuSwitch);
  CellText(VuSwitch, settings.VU == 1 ? Colour::Green : Colour::White, settings.VU == 1 ? "ON" : "OFF");
  MouseShow();
}

void Panel::DrawIterationValue() {
  MouseHide();
  Sunken(IterationValue);
  CellText(IterationValue, Colour::White, std::to_string(settings.VI));
  MouseShow();
}

void Panel::DrawTimeButton() {
  MouseHide();
  Raised(TimeSwitch);
  bool on = memory.timeDisplayOn;
  CellText(TimeSwitch, on ? Colour::Green : Colour::White, on ? "ON" : "OFF");
  MouseShow();
}

void Panel::DrawMixLabel() {
  MouseHide();
  CellText(PresetButton(FlangerButtons, 0), settings.F4 == 1 ? Colour::Green : Colour::White, "MIX");
  MouseShow();
}

void Panel::DrawPage() {
  MouseHide();
  // Clearing the page area removes the previous page's boxes; items are drawn after the boxes so
  // they lie on top.
  CheckerboardFill(120, 200, 536, 440);
  switch (memory.panelPage) {
    case PanelPage::Voices: DrawVoicesBox(); break;
    case PanelPage::Equaliser:
      Titled(Q.x, Q.y, 404, 212, " Equaliser ");
      Titled(Q.x + 4, Q.y + 17, 95, 106, " E-type ");
      for (int b = 0; b < EqBandCount; ++b) {
        static constexpr const char* Bands[] = {"L1", "L2", "L3", "R1", "R2", "R3"};
        DrawText(Q.x + 8, Q.y + 40 + 14 * b, Colour::White, WithShadow, Bands[b]);
      }
      DrawTypeMatrix();
      PresetButtons(EqualiserPresets, {"FLAT", "LOUD", "X-BASS"});
      break;
    case PanelPage::Flanger: DrawFlangerBox(settings); break;
    case PanelPage::Echo: DrawEchoBox(); break;
    default: break;
  }
  for (int i = 0; i < pageCount; ++i) DrawItem(pageItems[i]);
  MouseShow();
}

void Panel::DrawTypeMatrix() {
  MouseHide();
  for (int b = 0; b < EqBandCount; ++b) {
    for (int t = 0; t < BandTypeCount; ++t) {
      const PanelRect cell = TypeCell(t, b);
      Raised(cell);
      // Band b reads Q[b + 1]; Q[0] is not used here. The cell of the band's current type is
      // green, the others white.
      int colour = settings.Q[b + 1].type == t ? Colour::Green : Colour::White;
      DrawText(cell.x + TypeDigitDx, cell.y + TypeDigitDy, colour, WithShadow, std::to_string(t));
    }
  }
  MouseShow();
}

// --- position and time ------------------------------------------------------------------------

void Panel::ShowPlayPosition() {
  CurrentTrackRecord& track = CurrentTrack;
  // A closed file counts as positioned at the header, which gives block 0.
  uint64_t position = track.file.IsOpen() ? track.file.Position() : WavHeaderBytes;
  int32_t block = position <= WavHeaderBytes || track.info.blockBytes == 0
                      ? 0
                      : static_cast<int32_t>((position - WavHeaderBytes) / track.info.blockBytes);
  // A track shorter than one view block has its marker at the start; a position past the
  // data (bytes beyond what the header declares) keeps it at the bar's end.
  auto markerX = [&](int32_t b) {
    // The marker's x is b / lastBlock of the span, with a lastBlock of 0 treated as 1; the 64-bit
    // product cannot overflow. Block 500 of 1000 lands mid-span, and a block past lastBlock is
    // clamped to the end.
    int64_t x = static_cast<int64_t>(b) * PositionMarkerSpan / std::max<uint32_t>(track.lastBlock, 1);
    return PositionMarkerLeft + static_cast<int>(std::min<int64_t>(x, PositionMarkerSpan));
  };
  MouseHide();
  auto drawMarker = [](int x, int colour) { LineIn(colour, x, PositionMarkerTop, x, PositionMarkerBottom); };
  // The old marker is painted over in grey, the position bar's fill from Raised, before the new
  // one is drawn in white.
  if (markerBlock >= 0) drawMarker(markerX(markerBlock), Colour::Grey);
  drawMarker(markerX(block), Colour::White);
  markerBlock = block;
  if (memory.timeDisplayOn) {
    TrackTime t = BlockToTrackTime(block, track.info.rate);
    TrackTime entry = firstPlaylist.tracks[track.index].time;
    TrackTime shown = t;
    // Mode 2 shows the time left in the track's entry (0 once past it), mode 3 adds timeBefore to
    // the elapsed time and mode 4 adds timeAfter to the time left; any other mode shows the
    // elapsed time.
    switch (memory.timeMode) {
      case 2: shown = TimeLeft(entry, t); break;
      case 3: shown = AddTrackTime(timeBefore, t); break;
      case 4: shown = AddTrackTime(timeAfter, TimeLeft(entry, t)); break;
      default: break;
    }
    DrawTimeDigits(shown.minutes, shown.seconds);
  }
  MouseShow();
}

void Panel::RedrawTimeMarks() { DrawTimeModeMarks(memory); }
void Panel::SwitchTimeDisplay() {
  // Toggling first lets DrawTimeModeMarks read the new state. Turning the display off blanks the
  // digits; turning it on leaves them blank until the next ShowPlayPosition draws a time.
  memory.timeDisplayOn = !memory.timeDisplayOn;
  MouseHide();
  if (memory.timeDisplayOn) {
    DrawTimeColon(Colour::Green);
    DrawTimeModeMarks(memory);
  } else {
    DrawTimeModeMarks(memory);
    DrawTimeColon(Colour::Silver);
    BlankTimeDigits();
  }
  MouseShow();
  // Called after MouseShow, since DrawTimeButton hides and shows the cursor itself.
  DrawTimeButton();
}
