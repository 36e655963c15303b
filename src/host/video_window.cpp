// The window: the framebuffer scaled by a whole number and letterboxed, the keyboard as
// BIOS codes (the media keys as media commands), the mouse in screen coordinates, files
// dropped on it as drops. Alt+Enter and F12 belong to the window.
#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/backend.h"
#include "host/exit.h"
#include "host/input.h"
#include "host/input_state.h"
#include "host/keymap.h"
#include "host/mpris_bus.h"
#include "host/png.h"
#include "host/runtime.h"
#include "host/screen.h"
#include "host/user_paths.h"
#include "host/window_drop.h"
#include "host/x11_link.h"

namespace {

constexpr int NoDisplayError = -2;  // what the graphics library said when it found no adapter

// The arrow the mouse driver showed: 1 is the outline, 2 the fill.
const char* const Arrow[ArrowHeight] = {
    "1          ", "11         ", "121        ", "1221       ", "12221      ", "122221     ",
    "1222221    ", "12222221   ", "122222221  ", "1222222221 ", "12222211111", "1221221    ",
    "121 1221   ", "11  1221   ", "1    1221  ", "     1221  ", "      1221 ", "      111  ",
};

// Where the window is not on an X server, SDL's wait sleeps on the window's own events
// only. While it sleeps, a thread watches the session bus's socket and posts an event when
// a call comes in, so the call is answered at once and the wait needs no timeout for it.
// The thread only polls: the bus itself is serviced on the main thread.
class BusWaker {
 public:
  ~BusWaker() {
    if (!thread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    changed.notify_all();
    Interrupt();
    thread.join();
    close(wakeFd);
  }

  // Before the wait: watch the bus, if there is one, until After.
  void Before() {
    int fd = -1;
    short events = 0;
    if (!MprisBusWaitFd(fd, events) || !Started()) return;
    std::lock_guard<std::mutex> lock(mutex);
    watched = pollfd {fd, events, 0};
    watching = true;
    changed.notify_all();
  }

  // After the wait: the watch ended; true when the bus woke it.
  bool After() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!watching) return false;
    Interrupt();
    changed.wait(lock, [this] { return !watching; });
    return std::exchange(woke, false);
  }

 private:
  bool Started() {
    if (thread.joinable()) return true;
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    eventType = SDL_RegisterEvents(1);
    if (wakeFd < 0 || eventType == static_cast<Uint32>(-1)) return false;
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Interrupt() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return watching || quit; });
      if (quit) return;
      pollfd fds[2] = {watched, {wakeFd, POLLIN, 0}};
      lock.unlock();
      // The bus once (its readiness stays until the main thread reads it), then only the
      // end of the watch.
      poll(fds, 2, -1);
      bool bus = fds[0].revents != 0 && fds[1].revents == 0;
      if (bus) {
        SDL_Event event {};
        event.type = eventType;
        SDL_PushEvent(&event);
        poll(&fds[1], 1, -1);
      }
      uint64_t count = 0;
      [[maybe_unused]] ssize_t got = read(wakeFd, &count, sizeof count);
      lock.lock();
      woke = bus;
      watching = false;
      changed.notify_all();
    }
  }

  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  int wakeFd = -1;
  Uint32 eventType = 0;
  pollfd watched {};
  bool watching = false, woke = false, quit = false;
};

class WindowBackend final : public VideoBackend {
 public:
  // Only CloseGraphics closes the window. The destructor runs at exit, and that exit may come
  // from the window system's own handler for a broken connection, where any further call
  // into it would wait for ever; the process's end closes what is left.
  ~WindowBackend() override = default;

  int Open() override {
    // The window system's own image transfer takes just the changed rectangles; SDL's
    // default would render the whole window through the 3D pipeline for every change,
    // which without a GPU is a software rasteriser.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplayError;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can
    // see is no window, unless someone asked for such a driver by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return NoDisplayError;
    }
    SDL_DisplayMode display {};
    int scale = 1;
    if (SDL_GetDesktopDisplayMode(0, &display) == 0 && display.w >= 2 * ScreenWidth + 40 &&
        display.h >= 2 * ScreenHeight + 80) {
      scale = 2;
    }
    window = SDL_CreateWindow("KORA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                              ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    // The window's own surface: a change goes to the display as the rectangles it touched,
    // with no full-frame copy or rendering pass each frame.
    if (!window || !SDL_GetWindowSurface(window)) {
      Close();
      return NoDisplayError;
    }
    layoutStale = true;
    link = X11Link::Attach(window);
    SDL_ShowCursor(SDL_DISABLE);  // the program shows its own arrow when its driver says so
    SDL_StartTextInput();
    return 0;
  }

  void Close() override {
    link.reset();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    shown = false;
    wide.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool ShowsFrames() const override { return true; }

  int RefreshHz() const override {
    SDL_DisplayMode mode {};
    if (!window || SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) != 0) return 60;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  }

