#include "card/gf1_card.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Ports, as offsets from the base.
constexpr uint16_t MixControlPort = 0x000;
constexpr uint16_t IrqStatusPort = 0x006;
constexpr uint16_t VoiceSelectPort = 0x102;
constexpr uint16_t RegisterSelectPort = 0x103;
constexpr uint16_t DataLowPort = 0x104;   // 16-bit registers as one word, or their low byte
constexpr uint16_t DataHighPort = 0x105;  // 8-bit registers, or a 16-bit register's high byte
constexpr uint16_t DramDataPort = 0x107;

// Registers. Voice registers 0x00..0x0D are read back at their index with bit 7 set.
constexpr uint8_t RegVoiceControl = 0x00;
constexpr uint8_t RegFrequency = 0x01;
constexpr uint8_t RegLoopStartHigh = 0x02;
constexpr uint8_t RegLoopStartLow = 0x03;
constexpr uint8_t RegLoopEndHigh = 0x04;
constexpr uint8_t RegLoopEndLow = 0x05;
constexpr uint8_t RegRampRate = 0x06;
constexpr uint8_t RegRampStart = 0x07;
constexpr uint8_t RegRampEnd = 0x08;
constexpr uint8_t RegVolume = 0x09;
constexpr uint8_t RegPositionHigh = 0x0A;
constexpr uint8_t RegPositionLow = 0x0B;
constexpr uint8_t RegPan = 0x0C;
constexpr uint8_t RegRampControl = 0x0D;
constexpr uint8_t RegActiveVoices = 0x0E;
constexpr uint8_t RegDmaControl = 0x41;
constexpr uint8_t RegDramLow = 0x43;
constexpr uint8_t RegDramHigh = 0x44;
constexpr uint8_t RegTimerControl = 0x45;
constexpr uint8_t RegSamplingControl = 0x49;
constexpr uint8_t RegReset = 0x4C;
constexpr uint8_t RegReadBack = 0x80;
constexpr uint8_t RegIrqSource = 0x8F;

// Reset register bits.
constexpr uint8_t ResetRun = 0x01;
constexpr uint8_t ResetDacEnable = 0x02;
// Mix control bits.
constexpr uint8_t MixLineOutOff = 0x02;

// No interrupt is ever pending: the IRQ source reads "none" (bits 7 and 6 are active low).
constexpr uint8_t IrqSourceNone = 0xE0;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sums of a chunk as 16-bit stereo frames: built for each vector level.
VECTOR_BODY void ClampToFrames(const int32_t* left, const int32_t* right, int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = static_cast<int16_t>(std::clamp(left[i], -32768, 32767));
    out[2 * i + 1] = static_cast<int16_t>(std::clamp(right[i], -32768, 32767));
  }
}

}  // namespace

Gf1Card::Gf1Card(uint16_t base) : base(base), dram(DramBytes, 0), queue(2 * QueueFrames) {}

bool Gf1Card::Claims(uint16_t port) const {
  uint16_t offset = static_cast<uint16_t>(port - base);
  return offset < 0x10 || (offset >= 0x100 && offset < 0x108);
}

// --- port side -------------------------------------------------------------------------

uint8_t Gf1Card::In8(uint16_t port) {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
  return Read8(port);
}

void Gf1Card::Out8(uint16_t port, uint8_t value) {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
  Write8(port, value);
}

uint16_t Gf1Card::In16(uint16_t port) {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
  return Read16(port);
}

void Gf1Card::Out16(uint16_t port, uint16_t value) {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
  Write16(port, value);
}

// A burst is made at one moment: the present is taken once, and the sound up to it is
// rendered before the first access, as for a single one. Ports the card does not claim
// fall through the port switches as the empty bus: reads give all bits set.
void Gf1Card::Transfer(PortOp* ops, size_t count) {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
  for (size_t i = 0; i < count; ++i) {
    i += DramTraffic(ops + i, count - i);
    if (i == count) break;
    PortOp& op = ops[i];
    switch (op.kind) {
      case PortOp::Kind::In8: op.value = Read8(op.port); break;
      case PortOp::Kind::Out8: Write8(op.port, static_cast<uint8_t>(op.value)); break;
      case PortOp::Kind::In16: op.value = Read16(op.port); break;
      case PortOp::Kind::Out16: Write16(op.port, op.value); break;
    }
  }
}

