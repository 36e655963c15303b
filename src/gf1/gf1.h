// The GF1 driver: finds the card's port base, resets the chip and programs its DRAM and
// voices by programmed port I/O. The card itself holds all voice state.
#pragma once
#include <array>
#include <cstdint>
#include <string>

extern uint16_t gf1Base;       // the card's I/O base, 0x210..0x280
extern uint8_t gf1MixShadow;   // the last value written to the mix control port
extern uint8_t gf1Status;      // 0 ready, 1 no base found, 2 init failed, 3 reset failed

// The 12-bit log volume of each volume index 0..511 (0 is silence).
extern const std::array<uint16_t, 512> Gf1VolumeTable;

// Runs once at program start: finds, initialises and resets the card.
void Gf1Startup();
std::string Gf1StatusText(uint8_t status);

// DRAM bytes at 20-bit addresses.
void Gf1Poke(uint32_t address, uint8_t value);
uint8_t Gf1Peek(uint32_t address);
// The bytes at first, first + step, ... (count of them) into out: the port accesses of as
// many Gf1Peek calls, made in bursts.
void Gf1PeekMany(uint32_t first, uint32_t step, int count, uint8_t* out);

// Voices 0..13.
void Gf1SetPan(uint8_t voice, uint8_t pan);
void Gf1SetVolume(uint8_t voice, uint16_t volumeIndex);
void Gf1SetFrequency(uint8_t voice, uint32_t hz);
void Gf1SetupVoice(uint8_t voice, uint32_t current, uint32_t loopStart, uint32_t loopEnd, uint8_t mode);
void Gf1StartVoice(uint8_t voice, uint8_t mode);
uint32_t Gf1GetPosition(uint8_t voice);
void Gf1SetPosition(uint8_t voice, uint32_t address);
void Gf1StopVoice(uint8_t voice);
// Starts the chip's volume ramp from the voice's volume down to silence, by `step` of the
// 12-bit log volume each output frame (1..63); the voice keeps running.
void Gf1RampVolumeDown(uint8_t voice, uint8_t step);

// Bulk DRAM writes for streaming audio into the card: the address's high part and the
// register selection are set once, then each byte costs an address word and a data byte.
// Any other driver call changes the selection: call Resume before the next Put.
class Gf1BulkWriter {
 public:
  void Begin(uint32_t address);
  void Resume();
  void Put(uint8_t value);
  // Each sample as its low byte, then its high byte: the port accesses of two Put calls a
  // sample, made in bursts.
  void PutSamples(const int16_t* samples, size_t count);
  uint32_t Address() const { return address; }

 private:
  uint32_t address = 0;
};
