#include "card/card_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Gain of each 12-bit log volume: exponent e in bits 11..8, mantissa m in bits 7..0,
// 2^(e-16) x (256 + m) / 256; 0 is silence.
const std::array<double, 4096> LogVolumeGain = [] {
  std::array<double, 4096> gain {};
  for (int value = 1; value < 4096; ++value) {
    int exponent = value >> 8, mantissa = value & 0xFF;
    gain[value] = std::ldexp((256.0 + mantissa) / 256.0, exponent - 16);
  }
  return gain;
}();

struct PanPair {
  double left, right;
};

// Constant power: 0 is left only, 7 the centre, 15 right only.
const std::array<PanPair, 16> PanGain = [] {
  std::array<PanPair, 16> gain {};
  for (int pan = 0; pan < 16; ++pan) {
    double quarter = std::numbers::pi / 4;
    double angle = pan <= PanCentre ? quarter * pan / PanCentre
                                    : quarter + quarter * (pan - PanCentre) / (PanRight - PanCentre);
    gain[pan] = {std::cos(angle), std::sin(angle)};
  }
  gain[PanLeft].right = 0;
  gain[PanRight].left = 0;
  return gain;
}();

// A 16-bit voice addresses words: bank bits 19..18 and a word offset in bits 16..0.
inline int32_t SampleAt(const uint8_t* dram, uint32_t address, bool wide) {
  if (!wide) return static_cast<int8_t>(dram[address & DramAddressMask]) * 256;
  uint32_t byte = (address & 0xC0000) | (address & 0x1FFFF) << 1;
  return static_cast<int16_t>(dram[byte] | dram[byte + 1] << 8);
}

// Runs of samples one a frame, each the next in memory, added to the sums at the gains:
// built for each vector level.
VECTOR_BODY void AddWords(const uint8_t* bytes, int32_t* left, int32_t* right, int frames, int32_t gainLeft,
                          int32_t gainRight) {
  for (int i = 0; i < frames; ++i) {
    const int32_t sample = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    left[i] += (sample * gainLeft) >> 16;
    right[i] += (sample * gainRight) >> 16;
  }
}

VECTOR_BODY void AddBytes(const uint8_t* bytes, int32_t* left, int32_t* right, int frames, int32_t gainLeft,
                          int32_t gainRight) {
  for (int i = 0; i < frames; ++i) {
    const int32_t sample = static_cast<int8_t>(bytes[i]) * 256;
    left[i] += (sample * gainLeft) >> 16;
    right[i] += (sample * gainRight) >> 16;
  }
}

}  // namespace

VoiceGains GainsFor(uint16_t volumeRegister, uint8_t pan) {
  double gain = LogVolumeGain[volumeRegister >> 4] * 65536.0;
  const PanPair& place = PanGain[pan & 15];
  return {static_cast<int32_t>(std::lround(gain * place.left)),
          static_cast<int32_t>(std::lround(gain * place.right))};
}

void CardVoice::Mix(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VectorLevel level) {
  if (!Running()) return;
  auto mix = [&](int at, int count) {
    if (control & Voice16Bit) {
      MixSamples<true>(dram, left + at, right + at, count, level);
    } else {
      MixSamples<false>(dram, left + at, right + at, count, level);
    }
  };
  if (!Ramping()) {
    mix(0, frames);
    return;
  }
  // A ramp changes the volume from one frame to the next.
  for (int i = 0; i < frames && Running(); ++i) {
    mix(i, 1);
    if (Ramping()) StepRamp();
  }
}

void CardVoice::StepRamp() {
  constexpr int FramesPerStep[4] = {1, 8, 64, 512};
  if (++rampFrames < FramesPerStep[rampRate >> 6]) return;
  rampFrames = 0;
  int level = volume >> 4;
  const int step = rampRate & 0x3F;
  if (rampControl & RampDecreasing) {
    level -= step;
    if (level <= rampStart << 4) {
      level = rampStart << 4;
      rampControl |= RampStopped;
    }
  } else {
    level += step;
    if (level >= rampEnd << 4) {
      level = rampEnd << 4;
      rampControl |= RampStopped;
    }
  }
  volume = static_cast<uint16_t>(level << 4);
}

// The gains change only with the volume and the pan, and a voice is mixed in chunks as
// short as a dozen frames.
VoiceGains CardVoice::Gains() {
  if (volume != gainsVolume || pan != gainsPan) {
    gains = GainsFor(volume, pan);
    gainsVolume = volume;
    gainsPan = pan;
  }
  return gains;
}

// The frames from the present position on, up to `most`, that can be taken as one run: after
// each of them the voice is still within its loop (no end to handle), and, with
// `beforeLast`, each reads a sample before the loop's last one (so its neighbour is the
// next sample in memory). Within a run the position only grows, below PositionMask.
int CardVoice::FramesOfRun(int most, bool beforeLast) const {
  const int64_t step = frequency >> 1;
  const int64_t last = loopEnd >> PositionFractionBits;
  const int64_t limit = last << PositionFractionBits | PositionFractionMask;  // the last position within
  int64_t highest = limit - step;  // the highest position a frame of the run may start at
  if (beforeLast) highest = std::min(highest, (last << PositionFractionBits) - 1);
  if (static_cast<int64_t>(position) > highest) return 0;
  if (step == 0) return most;
  return static_cast<int>(std::min<int64_t>(most, (highest - position) / step + 1));
}

