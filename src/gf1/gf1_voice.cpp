// DRAM access and the voice operations.
#include <algorithm>

#include "gf1/gf1.h"
#include "gf1/gf1_private.h"
#include "host/ports.h"

namespace {

// Writes the low word, then the high byte, which leaves the register selection at the high byte. A
// Gf1BulkWriter therefore needs Resume after this.
void SetDramAddress(uint32_t address) {
  Gf1Write16(Gf1RegDramLow, static_cast<uint16_t>(address));
  Gf1Write8(Gf1RegDramHigh, static_cast<uint8_t>(address >> 16));
}

uint16_t DramPort() { return static_cast<uint16_t>(gf1Base + Gf1DramPort); }

// Voice and ramp control are written twice with a settling time between, as the chip needs.
void WriteControlTwice(uint8_t index, uint8_t value) {
  Gf1SelectRegister(index);
  uint16_t data = static_cast<uint16_t>(gf1Base + Gf1Data8Port);
  PortOut8(data, value);
  Gf1Delay();
  PortOut8(data, value);
}

}  // namespace

void Gf1Poke(uint32_t address, uint8_t value) {
  SetDramAddress(address);
  PortOut8(DramPort(), value);
}

uint8_t Gf1Peek(uint32_t address) {
  SetDramAddress(address);
  return PortIn8(DramPort());
}

// With five accesses per peek and a capacity of 1024, each burst holds 204 peeks. A count of 0 or
// less reads nothing.
void Gf1PeekMany(uint32_t first, uint32_t step, int count, uint8_t* out) {
  using Kind = PortOp::Kind;
  // The accesses of a Gf1Peek; the last one reads the byte.
  constexpr size_t OpsPerPeek = 5;
  Gf1Burst burst;
  const uint16_t selectPort = burst.Port(Gf1RegisterSelectPort), wordPort = burst.Port(Gf1Data16Port);
  const uint16_t bytePort = burst.Port(Gf1Data8Port), dramPort = burst.Port(Gf1DramPort);
  int done = 0;
  while (done < count) {
    int batch = 0;
    for (; done + batch < count && burst.HasRoom(OpsPerPeek); ++batch) {
      uint32_t address = first + step * static_cast<uint32_t>(done + batch);
      PortOp* op = burst.Next(OpsPerPeek);
      op[0] = {Kind::Out8, selectPort, Gf1RegDramLow};
      op[1] = {Kind::Out16, wordPort, static_cast<uint16_t>(address)};
      op[2] = {Kind::Out8, selectPort, Gf1RegDramHigh};
      op[3] = {Kind::Out8, bytePort, static_cast<uint8_t>(address >> 16)};
      op[4] = {Kind::In8, dramPort, 0};
    }
    burst.Run();
    // The burst began empty: peek i is its accesses OpsPerPeek * i on.
    for (int i = 0; i < batch; ++i) {
      // The read for peek i is the last of its five accesses, at index 5 * i + 4.
      out[done + i] = static_cast<uint8_t>(burst.Value(OpsPerPeek * static_cast<size_t>(i) + OpsPerPeek - 1));
    }
    done += batch;
  }
}

void Gf1SetPan(uint8_t voice, uint8_t pan) {
  Gf1SelectVoice(voice);
  Gf1Write8(Gf1RegPan, pan);
}

// Indexes above 511 are clamped to 511. The shift of 4 puts the 12-bit table value into the
// register's top 12 bits.
void Gf1SetVolume(uint8_t voice, uint16_t volumeIndex) {
  Gf1SelectVoice(voice);
  Gf1Write16(Gf1RegVolume, static_cast<uint16_t>(Gf1VolumeTable[std::min<uint16_t>(volumeIndex, 511)] << 4));
}

// Rounds hz * 512 / 44100 to the nearest whole number, then doubles it. For example, 44100 Hz
// gives 512 and then 1024; 22050 Hz gives 256 and then 512.
void Gf1SetFrequency(uint8_t voice, uint32_t hz) {
  uint32_t fc = ((hz << 9) + 22050) / 44100;
  fc <<= 1;
  Gf1SelectVoice(voice);
  Gf1Write16(Gf1RegFrequency, static_cast<uint16_t>(fc));
}

