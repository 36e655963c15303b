#include "ui/input_line.h"

#include <algorithm>

#include "host/input.h"
#include "ui/toolkit.h"

uint8_t InputKind = InputText;

namespace {

constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEsc = 27;
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t ScanHome = 71, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77;
constexpr uint8_t ScanEnd = 79, ScanPgDn = 81, ScanInsert = 82, ScanDelete = 83;

// One phase of the blinking cursor: 200 waits of 2 ms, cut short by a key.
constexpr int BlinkWaits = 200;
constexpr int BlinkWaitMs = 2;

struct Field {
  int x, y, maxLength, background, textColour, cursorColour;
};

void DrawField(const Field& f, const std::string& text) {
  DrawBox(f.x - 2, f.y - 3, 8 * f.maxLength + 12, 12, f.background, 1, 15);
  DrawText(f.x, f.y, f.textColour, 1, text);
}

// True when a key arrived during the phase.
bool BlinkPhase(const Field& f, int cursor, int colour) {
  DrawText(f.x + 8 * (cursor - 1), f.y, colour, 0, "_");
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
    case ScanHome:
    case ScanPgUp: cursor = 1; break;
    case ScanEnd:
    case ScanPgDn: cursor = length + 1; break;
    case ScanLeft: --cursor; break;
    case ScanRight: ++cursor; break;
    case ScanInsert: insertMode = !insertMode; break;
    case ScanDelete:
      if (cursor <= length) text.erase(static_cast<size_t>(cursor - 1), 1);
      break;
    default: break;
  }
}

void CharacterKey(uint8_t key, std::string& text, int& cursor, bool insertMode) {
  size_t at = static_cast<size_t>(cursor - 1);
  if (key == KeyBackspace) {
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
  DrawBox(x - 2, y - 3, 8 * maxLength + 12, 12, background, 1, 15);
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
    if (firstKey && !text.empty() && key != 0 && key != KeyEnter) text.clear();
    firstKey = false;

    if (key == KeyEnter) break;
    if (key == KeyEsc) {
      InputKind = InputCancelled;
      return text;
    }
    if (key == 0) {
      ExtendedKey(ReadKey(), text, cursor, insertMode);
    } else {
      CharacterKey(key, text, cursor, insertMode);
    }
  }
  InputKind = ClassifyInput(text);
  return text;
}