template <bool Wide>
void CardVoice::MixSamples(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VectorLevel level) {
  const VoiceGains gains = Gains();
  if (gains.left == 0 && gains.right == 0) {
    AdvanceSilently(frames);  // adds nothing to the mix, but keeps its place
    return;
  }
  const uint32_t step = frequency >> 1;
  const uint32_t first = loopStart >> PositionFractionBits;
  const uint32_t last = loopEnd >> PositionFractionBits;
  const bool loop = control & VoiceLoop;
  int i = 0;
  while (i < frames) {
    if (int run = FramesOfRun(frames - i, true); run > 0) {
      MixRun<Wide>(dram, left + i, right + i, run, gains, level);
      i += run;
      continue;
    }
    // The frame on the loop's last sample or the one that passes the end.
    uint32_t at = position >> PositionFractionBits;
    const int32_t fraction = static_cast<int32_t>(position & PositionFractionMask);
    int32_t sample = SampleAt(dram, at, Wide);
    // Between two samples the voice interpolates; on one (as a voice at the output rate
    // always is) the sample itself is the result.
    if (fraction != 0) {
      // Inside a loop the sample after the end is the loop's first.
      uint32_t next = loop && at == last ? first : (at + 1) & DramAddressMask;
      sample += ((SampleAt(dram, next, Wide) - sample) * fraction) >> PositionFractionBits;
    }
    left[i] += (sample * gains.left) >> 16;
    right[i] += (sample * gains.right) >> 16;
    position = (position + step) & PositionMask;
    if ((position >> PositionFractionBits) > last && !PassEnd()) return;
    ++i;
  }
}

template <bool Wide>
void CardVoice::MixRun(const uint8_t* dram, int32_t* left, int32_t* right, int frames, VoiceGains gains,
                       VectorLevel level) {
  const uint32_t step = frequency >> 1;
  if (step == 1u << PositionFractionBits && (position & PositionFractionMask) == 0) {
    // A sample a frame, each the next one in memory: a 16-bit voice's words run on until
    // its address wraps within the bank.
    int i = 0;
    while (i < frames) {
      const uint32_t at = position >> PositionFractionBits;
      int count = frames - i;
      if (Wide) {
        count = static_cast<int>(std::min<uint32_t>(count, 0x20000 - (at & 0x1FFFF)));
        const uint8_t* bytes = dram + ((at & 0xC0000) | (at & 0x1FFFF) << 1);
        AtVectorLevel<AddWords>(level, bytes, left + i, right + i, count, gains.left, gains.right);
      } else {
        AtVectorLevel<AddBytes>(level, dram + at, left + i, right + i, count, gains.left, gains.right);
      }
      i += count;
      position += static_cast<uint32_t>(count) << PositionFractionBits;
    }
    return;
  }
  // Between samples: each frame blends a sample with the next. A 16-bit voice's frames
  // whose two words lie in one bank's window read them from the window's bytes.
  int i = 0;
  while (i < frames) {
    const uint32_t at = position >> PositionFractionBits;
    const uint32_t windowEnd = (at | 0x1FFFF) << PositionFractionBits;  // the window's last word
    if (Wide && position < windowEnd) {
      int count = frames - i;
      if (step > 0) count = static_cast<int>(std::min<uint32_t>(count, (windowEnd - position - 1) / step + 1));
      const uint8_t* bytes = dram + ((at & 0xC0000) | (at & 0x1FFFF) << 1);
      uint32_t offset = position & PositionFractionMask;  // from the first word
      for (int k = i; k < i + count; ++k, offset += step) {
        const uint32_t word = 2 * (offset >> PositionFractionBits);
        const int32_t fraction = static_cast<int32_t>(offset & PositionFractionMask);
        int32_t sample = static_cast<int16_t>(bytes[word] | bytes[word + 1] << 8);
        if (fraction != 0) {
          sample += ((static_cast<int16_t>(bytes[word + 2] | bytes[word + 3] << 8) - sample) * fraction) >>
                    PositionFractionBits;
        }
        left[k] += (sample * gains.left) >> 16;
        right[k] += (sample * gains.right) >> 16;
      }
      i += count;
      position += static_cast<uint32_t>(count) * step;
      continue;
    }
    const int32_t fraction = static_cast<int32_t>(position & PositionFractionMask);
    int32_t sample = SampleAt(dram, at, Wide);
    if (fraction != 0) sample += ((SampleAt(dram, at + 1, Wide) - sample) * fraction) >> PositionFractionBits;
    left[i] += (sample * gains.left) >> 16;
    right[i] += (sample * gains.right) >> 16;
    position += step;
    ++i;
  }
}

// The same course through the samples as MixSamples takes, without reading them.
void CardVoice::AdvanceSilently(int frames) {
  const uint32_t step = frequency >> 1;
  const uint32_t last = loopEnd >> PositionFractionBits;
  int i = 0;
  while (i < frames) {
    if (int run = FramesOfRun(frames - i, false); run > 0) {
      position += static_cast<uint32_t>(run) * step;
      i += run;
      continue;
    }
    position = (position + step) & PositionMask;
    if ((position >> PositionFractionBits) > last && !PassEnd()) return;
    ++i;
  }
}

bool CardVoice::PassEnd() {
  uint32_t first = loopStart >> PositionFractionBits;
  uint32_t last = loopEnd >> PositionFractionBits;
  if (control & VoiceLoop) {
    // The end is inclusive: a loop from first to last holds last - first + 1 samples.
    uint32_t fraction = position & PositionFractionMask;
    uint32_t beyond = (position >> PositionFractionBits) - last - 1;
    uint32_t length = last >= first ? last - first + 1 : 1;
    position = (first + beyond % length) << PositionFractionBits | fraction;
    return true;
  }
  if (rampControl & RampRollOver) return true;
  control |= VoiceStopped;
  return false;
}
