#include "host/keymap.h"

#include "host/script.h"

namespace {

// Scan codes of the letters, for Alt combinations (Alt-P is 0, 25).
uint8_t LetterScanCode(char letter) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t firstCode[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == letter) return static_cast<uint8_t>(firstCode[r] + i);
    }
  }
  return 0;
}

}  // namespace

std::vector<uint8_t> BiosCodesForKey(SDL_Keycode key, uint16_t modifiers) {
  const bool shift = modifiers & KMOD_SHIFT;
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool alt = modifiers & KMOD_ALT;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    int n = key - SDLK_F1;
    int code = shift ? 84 + n : ctrl ? 94 + n : alt ? 104 + n : 59 + n;
    return {0, static_cast<uint8_t>(code)};
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {13};
    case SDLK_ESCAPE: return {27};
    case SDLK_BACKSPACE: return {8};
    case SDLK_TAB: return shift ? std::vector<uint8_t>{0, 15} : std::vector<uint8_t>{9};
    case SDLK_HOME: return {0, static_cast<uint8_t>(ctrl ? 119 : 71)};
    case SDLK_UP: return {0, 72};
    case SDLK_PAGEUP: return {0, static_cast<uint8_t>(ctrl ? 132 : 73)};
    case SDLK_LEFT: return {0, static_cast<uint8_t>(ctrl ? 115 : 75)};
    case SDLK_RIGHT: return {0, static_cast<uint8_t>(ctrl ? 116 : 77)};
    case SDLK_END: return {0, static_cast<uint8_t>(ctrl ? 117 : 79)};
    case SDLK_DOWN: return {0, 80};
    case SDLK_PAGEDOWN: return {0, static_cast<uint8_t>(ctrl ? 118 : 81)};
    case SDLK_INSERT: return {0, 82};
    case SDLK_DELETE: return {0, 83};
    default: break;
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    char letter = static_cast<char>(key);
    if (alt) return {0, LetterScanCode(letter)};
    if (ctrl) return {static_cast<uint8_t>(letter - 'a' + 1)};
  }
  return {};
}

std::vector<uint8_t> BiosCodesForText(const std::string& utf8) {
  std::vector<uint8_t> codes;
  for (uint8_t code : TextToCodes(utf8)) {
    if (code >= 32 && code != 127) codes.push_back(code);
  }
  return codes;
}