// The accesses that stream samples into DRAM and read them back for the meters, thousands
// to a burst, taken straight from the start of ops: the register select, the DRAM address
// registers, the DRAM data port, each with the effect Write8, Write16 or Read8 gives it. The
// registers they touch are kept in locals meanwhile (a byte stored into DRAM could be any of
// the card's members to the compiler). Gives the number of accesses taken.
size_t Gf1Card::DramTraffic(PortOp* ops, size_t count) {
  using Kind = PortOp::Kind;
  const uint16_t selectPort = static_cast<uint16_t>(base + RegisterSelectPort);
  const uint16_t lowPort = static_cast<uint16_t>(base + DataLowPort);
  const uint16_t highPort = static_cast<uint16_t>(base + DataHighPort);
  const uint16_t dataPort = static_cast<uint16_t>(base + DramDataPort);
  uint8_t* const memory = dram.data();
  uint8_t select = registerSelect;
  uint16_t low = dramLow;
  uint8_t high = dramHigh;
  auto is = [](const PortOp& op, Kind kind, uint16_t port) { return op.port == port && op.kind == kind; };
  PortOp* op = ops;
  PortOp* const end = ops + count;
  for (; op != end; ++op) {
    if (op->port == dataPort) {
      const uint32_t address = (static_cast<uint32_t>(high) << 16 | low) & DramAddressMask;
      if (op->kind == Kind::Out8) {
        memory[address] = static_cast<uint8_t>(op->value);
      } else if (op->kind == Kind::In8) {
        op->value = memory[address];
      } else {
        break;
      }
    } else if (op->port == lowPort) {
      if (op->kind != Kind::Out16 || select != RegDramLow) break;
      low = op->value;
      // Streaming goes on from here in pairs: the byte for the address, the next address.
      const uint32_t bank = (static_cast<uint32_t>(high) << 16) & DramAddressMask;
      for (; end - op > 2 && is(op[1], Kind::Out8, dataPort) && is(op[2], Kind::Out16, lowPort); op += 2) {
        memory[bank | low] = static_cast<uint8_t>(op[1].value);
        low = op[2].value;
      }
    } else if (op->port == selectPort) {
      if (op->kind != Kind::Out8) break;
      select = static_cast<uint8_t>(op->value);
      // Peeking goes on from here in fives: the low address word, the high byte's register
      // and the byte, the read, the low word's register again.
      for (; select == RegDramLow && end - op > 5 && is(op[1], Kind::Out16, lowPort) &&
             is(op[2], Kind::Out8, selectPort) && op[2].value == RegDramHigh && is(op[3], Kind::Out8, highPort) &&
             is(op[4], Kind::In8, dataPort) && is(op[5], Kind::Out8, selectPort) && op[5].value == RegDramLow;
           op += 5) {
        low = op[1].value;
        high = static_cast<uint8_t>(op[3].value);
        op[4].value = memory[(static_cast<uint32_t>(high) << 16 | low) & DramAddressMask];
      }
    } else if (op->port == highPort) {
      if (op->kind != Kind::Out8 || select != RegDramHigh) break;
      high = static_cast<uint8_t>(op->value);
    } else {
      break;
    }
  }
  registerSelect = select;
  dramLow = low;
  dramHigh = high;
  return static_cast<size_t>(op - ops);
}

uint8_t Gf1Card::Read8(uint16_t port) {
  switch (static_cast<uint16_t>(port - base)) {
    case IrqStatusPort: return 0;
    case VoiceSelectPort: return voiceSelect;
    case RegisterSelectPort: return registerSelect;
    case DataLowPort: return static_cast<uint8_t>(ReadRegister(registerSelect));
    case DataHighPort: return static_cast<uint8_t>(ReadRegister(registerSelect) >> 8);
    case DramDataPort: return dram[DramAddress()];
    default: return 0xFF;
  }
}

