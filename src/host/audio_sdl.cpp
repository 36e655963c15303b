#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/audio.h"

namespace {

SDL_AudioDeviceID device = 0;
AudioPull pullFrames = nullptr;
void* pullUser = nullptr;

void Callback(void*, Uint8* stream, int len) {
  pullFrames(pullUser, reinterpret_cast<int16_t*>(stream), len / 4);
}

// The sound libraries behind SDL write their own complaints to stderr while SDL tries one
// back end after another; a failure is reported once, by the caller, from SDL's error text.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved = -1;
};

}  // namespace

int OpenAudioOutput(int rateHz, int bufferFrames, AudioPull pull, void* user, std::string& error) {
  CloseAudioOutput();
  QuietStderr quiet;
  // The video side may be headless and never have started SDL at all.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return 0;
  }
  pullFrames = pull;
  pullUser = user;
  SDL_AudioSpec want {};
  want.freq = rateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = Callback;
  SDL_AudioSpec have {};
  // No changes allowed: SDL converts for the hardware, and the callback sees exactly our format
  // and buffer size.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  SDL_PauseAudioDevice(device, 0);
  return have.samples;
}

void CloseAudioOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
