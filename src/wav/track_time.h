// Playing times: minutes, seconds and hundredths, as every time display of the program
// shows them (MM:SS.HH).
#pragma once
#include <cstdint>
#include <string>

struct TrackTime {
  uint8_t minutes = 0;  // wraps at 256
  uint8_t seconds = 0;  // 0..59
  uint8_t hundredths = 0;  // 0..99
};

inline bool operator==(const TrackTime& a, const TrackTime& b) {
  return a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

// The length of the file last checked by CheckWavHeader, from wavInfo.
TrackTime ComputeTrackTime();
// The time at the start of view block p (441 frames) at the given sample rate; p < 0 is 0.
TrackTime BlockToTrackTime(int32_t p, uint32_t rate);
TrackTime AddTrackTime(TrackTime a, TrackTime b);
// Microseconds as whole frames at a rate, rounded toward zero, and back; a rate of 0
// gives 0.
int64_t FramesOfMicroseconds(int64_t us, uint32_t rate);
int64_t MicrosecondsOfFrames(int64_t frames, uint32_t rate);
// a - b; callers subtract the smaller time from the larger.
TrackTime SubtractTrackTime(TrackTime a, TrackTime b);
std::string FormatTrackTime(TrackTime a);
