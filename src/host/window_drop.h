// How the window's drag-and-drop events become drops (host/drop.h). Internal to host/.
#pragma once
#include <SDL2/SDL_events.h>

// Takes an SDL_DROPBEGIN, SDL_DROPFILE or SDL_DROPCOMPLETE event (and frees the name it
// carries); false for any other event. The files between a begin and its complete are one
// drop; a file that comes without a begin is a drop of its own.
bool HandleDropEvent(const SDL_Event& event);
