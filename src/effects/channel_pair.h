// Runs one piece of work for both channels of a block, the right channel on a helper
// thread while the caller does the left one: after the block stage the channels share
// nothing, so a render uses both cores. Without parallel the caller does both in turn.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "effects/engine.h"

class ChannelPair {
 public:
  ChannelPair(std::function<void(Channel)> work, bool parallel);
  ~ChannelPair();
  ChannelPair(const ChannelPair&) = delete;
  ChannelPair& operator=(const ChannelPair&) = delete;

  // Returns when both channels are done.
  void Run();

 private:
  void HelperLoop();

  std::function<void(Channel)> work;
  std::thread helper;
  // posted counts the blocks handed over, finished the ones the helper completed; a
  // posted value of Quit ends the helper.
  alignas(64) std::atomic<uint32_t> posted {0};
  alignas(64) std::atomic<uint32_t> finished {0};
};
