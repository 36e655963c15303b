// What the window and the script back ends feed into: the mouse driver's state, and the
// program time the input layer runs on. Internal to host/.
#pragma once
#include <cstdint>

void SetMousePosition(int x, int y);
// Holds (down) or lets go (up) of the buttons in mask.
void SetMouseButton(int mask, bool down);
// A press that the next mouse read sees even if the button is already up again.
void LatchClick(int mask);
bool ClickUnread();
void ForgetClick();
void MousePosition(int& x, int& y);

uint64_t ProgramTimeUsForInput();
