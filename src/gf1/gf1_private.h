// The driver's own steps and register access, shared by its files (and its tests).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "gf1/gf1.h"
#include "host/ports.h"

// Ports, as offsets from gf1Base.
constexpr uint16_t Gf1MixControlPort = 0x000;
constexpr uint16_t Gf1IrqStatusPort = 0x006;
constexpr uint16_t Gf1VoiceSelectPort = 0x102;
constexpr uint16_t Gf1RegisterSelectPort = 0x103;
constexpr uint16_t Gf1Data16Port = 0x104;
constexpr uint16_t Gf1Data8Port = 0x105;
constexpr uint16_t Gf1DramPort = 0x107;

// Registers.
constexpr uint8_t Gf1RegVoiceControl = 0x00;
constexpr uint8_t Gf1RegFrequency = 0x01;
constexpr uint8_t Gf1RegLoopStartHigh = 0x02;
constexpr uint8_t Gf1RegLoopStartLow = 0x03;
constexpr uint8_t Gf1RegLoopEndHigh = 0x04;
constexpr uint8_t Gf1RegLoopEndLow = 0x05;
constexpr uint8_t Gf1RegRampRate = 0x06;
constexpr uint8_t Gf1RegRampStart = 0x07;
constexpr uint8_t Gf1RegRampEnd = 0x08;
constexpr uint8_t Gf1RegVolume = 0x09;
constexpr uint8_t Gf1RegPositionHigh = 0x0A;
constexpr uint8_t Gf1RegPositionLow = 0x0B;
constexpr uint8_t Gf1RegPan = 0x0C;
constexpr uint8_t Gf1RegRampControl = 0x0D;
constexpr uint8_t Gf1RegActiveVoices = 0x0E;
constexpr uint8_t Gf1RegDmaControl = 0x41;
constexpr uint8_t Gf1RegDramLow = 0x43;
constexpr uint8_t Gf1RegDramHigh = 0x44;
constexpr uint8_t Gf1RegTimerControl = 0x45;
constexpr uint8_t Gf1RegSamplingControl = 0x49;
constexpr uint8_t Gf1RegReset = 0x4C;
constexpr uint8_t Gf1RegReadVoiceControl = 0x80;
constexpr uint8_t Gf1RegReadPositionHigh = 0x8A;
constexpr uint8_t Gf1RegReadPositionLow = 0x8B;
constexpr uint8_t Gf1RegReadRampControl = 0x8D;
constexpr uint8_t Gf1RegIrqSource = 0x8F;

// Voice control and mode bits.
constexpr uint8_t Gf1VoiceStopped = 0x01;
constexpr uint8_t Gf1VoiceStop = 0x02;
constexpr uint8_t Gf1Voice16Bit = 0x04;
constexpr uint8_t Gf1VoiceIrqEnable = 0x20;
// Volume ramp control.
constexpr uint8_t Gf1RampRollOver = 0x04;
constexpr uint8_t Gf1RampDecreasing = 0x40;
// Mix control.
constexpr uint8_t Gf1MixLineInOff = 0x01;
constexpr uint8_t Gf1MixLineOutOff = 0x02;
constexpr uint8_t Gf1MixMicOn = 0x04;

constexpr int Gf1Voices = 14;

// Register access at gf1Base.
void Gf1SelectVoice(uint8_t voice);
void Gf1SelectRegister(uint8_t index);
void Gf1Write8(uint8_t index, uint8_t value);
void Gf1Write16(uint8_t index, uint16_t value);
uint8_t Gf1Read8(uint8_t index);
uint16_t Gf1Read16(uint8_t index);

// Port accesses at gf1Base gathered and then made as one burst on the bus, for the loops
// that make thousands of them (streaming into DRAM, reading it for the meters) and for
// reading a voice's position, whose registers then all come from one moment.
class Gf1Burst {
 public:
  static constexpr size_t Capacity = 1024;
  bool HasRoom(size_t ops) const { return count + ops <= Capacity; }
  void Out8(uint16_t offset, uint8_t value) { Add(PortOp::Kind::Out8, offset, value); }
  void Out16(uint16_t offset, uint16_t value) { Add(PortOp::Kind::Out16, offset, value); }
  // The index of the read, for Value once the burst has run.
  size_t In8(uint16_t offset) {
    Add(PortOp::Kind::In8, offset, 0);
    return count - 1;
  }
  size_t In16(uint16_t offset) {
    Add(PortOp::Kind::In16, offset, 0);
    return count - 1;
  }
  // As Gf1Write8 and Gf1SelectRegister do it.
  void Write8(uint8_t index, uint8_t value);
  void SelectRegister(uint8_t index);
  // The next n accesses, for the caller to fill in, at ports from Port: the loops that make
  // thousands keep their ports and values in locals so (a store of an access could be any
  // byte of the burst's own to the compiler).
  PortOp* Next(size_t n) {
    PortOp* next = ops.data() + count;
    count += n;
    return next;
  }
  uint16_t Port(uint16_t offset) const { return static_cast<uint16_t>(base + offset); }
  // Makes the accesses gathered so far and starts a new burst.
  void Run();
  uint16_t Value(size_t read) const { return ops[read].value; }

 private:
  void Add(PortOp::Kind kind, uint16_t offset, uint16_t value) { *Next(1) = {kind, Port(offset), value}; }
  const uint16_t base = gf1Base;  // as the burst began
  std::array<PortOp, Capacity> ops;
  size_t count = 0;
};

// Address forms.
constexpr uint16_t Gf1AddrHigh(uint32_t a) { return static_cast<uint16_t>((a >> 7) & 0x1FFF); }
constexpr uint16_t Gf1AddrLow(uint32_t a) { return static_cast<uint16_t>((a & 0x7F) << 9); }
constexpr uint32_t Gf1To16Bit(uint32_t a) { return (a & 0xC0000) | ((a >> 1) & 0x1FFFF); }

void Gf1Delay();
bool Gf1Probe();
bool Gf1FindBase();
bool Gf1Reset();
bool Gf1Init();
void Gf1EnableOutput();
void Gf1DisableOutput();
void Gf1DisableLineIn();
void Gf1DisableMic();
