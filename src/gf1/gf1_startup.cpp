// Finding the card, resetting and initialising the chip, and the status of it all.
#include <array>

#include "gf1/gf1.h"
#include "gf1/gf1_private.h"
#include "host/ports.h"

// Set by Gf1FindBase. When no base answers, it is left at the last one tried, 0x280.
uint16_t gf1Base = 0;
// Each mix helper changes bits of this copy and then writes the whole byte to the mix control
// port.
uint8_t gf1MixShadow = 0;
uint8_t gf1Status = 0;

namespace {

// Candidate bases are 0x210, 0x220, ... 0x280: eight in all.
constexpr uint16_t FirstBase = 0x210;
constexpr uint16_t LastBase = 0x280;
constexpr uint16_t BaseStep = 0x10;

void WriteMixControl() { PortOut8(static_cast<uint16_t>(gf1Base + Gf1MixControlPort), gf1MixShadow); }

// Reading these clears what the chip may have pending.
void ClearPendingConditions() {
  PortIn8(static_cast<uint16_t>(gf1Base + Gf1IrqStatusPort));
  Gf1Read8(Gf1RegDmaControl);
  Gf1Read8(Gf1RegSamplingControl);
  Gf1Read8(Gf1RegIrqSource);
}

// Writes 0 to the reset register, waits, writes 1 and waits again. With 10, that is 70 DRAM-port
// reads after each write.
void HoldAndRun(int delays) {
  Gf1Write8(Gf1RegReset, 0);
  for (int i = 0; i < delays; ++i) Gf1Delay();
  Gf1Write8(Gf1RegReset, 1);
  for (int i = 0; i < delays; ++i) Gf1Delay();
}

// Stopped, parked at address 0 (a zero sample), centred, silent.
void ParkVoice(uint8_t voice) {
  // Voice and ramp control are written once here, with a single settling time after both. DRAM
  // bytes 0 and 1 are zeroed by Gf1Reset, so position 0 reads a zero sample.
  Gf1SelectVoice(voice);
  Gf1Write8(Gf1RegVoiceControl, Gf1VoiceStopped | Gf1VoiceStop);
  Gf1Write8(Gf1RegRampControl, 0x03);
  Gf1Delay();
  Gf1Write16(Gf1RegFrequency, 0x0400);
  Gf1Write16(Gf1RegLoopStartHigh, 0);
  Gf1Write16(Gf1RegLoopStartLow, 0);
  Gf1Write16(Gf1RegLoopEndHigh, 0);
  Gf1Write16(Gf1RegLoopEndLow, 0);
  Gf1Write8(Gf1RegRampRate, 1);
  Gf1Write8(Gf1RegRampStart, 0x10);
  Gf1Write8(Gf1RegRampEnd, 0xE0);
  Gf1Write16(Gf1RegVolume, 0);
  Gf1Write16(Gf1RegPositionHigh, 0);
  Gf1Write16(Gf1RegPositionLow, 0);
  Gf1Write8(Gf1RegPan, 7);
}

// The reset's visible result: voice 0 reads back stopped at address 0. A device that merely
// kept the probe's DRAM byte does not.
bool ResetTookHold() {
  Gf1SelectVoice(0);
  uint8_t control = Gf1Read8(Gf1RegReadVoiceControl);
  uint16_t high = Gf1Read16(Gf1RegReadPositionHigh);
  uint16_t low = Gf1Read16(Gf1RegReadPositionLow);
  return (control & (Gf1VoiceStopped | Gf1VoiceStop)) == (Gf1VoiceStopped | Gf1VoiceStop) && high == 0 &&
         low == 0;
}

}  // namespace

// --- register access -------------------------------------------------------------------

void Gf1SelectVoice(uint8_t voice) { PortOut8(static_cast<uint16_t>(gf1Base + Gf1VoiceSelectPort), voice); }

void Gf1SelectRegister(uint8_t index) {
  PortOut8(static_cast<uint16_t>(gf1Base + Gf1RegisterSelectPort), index);
}

// The register selection stays in place after the write, so a following data-port access goes to
// the same register.
void Gf1Write8(uint8_t index, uint8_t value) {
  Gf1SelectRegister(index);
  PortOut8(static_cast<uint16_t>(gf1Base + Gf1Data8Port), value);
}

void Gf1Write16(uint8_t index, uint16_t value) {
  Gf1SelectRegister(index);
  PortOut16(static_cast<uint16_t>(gf1Base + Gf1Data16Port), value);
}