void Gf1Card::Write8(uint16_t port, uint8_t value) {
  switch (static_cast<uint16_t>(port - base)) {
    case MixControlPort: mixControl = value; break;
    case VoiceSelectPort: voiceSelect = value & (CardVoices - 1); break;
    case RegisterSelectPort: registerSelect = value; break;
    case DataLowPort: SetRegister(registerSelect, value, 0x00FF); break;
    case DataHighPort: SetRegister(registerSelect, static_cast<uint16_t>(value << 8), 0xFF00); break;
    case DramDataPort: dram[DramAddress()] = value; break;
    default: break;
  }
}

// The data port takes a 16-bit register as one word; any other port is two byte accesses.
uint16_t Gf1Card::Read16(uint16_t port) {
  if (static_cast<uint16_t>(port - base) == DataLowPort) return ReadRegister(registerSelect);
  return static_cast<uint16_t>(Read8(port) | Read8(static_cast<uint16_t>(port + 1)) << 8);
}

void Gf1Card::Write16(uint16_t port, uint16_t value) {
  if (static_cast<uint16_t>(port - base) == DataLowPort) {
    SetRegister(registerSelect, value, 0xFFFF);
    return;
  }
  Write8(port, static_cast<uint8_t>(value));
  Write8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// --- registers -------------------------------------------------------------------------

// A register as one word; 8-bit registers sit in the high byte, where the 8-bit data port
// reaches them.
uint16_t Gf1Card::Register(uint8_t index) const {
  const CardVoice& voice = voices[voiceSelect];
  auto high = [](unsigned byte) { return static_cast<uint16_t>(byte << 8); };
  switch (index) {
    case RegVoiceControl: return high(voice.control);
    case RegFrequency: return voice.frequency;
    case RegLoopStartHigh: return PositionHigh(voice.loopStart);
    case RegLoopStartLow: return PositionLow(voice.loopStart);
    case RegLoopEndHigh: return PositionHigh(voice.loopEnd);
    case RegLoopEndLow: return PositionLow(voice.loopEnd);
    case RegRampRate: return high(voice.rampRate);
    case RegRampStart: return high(voice.rampStart);
    case RegRampEnd: return high(voice.rampEnd);
    case RegVolume: return voice.volume;
    case RegPositionHigh: return PositionHigh(voice.position);
    case RegPositionLow: return PositionLow(voice.position);
    case RegPan: return high(voice.pan);
    case RegRampControl: return high(voice.rampControl);
    case RegActiveVoices: return high(0xC0u | (activeVoices - 1u));
    case RegDmaControl: return high(dmaControl);
    case RegDramLow: return dramLow;
    case RegDramHigh: return high(dramHigh);
    case RegTimerControl: return high(timerControl);
    case RegSamplingControl: return high(samplingControl);
    case RegReset: return high(resetControl);
    default: return 0;
  }
}

uint16_t Gf1Card::ReadRegister(uint8_t index) const {
  if (index == RegIrqSource) return static_cast<uint16_t>(IrqSourceNone << 8);
  if (index >= RegReadBack) return Register(index & ~RegReadBack);
  return Register(index);
}

void Gf1Card::SetRegister(uint8_t index, uint16_t word, uint16_t mask) {
  // The DRAM address is set for every byte streamed or peeked: straight to it.
  if (index == RegDramLow) {
    dramLow = static_cast<uint16_t>((dramLow & ~mask) | (word & mask));
    return;
  }
  if (index == RegDramHigh) {
    if (mask & 0xFF00) dramHigh = static_cast<uint8_t>(word >> 8);
    return;
  }
  if (index >= RegReadBack) return;  // read-only indices
  uint16_t merged = static_cast<uint16_t>((Register(index) & ~mask) | (word & mask));
  if (index <= RegRampControl) {
    StoreVoiceRegister(voices[voiceSelect], index, merged);
  } else {
    StoreGlobalRegister(index, merged);
  }
}

void Gf1Card::StoreVoiceRegister(CardVoice& voice, uint8_t index, uint16_t word) {
  uint8_t byte = static_cast<uint8_t>(word >> 8);
  switch (index) {
    case RegVoiceControl:
      voice.control = byte & 0x7F;  // bit 7 is the IRQ pending flag
      if (voice.Running()) voiceStarted.notify_all();
      break;
    case RegFrequency: voice.frequency = word; break;
    case RegLoopStartHigh: voice.loopStart = WithHigh(voice.loopStart, word); break;
    case RegLoopStartLow: voice.loopStart = WithLow(voice.loopStart, word); break;
    case RegLoopEndHigh: voice.loopEnd = WithHigh(voice.loopEnd, word); break;
    case RegLoopEndLow: voice.loopEnd = WithLow(voice.loopEnd, word); break;
    case RegRampRate: voice.rampRate = byte; break;
    case RegRampStart: voice.rampStart = byte; break;
    case RegRampEnd: voice.rampEnd = byte; break;
    case RegVolume: voice.volume = word & 0xFFF0; break;
    case RegPositionHigh: voice.position = WithHigh(voice.position, word); break;
    case RegPositionLow: voice.position = WithLow(voice.position, word); break;
    case RegPan: voice.pan = byte & 0x0F; break;
    case RegRampControl: voice.rampControl = byte; break;
    default: break;
  }
}

void Gf1Card::StoreGlobalRegister(uint8_t index, uint16_t word) {
  uint8_t byte = static_cast<uint8_t>(word >> 8);
  switch (index) {
    case RegActiveVoices:
      activeVoices = static_cast<uint8_t>(std::max((byte & 0x1F) + 1, MinActiveVoices));
      break;
    case RegDmaControl: dmaControl = byte; break;
    case RegDramLow: dramLow = word; break;
    case RegDramHigh: dramHigh = byte; break;
    case RegTimerControl: timerControl = byte; break;
    case RegSamplingControl: samplingControl = byte; break;
    case RegReset:
      if (!(byte & ResetRun)) Reset();
      resetControl = byte;
      voiceStarted.notify_all();
      break;
    default: break;
  }
}

// Holding the chip in reset stops every voice and clears the global controls; DRAM and the
// voices' addresses stay.
void Gf1Card::Reset() {
  for (CardVoice& voice : voices) {
    voice.control |= VoiceStopped | VoiceStopRequest;
    voice.rampControl |= RampStopped | RampStopRequest;
  }
  activeVoices = MinActiveVoices;
  dmaControl = timerControl = samplingControl = 0;
}

// --- the present -----------------------------------------------------------------------

void Gf1Card::PaceManually() {
  std::lock_guard guard(lock);
  pace = Pace::Manual;
}

void Gf1Card::PaceByClock(uint64_t (*nowUs)()) {
  std::lock_guard guard(lock);
  pace = Pace::Clock;
  clockUs = nowUs;
  clockStartUs = nowUs();
  clockStartFrame = produced;
}

void Gf1Card::PaceByDevice(int bufferFrames) {
  std::lock_guard guard(lock);
  pace = Pace::Device;
  delivered = produced;
  queueHead = queueCount = 0;
  pullTimeNs = SteadyNs();
  lastPullFrames = bufferFrames;
}

uint64_t Gf1Card::PresentFrame() const {
  switch (pace) {
    case Pace::Clock: {
      uint64_t us = clockUs() - clockStartUs;
      return clockStartFrame + us * (OutputRateHz / 100) / 10000;  // exact: no drift, no rounding
    }
    case Pace::Device: {
      int64_t elapsedNs = std::max<int64_t>(SteadyNs() - pullTimeNs, 0);
      int64_t ahead = std::min<int64_t>(elapsedNs * OutputRateHz / 1000000000, lastPullFrames);
      return delivered + static_cast<uint64_t>(ahead);
    }
    case Pace::Manual: break;
  }
  return produced;
}

// --- output ----------------------------------------------------------------------------

void Gf1Card::AddSink(FrameSink* sink) {
  std::lock_guard guard(lock);
  sinks.push_back(sink);
}

void Gf1Card::RenderToPresent() {
  std::lock_guard guard(lock);
  Advance(PresentFrame());
}

void Gf1Card::RenderTo(uint64_t frame) {
  std::lock_guard guard(lock);
  Advance(frame);
}

void Gf1Card::Advance(uint64_t frame) {
  int16_t out[2 * ChunkFrames];
  while (produced < frame) {
    int count = static_cast<int>(std::min<uint64_t>(frame - produced, ChunkFrames));
    MixChunk(out, count);
    for (FrameSink* sink : sinks) sink->TakeFrames(out, count);
    if (pace == Pace::Device) Queue(out, count);
    produced += static_cast<uint64_t>(count);
  }
}

void Gf1Card::MixChunk(int16_t* out, int frames) {
  // Port accesses come every few hundred microseconds: a chunk is often a dozen frames.
  int32_t left[ChunkFrames];
  int32_t right[ChunkFrames];
  std::fill_n(left, frames, 0);
  std::fill_n(right, frames, 0);
  bool running = resetControl & ResetRun;
  if (running) {
    for (int v = 0; v < activeVoices; ++v) voices[v].Mix(dram.data(), left, right, frames, vectors);
  }
  // Voices run with the DAC or line output off; only the sound is gone.
  bool audible = running && (resetControl & ResetDacEnable) && !(mixControl & MixLineOutOff);
  if (audible) {
    AtVectorLevel<ClampToFrames>(vectors, left, right, out, frames);
  } else {
    std::fill_n(out, 2 * frames, 0);
  }
}

void Gf1Card::Queue(const int16_t* frames, int count) {
  // Up to the end of the ring, then from its start.
  if (queueCount + static_cast<size_t>(count) <= QueueFrames) {
    size_t at = (queueHead + queueCount) % QueueFrames;
    size_t first = std::min(static_cast<size_t>(count), QueueFrames - at);
    std::copy_n(frames, 2 * first, queue.data() + 2 * at);
    std::copy_n(frames + 2 * first, 2 * (static_cast<size_t>(count) - first), queue.data());
    queueCount += static_cast<size_t>(count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (queueCount == QueueFrames) {
      // Cannot happen while the present stays within a buffer of the device; if it did,
      // the oldest frame is dropped as if the device had taken it.
      queueHead = (queueHead + 1) % QueueFrames;
      --queueCount;
      ++delivered;
    }
    size_t at = (queueHead + queueCount) % QueueFrames;
    queue[2 * at] = frames[2 * i];
    queue[2 * at + 1] = frames[2 * i + 1];
    ++queueCount;
  }
}

bool Gf1Card::IdleForDevice() const {
  if (pace != Pace::Device || deviceLetGo || queueCount > 0) return false;
  if (!(resetControl & ResetRun)) return true;
  for (int v = 0; v < activeVoices; ++v) {
    if (voices[v].Running()) return false;
  }
  return true;
}

void Gf1Card::LetDeviceGo() {
  std::lock_guard guard(lock);
  deviceLetGo = true;
  voiceStarted.notify_all();
}

void Gf1Card::Pull(int16_t* out, int frames) {
  std::unique_lock guard(lock);
  if (IdleForDevice()) {
    voiceStarted.wait(guard, [this] { return !IdleForDevice(); });
    // The present stood still within a buffer of the last pull while the device slept.
    pullTimeNs = SteadyNs();
  }
  if (pace != Pace::Device) {
    std::memset(out, 0, static_cast<size_t>(frames) * 4);
    return;
  }
  Advance(delivered + static_cast<uint64_t>(frames));
  // The queued frames from the head to the end of the ring, then from its start; silence
  // for any it lacks.
  size_t have = std::min(static_cast<size_t>(frames), queueCount);
  size_t first = std::min(have, QueueFrames - queueHead);
  std::copy_n(queue.data() + 2 * queueHead, 2 * first, out);
  std::copy_n(queue.data(), 2 * (have - first), out + 2 * first);
  std::fill_n(out + 2 * have, 2 * (static_cast<size_t>(frames) - have), 0);
  queueHead = (queueHead + have) % QueueFrames;
  queueCount -= have;
  delivered += have;
  pullTimeNs = SteadyNs();
  lastPullFrames = frames;
}

// --- inspection ------------------------------------------------------------------------

uint64_t Gf1Card::FramesProduced() {
  std::lock_guard guard(lock);
  return produced;
}

CardVoice Gf1Card::Voice(int voice) {
  std::lock_guard guard(lock);
  return voices[voice & (CardVoices - 1)];
}

uint8_t Gf1Card::MixControl() {
  std::lock_guard guard(lock);
  return mixControl;
}
