// The least a player can cost that shows a changing picture 60 times a second in an X
// window and keeps a sound device fed, as kora does while it plays: nothing else. Each
// screen frame it sleeps in one poll of the X socket until the frame is due, takes the
// server's events, changes a 48x32 rectangle (about what the meters change in a frame) and
// sends it with XPutImage and XFlush, as kora's window does. The sound device is opened as
// kora opens it (44100 Hz, 16-bit stereo, 1024 frames a buffer); its callback writes
// silence. What this costs is the part of kora's figure that no work of kora's own can
// take away.
//   cc -O2 -o frame_floor frame_floor.c $(sdl2-config --cflags --libs) -lX11
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { Width = 640, Height = 480, ChangeWidth = 48, ChangeHeight = 32, FrameUs = 1000000 / 60 };

static void Silence(void* user, Uint8* stream, int bytes) {
  (void)user;
  memset(stream, 0, (size_t)bytes);
}

static uint64_t NowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u;
}

int main(void) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the bench ends it with SIGTERM
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec want = {0}, have;
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Silence;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  if (device == 0) {
    fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_PauseAudioDevice(device, 0);

  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "frame_floor: no X display\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, Width, Height, 0, 0, 0);
  XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, NULL);
  uint32_t* pixels = calloc((size_t)Width * Height, 4);
  if (!pixels) return 1;
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), (unsigned)DefaultDepth(display, screen),
                               ZPixmap, 0, (char*)pixels, Width, Height, 32, 0);
  if (!image) return 1;
  XSync(display, False);

  struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
  uint64_t due = NowUs();
  for (uint32_t frame = 0;; ++frame) {
    due += FrameUs;
    uint64_t now = NowUs();
    if (now < due) poll(&x, 1, (int)((due - now + 999) / 1000));
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    for (int y = 0; y < ChangeHeight; ++y) {
      for (int i = 0; i < ChangeWidth; ++i) pixels[y * Width + i] = (frame + (uint32_t)(y * i)) * 0x010203u;
    }
    XPutImage(display, window, gc, image, 0, 0, 0, 0, ChangeWidth, ChangeHeight);
    XFlush(display);
  }
}
