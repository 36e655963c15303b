/*
 * Edits one line of text in a boxed field and reports what kind of text was entered. InputLine
 * keeps the text as a vector of shown characters with a 1-based cursor. It draws the field, blinks
 * the cursor until a key arrives, then hands the key to ExtendedKey or CharacterKey. Those helpers
 * may leave the cursor or the length out of range; the loop clamps both before each redraw. The
 * result's kind goes to the global inputKind, which AskLine reads after the call.
 */
#include "ui/input_line.h"

#include <algorithm>
#include <vector>

#include "host/input.h"
#include "host/keys.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

// The kind of the last InputLine result: InputCancelled after Esc, otherwise ClassifyInput of the
// text.
uint8_t inputKind = InputText;

namespace {

// One phase of the blinking cursor: 200 waits of 2 ms, cut short by a key.
constexpr int BlinkWaits = 200;
constexpr int BlinkWaitMs = 2;
constexpr int TextMax = 255;

struct Field {
  int x, y, maxLength, background, textColour, cursorColour;
};

// The text being edited, a character an element (the bytes of one UTF-8 sequence, or one
// DOS byte), so that the cursor, the field's length and deleting go by what is shown.
using Characters = std::vector<std::string>;

std::string Joined(const Characters& text) {
  std::string joined;
  for (const std::string& c : text) joined += c;
  return joined;
}

// Each character by itself: a lone DOS byte is never UTF-8, so it keeps its meaning.
void DrawField(const Field& f, const Characters& text) {
  DrawBox(f.x - 2, f.y - 3, 8 * f.maxLength + 12, 12, f.background, Colour::Black, Colour::LightGrey);
  std::string shown;
  for (const std::string& c : text) shown += ScreenText(c);
  DrawText(f.x, f.y, f.textColour, WithShadow, shown);
}

// True when a key arrived during the phase.
bool BlinkPhase(const Field& f, int cursor, int colour) {
  // The cursor is an "_" at 8 pixels a character; drawn in the background colour, it erases the
  // previous phase's cursor.
  DrawText(f.x + 8 * (cursor - 1), f.y, colour, NoShadow, "_");
  for (int i = 0; i < BlinkWaits; ++i) {
    if (KeyPressed()) return true;
    Delay(BlinkWaitMs);
  }
  // A last look, so that a key arriving during the final wait still ends the phase.
  return KeyPressed();
}

void BlinkUntilKey(const Field& f, int cursor) {
  for (;;) {
    if (BlinkPhase(f, cursor, f.cursorColour)) return;
    if (BlinkPhase(f, cursor, f.background)) return;
  }
}

// Cursor keys of an extended code; other extended keys do nothing.
void ExtendedKey(uint8_t scan, Characters& text, int& cursor, bool& insertMode) {
  int length = static_cast<int>(text.size());
  switch (scan) {
    case Scan::Home:
    case Scan::PgUp: cursor = 1; break;
    case Scan::End:
    case Scan::PgDn: cursor = length + 1; break;
    // Left and Right may take the cursor to 0 or past the end; InputLine clamps it before drawing.
    case Scan::Left: --cursor; break;
    case Scan::Right: ++cursor; break;
    case Scan::Ins: insertMode = !insertMode; break;
    case Scan::Del:
      if (cursor <= length) text.erase(text.begin() + (cursor - 1));
      break;
    default: break;
  }
}

void CharacterKey(uint8_t key, Characters& text, int& cursor, bool insertMode, TextEncoding typing) {
  size_t at = static_cast<size_t>(cursor - 1);
  if (key == Key::Backspace) {
    // Deletes the character before the cursor. At the first position nothing is deleted, and the
    // cursor's 0 is clamped back to 1.
    if (cursor > 1) text.erase(text.begin() + static_cast<long>(at - 1));
    --cursor;
    return;
  }
  std::string c = FontCodeText(key, typing);
  // Keys without a character give an empty text and are ignored.
  if (c.empty()) return;
  // At the end of the text, overwrite mode appends as insert mode does.
  if (insertMode || at >= text.size()) {
    text.insert(text.begin() + static_cast<long>(at), c);
  } else {
    text[at] = c;
  }
  ++cursor;
}

}  // namespace

uint8_t ClassifyInput(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // "-12" is an integer, "3.5" a decimal, "1.2.3" and ".5" are text, and a lone "-" counts as an
  // integer.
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
                      int textColour, int cursorColour, TextEncoding typing) {
  maxLength = std::clamp(maxLength, 1, TextMax);
  const Field field{x, y, maxLength, background, textColour, cursorColour};
  DrawBox(x - 2, y - 3, 8 * maxLength + 12, 12, background, Colour::Black, Colour::LightGrey);
  while (KeyPressed()) ReadKey();

  Characters text = SplitCharacters(initial);
  if (text.size() > TextMax) text.resize(TextMax);
  int cursor = 1;
  bool insertMode = true;
  bool firstKey = true;
  for (;;) {
    // Insert mode can make the text one character longer than the field; that last character is
    // cut off here.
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
      inputKind = InputCancelled;
      return Joined(text);
    }
    if (key == Key::Extended) {
      ExtendedKey(ReadKey(), text, cursor, insertMode);
    } else {
      CharacterKey(key, text, cursor, insertMode, typing);
    }
  }
  std::string result = Joined(text);
  inputKind = ClassifyInput(result);
  return result;
}

bool AskLine(const LineDialog& dialog, std::string_view initial, std::string& text) {
  constexpr int Height = 30, LineX = 6, LineY = 18;
  MouseHide();
  DrawTitledBox(dialog.x, dialog.y, dialog.width, Height, Colour::Grey, dialog.light, dialog.dark, dialog.title);
  text = InputLine(dialog.x + LineX, dialog.y + LineY, initial, dialog.maxLength, Colour::Grey, Colour::White,
                   Colour::Red, dialog.typing);
  MouseShow();
  return inputKind != InputCancelled;
}

bool AskFileName(int y, int light, int dark, std::string_view proposal, std::string& name, TextEncoding typing) {
  constexpr int NameBoxX = 190, NameBoxW = 260, NameMaxChars = 30;
  // A 30-character name in a 260-pixel box at x 190, titled " Filename ".
  return AskLine({NameBoxX, y, NameBoxW, light, dark, " Filename ", NameMaxChars, typing}, proposal, name);
}