// For a 16-bit mode, each byte address goes through Gf1To16Bit, which keeps bits 18 and 19 and
// halves the rest: 0x40010 becomes 0x40008.
void Gf1SetupVoice(uint8_t voice, uint32_t current, uint32_t loopStart, uint32_t loopEnd, uint8_t mode) {
  if (mode & Gf1Voice16Bit) {
    current = Gf1To16Bit(current);
    loopStart = Gf1To16Bit(loopStart);
    loopEnd = Gf1To16Bit(loopEnd);
  }
  Gf1SelectVoice(voice);
  // The mode goes to the ramp control: ramp stopped, roll-over on. The voice stays stopped.
  WriteControlTwice(Gf1RegRampControl, mode);
  Gf1Write16(Gf1RegPositionLow, Gf1AddrLow(current));
  Gf1Write16(Gf1RegPositionHigh, Gf1AddrHigh(current));
  Gf1Write16(Gf1RegLoopStartHigh, Gf1AddrHigh(loopStart));
  Gf1Write16(Gf1RegLoopStartLow, Gf1AddrLow(loopStart));
  Gf1Write16(Gf1RegLoopEndHigh, Gf1AddrHigh(loopEnd));
  Gf1Write16(Gf1RegLoopEndLow, Gf1AddrLow(loopEnd));
}

void Gf1StartVoice(uint8_t voice, uint8_t mode) {
  Gf1SelectVoice(voice);
  // Masking with 0xFC clears the stopped and stop bits but keeps the rest of the mode, so the
  // voice runs.
  WriteControlTwice(Gf1RegVoiceControl, mode & 0xFC);
}

// First turns roll-over off in the ramp control. It then sets both stop bits and clears the IRQ
// enable, keeping the other voice-control bits, such as the 16-bit bit that Gf1GetPosition reads.
void Gf1StopVoice(uint8_t voice) {
  Gf1SelectVoice(voice);
  uint8_t ramp = Gf1Read8(Gf1RegReadRampControl);
  WriteControlTwice(Gf1RegRampControl, ramp & static_cast<uint8_t>(~Gf1RampRollOver));
  uint8_t control = Gf1Read8(Gf1RegReadVoiceControl);
  control = static_cast<uint8_t>((control & ~Gf1VoiceIrqEnable) | Gf1VoiceStopped | Gf1VoiceStop);
  WriteControlTwice(Gf1RegVoiceControl, control);
}

// step is masked to six bits, so 70 becomes 6. The ramp control keeps only its roll-over bit and
// gains the decreasing direction.
void Gf1RampVolumeDown(uint8_t voice, uint8_t step) {
  Gf1SelectVoice(voice);
  Gf1Write8(Gf1RegRampStart, 0);
  Gf1Write8(Gf1RegRampEnd, 0xFF);
  Gf1Write8(Gf1RegRampRate, static_cast<uint8_t>(step & 0x3F));  // rate bits 0: a step every frame
  uint8_t ramp = Gf1Read8(Gf1RegReadRampControl);
  WriteControlTwice(Gf1RegRampControl, static_cast<uint8_t>((ramp & Gf1RampRollOver) | Gf1RampDecreasing));
}

uint32_t Gf1GetPosition(uint8_t voice) {
  Gf1Burst burst;
  burst.Out8(Gf1VoiceSelectPort, voice);
  burst.SelectRegister(Gf1RegReadPositionHigh);
  size_t high = burst.In16(Gf1Data16Port);
  burst.SelectRegister(Gf1RegReadPositionLow);
  size_t low = burst.In16(Gf1Data16Port);
  burst.SelectRegister(Gf1RegReadVoiceControl);
  size_t voiceControl = burst.In8(Gf1Data8Port);
  burst.Run();
  uint32_t hi = burst.Value(high);
  uint32_t lo = burst.Value(low);
  uint8_t control = static_cast<uint8_t>(burst.Value(voiceControl));
  // The fraction in bits 8..0 of the low part is dropped.
  uint32_t a = (hi >> 9) << 16 | (hi & 0x1FF) << 7 | ((lo >> 9) & 0x7F);
  // Reverses Gf1To16Bit for 16-bit voices: 0x40008 becomes 0x40010 again.
  if (control & Gf1Voice16Bit) a = (a & 0xC0000) | ((a << 1) & 0x3FFFF);
  return a & 0xFFFFF;
}

