#include "playback/playback.h"

#include <algorithm>
#include <string>

#include "config/settings.h"
#include "ui/message_box.h"
#include "gf1/gf1.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/runtime.h"
#include "host/screen.h"
#include "panel/card_memory.h"
#include "panel/panel_layout.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "wav/track.h"

namespace {

using CardMemory::HalfBytes, CardMemory::LeftArea, CardMemory::LeftAreaEnd;
using CardMemory::RightArea, CardMemory::RightAreaEnd, CardMemory::LeftVoices;
constexpr uint32_t BlockBytesInHalf = 0x4000;  // one engine block of one channel
constexpr int BlocksPerHalf = 4;
constexpr int PollEverySamples = 2048;
constexpr uint8_t LoopingVoice16 = 0x0D;  // stopped, 16-bit, looping
constexpr int LongestStartDelayMs = 400;
constexpr int SettleMs = 100;
// A stop fades the voices out on the card's volume ramp: 12 steps of the 12-bit log volume
// a frame take the loudest voice to silence in 342 frames (7.8 ms), smoothly enough not to
// click and well within a screen frame.
constexpr uint8_t FadeStep = 12;
constexpr int FadeMs = 8;

}  // namespace

Playback::Playback(PanelMemory& panelMemory, EffectsEngine& engine)
    : engine(engine), panel(panelMemory, engine, Settings), memory(panelMemory) {}

uint32_t Playback::StreamHalf(int half, LoadMode mode) {
  uint32_t total = 0;
  uint32_t offset = 0;
  int16_t samples[PollEverySamples];
  Gf1BulkWriter writer;
  for (int block = 0; block < BlocksPerHalf; ++block) {
    total += engine.LoadBlock(mode, pollPanel);
    if (panel.stopRequest && mode == LoadMode::Read) return total;
    for (Channel channel : {Channel::Left, Channel::Right}) {
      uint32_t area = channel == Channel::Left ? LeftArea : RightArea;
      writer.Begin(area + static_cast<uint32_t>(half) * HalfBytes + offset);
      for (int first = 0; first < EngineBlockFrames; first += PollEverySamples) {
        // The poll uses the card: the DRAM address registers are set up again after it.
        panel.Poll();
        // A stop leaves the rest of the half as it was: the voices fade out anyway.
        if (panel.stopRequest && mode == LoadMode::Read) return total;
        writer.Resume();
        engine.FinishSamples(channel, first, PollEverySamples, samples, 1);
        writer.PutSamples(samples, PollEverySamples);
      }
    }
    offset += BlockBytesInHalf;
  }
  return total;
}

// Where the voice furthest behind voice 0 reads: voice 0's position (voice0) less the
// largest start delay, around the left area's ring.
uint32_t Playback::LaggingPosition(uint32_t voice0) {
  uint16_t lag = 0;
  for (const VoiceSetting& v : Settings.V) {
    if (v.del <= LongestStartDelayMs) lag = std::max(lag, v.del);
  }
  // The voice started lag ms after voice 0: 44.1 samples a millisecond, rounded up, and the
  // neighbour sample its interpolation reads.
  int32_t lagSamples = (lag * 441 + 9) / 10 + 1;
  int32_t position = static_cast<int32_t>(voice0) - 2 * lagSamples;
  return static_cast<uint32_t>(position < 0 ? position + 2 * static_cast<int32_t>(HalfBytes) : position);
}

// Samples voice 0 has yet to play before the half is free, 0 once it is: voice 0 and the
// voice furthest behind it must both have left it. A delay raised just after voice 0
// entered a half puts the lagging voice back in the half before, but voice 0 still plays
// this one.
uint32_t Playback::SamplesUntilFree(int half) {
  auto toLeave = [half](uint32_t position) -> uint32_t {
    if (half == 0) return position <= HalfBytes ? (HalfBytes - position) / 2 + 1 : 0;
    return position >= HalfBytes ? (2 * HalfBytes - position) / 2 : 0;
  };
  uint32_t voice0 = Gf1GetPosition(0);
  return std::max(toLeave(voice0), toLeave(LaggingPosition(voice0)));
}

// Waits while the voices still play the half, polling the panel meanwhile; idleCount
// counts the milliseconds waited. The half is free once voice 0 and the most delayed
// voice have left it, so that no voice hears a half refilled under it. A stop ends the
// wait at once, paused or not.
//
// On the virtual clock the wait goes in steps of 1 ms, a poll each. On the real clock the
// program sleeps until the first of: an input event, the next screen frame (the meters
// and the time move with it), or the moment voice 0 is due to leave the half at the
// voices' rate; each of them brings a poll.
void Playback::WaitForHalf(int half) {
  if (GetClockKind() == ClockKind::Virtual) {
    while (SamplesUntilFree(half) > 0 && !panel.stopRequest) {
      panel.Poll();
      Delay(1);
      ++idleCount;
    }
    return;
  }
  const uint64_t began = ProgramTimeUs();
  const uint64_t framePeriodUs = 1000000 / static_cast<uint64_t>(ScreenFrameRateHz());
  uint64_t nextFrameUs = began;
  for (;;) {
    uint32_t samples = SamplesUntilFree(half);
    if (samples == 0 || panel.stopRequest) break;
    panel.Poll();
    uint64_t now = ProgramTimeUs();
    if (now >= nextFrameUs) nextFrameUs = now + framePeriodUs;
    uint64_t until = nextFrameUs;
    // Paused voices stand still: only the screen and the input wake the loop then.
    if (!panel.Paused() && Settings.FR > 0) until = std::min(until, now + uint64_t {samples} * 1000000 / Settings.FR + 1);
    WaitForInputUntil(until);
    // Whole milliseconds, rounded up: any wait at all counts, as a 1-ms step does.
    idleCount = static_cast<uint16_t>(std::min<uint64_t>((ProgramTimeUs() - began + 999) / 1000, UINT16_MAX));
  }
}

