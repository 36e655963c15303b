// The window's media keys, as SDL delivers them to the window back end: commands of the
// desktop's player controls for the screen that takes them, and no key codes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "host/backend.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/media_commands.h"

namespace {

void PressKey(SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Event event {};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

}  // namespace

TEST(WindowMediaKeys, ArriveAsCommandsNotKeys) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window without a display
  std::unique_ptr<VideoBackend> window = CreateWindowBackend();
  ASSERT_EQ(window->Open(), 0) << SDL_GetError();
  ClearKeyBuffer();
  {
    MediaCommandScope view(true);
    PressKey(SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT);
    PressKey(SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY);
    window->PumpEvents(1);
    MediaCommand command;
    ASSERT_TRUE(TakeMediaCommand(command));
    EXPECT_EQ(command.kind, MediaCommand::Kind::Next);
    ASSERT_TRUE(TakeMediaCommand(command));
    EXPECT_EQ(command.kind, MediaCommand::Kind::PlayPause);
    EXPECT_FALSE(KeyPressed()) << "a media key has no BIOS code";
  }
  // A screen that takes no commands: the key is gone, as a key it has no use for.
  PressKey(SDL_SCANCODE_AUDIOSTOP, SDLK_AUDIOSTOP);
  window->PumpEvents(1);
  EXPECT_FALSE(MediaCommandWaiting());
  EXPECT_FALSE(KeyPressed());
  // Other keys are keys still.
  PressKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
  window->PumpEvents(1);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), Key::Enter);
  window->Close();
}
