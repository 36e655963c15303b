// No display: frames go nowhere (screenshots read the framebuffer itself) and no event
// ever arrives.
#include <chrono>
#include <thread>

#include "host/backend.h"

namespace {

class HeadlessBackend final : public VideoBackend {
 public:
  int Open() override { return 0; }
  void Close() override {}
  bool ShowsFrames() const override { return false; }
  void Present(const Picture&, const ScreenRect*, int) override {}
  void PumpEvents(int timeoutMs) override {
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
};

}  // namespace

std::unique_ptr<VideoBackend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
