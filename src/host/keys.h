// The key codes the program reads, as a PC BIOS delivers them: an ordinary key is its
// character code; an extended key is a 0 followed by its scan code. The key map, input
// scripts and every screen that reads keys take their codes from here.
#pragma once
#include <cstdint>

// Ordinary keys: their character codes.
namespace Key {
constexpr uint8_t Extended = 0;  // a scan code follows
constexpr uint8_t Backspace = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Enter = 13;
constexpr uint8_t Esc = 27;
constexpr uint8_t Space = 32;
constexpr uint8_t Plus = '+';
constexpr uint8_t Minus = '-';
constexpr uint8_t DeleteChar = 127;  // ASCII DEL: never a typed character
constexpr uint8_t None = 255;  // stands for "no key": a click beside the buttons; WaitKey passes it over
}  // namespace Key

// Extended keys: the scan code that follows the 0.
namespace Scan {
constexpr uint8_t ShiftTab = 15;
constexpr uint8_t AltQ = 16;  // Alt and a letter of the QWERTY row: 16..25
constexpr uint8_t AltP = 25;
constexpr uint8_t AltA = 30;  // Alt and a letter of the ASDF row: 30..38
constexpr uint8_t AltZ = 44;  // Alt and a letter of the ZXCV row: 44..50
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63;
constexpr uint8_t F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77;
constexpr uint8_t End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
constexpr uint8_t ShiftF1 = 84, ShiftF2 = 85;  // Shift-F1..F10: 84..93
constexpr uint8_t CtrlF1 = 94;                 // Ctrl-F1..F10: 94..103
constexpr uint8_t AltF1 = 104;                 // Alt-F1..F10: 104..113
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118;
constexpr uint8_t CtrlHome = 119, CtrlPgUp = 132;
}  // namespace Scan

// The names input scripts use for keys that are not a single typed character.
struct KeyName {
  const char* name;
  uint8_t code;      // the character code, or Key::Extended
  uint8_t scanCode;  // with Key::Extended: the scan code
};

inline constexpr KeyName KeyNames[] = {
    {"Enter", Key::Enter, 0},         {"Esc", Key::Esc, 0},
    {"Space", Key::Space, 0},         {"Backspace", Key::Backspace, 0},
    {"Tab", Key::Tab, 0},             {"F1", Key::Extended, Scan::F1},
    {"F2", Key::Extended, Scan::F2},  {"F3", Key::Extended, Scan::F3},
    {"F4", Key::Extended, Scan::F4},  {"F5", Key::Extended, Scan::F5},
    {"F6", Key::Extended, Scan::F6},  {"F7", Key::Extended, Scan::F7},
    {"F8", Key::Extended, Scan::F8},  {"F9", Key::Extended, Scan::F9},
    {"F10", Key::Extended, Scan::F10}, {"Shift-F2", Key::Extended, Scan::ShiftF2},
    {"Alt-P", Key::Extended, Scan::AltP}, {"Up", Key::Extended, Scan::Up},
    {"Down", Key::Extended, Scan::Down}, {"Left", Key::Extended, Scan::Left},
    {"Right", Key::Extended, Scan::Right}, {"Home", Key::Extended, Scan::Home},
    {"End", Key::Extended, Scan::End}, {"PgUp", Key::Extended, Scan::PgUp},
    {"PgDn", Key::Extended, Scan::PgDn}, {"Ins", Key::Extended, Scan::Ins},
    {"Del", Key::Extended, Scan::Del}, {"Ctrl-Left", Key::Extended, Scan::CtrlLeft},
    {"Ctrl-Right", Key::Extended, Scan::CtrlRight},
};
