/*
 * Builds the single emulated card at start-up and takes it down at exit, through the file-scope
 * card, capture sink and flags. CardStartup puts the card on the port bus and chooses its pace:
 * the program clock under a virtual clock, without audio or when no device opens; otherwise the
 * device's pulls. CardShutdown frees the device, then renders the last frames for the capture.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "card/card.h"
#include "card/gf1_card.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/ports.h"
#include "host/runtime.h"

namespace {

constexpr int DeviceBufferFrames = 1024;

std::unique_ptr<Gf1Card> card;
FrameSink* capture = nullptr;
bool deviceOpen = false;
bool started = false;

void PullFromCard(void* user, int16_t* out, int frames) { static_cast<Gf1Card*>(user)->Pull(out, frames); }

// The sound device paces the card; without one, the real clock does and the sound is lost.
void StartSoundOut() {
  if (GetClockKind() == ClockKind::Virtual || hostOptions.audio == AudioKind::None) {
    card->PaceByClock(ProgramTimeUs);
    return;
  }
  // Set before the device opens, so that its first pull finds device pace and gets rendered
  // frames, not silence.
  card->PaceByDevice(DeviceBufferFrames);
  std::string error;
  if (OpenAudioOutput(OutputRateHz, DeviceBufferFrames, PullFromCard, card.get(), error) > 0) {
    deviceOpen = true;
    return;
  }
  std::fprintf(stderr, "No sound device (%s): the card plays without sound\n", error.c_str());
  card->PaceByClock(ProgramTimeUs);
}

}  // namespace

void CardStartup(FrameSink* captureSink) {
  if (started) return;
  started = true;
  capture = captureSink;
  AddExitHook(CardShutdown);
  // Without a card the capture stays empty: nothing produces frames.
  if (!hostOptions.cardPresent) return;
  card = std::make_unique<Gf1Card>(static_cast<uint16_t>(hostOptions.cardBase));
  if (capture) card->AddSink(capture);
  AttachPortDevice(card.get());
  StartSoundOut();
}

void CardShutdown() {
  if (!started) return;
  started = false;
  if (deviceOpen) {
    // This comes first: it wakes a Pull that is waiting in the device's callback for a voice to
    // start.
    card->LetDeviceGo();
    CloseAudioOutput();
  }
  deviceOpen = false;
  if (card) {
    card->RenderToPresent();
    AttachPortDevice(nullptr);
  }
  if (capture) capture->Finish();
  capture = nullptr;
}