uint8_t Gf1Read8(uint8_t index) {
  Gf1SelectRegister(index);
  return PortIn8(static_cast<uint16_t>(gf1Base + Gf1Data8Port));
}

uint16_t Gf1Read16(uint8_t index) {
  Gf1SelectRegister(index);
  return PortIn16(static_cast<uint16_t>(gf1Base + Gf1Data16Port));
}

// --- start-up --------------------------------------------------------------------------

// Settling time for the chip: seven reads of the DRAM data port.
void Gf1Delay() {
  for (int i = 0; i < 7; ++i) PortIn8(static_cast<uint16_t>(gf1Base + Gf1DramPort));
}

// Holds the chip in reset for two settling times and then lets it run. It writes two DRAM bytes
// 0x100 apart and returns true only when byte 0 still reads 0xAA.
bool Gf1Probe() {
  Gf1Write8(Gf1RegReset, 0);
  Gf1Delay();
  Gf1Delay();
  Gf1Write8(Gf1RegReset, 1);
  Gf1Poke(0x00000, 0xAA);
  Gf1Poke(0x00100, 0x55);  // would overwrite the first byte on a card that mirrors small DRAM
  return Gf1Peek(0x00000) == 0xAA;
}

// Starts one step below 0x210 and steps before each probe, so the probes run at 0x210 through
// 0x280 and stop at the first base that passes.
bool Gf1FindBase() {
  gf1Base = FirstBase - BaseStep;
  bool found = false;
  while (gf1Base < LastBase && !found) {
    gf1Base = static_cast<uint16_t>(gf1Base + BaseStep);
    found = Gf1Probe();
  }
  return found;
}

// Zeroes DRAM bytes 0 and 1 before the reset pulse, then clears DMA, timer and sampling control.
// It sets the active-voice register from the count of 14, parks every voice between two clears of
// pending conditions, and finally checks voice 0.
bool Gf1Reset() {
  Gf1Poke(0, 0);
  Gf1Poke(1, 0);
  HoldAndRun(10);
  Gf1Write8(Gf1RegDmaControl, 0);
  Gf1Write8(Gf1RegTimerControl, 0);
  Gf1Write8(Gf1RegSamplingControl, 0);
  Gf1Write8(Gf1RegActiveVoices, 0xC0 | (Gf1Voices - 1));
  ClearPendingConditions();
  for (uint8_t voice = 0; voice < Gf1Voices; ++voice) ParkVoice(voice);
  ClearPendingConditions();
  Gf1Write8(Gf1RegReset, 0x07);  // run, DAC on, master IRQ on
  return ResetTookHold();
}

void Gf1EnableOutput() {
  gf1MixShadow &= static_cast<uint8_t>(~Gf1MixLineOutOff);
  WriteMixControl();
}

void Gf1DisableOutput() {
  gf1MixShadow |= Gf1MixLineOutOff;
  WriteMixControl();
}

void Gf1DisableLineIn() {
  gf1MixShadow |= Gf1MixLineInOff;
  WriteMixControl();
}

void Gf1DisableMic() {
  gf1MixShadow &= static_cast<uint8_t>(~Gf1MixMicOn);
  WriteMixControl();
}

// Line in, mic and output are turned off before the reset. Output is turned back on only when the
// reset holds, so on failure it stays off.
bool Gf1Init() {
  gf1MixShadow = 0x0B;
  Gf1DisableLineIn();
  Gf1DisableMic();
  Gf1DisableOutput();
  if (!Gf1Reset()) return false;
  Gf1EnableOutput();
  return true;
}

// The status names the first step that failed. Gf1Init already resets the chip once; Gf1Reset then
// runs a second time here, and its failure gives status 3.
void Gf1Startup() {
  gf1MixShadow = 0x08;
  gf1Status = 0;
  if (!Gf1FindBase()) {
    gf1Status = 1;
  } else if (!Gf1Init()) {
    gf1Status = 2;
  } else if (!Gf1Reset()) {
    gf1Status = 3;
  }
}

// Indices past the table give an empty string; Gf1Startup itself sets only 0 to 3.
std::string Gf1StatusText(uint8_t status) {
  static const std::array<const char*, 5> texts = {
      "GF1 OK!",
      "Could not find GF1 Base Address !!!",
      "Could not initialize GF1 !!!",
      "Could not reset GF1 !!!",
      "Channel 0 is not active !!!",
  };
  return status < texts.size() ? texts[status] : "";
}