  void Present(const Picture& picture, const ScreenRect* changed, int count) override {
    last = picture;
    shown = true;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    if (layoutStale || surface->w != surfaceWidth || surface->h != surfaceHeight) {
      ShowWhole(surface);
      return;
    }
    constexpr int RectsAtOnce = 32;
    for (int first = 0; first < count; first += RectsAtOnce) {
      SDL_Rect out[RectsAtOnce];
      int n = 0;
      for (int i = first; i < std::min(count, first + RectsAtOnce); ++i) {
        if (Copy(surface, changed[i], out[n])) ++n;
      }
      if (n > 0 && !(link && link->Put(surface, out, n))) SDL_UpdateWindowSurfaceRects(window, out, n);
    }
  }

  void PumpEvents(int timeoutMs) override {
    // Busy loops (a search checks the keyboard after every block, the player's panel every
    // millisecond) look at the input thousands of times a second; each look at the display
    // server costs several system calls, and a hundred looks a second miss nothing a
    // person could notice.
    constexpr uint64_t EventPollMs = 10;
    if (timeoutMs == 0) {
      uint64_t now = SDL_GetTicks64();
      if (now - lastPoll < EventPollMs) return;
      lastPoll = now;
      if (link) {
        TakeEvents();
        return;
      }
    }
    if (timeoutMs > 0 && link) {
      WaitOnSockets(timeoutMs);
      return;
    }
    SDL_Event event;
    bool got = false;
    if (timeoutMs > 0) {
      busWaker.Before();
      got = SDL_WaitEventTimeout(&event, timeoutMs);
      if (busWaker.After()) ServiceMprisBus(true);
    } else {
      got = SDL_PollEvent(&event);
    }
    while (got) {
      Handle(event);
      got = SDL_PollEvent(&event);
    }
  }

  void Raise() override {
    if (window) SDL_RaiseWindow(window);
  }

 private:
  // One sleep in one poll: the X server's socket, the session bus's and the stop signals',
  // ended by the first of them or the timeout. Whatever the server sent before is taken
  // first, so nothing already read waits behind the sleep.
  void WaitOnSockets(int timeoutMs) {
    lastPoll = SDL_GetTicks64();
    if (TakeEvents()) return;
    pollfd fds[3] = {{link->Socket(), POLLIN, 0}, {-1, 0, 0}, {StopSignalFd(), POLLIN, 0}};
    int busFd = -1;
    short busEvents = 0;
    if (MprisBusWaitFd(busFd, busEvents)) fds[1] = pollfd {busFd, busEvents, 0};
    const int ready = poll(fds, 3, timeoutMs);
    lastPoll = SDL_GetTicks64();  // what came in during the sleep is taken here
    if (ready <= 0) return;
    if (fds[1].revents != 0) ServiceMprisBus(true);
    if (fds[0].revents != 0) TakeEvents();
  }

