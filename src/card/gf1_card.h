// The emulated GF1 card as a device on the port bus. It is responsible for:
// - the ports and registers that a GF1 driver uses (voice and register select, the data
//   ports, the global registers, the reset register, the mix control);
// - 1 MiB of DRAM behind registers 0x43/0x44 and the DRAM data port;
// - the output: 16-bit stereo at 44100 Hz from up to 14 voices, summed in 32 bits and clamped;
// - its notion of the present, and rendering up to it before every port access (once for a
//   burst of them), so that a change sounds exactly when it was made whatever the sound
//   device's buffer size.
// The port side and the mixing side (the sound device's thread) share one mutex.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "card/card_voice.h"
#include "host/ports.h"

constexpr int OutputRateHz = 44100;
constexpr int CardVoices = 32;      // the chip's voice registers
constexpr int MinActiveVoices = 14; // the chip never runs fewer

// Takes every frame the card produces, left then right, in order.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void TakeFrames(const int16_t* frames, int count) = 0;
  // The card produces no more frames: a sink that writes a file completes it.
  virtual void Finish() {}
};

class Gf1Card : public PortDevice {
 public:
  explicit Gf1Card(uint16_t base);
  Gf1Card(const Gf1Card&) = delete;
  Gf1Card& operator=(const Gf1Card&) = delete;

  bool Claims(uint16_t port) const override;
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint16_t In16(uint16_t port) override;
  void Out16(uint16_t port, uint16_t value) override;
  void Transfer(PortOp* ops, size_t count) override;

  // Where the present comes from.
  // Manually: only RenderTo moves the card on.
  void PaceManually();
  // By a microsecond clock: 44.1 frames a millisecond from now on, fractions carried.
  void PaceByClock(uint64_t (*nowUs)());
  // By a sound device: the frames it pulled, refined between pulls by the steady clock
  // and never more than one buffer ahead of it. Frames wait in a queue for Pull.
  void PaceByDevice(int bufferFrames);

  void AddSink(FrameSink* sink);
  void RenderToPresent();
  void RenderTo(uint64_t frame);
  // The sound device's side: hands over the next `frames` frames. While no voice runs and
  // every frame made has been handed over, it sleeps until a voice starts (or the device is
  // let go), so that an idle program is not woken for silence; the device plays silence
  // meanwhile, and the card's present waits within a buffer of the last pull.
  void Pull(int16_t* out, int frames);
  // Ends a Pull's sleep for good: the device is about to close.
  void LetDeviceGo();

  uint64_t FramesProduced();
  CardVoice Voice(int voice);
  uint8_t MixControl();

 private:
  enum class Pace { Manual, Clock, Device };
  static constexpr int ChunkFrames = 256;
  static constexpr int QueueFrames = 8192;

  // Port accesses at the present, with the lock held.
  uint8_t Read8(uint16_t port);
  void Write8(uint16_t port, uint8_t value);
  uint16_t Read16(uint16_t port);
  void Write16(uint16_t port, uint16_t value);
  size_t DramTraffic(PortOp* ops, size_t count);

  uint64_t PresentFrame() const;
  bool IdleForDevice() const;
  void Advance(uint64_t frame);
  void MixChunk(int16_t* out, int frames);
  void Queue(const int16_t* frames, int count);
  uint16_t Register(uint8_t index) const;
  void SetRegister(uint8_t index, uint16_t word, uint16_t mask);
  void StoreVoiceRegister(CardVoice& voice, uint8_t index, uint16_t word);
  void StoreGlobalRegister(uint8_t index, uint16_t word);
  uint16_t ReadRegister(uint8_t index) const;
  void Reset();
  uint32_t DramAddress() const { return (static_cast<uint32_t>(dramHigh) << 16 | dramLow) & DramAddressMask; }

  const uint16_t base;
  std::mutex lock;

  // Chip state: registers, voices and memory.
  uint8_t voiceSelect = 0;
  uint8_t registerSelect = 0;
  uint8_t mixControl = 0x0B;  // line in, line out off, latches on: as at power-on
  uint8_t resetControl = 0;   // held in reset until a driver starts the chip
  uint8_t activeVoices = MinActiveVoices;
  uint8_t dmaControl = 0, timerControl = 0, samplingControl = 0;
  uint16_t dramLow = 0;
  uint8_t dramHigh = 0;
  std::array<CardVoice, CardVoices> voices {};
  std::vector<uint8_t> dram;
  const VectorLevel vectors = ProcessorVectorLevel();  // for mixing

  // Output: frames produced so far, where they go.
  uint64_t produced = 0;
  std::vector<FrameSink*> sinks;

  // The present.
  Pace pace = Pace::Manual;
  uint64_t (*clockUs)() = nullptr;
  uint64_t clockStartUs = 0, clockStartFrame = 0;
  uint64_t delivered = 0;    // frames the device has pulled
  int64_t pullTimeNs = 0;    // steady clock at the last pull
  int lastPullFrames = 0;

  std::condition_variable voiceStarted;  // wakes a Pull sleeping while the card is idle
  bool deviceLetGo = false;

  // Frames produced but not yet pulled by the device.
  std::vector<int16_t> queue;
  size_t queueHead = 0, queueCount = 0;
};