// Reads the voice control to tell whether the voice is 16-bit, because the address is given in
// bytes.
void Gf1SetPosition(uint8_t voice, uint32_t address) {
  Gf1SelectVoice(voice);
  uint8_t control = Gf1Read8(Gf1RegReadVoiceControl);
  if (control & Gf1Voice16Bit) address = Gf1To16Bit(address);
  Gf1Write16(Gf1RegPositionHigh, Gf1AddrHigh(address));
  Gf1Write16(Gf1RegPositionLow, Gf1AddrLow(address));
}

// --- bulk DRAM writes ------------------------------------------------------------------

void Gf1BulkWriter::Begin(uint32_t start) {
  address = start;
  Resume();
}

// Selecting the high register for its write and then the low one leaves the selection at the low
// word. Every Put and PutSamples access writes its address word through that selection.
void Gf1BulkWriter::Resume() {
  Gf1Write8(Gf1RegDramHigh, static_cast<uint8_t>(address >> 16));
  Gf1SelectRegister(Gf1RegDramLow);
}

// A sample whose two bytes stay within the current 64 KB takes 4 accesses, and one that crosses
// into the next 64 KB takes 7. Checking for room for 10 before each sample therefore always leaves
// enough.
void Gf1BulkWriter::PutSamples(const int16_t* samples, size_t count) {
  // Two bytes of a sample, each an address word and a data byte, and a new high part
  // after each of them at most.
  constexpr size_t MostOpsPerSample = 10;
  using Kind = PortOp::Kind;
  Gf1Burst burst;
  const uint16_t wordPort = burst.Port(Gf1Data16Port), dramPort = burst.Port(Gf1DramPort);
  uint32_t at = address;
  auto put = [&](uint8_t value) {
    burst.Out16(Gf1Data16Port, static_cast<uint16_t>(at));
    burst.Out8(Gf1DramPort, value);
    ++at;
    if ((at & 0xFFFF) == 0) {
      burst.Write8(Gf1RegDramHigh, static_cast<uint8_t>(at >> 16));
      burst.SelectRegister(Gf1RegDramLow);
    }
  };
  for (size_t i = 0; i < count; ++i) {
    if (!burst.HasRoom(MostOpsPerSample)) burst.Run();
    uint16_t sample = static_cast<uint16_t>(samples[i]);
    // When the low part is 0xFFFE, the second byte's put crosses into the next 64 KB; at 0xFFFF,
    // the first byte's put does. Both cases take the path that reselects the high part.
    if ((at & 0xFFFF) >= 0xFFFE) {  // the next 64 KB begins within this sample: a new high part
      put(static_cast<uint8_t>(sample));
      put(static_cast<uint8_t>(sample >> 8));
      continue;
    }
    // Both bytes share the same high part, so only address words and data bytes go out.
    PortOp* op = burst.Next(4);
    op[0] = {Kind::Out16, wordPort, static_cast<uint16_t>(at)};
    op[1] = {Kind::Out8, dramPort, static_cast<uint8_t>(sample)};
    op[2] = {Kind::Out16, wordPort, static_cast<uint16_t>(at + 1)};
    op[3] = {Kind::Out8, dramPort, static_cast<uint8_t>(sample >> 8)};
    at += 2;
  }
  burst.Run();
  // The writer's address advances by two per sample; a count of 0 leaves it unchanged.
  address = at;
}

// Needs the DRAM low register to be selected, as Begin or Resume leave it.
void Gf1BulkWriter::Put(uint8_t value) {
  PortOut16(static_cast<uint16_t>(gf1Base + Gf1Data16Port), static_cast<uint16_t>(address));
  PortOut8(DramPort(), value);
  ++address;
  // Crossing into the next 64 KB needs the new high part.
  if ((address & 0xFFFF) == 0) Resume();
}

// --- bursts ----------------------------------------------------------------------------

void Gf1Burst::SelectRegister(uint8_t index) { Out8(Gf1RegisterSelectPort, index); }

void Gf1Burst::Write8(uint8_t index, uint8_t value) {
  SelectRegister(index);
  Out8(Gf1Data8Port, value);
}

// The burst keeps the base it was built with; after running, it is empty and ready for reuse.
void Gf1Burst::Run() {
  PortTransfer(ops.data(), count);
  count = 0;
}