  // Handles every event the server sent; false when there was none. SDL's pump (several
  // reads of the socket) runs when the one look finds something, and at least every
  // FullPumpMs anyway: text from an input method comes in through it.
  bool TakeEvents() {
    constexpr uint64_t FullPumpMs = 100;
    uint64_t now = SDL_GetTicks64();
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !link->Pending() && now - lastPump < FullPumpMs) {
      return false;
    }
    lastPump = now;
    SDL_PumpEvents();
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(event);
      any = true;
    }
    return any;
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: ExitProgram(ExitNormal);
      case SDL_KEYDOWN: HandleKey(event.key.keysym); break;
      case SDL_TEXTINPUT:
        if (!suppressText) {
          for (uint8_t code : BiosCodesForText(event.text.text)) PushKey(code);
        }
        suppressText = false;
        break;
      case SDL_MOUSEMOTION: PointerAt(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        PointerAt(event.button.x, event.button.y);
        SetMouseButton(ButtonMask(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_DROPBEGIN:
      case SDL_DROPFILE:
      case SDL_DROPCOMPLETE:
      case SDL_DROPTEXT: HandleDropEvent(event); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) layoutStale = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          ShowAgain();
        }
        break;
      default: break;
    }
  }

  static int ButtonMask(uint8_t button) {
    switch (button) {
      case SDL_BUTTON_LEFT: return 1;
      case SDL_BUTTON_RIGHT: return 2;
      case SDL_BUTTON_MIDDLE: return 4;
      default: return 0;
    }
  }

  void HandleKey(const SDL_Keysym& key) {
    suppressText = false;
    if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
      fullScreen = !fullScreen;
      SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      return;
    }
    if (key.sym == SDLK_F12) {
      SaveNumberedScreenshot();
      return;
    }
    MediaCommand command;
    if (MediaCommandForKey(key.scancode, command)) {
      PostMediaCommand(command);
      return;
    }
    std::vector<uint8_t> codes = BiosCodesForKey(key.sym, key.mod);
    for (uint8_t code : codes) PushKey(code);
    // A combination with Ctrl or Alt must not also arrive as its letter, nor a keypad key
    // as its digit.
    if (!codes.empty() && ((key.mod & (KMOD_CTRL | KMOD_ALT)) || IsKeypadKey(key.sym))) suppressText = true;
  }

  // The picture is scaled by the largest whole number that fits the window (at least 1),
  // centred, with black around it.
  void ShowWhole(SDL_Surface* surface) {
    surfaceWidth = surface->w;
    surfaceHeight = surface->h;
    scale = std::max(1, std::min(surfaceWidth / ScreenWidth, surfaceHeight / ScreenHeight));
    offsetX = (surfaceWidth - ScreenWidth * scale) / 2;
    offsetY = (surfaceHeight - ScreenHeight * scale) / 2;
    layoutStale = false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect all;
    if (shown) Copy(surface, ScreenRect {0, 0, ScreenWidth - 1, ScreenHeight - 1}, all);
    SDL_UpdateWindowSurface(window);
  }

  void ShowAgain() {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) ShowWhole(surface);
  }

  // The colour of a picture pixel, the arrow over it.
  uint32_t ColourAt(int x, int y) const {
    int ax = x - last.arrowX, ay = y - last.arrowY;
    if (last.arrowShown && ax >= 0 && ax < ArrowWidth && ay >= 0 && ay < ArrowHeight && Arrow[ay][ax] != ' ') {
      return Arrow[ay][ax] == '1' ? 0x000000 : 0xFFFFFF;
    }
    return last.rgb[last.pixels[y * ScreenWidth + x] & 15];
  }

  // Shows a rectangle of the picture on the surface, scaled, through the palette; out is
  // where it landed.
  bool Copy(SDL_Surface* surface, const ScreenRect& r, SDL_Rect& out) {
    SDL_Rect from {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
    SDL_Rect to {offsetX + r.left * scale, offsetY + r.top * scale, from.w * scale, from.h * scale};
    SDL_Rect bounds {0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&to, &bounds, &out)) return false;
    const uint32_t format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
      // Another layout: the rectangle in ours, then converted and scaled by SDL.
      wide.resize(ScreenWidth * ScreenHeight);
      for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) wide[y * ScreenWidth + x] = ColourAt(x, y);
      }
      SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(wide.data(), ScreenWidth, ScreenHeight, 32,
                                                                ScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
      if (!picture) return false;
      SDL_BlitScaled(picture, &from, surface, &to);
      SDL_FreeSurface(picture);
      return true;
    }
    // 0x00RRGGBB is the surface's own layout: each pixel written scale x scale times.
    const uint32_t opaque = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    const int firstColumn = (out.x - offsetX) / scale, firstPhase = (out.x - offsetX) % scale;
    SDL_LockSurface(surface);
    for (int y = out.y; y < out.y + out.h; ++y) {
      const int row = (y - offsetY) / scale;
      const uint8_t* source = last.pixels + row * ScreenWidth + firstColumn;
      uint32_t* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = out.x, phase = firstPhase; x < out.x + out.w; ++x) {
        target[x] = last.rgb[*source & 15] | opaque;
        if (++phase == scale) {
          phase = 0;
          ++source;
        }
      }
      // The arrow over the row's part that it covers.
      int arrowRow = row - last.arrowY;
      if (!last.arrowShown || arrowRow < 0 || arrowRow >= ArrowHeight) continue;
      for (int x = out.x; x < out.x + out.w; ++x) {
        int arrowColumn = (x - offsetX) / scale - last.arrowX;
        if (arrowColumn < 0 || arrowColumn >= ArrowWidth) continue;
        char c = Arrow[arrowRow][arrowColumn];
        if (c != ' ') target[x] = (c == '1' ? 0x000000u : 0xFFFFFFu) | opaque;
      }
    }
    SDL_UnlockSurface(surface);
    return true;
  }

  // Window coordinates to the picture's.
  void PointerAt(int x, int y) {
    SetMousePosition(x < offsetX ? 0 : (x - offsetX) / scale, y < offsetY ? 0 : (y - offsetY) / scale);
  }

  // In the directory kora started in, wherever the file browser has moved since.
  static void SaveNumberedScreenshot() {
    for (int n = 0; n < 1000; ++n) {
      char number[32];
      std::snprintf(number, sizeof number, "kora-%03d.png", n);
      std::string name = FromStartDirectory(number);
      std::error_code error;
      if (!std::filesystem::exists(name, error)) {
        SaveScreenshot(name);
        return;
      }
    }
  }

  SDL_Window* window = nullptr;
  std::unique_ptr<X11Link> link;  // the window's X server, where it has one
  Picture last;        // the picture last presented
  bool shown = false;  // one has been
  std::vector<uint32_t> wide;  // for a surface of another pixel layout: the picture as 0x00RRGGBB
  // Where the picture sits in the window's surface.
  bool layoutStale = true;
  int surfaceWidth = 0, surfaceHeight = 0;
  int scale = 1, offsetX = 0, offsetY = 0;
  bool fullScreen = false;
  bool suppressText = false;
  uint64_t lastPoll = 0;  // SDL ticks (ms) of the last look at the event queue
  uint64_t lastPump = 0;  // and of SDL's last pump
  BusWaker busWaker;
};

}  // namespace

std::unique_ptr<VideoBackend> CreateWindowBackend() { return std::make_unique<WindowBackend>(); }
