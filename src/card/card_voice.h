// One voice of the emulated GF1: its registers as the chip holds them, and the frames it adds
// to the mix.
#pragma once
#include <cstdint>

#include "host/vector_level.h"

constexpr uint32_t DramBytes = 1024 * 1024;
constexpr uint32_t DramAddressMask = DramBytes - 1;  // 20-bit byte addresses

// A voice position is a 20-bit sample address with a 9-bit fraction below it; the register
// pairs (high, low) hold it as high bits 12..0 over low bits 15..0.
constexpr int PositionFractionBits = 9;
constexpr uint32_t PositionFractionMask = (1u << PositionFractionBits) - 1;
constexpr uint32_t PositionMask = (1u << (20 + PositionFractionBits)) - 1;

constexpr uint16_t PositionHigh(uint32_t position) { return static_cast<uint16_t>(position >> 16); }
constexpr uint16_t PositionLow(uint32_t position) { return static_cast<uint16_t>(position); }
constexpr uint32_t WithHigh(uint32_t position, uint16_t high) {
  return (position & 0xFFFF) | static_cast<uint32_t>(high & 0x1FFF) << 16;
}
constexpr uint32_t WithLow(uint32_t position, uint16_t low) { return (position & ~0xFFFFu) | low; }

// Voice control register.
constexpr uint8_t VoiceStopped = 0x01;
constexpr uint8_t VoiceStopRequest = 0x02;
constexpr uint8_t Voice16Bit = 0x04;
constexpr uint8_t VoiceLoop = 0x08;
constexpr uint8_t VoiceIrqEnable = 0x20;

// Volume ramp control register. A running ramp moves the volume by the ramp rate towards
// ramp start (decreasing) or ramp end (increasing) and stops there; looping ramps are not
// made. The other bits are kept for read-back.
constexpr uint8_t RampStopped = 0x01;
constexpr uint8_t RampStopRequest = 0x02;
constexpr uint8_t RampRollOver = 0x04;  // a voice without loop runs on past its end
constexpr uint8_t RampDecreasing = 0x40;

constexpr int PanLeft = 0, PanCentre = 7, PanRight = 15;

// 16-bit left and right gains in 1/65536 for a volume register value and a pan position.
struct VoiceGains {
  int32_t left = 0, right = 0;
};
VoiceGains GainsFor(uint16_t volumeRegister, uint8_t pan);

struct CardVoice {
  // Addresses and pitch.
  uint8_t control = VoiceStopped | VoiceStopRequest;
  uint16_t frequency = 0x0400;  // samples a frame = (frequency >> 1) / 512
  uint32_t loopStart = 0;       // positions, as the register pairs hold them
  uint32_t loopEnd = 0;
  uint32_t position = 0;
  // Loudness: a 12-bit log volume in bits 15..4, pan 0..15.
  uint16_t volume = 0;
  uint8_t pan = PanCentre;
  // Volume ramp registers, stored for read-back.
  uint8_t rampRate = 0, rampStart = 0, rampEnd = 0;
  uint8_t rampControl = RampStopped | RampStopRequest;

  bool Running() const { return (control & (VoiceStopped | VoiceStopRequest)) == 0; }
  bool Ramping() const { return (rampControl & (RampStopped | RampStopRequest)) == 0; }

  // Adds `frames` frames of this voice to the 32-bit sums and moves it on; the level the
  // processor offers, or less.
  void Mix(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VectorLevel level);

 private:
  template <bool Wide>
  void MixSamples(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VectorLevel level);
  // Frames that pass no end and read no sample at the loop's last one, mixed without
  // checking for either.
  template <bool Wide>
  void MixRun(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VoiceGains gains, VectorLevel level);
  int FramesOfRun(int most, bool beforeLast) const;
  VoiceGains Gains();
  void AdvanceSilently(int frames);
  // One frame of a running ramp: every 1, 8, 64 or 512 frames (rate bits 7..6) the 12-bit
  // volume moves by the rate's bits 5..0, up to the limit where the ramp stops.
  void StepRamp();
  // Past the loop end: wraps, runs on, or stops. False when the voice stopped.
  bool PassEnd();

  // The gains and the volume and pan they were worked out for; a new voice's silence is
  // already right (volume 0 gives no gain at any pan).
  VoiceGains gains;
  uint16_t gainsVolume = 0;
  uint8_t gainsPan = PanCentre;
  int rampFrames = 0;  // frames since the ramp last moved the volume
};
