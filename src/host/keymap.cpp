/*
 * Turns the window's keys into the two-code BIOS sequences of host/keys.h, its media keys into
 * MediaCommands, and typed text into character codes. BiosCodesForKey tries, in order, the keypad
 * (which follows NumLock and Shift), F1..F10, the named cursor and editing keys, then Ctrl and Alt
 * letters, and answers empty otherwise. IsKeypadKey reads the same KeypadKeys table, so the caller
 * can drop the text of a keypad key already answered here.
 */
#include "host/keymap.h"

#include "host/keys.h"
#include "host/script.h"

namespace {

// Scan codes of the letters, for Alt combinations (Alt-P is 0, 25).
uint8_t LetterScanCode(char letter) {
  // Each row's codes run on from its first letter: 'p' is index 9 of row 0, so Alt-P is 16 + 9 =
  // 25.
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t firstCode[] = {Scan::AltQ, Scan::AltA, Scan::AltZ};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == letter) return static_cast<uint8_t>(firstCode[r] + i);
    }
  }
  return 0;
}

std::vector<uint8_t> Extended(uint8_t scanCode) { return {Key::Extended, scanCode}; }

// A keypad key that doubles as a grey key: the digit it types, and the grey key it is.
struct KeypadKey {
  SDL_Keycode key;
  char typed;
  SDL_Keycode grey;
};

// KP_5 has no grey key, so with the keypad in cursor mode it gives no code at all.
constexpr KeypadKey KeypadKeys[] = {
    {SDLK_KP_0, '0', SDLK_INSERT}, {SDLK_KP_1, '1', SDLK_END},    {SDLK_KP_2, '2', SDLK_DOWN},
    {SDLK_KP_3, '3', SDLK_PAGEDOWN}, {SDLK_KP_4, '4', SDLK_LEFT}, {SDLK_KP_5, '5', SDLK_UNKNOWN},
    {SDLK_KP_6, '6', SDLK_RIGHT}, {SDLK_KP_7, '7', SDLK_HOME},    {SDLK_KP_8, '8', SDLK_UP},
    {SDLK_KP_9, '9', SDLK_PAGEUP}, {SDLK_KP_PERIOD, '.', SDLK_DELETE},
};

}  // namespace

std::vector<uint8_t> BiosCodesForKey(SDL_Keycode key, uint16_t modifiers) {
  const bool shift = modifiers & KMOD_SHIFT;
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool alt = modifiers & KMOD_ALT;
  // With NumLock on the keypad types; Shift turns it back into cursor keys for the time it
  // is held, and with NumLock off Shift makes it type.
  for (const KeypadKey& k : KeypadKeys) {
    if (k.key != key) continue;
    bool numLock = modifiers & KMOD_NUM;
    // NumLock on without Shift, or off with Shift held, types the digit; NumLock on with Shift, or
    // off without it, falls through to the grey key.
    if (numLock != shift) return {static_cast<uint8_t>(k.typed)};
    if (k.grey == SDLK_UNKNOWN) return {};
    // Shift and NumLock are taken off so the grey key reads as unshifted, while Ctrl and Alt stay:
    // Ctrl with KP_7 in cursor mode gives 0, CtrlHome.
    return BiosCodesForKey(k.grey, static_cast<uint16_t>(modifiers & ~(KMOD_NUM | KMOD_SHIFT)));
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    int n = key - SDLK_F1;
    // Shift wins over Ctrl, and Ctrl over Alt: Ctrl-F3 is 94 + 2 = 96, while Ctrl-Shift-F3 is 84 +
    // 2 = 86.
    int first = shift ? Scan::ShiftF1 : ctrl ? Scan::CtrlF1 : alt ? Scan::AltF1 : Scan::F1;
    return Extended(static_cast<uint8_t>(first + n));
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {Key::Enter};
    case SDLK_ESCAPE: return {Key::Esc};
    case SDLK_BACKSPACE: return {Key::Backspace};
    case SDLK_TAB: return shift ? Extended(Scan::ShiftTab) : std::vector<uint8_t>{Key::Tab};
    case SDLK_HOME: return Extended(ctrl ? Scan::CtrlHome : Scan::Home);
    case SDLK_UP: return Extended(Scan::Up);
    case SDLK_PAGEUP: return Extended(ctrl ? Scan::CtrlPgUp : Scan::PgUp);
    case SDLK_LEFT: return Extended(ctrl ? Scan::CtrlLeft : Scan::Left);
    case SDLK_RIGHT: return Extended(ctrl ? Scan::CtrlRight : Scan::Right);
    case SDLK_END: return Extended(ctrl ? Scan::CtrlEnd : Scan::End);
    case SDLK_DOWN: return Extended(Scan::Down);
    case SDLK_PAGEDOWN: return Extended(ctrl ? Scan::CtrlPgDn : Scan::PgDn);
    case SDLK_INSERT: return Extended(Scan::Ins);
    case SDLK_DELETE: return Extended(Scan::Del);
    default: break;
  }
  // SDL letter keycodes are the lowercase ASCII letters, so the cast gives the letter itself. A
  // letter with neither Alt nor Ctrl falls through to empty, since it arrives as text.
  if (key >= SDLK_a && key <= SDLK_z) {
    char letter = static_cast<char>(key);
    if (alt) return Extended(LetterScanCode(letter));
    if (ctrl) return {static_cast<uint8_t>(letter - 'a' + 1)};  // Ctrl-A is 1 .. Ctrl-Z 26
  }
  return {};
}

bool MediaCommandForKey(SDL_Scancode key, MediaCommand& command) {
  constexpr int64_t TenSecondsUs = 10'000'000;  // as the panel's 10 s on and back
  using Kind = MediaCommand::Kind;
  switch (key) {
    case SDL_SCANCODE_AUDIOPLAY: command = {Kind::PlayPause}; return true;
    case SDL_SCANCODE_AUDIOSTOP: command = {Kind::Stop}; return true;
    case SDL_SCANCODE_AUDIONEXT: command = {Kind::Next}; return true;
    case SDL_SCANCODE_AUDIOPREV: command = {Kind::Previous}; return true;
    case SDL_SCANCODE_AUDIOFASTFORWARD: command = {Kind::Seek, TenSecondsUs}; return true;
    case SDL_SCANCODE_AUDIOREWIND: command = {Kind::Seek, -TenSecondsUs}; return true;
    default: return false;
  }
}

bool IsKeypadKey(SDL_Keycode key) {
  for (const KeypadKey& k : KeypadKeys) {
    if (k.key == key) return true;
  }
  return false;
}

std::vector<uint8_t> BiosCodesForText(const std::string& utf8) {
  std::vector<uint8_t> codes;
  for (uint8_t code : TextToCodes(utf8)) {
    // Codes below Space and DEL are dropped, so a control character inside text adds nothing here.
    if (code >= Key::Space && code != Key::DeleteChar) codes.push_back(code);
  }
  return codes;
}
