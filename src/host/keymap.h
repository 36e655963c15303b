// How the window's keys become BIOS key codes. Internal to host/.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/media_commands.h"

// Codes for a key that is not typed text: Enter, Esc, Backspace, Tab, function and cursor
// keys, Ctrl and Alt combinations, and the keypad, whose digits, "." and cursor keys follow
// NumLock (and Shift) as on a PC. Empty for keys that arrive as text, or have no code.
std::vector<uint8_t> BiosCodesForKey(SDL_Keycode key, uint16_t modifiers);
// The media keys (Play/Pause, Stop, Next, Previous, Rewind, Fast Forward) as the commands
// of the desktop's player controls; false for any other key. They have no BIOS code.
bool MediaCommandForKey(SDL_Scancode key, MediaCommand& command);
// The keypad keys BiosCodesForKey answers for: their text must not arrive a second time.
bool IsKeypadKey(SDL_Keycode key);
// Codes for typed text (UTF-8): ASCII as is, Polish letters as their Mazovia codes.
std::vector<uint8_t> BiosCodesForText(const std::string& utf8);
