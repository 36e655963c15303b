// The graphics toolkit every screen is drawn with: graphics start-up and palette, bevelled
// boxes, shadowed text, the stack of saved screen areas, the yes/no request box, waiting
// for a key, and the mouse.
#pragma once
#include <string_view>

constexpr int SaveSlotCount = 10;

extern bool mousePresent;

void InitGraphics();
void ProgramPalette();
void CloseGraphicsMode();  // leaves graphics mode before a text-screen message
void WaitKey();
bool MouseDetect();
void MouseShow();
void MouseHide();
void MouseRead(int& x, int& y, int& buttons);
// Returns once a key is waiting (left unread) or a mouse button is down; x, y and buttons
// are the mouse as last read.
void WaitKeyOrClick(int& x, int& y, int& buttons);
void WaitKeyOrClick();
// The same, also returning once files were dropped on the window: true then, with the
// drop still waiting (host/drop.h).
bool WaitKeyClickOrDrop(int& x, int& y, int& buttons);
void DrawBox(int x, int y, int w, int h, int fill, int light, int dark);
void DrawFrame(int x, int y, int w, int h, int light, int dark);
void DrawText(int x, int y, int colour, int shadow, std::string_view text);
void DrawTitledBox(int x, int y, int w, int h, int fill, int light, int dark, std::string_view title);
void SaveArea(int x, int y, int w, int h);
void RestoreArea();
bool AskSystemRequest(std::string_view question);
