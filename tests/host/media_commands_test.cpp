// The desktop's player commands as input: taken only while a screen takes them, dropped
// otherwise, and the window's media keys arriving as commands.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "host/keymap.h"
#include "host/media_commands.h"

namespace {

using Kind = MediaCommand::Kind;

// Takes commands until none is left, so a test never sees commands that an earlier test posted but
// did not take.
void DrainCommands() {
  MediaCommand command;
  while (TakeMediaCommand(command)) {
  }
}

}  // namespace

TEST(MediaCommands, OnlyAScreenThatTakesThemGetsThem) {
  DrainCommands();
  EXPECT_FALSE(PostMediaCommand({Kind::Next})) << "no screen takes commands: dropped";
  EXPECT_FALSE(MediaCommandWaiting());
  {
    // Posts are accepted while the innermost scope takes commands; the nested scope that takes
    // none shuts them off, and once it ends the outer scope takes them again.
    MediaCommandScope view(true);
    EXPECT_TRUE(PostMediaCommand({Kind::Seek, -5000000}));
    {
      MediaCommandScope dialog(false);
      EXPECT_FALSE(PostMediaCommand({Kind::Quit})) << "a dialog over the view takes none";
    }
    EXPECT_TRUE(PostMediaCommand({Kind::Play}));
    MediaCommand command;
    // Commands come out in the order they were posted: the seek, posted first, is taken while the
    // play still waits behind it.
    ASSERT_TRUE(TakeMediaCommand(command));
    EXPECT_EQ(command.kind, Kind::Seek);
    EXPECT_EQ(command.us, -5000000);
    EXPECT_TRUE(MediaCommandWaiting());
  }
  // Ending the last taking scope also drops the play that was never taken.
  EXPECT_FALSE(MediaCommandWaiting()) << "what the screen did not take goes with it";
  EXPECT_FALSE(PostMediaCommand({Kind::Play}));
}

TEST(MediaCommands, ABurstIsBounded) {
  DrainCommands();
  MediaCommandScope view(true);
  int taken = 0;
  // Of a thousand quick posts some are accepted and some refused, so the waiting queue has a limit
  // below a thousand.
  for (int i = 0; i < 1000; ++i) taken += PostMediaCommand({Kind::Next}) ? 1 : 0;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 1000);
}

TEST(MediaCommands, SeekReportIsTakenOnce) {
  // Clears any report left by an earlier test; the two reports below count as one, and one take
  // clears it.
  TakeMediaSeekReport();
  EXPECT_FALSE(TakeMediaSeekReport());
  ReportMediaSeek();
  ReportMediaSeek();
  EXPECT_TRUE(TakeMediaSeekReport());
  EXPECT_FALSE(TakeMediaSeekReport());
}

TEST(MediaKeys, BecomeCommands) {
  struct Case {
    SDL_Scancode key;
    bool command;
    Kind kind;
    int64_t us;
  } cases[] = {
      {SDL_SCANCODE_AUDIOPLAY, true, Kind::PlayPause, 0},
      {SDL_SCANCODE_AUDIOSTOP, true, Kind::Stop, 0},
      {SDL_SCANCODE_AUDIONEXT, true, Kind::Next, 0},
      {SDL_SCANCODE_AUDIOPREV, true, Kind::Previous, 0},
      {SDL_SCANCODE_AUDIOFASTFORWARD, true, Kind::Seek, 10000000},
      {SDL_SCANCODE_AUDIOREWIND, true, Kind::Seek, -10000000},
      {SDL_SCANCODE_AUDIOMUTE, false, Kind::Play, 0},  // the desktop's own volume
      {SDL_SCANCODE_RETURN, false, Kind::Play, 0},
      {SDL_SCANCODE_P, false, Kind::Play, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    MediaCommand command;
    // Keys that give no command return false, and their command fields are not checked; fast
    // forward and rewind carry the same amount with opposite signs.
    ASSERT_EQ(MediaCommandForKey(c.key, command), c.command);
    if (!c.command) continue;
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.us, c.us);
  }
}
