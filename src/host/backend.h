// The display side of the host: a window, or nothing at all. Internal to host/.
#pragma once
#include <cstdint>
#include <memory>

#include "host/screen.h"

// The mouse driver's arrow, drawn over the picture with its tip at the pointer.
constexpr int ArrowWidth = 11, ArrowHeight = 18;

// What a window shows: the framebuffer's colour numbers through the palette, and the arrow
// over them while the mouse driver shows it. The pixels are the framebuffer itself.
struct Picture {
  const uint8_t* pixels = nullptr;  // ScreenWidth x ScreenHeight, row after row
  uint32_t rgb[PaletteSize] = {};   // 0x00RRGGBB of each colour number
  bool arrowShown = false;
  int arrowX = 0, arrowY = 0;
};

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;
  // 0, or a negative error number when no display can be opened.
  virtual int Open() = 0;
  virtual void Close() = 0;
  virtual bool ShowsFrames() const = 0;
  // Shows the rectangles of the picture that changed since the last call.
  virtual void Present(const Picture& picture, const ScreenRect* changed, int count) = 0;
  // Handles the window's events; waits up to timeoutMs for the first one (0: no wait).
  virtual void PumpEvents(int timeoutMs) = 0;
  // Brings the window to the front (the desktop's player controls ask for it).
  virtual void Raise() {}
  // How often the display shows a new picture; 60 when it does not say.
  virtual int RefreshHz() const { return 60; }
};

std::unique_ptr<VideoBackend> CreateWindowBackend();
std::unique_ptr<VideoBackend> CreateHeadlessBackend();

// The back end in use (headless until graphics are opened).
VideoBackend& ActiveBackend();
