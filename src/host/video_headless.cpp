// No display: frames go nowhere (screenshots read the framebuffer itself) and no window
// event ever arrives.
#include <poll.h>

#include <chrono>
#include <thread>

#include "host/backend.h"
#include "host/mpris_bus.h"

namespace {

class HeadlessBackend final : public VideoBackend {
 public:
  int Open() override { return 0; }
  void Close() override {}
  bool ShowsFrames() const override { return false; }
  void Present(const Picture&, const ScreenRect*, int) override {}
  // The only events are the session bus's calls: the wait ends as one arrives.
  void PumpEvents(int timeoutMs) override {
    if (timeoutMs <= 0) return;
    pollfd bus {};
    if (MprisBusWaitFd(bus.fd, bus.events)) {
      if (poll(&bus, 1, timeoutMs) > 0) ServiceMprisBus(true);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
};

}  // namespace

std::unique_ptr<VideoBackend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
