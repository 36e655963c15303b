// The help box of the main view: the program, the current track's format and the keys.
#pragma once

// Waits for a key or a mouse button; the main loop redraws the view over the box.
void ShowHelp();
