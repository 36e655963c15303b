// The display side of the host: a window, or nothing at all. Internal to host/.
#pragma once
#include <cstdint>
#include <memory>

#include "host/screen.h"

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;
  // 0, or a negative error number when no display can be opened.
  virtual int Open() = 0;
  virtual void Close() = 0;
  virtual bool ShowsFrames() const = 0;
  // 640x480 pixels, 0x00RRGGBB, of which only the rectangles changed since the last
  // call. The pixels stay in place, for a window that has to show them again.
  virtual void Present(const uint32_t* pixels, const ScreenRect* changed, int count) = 0;
  // Handles the window's events; waits up to timeoutMs for the first one (0: no wait).
  virtual void PumpEvents(int timeoutMs) = 0;
};

std::unique_ptr<VideoBackend> CreateWindowBackend();
std::unique_ptr<VideoBackend> CreateHeadlessBackend();

// The back end in use (headless until graphics are opened).
VideoBackend& ActiveBackend();
