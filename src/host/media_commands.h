// Commands of the desktop's player controls: the MPRIS calls of the session bus and the
// window's media keys. They are input like keys, taken only by the screens that play and
// step through tracks (the main view while it waits for input, the control panel while a
// track plays); a command that comes while no such screen takes them is dropped, as a key
// a screen has no use for would be.
#pragma once
#include <cstdint>

struct MediaCommand {
  enum class Kind { Play, Pause, PlayPause, Stop, Next, Previous, Seek, SetPosition, SetVolume, Quit };
  Kind kind = Kind::Play;
  int64_t us = 0;     // Seek: the offset; SetPosition: the position in the track (microseconds)
  double volume = 0;  // SetVolume: 0..1
};

// While one lives, the screen that made it takes commands (taken) or, for a dialog opened
// over such a screen, does not. Scopes nest; the innermost decides. Commands not taken
// when a taking scope ends are dropped.
class MediaCommandScope {
 public:
  explicit MediaCommandScope(bool taken);
  ~MediaCommandScope();
  MediaCommandScope(const MediaCommandScope&) = delete;
  MediaCommandScope& operator=(const MediaCommandScope&) = delete;

 private:
  bool previous;
  bool taken;
};

// Queues the command when the current screen takes commands; false when it was dropped.
bool PostMediaCommand(MediaCommand command);
bool MediaCommandWaiting();
// The oldest command waiting; false when none.
bool TakeMediaCommand(MediaCommand& command);

// The read position jumped (a seek, a click on the position bar, a cursor move): the bus
// tells the desktop's controls, which otherwise count the position on by themselves.
void ReportMediaSeek();
// True once after ReportMediaSeek.
bool TakeMediaSeekReport();
