// The classic 8x8 PC glyphs, with the Polish letters of code page Mazovia composed on top.
// The base font has no Polish letters in those code points, so each one is built from its
// base letter and a diacritic, once, at first use.
#include "host/font.h"

#include <SDL2/SDL2_gfxPrimitives_font.h>

#include <array>
#include <cstring>

#include "host/charset.h"

namespace {

constexpr int GlyphRows = 8;
using Glyph = std::array<uint8_t, GlyphRows>;
using FontTable = std::array<Glyph, 256>;

enum class Mark { Ogonek, Acute, Dot, Stroke };

// Each letter goes to its Mazovia code (host/charset.cpp holds the code page).
struct PolishLetter {
  char16_t letter;
  char base;
  Mark mark;
};

constexpr PolishLetter PolishLetters[] = {
    {u'ą', 'a', Mark::Ogonek}, {u'ć', 'c', Mark::Acute}, {u'ę', 'e', Mark::Ogonek},
    {u'ł', 'l', Mark::Stroke}, {u'ń', 'n', Mark::Acute}, {u'ó', 'o', Mark::Acute},
    {u'ś', 's', Mark::Acute},  {u'ź', 'z', Mark::Acute}, {u'ż', 'z', Mark::Dot},
    {u'Ą', 'A', Mark::Ogonek}, {u'Ć', 'C', Mark::Acute}, {u'Ę', 'E', Mark::Ogonek},
    {u'Ł', 'L', Mark::Stroke}, {u'Ń', 'N', Mark::Acute}, {u'Ó', 'O', Mark::Acute},
    {u'Ś', 'S', Mark::Acute},  {u'Ź', 'Z', Mark::Acute}, {u'Ż', 'Z', Mark::Dot},
};

// Marks above: two rows over a small letter, one row over a capital.
constexpr uint8_t AcuteRows[2] = {0x0C, 0x18};  // ....##.. / ...##...
constexpr uint8_t DotRows[2] = {0x18, 0x00};    // ...##... / ........
constexpr uint8_t CapitalAcute = 0x0C;          // ....##..
constexpr uint8_t CapitalDot = 0x10;            // ...#....

int FirstInkRow(const Glyph& g) {
  for (int row = 0; row < GlyphRows; ++row) {
    if (g[row]) return row;
  }
  return GlyphRows;
}

int LastInkRow(const Glyph& g) {
  for (int row = GlyphRows - 1; row >= 0; --row) {
    if (g[row]) return row;
  }
  return -1;
}

// Column 0 is the leftmost (the byte's top bit); -1 when the row is empty.
int RightmostColumn(uint8_t bits) {
  for (int column = 7; column >= 0; --column) {
    if (bits & (0x80 >> column)) return column;
  }
  return -1;
}

uint8_t ColumnBit(int column) { return column >= 0 && column < 8 ? 0x80 >> column : 0; }

// A capital fills rows 0..6: to make room for a mark it loses one row (a repeated one near
// the middle if it has one, which keeps its shape) and moves down to rows 1..6.
Glyph SqueezeCapital(const Glyph& g) {
  int drop = 3;
  for (int row : {3, 2, 4, 1, 5}) {
    if (g[row] == g[row - 1] || g[row] == g[row + 1]) {
      drop = row;
      break;
    }
  }
  Glyph squeezed{};
  int to = 1;
  for (int row = 0; row <= 6; ++row) {
    if (row != drop) squeezed[to++] = g[row];
  }
  return squeezed;
}

Glyph AddMarkAbove(const Glyph& g, Mark mark) {
  if (FirstInkRow(g) >= 2) {  // a small letter: two free rows above it
    Glyph result = g;
    const uint8_t* rows = mark == Mark::Acute ? AcuteRows : DotRows;
    result[0] |= rows[0];
    result[1] |= rows[1];
    return result;
  }
  Glyph result = SqueezeCapital(g);
  result[0] = mark == Mark::Acute ? CapitalAcute : CapitalDot;
  return result;
}

// The ogonek hangs in the free bottom row under the right end of the letter's last row.
Glyph AddOgonek(const Glyph& g) {
  Glyph result = g;
  int last = LastInkRow(g);
  if (last < 0 || last >= GlyphRows - 1) return result;
  int column = RightmostColumn(g[last]);
  result[last + 1] |= ColumnBit(column - 1) | ColumnBit(column);
  return result;
}

// A slanted stroke across the stem: one pixel right of it a row above the middle, one pixel
// left of it a row below.
Glyph AddStroke(const Glyph& g) {
  Glyph result = g;
  constexpr int middle = 3;
  int left = -1, right = -1;
  for (int column = 0; column < 8; ++column) {
    if (g[middle] & ColumnBit(column)) {
      if (left < 0) left = column;
      right = column;
    } else if (left >= 0) {
      break;
    }
  }
  if (left < 0) return result;
  result[middle - 1] |= ColumnBit(right + 1);
  result[middle + 1] |= ColumnBit(left - 1);
  return result;
}

Glyph BaseGlyph(uint8_t code) {
  Glyph g;
  std::memcpy(g.data(), &gfxPrimitivesFontdata[code * GlyphRows], GlyphRows);
  return g;
}

Glyph Compose(const PolishLetter& letter) {
  Glyph base = BaseGlyph(static_cast<uint8_t>(letter.base));
  switch (letter.mark) {
    case Mark::Ogonek:
      return AddOgonek(base);
    case Mark::Stroke:
      return AddStroke(base);
    case Mark::Acute:
    case Mark::Dot:
      return AddMarkAbove(base, letter.mark);
  }
  return base;
}

FontTable BuildFont() {
  FontTable table;
  for (int code = 0; code < 256; ++code) table[code] = BaseGlyph(static_cast<uint8_t>(code));
  for (const PolishLetter& letter : PolishLetters) {
    uint8_t code = 0;
    if (FontCodeOf(letter.letter, code)) table[code] = Compose(letter);
  }
  return table;
}

}  // namespace

const uint8_t* FontGlyph(uint8_t code) {
  static const FontTable font = BuildFont();
  return font[code].data();
}
