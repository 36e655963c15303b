// Keyboard, mouse and waiting, as the BIOS keyboard, the int 33h mouse driver and the
// millisecond delay gave them. Events come from the window, from an input script, or
// from nothing (headless without a script).
#pragma once
#include <cstdint>

constexpr int KeyBufferSize = 16;

// BIOS keyboard: is a code waiting, and read one code (waits for it). Extended keys are
// two codes, 0 then the scan code.
bool KeyPressed();
uint8_t ReadKey();
// Puts a code at the end of the key buffer (dropped when the buffer is full).
void PushKey(uint8_t code);
// No slot is free: the next key pushed would be dropped.
bool KeyBufferFull();
void ClearKeyBuffer();

// int 33h: reset (detect), show, hide, position and button mask (bit 0 left, 1 right, 2 middle).
bool MouseReset();
void MouseCursorShow();
void MouseCursorHide();
bool MouseCursorVisible();
void MouseGetState(int& x, int& y, int& buttons);
// The position alone: a click not yet read stays for the next MouseGetState.
void MouseGetPosition(int& x, int& y);

// Returns once a key is waiting or a mouse button is down; sleeps meanwhile.
void WaitKeyOrButton();
// The same, returning also once files were dropped on the window (host/drop.h) or a media
// command waits (host/media_commands.h); only the screens that take drops wait so.
void WaitKeyButtonOrDrop();
// Returns once a key is waiting, leaving it unread; sleeps meanwhile.
void WaitForKey();
// Sleeps for ms milliseconds of program time.
void Delay(int ms);
// Sleeps until the first of: a key, a mouse event or a window event, the next action of
// the input script, or program time untilUs; what came is handled (a key waits in the
// buffer). The screen is shown first. On the virtual clock it is Delay up to untilUs.
void WaitForInputUntil(uint64_t untilUs);
// The console bell.
void Bell();
