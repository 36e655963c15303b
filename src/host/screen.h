// The 640x480 16-colour graphics screen and its drawing primitives, in the manner of the
// BGI calls the program was written against. Plain procedures over one framebuffer.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int PaletteSize = 16;

// One byte a pixel, a colour number 0..15, row after row.
extern uint8_t screenPixels[ScreenWidth * ScreenHeight];

struct DacColor {
  uint8_t red = 0, green = 0, blue = 0;  // 6-bit DAC values 0..63
};
extern DacColor screenPalette[PaletteSize];

enum class LineStyle { Solid, Dotted };
enum class FillStyle { Empty, Solid, User };

// Palette and drawing state.
void SetPaletteColor(int colour, int red, int green, int blue);
void SetColor(int colour);
int GetColor();
void SetLineStyle(LineStyle style);
void SetFillStyle(FillStyle style, int colour);
void SetFillPattern(const uint8_t pattern[8], int colour);  // selects FillStyle::User

// The viewport: drawing coordinates are relative to its top left; with clipping on nothing
// is drawn outside it. The full screen with clipping is the start state.
void SetViewPort(int left, int top, int right, int bottom, bool clip);
void SetFullScreenViewPort();  // the start state: the whole screen, clipped

// Primitives. Coordinates are relative to the viewport.
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);           // current colour and line style
void Rectangle(int left, int top, int right, int bottom);
void Bar(int left, int top, int right, int bottom);  // filled with the fill style, no outline
void Circle(int x, int y, int radius);
// Filled sector outlined in the current colour; angles in degrees counter-clockwise from +x.
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
void OutTextXY(int x, int y, std::string_view text);  // 8x8 font, current colour
void ClearViewPort();                                  // the viewport to colour 0
void ClearDevice();                                    // whole screen to 0, viewport reset

// Saved images: ImageSize gives the byte count GetImage stores for the rectangle.
size_t ImageSize(int left, int top, int right, int bottom);
void GetImage(int left, int top, int right, int bottom, std::vector<uint8_t>& image);
void PutImage(int left, int top, const std::vector<uint8_t>& image);

// Resets colours, styles and the viewport to their start values and clears the screen.
void ResetScreen();

// Increments whenever a primitive changes the framebuffer or palette; the presenter
// compares it with what it last showed.
extern uint64_t screenGeneration;

// A rectangle of screen pixels, edges included.
struct ScreenRect {
  int left = 0, top = 0, right = -1, bottom = -1;
};
// What changed since the last call, as up to `most` rectangles that cover every changed
// pixel (in whole tiles of 8x8, so a few unchanged ones too); forgets it. Returns the count.
int TakeChangedRects(ScreenRect* rects, int most);
