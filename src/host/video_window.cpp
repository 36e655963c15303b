// The window: the framebuffer scaled by a whole number and letterboxed, the keyboard as
// BIOS codes, the mouse in screen coordinates. Alt+Enter and F12 belong to the window.
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/backend.h"
#include "host/input.h"
#include "host/input_state.h"
#include "host/keymap.h"
#include "host/png.h"
#include "host/runtime.h"
#include "host/screen.h"

namespace {

constexpr int NoDisplayError = -2;  // what the graphics library said when it found no adapter

class WindowBackend final : public VideoBackend {
 public:
  ~WindowBackend() override { Close(); }

  int Open() override {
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
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) {
      SDL_RenderSetLogicalSize(renderer, ScreenWidth, ScreenHeight);
      SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                  ScreenHeight);
    }
    if (!texture) {
      Close();
      return NoDisplayError;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the program shows its own arrow when its driver says so
    SDL_StartTextInput();
    return 0;
  }

  void Close() override {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool ShowsFrames() const override { return true; }

  void Present(const uint32_t* pixels) override {
    SDL_UpdateTexture(texture, nullptr, pixels, ScreenWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  void PumpEvents(int timeoutMs) override {
    // Busy loops (a search checks the keyboard after every block) look at the input tens of
    // thousands of times a second; asking the display server more than once a millisecond
    // costs far more than the work and tells nothing new.
    if (timeoutMs == 0) {
      uint64_t now = SDL_GetTicks64();
      if (now == lastPoll) return;
      lastPoll = now;
    }
    SDL_Event event;
    bool got = timeoutMs > 0 ? SDL_WaitEventTimeout(&event, timeoutMs) : SDL_PollEvent(&event);
    while (got) {
      Handle(event);
      got = SDL_PollEvent(&event);
    }
  }

 private:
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
      case SDL_MOUSEMOTION: SetMousePosition(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        SetMousePosition(event.button.x, event.button.y);
        SetMouseButton(ButtonMask(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) ForceRedraw();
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
    std::vector<uint8_t> codes = BiosCodesForKey(key.sym, key.mod);
    for (uint8_t code : codes) PushKey(code);
    // A combination with Ctrl or Alt must not also arrive as its letter, nor a keypad key
    // as its digit.
    if (!codes.empty() && ((key.mod & (KMOD_CTRL | KMOD_ALT)) || IsKeypadKey(key.sym))) suppressText = true;
  }

  void ForceRedraw() {
    ++screenGeneration;
    PresentScreen(true);
  }

  static void SaveNumberedScreenshot() {
    for (int n = 0; n < 1000; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "kora-%03d.png", n);
      std::error_code error;
      if (!std::filesystem::exists(name, error)) {
        SaveScreenshot(name);
        return;
      }
    }
  }

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool fullScreen = false;
  bool suppressText = false;
  uint64_t lastPoll = 0;  // SDL ticks (ms) of the last look at the event queue
};

}  // namespace

std::unique_ptr<VideoBackend> CreateWindowBackend() { return std::make_unique<WindowBackend>(); }
