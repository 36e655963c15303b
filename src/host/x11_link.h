// The window's connection to an X server, where SDL has one: its socket, for waits that
// poll it together with other descriptors, and the changed parts of the window's surface
// sent without a round trip. SDL's own update waits for the server to answer every time,
// a second wake-up in each screen frame.
#pragma once
#include <SDL2/SDL.h>

#include <memory>

class X11Link {
 public:
  // Null when the window does not live on an X server (Wayland, the test drivers), or its
  // pixels are not laid out as 32-bit 0x00RRGGBB.
  static std::unique_ptr<X11Link> Attach(SDL_Window* window);
  virtual ~X11Link() = default;
  // The connection's socket.
  virtual int Socket() const = 0;
  // Sends what is buffered and reads what the server sent; true when events wait to be
  // taken. One look at the socket: SDL's own pump makes several.
  virtual bool Pending() = 0;
  // Sends the rectangles of the window's surface to the window, and returns at once. False
  // when the surface is one it cannot send (then SDL's own update must).
  virtual bool Put(SDL_Surface* surface, const SDL_Rect* rects, int count) = 0;
};