void Playback::StartVoices() {
  for (uint8_t v = 0; v < VoiceCount; ++v) {
    Gf1SetPan(v, static_cast<uint8_t>(Settings.V[v].bal));
    Gf1SetVolume(v, VoiceVolume(Settings, v));
    Gf1SetFrequency(v, Settings.FR);
    if (v < LeftVoices) {
      Gf1SetupVoice(v, LeftArea, LeftArea, LeftAreaEnd, LoopingVoice16);
    } else {
      Gf1SetupVoice(v, RightArea, RightArea, RightAreaEnd, LoopingVoice16);
    }
  }
  // Each voice starts its own delay after the first ones; a delay above 400 ms never starts.
  for (int t = 0; t <= LongestStartDelayMs; ++t) {
    for (uint8_t v = 0; v < VoiceCount; ++v) {
      if (Settings.V[v].del == t) Gf1StartVoice(v, LoopingVoice16);
    }
    Delay(1);
  }
  Delay(SettleMs);
}

void Playback::ShowIdleCount() {
  MouseHide();
  DrawIdxCount();
  DrawText(IdxCount.x + CellTextDx, IdxCount.y + CellTextDy, Colour::White, WithShadow, std::to_string(idleCount));
  MouseShow();
}

void Playback::ShowSlowWarning() {
  if (memory.slowWarningShown && idleCount > 0) {
    MouseHide();
    SetFillStyle(FillStyle::Solid, Colour::Grey);
    Bar(200, 5, 440, 14);
    memory.slowWarningShown = false;
    MouseShow();
  } else if (!memory.slowWarningShown && idleCount == 0) {
    MouseHide();
    DrawText(204, 6, Colour::Red, WithShadow, "WARNING ! System too slow !");
    memory.slowWarningShown = true;
    MouseShow();
  }
}

void Playback::ShowPlayingLabel() {
  if (panel.trackSwitched) {
    panel.trackSwitched = false;
    playingLabelCount = 1;
  }
  if (playingLabelCount == 0) return;
  if (++playingLabelCount < 3) return;
  MouseHide();
  playingLabelCount = 0;
  SetFillStyle(FillStyle::Solid, Colour::Grey);
  Bar(StatusStripLeft, StatusStripTop, StatusStripRight, PlayingStripBottom);
  DrawText(StatusTextAt.x, StatusTextAt.y, Colour::Green, WithShadow, "Playing GF1...");
  MouseShow();
}

// The half the voices play when the data ran out holds the track's last audio: every voice
// plays it to its end before the voices stop.
void Playback::PlayOut() { WaitForHalf(fillHalf); }

void Playback::FadeOut() {
  for (uint8_t v = 0; v < VoiceCount; ++v) Gf1RampVolumeDown(v, FadeStep);
  Delay(FadeMs);
}

bool Playback::PlayTrack() {
  if (gf1Status != 0) {
    MessageBox(Gf1StatusText(gf1Status));
    return false;
  }
  engine.Reset();
  panel.BuildPanelScreen();
  fillHalf = 0;
  StreamHalf(0, LoadMode::Silence);
  StreamHalf(1, LoadMode::Silence);
  StartVoices();
  playingLabelCount = 1;
  panel.stopRequest = false;
  panel.trackSwitched = false;
  panel.voicesRunning = true;
  // Only silence went through the engine so far: a reset now leaves the ring, the
  // equaliser history and the flanger exactly as processed silence left them, with the
  // flanger's steps back at 0.
  engine.Reset();

  bool ended = false;
  do {
    idleCount = 0;
    WaitForHalf(fillHalf);
    if (panel.stopRequest) break;
    ShowIdleCount();
    ShowSlowWarning();
    ShowPlayingLabel();
    if (playingLabelCount == 0) panel.ShowPlayPosition();
    ended = StreamHalf(fillHalf, LoadMode::Read) == 0;
    fillHalf = static_cast<uint8_t>(1 - fillHalf);
  } while (!panel.stopRequest && !ended);

  if (ended) PlayOut();
  if (CurrentTrack.file.IsOpen() && CurrentTrack.info.blockBytes != 0) {
    uint64_t position = CurrentTrack.file.Position();
    CurrentTrack.position = static_cast<int32_t>((std::max<uint64_t>(position, WavHeaderBytes) - WavHeaderBytes) /
                                                 CurrentTrack.info.blockBytes);
  }
  if (panel.stopRequest) FadeOut();
  for (uint8_t v = 0; v < VoiceCount; ++v) Gf1StopVoice(v);
  MouseHide();
  DrawLevelBar(LeftBarX, BarMeterY, -1);
  DrawLevelBar(RightBarX, BarMeterY, -1);
  MouseShow();
  // A stop asked for while the last audio played out still ends the playlist's run.
  return ended && !panel.stopRequest;
}
