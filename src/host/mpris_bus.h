// The player as the desktop sees it: org.mpris.MediaPlayer2.kora on the session bus,
// serving the MPRIS interfaces through sd-bus. Calls become media commands
// (host/media_commands.h), taken by the screens as keys are; what the properties report is
// read, at each call, from the state object the program gives at connection. Without a
// session bus nothing happens and nothing is said.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

enum class MediaStatus { Stopped, Playing, Paused };

struct MediaTrack {
  std::string id;     // an object path; empty: no track
  std::string title;  // UTF-8
  std::string url;    // file://...
  int64_t lengthUs = 0;
  int number = 0;  // its place in the playlist, from 1
};

// What the program answers for; read on the main thread while the bus is serviced.
class MediaPlayerState {
 public:
  virtual ~MediaPlayerState() = default;
  virtual MediaStatus Status() const = 0;
  // Cheap, and different whenever Track() may give something else: the bus compares it at
  // every look, and builds the track's metadata only when it changed.
  virtual uint64_t TrackKey() const = 0;
  virtual MediaTrack Track() const = 0;
  virtual int64_t PositionUs() const = 0;
  virtual double Volume() const = 0;  // 0..1
};

class MprisBus {
 public:
  // Connects to the session bus, serves the interfaces and asks for the name (the name of
  // another running KORA taken, org.mpris.MediaPlayer2.kora.instancePID). nullptr without
  // a session bus. The state must outlive the connection; one connection at a time.
  static std::unique_ptr<MprisBus> Connect(MediaPlayerState& state);
  ~MprisBus();
  MprisBus(const MprisBus&) = delete;
  MprisBus& operator=(const MprisBus&) = delete;

  struct Connection;

 private:
  explicit MprisBus(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection;
};

// Called from the input servicing, which runs at every key or mouse read and every wait:
// answers the calls that arrived (looking at the connection at most every 10 ms unless
// now) and sends PropertiesChanged and Seeked for what changed since the last look.
void ServiceMprisBus(bool now);
// The connection's descriptor and the poll events it waits for, for a wait that sleeps on
// it; false without a connection.
bool MprisBusWaitFd(int& fd, short& events);
