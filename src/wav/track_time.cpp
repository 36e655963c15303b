/*
 * Converts between data sizes, view blocks, frames and playing times, and adds, subtracts and
 * prints times. ComputeTrackTime reads wavInfo as the last header check left it, widens the data
 * size to bytes of 16-bit stereo, and rescales it to 44100 Hz. Every length is then split into
 * minutes, seconds and hundredths on that one scale.
 */
#include "wav/track_time.h"

#include <cmath>
#include <cstdio>

#include "wav/wav_header.h"

namespace {

// Times of files are measured in bytes of 16-bit stereo at 44100 Hz.
constexpr uint64_t StereoBytesPerSecond = 176400;
constexpr uint64_t StereoBytesPerMinute = 60 * StereoBytesPerSecond;
constexpr uint64_t StereoBytesPerHundredth = StereoBytesPerSecond / 100;
constexpr uint32_t ReferenceRate = 44100;

}  // namespace

TrackTime ComputeTrackTime() {
  // 64 bits: a header may promise more than 4 GB once widened to 16-bit stereo.
  uint64_t x = static_cast<uint64_t>(wavInfo.dataSize) << wavInfo.blockShift;
  if (wavInfo.rate == 0) return TrackTime {};  // refused by the header check; never divide by it
  if (wavInfo.rate != ReferenceRate) {
    // x becomes x / rate * 44100, so 352800 bytes at 88200 Hz count as 176400, one second.
    x = static_cast<uint64_t>(std::nearbyint(static_cast<double>(x) / wavInfo.rate * ReferenceRate));
  }
  uint64_t minutes = x / StereoBytesPerMinute;
  x -= minutes * StereoBytesPerMinute;
  uint64_t seconds = x / StereoBytesPerSecond;
  x -= seconds * StereoBytesPerSecond;
  // The remainder is below 176400, and 1764 bytes make a hundredth, so rounding gives 0..100.
  uint64_t hundredths =
      static_cast<uint64_t>(std::nearbyint(static_cast<double>(x) / StereoBytesPerHundredth));
  if (hundredths == 100) {  // 99.5 and more round up into the next second
    hundredths = 0;
    if (++seconds == 60) {
      seconds = 0;
      ++minutes;
    }
  }
  return TrackTime {static_cast<uint8_t>(minutes), static_cast<uint8_t>(seconds),
                    static_cast<uint8_t>(hundredths)};
}

TrackTime BlockToTrackTime(int32_t p, uint32_t rate) {
  if (p < 0) p = 0;
  uint32_t divisor = rate / 10;
  if (divisor == 0) return TrackTime {};  // such rates are refused by the header check
  // A block is 441 frames, so block p starts at p * 44100 / rate hundredths, computed as p * 4410
  // / (rate / 10). At 44100 Hz, block 6000 gives 6000 hundredths, which is 01:00.00.
  int64_t h = static_cast<int64_t>(p) * 4410 / divisor;
  return TrackTime {static_cast<uint8_t>(h / 6000), static_cast<uint8_t>(h % 6000 / 100),
                    static_cast<uint8_t>(h % 6000 % 100)};
}

int64_t FramesOfMicroseconds(int64_t us, uint32_t rate) {
  // The product is taken in 128 bits so that long times at high rates cannot overflow before the
  // division.
  return static_cast<int64_t>(static_cast<__int128>(us) * rate / 1000000);
}

int64_t MicrosecondsOfFrames(int64_t frames, uint32_t rate) {
  if (rate == 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(frames) * 1000000 / rate);
}

// Seconds carry once. The hundredths' carry can then push seconds to exactly 60, which the second
// check folds into a minute: 00:59.60 + 00:00.50 gives 01:00.10.
TrackTime AddTrackTime(TrackTime a, TrackTime b) {
  TrackTime sum;
  sum.minutes = static_cast<uint8_t>(a.minutes + b.minutes);
  int s = a.seconds + b.seconds;
  if (s >= 60) {
    s -= 60;
    ++sum.minutes;
  }
  int h = a.hundredths + b.hundredths;
  if (h >= 100) {
    h -= 100;
    ++s;
  }
  if (s == 60) {
    s = 0;
    ++sum.minutes;
  }
  sum.seconds = static_cast<uint8_t>(s);
  sum.hundredths = static_cast<uint8_t>(h);
  return sum;
}

TrackTime SubtractTrackTime(TrackTime a, TrackTime b) {
  // Both times go to hundredths and are subtracted, and the difference is split back: 01:00.10 -
  // 00:59.60 is 6010 - 5960 = 50, giving 00:00.50.
  int32_t d = (a.minutes * 6000 + a.seconds * 100 + a.hundredths) -
              (b.minutes * 6000 + b.seconds * 100 + b.hundredths);
  return TrackTime {static_cast<uint8_t>(d / 6000), static_cast<uint8_t>(d / 100 % 60),
                    static_cast<uint8_t>(d % 100)};
}

std::string FormatTrackTime(TrackTime a) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u.%02u", unsigned {a.minutes}, unsigned {a.seconds},
                unsigned {a.hundredths});
  return text;
}
