#include "ui/input_line.h"

#include <algorithm>

#include "host/input.h"
#include "host/keys.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

uint8_t InputKind = InputText;

namespace {

// One phase of the blinking cursor: 200 waits of 2 ms, cut short by a key.
constexpr int BlinkWaits = 200;
constexpr int BlinkWaitMs = 2;

struct Field {
  int x, y, maxLength, background, textColour, cursorColour;
};

void DrawField(const Field& f, const std::string& text) {
  DrawBox(f.x - 2, f.y - 3, 8 * f.maxLength + 12, 12, f.background, Colour::Black, Colour::LightGrey);
  DrawText(f.x, f.y, f.textColour, WithShadow, text);
}

// True when a key arrived during the phase.
bool BlinkPhase(const Field& f, int cursor, int colour) {
  DrawText(f.x + 8 * (cursor - 1), f.y, colour, NoShadow, "_");
  for (int i = 0; i < BlinkWaits; ++i) {
    if (KeyPressed()) return true;
    Delay(BlinkWaitMs);
  }
  return KeyPressed();
}

void BlinkUntilKey(const Field& f, int cursor) {
  for (;;) {
    if (BlinkPhase(f, cursor, f.cursorColour)) return;
    if (BlinkPhase(f, cursor, f.background)) return;
  }
}

// Cursor keys of an extended code; other extended keys do nothing.
void ExtendedKey(uint8_t scan, std::string& text, int& cursor, bool& insertMode) {
  int length = static_cast<int>(text.size());
  switch (scan) {
    case Scan::Home:
    case Scan::PgUp: cursor = 1; break;
    case Scan::End:
    case Scan::PgDn: cursor = length + 1; break;
    case Scan::Left: --cursor; break;
    case Scan::Right: ++cursor; break;
    case Scan::Ins: insertMode = !insertMode; break;
    case Scan::Del:
      if (cursor <= length) text.erase(static_cast<size_t>(cursor - 1), 1);
      break;
    default: break;
  }
}

void CharacterKey(uint8_t key, std::string& text, int& cursor, bool insertMode) {
  size_t at = static_cast<size_t>(cursor - 1);
  if (key == Key::Backspace) {
    if (cursor > 1) text.erase(at - 1, 1);
    --cursor;
    return;
  }
  char c = static_cast<char>(key);
  if (insertMode || at >= text.size()) {
    text.insert(at, 1, c);
  } else {
    text[at] = c;
  }
  ++cursor;
}

}  // namespace

uint8_t ClassifyInput(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || !(text[0] == '-' || digit(text[0]))) return InputText;
  uint8_t kind = InputInteger;
  for (size_t i = 1; i < text.size(); ++i) {
    if (digit(text[i])) continue;
    if (text[i] == '.' && kind == InputInteger) {
      kind = InputDecimal;
      continue;
    }
    return InputText;
  }
  return kind;
}

std::string InputLine(int x, int y, std::string_view initial, int maxLength, int background,
                      int textColour, int cursorColour) {
  maxLength = std::clamp(maxLength, 1, 255);
  const Field field{x, y, maxLength, background, textColour, cursorColour};
  DrawBox(x - 2, y - 3, 8 * maxLength + 12, 12, background, Colour::Black, Colour::LightGrey);
  while (KeyPressed()) ReadKey();

  std::string text(initial.substr(0, 255));
  int cursor = 1;
  bool insertMode = true;
  bool firstKey = true;
  for (;;) {
    if (static_cast<int>(text.size()) > maxLength) text.resize(static_cast<size_t>(maxLength));
    int length = static_cast<int>(text.size());
    if (cursor > length + 1) cursor = length + 1;
    if (cursor < 1) cursor = 1;
    DrawField(field, text);
    BlinkUntilKey(field, cursor);

    uint8_t key = ReadKey();
    // Typing replaces a proposed text; cursor keys and Enter keep it for editing.
    if (firstKey && !text.empty() && key != Key::Extended && key != Key::Enter) text.clear();
    firstKey = false;

    if (key == Key::Enter) break;
    if (key == Key::Esc) {
      InputKind = InputCancelled;
      return text;
    }
    if (key == Key::Extended) {
      ExtendedKey(ReadKey(), text, cursor, insertMode);
    } else {
      CharacterKey(key, text, cursor, insertMode);
    }
  }
  InputKind = ClassifyInput(text);
  return text;
}
