/*
 * Offers the player on the user's session bus as an MPRIS media player, through sd-bus. Both
 * interfaces sit on one object path, and every callback gets the Connection as its userdata.
 * Method calls become MediaCommands posted to the queue of host/media_commands.h, and property
 * reads are answered straight from the MediaPlayerState. Connect opens the bus and registers the
 * object, then asks for the name without waiting. The constructor makes that connection the file's
 * active one, which ServiceMprisBus, MprisBusWaitFd and the exit hook use. ServiceMprisBus runs
 * from the input servicing: it handles the bus at most once in 10 ms unless asked to at once, and
 * it publishes changes on every call.
 */
#include "host/mpris_bus.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>

#include "host/backend.h"
#include "host/exit.h"
#include "host/media_commands.h"

namespace {

constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* BusName = "org.mpris.MediaPlayer2.kora";
constexpr const char* NoTrackId = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// The replies RequestName gives.
constexpr uint32_t NamePrimaryOwner = 1, NameAlreadyOwner = 4;
// A look at the connection costs system calls; the input servicing runs thousands of
// times a second while a track plays, and a call answered 10 ms later is answered at once.
constexpr auto LookEvery = std::chrono::milliseconds(10);

// Set by the MprisBus constructor and cleared by its destructor only while it is still that bus's
// connection, so the newest bus is the one serviced.
MprisBus::Connection* active = nullptr;

}  // namespace

// The userdata of every method, property and name callback; the state reference must outlive it.
struct MprisBus::Connection {
  explicit Connection(MediaPlayerState& state) : state(state) {}
  ~Connection() {
    for (sd_bus_slot* slot : {rootSlot, playerSlot, nameSlot}) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
  }

  MediaPlayerState& state;
  sd_bus* bus = nullptr;
  sd_bus_slot* rootSlot = nullptr;
  sd_bus_slot* playerSlot = nullptr;
  sd_bus_slot* nameSlot = nullptr;
  // Starts at the zero time point, so the first throttled service call is all but sure to look at
  // the bus.
  std::chrono::steady_clock::time_point lastLook {};
  // What the desktop was last told.
  MediaStatus status = MediaStatus::Stopped;
  uint64_t trackKey = 0;
  double volume = 0;
};

namespace {

// --- methods ------------------------------------------------------------------------------

int Reply(sd_bus_message* call) { return sd_bus_reply_method_return(call, ""); }

// A call that becomes a command: answered at once whether or not the screen takes it, as a
// key press gets no answer either.
int Post(sd_bus_message* call, MediaCommand::Kind kind) {
  // The result of PostMediaCommand is ignored: a dropped command still gets an empty reply.
  PostMediaCommand(MediaCommand {kind});
  return Reply(call);
}

int RaiseCall(sd_bus_message* call, void*, sd_bus_error*) {
  // Raise goes straight to the back end, not through the command queue, so it works even while no
  // screen takes commands.
  ActiveBackend().Raise();
  return Reply(call);
}
int QuitCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Quit); }
int NextCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Next); }
int PreviousCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Previous); }
int PauseCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Pause); }
int PlayPauseCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::PlayPause); }
int StopCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Stop); }
int PlayCall(sd_bus_message* call, void*, sd_bus_error*) { return Post(call, MediaCommand::Kind::Play); }

int SeekCall(sd_bus_message* call, void*, sd_bus_error*) {
  int64_t offset = 0;
  // The offset is signed microseconds. A message that cannot be read returns the negative result
  // to sd-bus and posts nothing.
  int r = sd_bus_message_read(call, "x", &offset);
  if (r < 0) return r;
  PostMediaCommand(MediaCommand {MediaCommand::Kind::Seek, offset});
  return Reply(call);
}

// A position meant for another track than the current one is ignored, as MPRIS asks.
int SetPositionCall(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const char* track = nullptr;
  int64_t position = 0;
  int r = sd_bus_message_read(call, "ox", &track, &position);
  if (r < 0) return r;
  // The id is copied into a string before the compare. An empty id means no track, so nothing is
  // posted then.
  std::string current = static_cast<MprisBus::Connection*>(userdata)->state.Track().id;
  if (!current.empty() && current == track) PostMediaCommand(MediaCommand {MediaCommand::Kind::SetPosition, position});
  return Reply(call);
}

int OpenUriCall(sd_bus_message*, void*, sd_bus_error* error) {
  // A NotSupported error, because no URI is ever opened from the bus.
  return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "KORA opens files from its playlist only");
}

// --- properties ---------------------------------------------------------------------------

MediaPlayerState& StateOf(void* userdata) { return static_cast<MprisBus::Connection*>(userdata)->state; }

// Fixed answers shared by several properties in the vtables below.
int TrueProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}
int FalseProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 0);
}
int RateProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", 1.0);
}
int NoStrings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "as", 0);
}
int IdentityProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "KORA");
}
int DesktopEntryProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "kora");
}
int CanRaiseProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // Not marked constant, since whether the back end shows frames decides the answer.
  return sd_bus_message_append(reply, "b", ActiveBackend().ShowsFrames() ? 1 : 0);
}

const char* StatusName(MediaStatus status) {
  switch (status) {
    case MediaStatus::Playing: return "Playing";
    case MediaStatus::Paused: return "Paused";
    // Any status other than Playing or Paused is reported as Stopped.
    default: return "Stopped";
  }
}

int StatusProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                   sd_bus_error*) {
  return sd_bus_message_append(reply, "s", StatusName(StateOf(userdata).Status()));
}

int PositionProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                     sd_bus_error*) {
  return sd_bus_message_append(reply, "x", StateOf(userdata).PositionUs());
}

int VolumeProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                   sd_bus_error*) {
  return sd_bus_message_append(reply, "d", StateOf(userdata).Volume());
}

int SetVolumeProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*,
                      sd_bus_error*) {
  double volume = 0;
  int r = sd_bus_message_read(value, "d", &volume);
  if (r < 0) return r;
  // A NaN is ignored, and any other value is clamped to 0..1: 1.7 becomes 1.0 and -0.2 becomes 0.
  // The Volume property changes only once a screen takes the command and the state moves, and
  // Publish then signals it.
  if (std::isnan(volume)) return 0;
  MediaCommand command {MediaCommand::Kind::SetVolume};
  command.volume = std::fmin(std::fmax(volume, 0.0), 1.0);
  PostMediaCommand(command);
  return 0;
}

// One entry of the metadata dictionary: the key and its value in a variant.
template <typename T>
int AppendEntry(sd_bus_message* reply, const char* key, const char* type, T value) {
  // A dictionary entry holds the key and then a variant of the given type. Each step runs only if
  // the last succeeded, and the first negative result is returned.
  int r = sd_bus_message_open_container(reply, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(reply, "s", key);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'v', type);
  if (r >= 0) r = sd_bus_message_append(reply, type, value);
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int MetadataProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                     sd_bus_error*) {
  MediaTrack track = StateOf(userdata).Track();
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r < 0) return r;
  // With no track only the placeholder trackid is sent, with no length or title.
  if (track.id.empty()) {
    r = AppendEntry(reply, "mpris:trackid", "o", NoTrackId);
  } else {
    r = AppendEntry(reply, "mpris:trackid", "o", track.id.c_str());
    if (r >= 0) r = AppendEntry(reply, "mpris:length", "x", track.lengthUs);
    if (r >= 0) r = AppendEntry(reply, "xesam:title", "s", track.title.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:url", "s", track.url.c_str());
    if (r >= 0) r = AppendEntry(reply, "xesam:trackNumber", "i", track.number);
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// The constant properties are never signalled; CanRaise is read afresh on each request.
const sd_bus_vtable RootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", RaiseCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", QuitCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", CanRaiseProperty, 0, 0),
    SD_BUS_PROPERTY("HasTrackList", "b", FalseProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", IdentityProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", DesktopEntryProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", NoStrings, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", NoStrings, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// Only PlaybackStatus, Metadata and Volume emit changes, which are the names Publish sends.
// Position is read on request, and its jumps are announced by the Seeked signal.
const sd_bus_vtable PlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", NextCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", PreviousCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", PauseCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", PlayPauseCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", StopCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", PlayCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("Seek", "x", SD_BUS_PARAM(Offset), "", , SeekCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SetPosition", "ox", SD_BUS_PARAM(TrackId) SD_BUS_PARAM(Position), "", ,
                             SetPositionCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("OpenUri", "s", SD_BUS_PARAM(Uri), "", , OpenUriCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL_WITH_NAMES("Seeked", "x", SD_BUS_PARAM(Position), 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", StatusProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Rate", "d", RateProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", RateProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", RateProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", MetadataProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", VolumeProperty, SetVolumeProperty, 0,
                             SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", PositionProperty, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanControl", "b", TrueProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// The answer to RequestName: with the name already held by another KORA, this one takes
// the instance name MPRIS provides for a second player of the same kind.
int NameReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto* connection = static_cast<MprisBus::Connection*>(userdata);
  uint32_t result = 0;
  // An error reply, or one that cannot be read, is left alone, and the connection stays unnamed.
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &result) < 0) return 0;
  // Anything else, for example a name queued behind another owner, falls through to the instance
  // name.
  if (result == NamePrimaryOwner || result == NameAlreadyOwner) return 0;
  // With pid 4242 this is "org.mpris.MediaPlayer2.kora.instance4242". That request has no
  // callback, so its answer is not looked at.
  std::string instance = std::string(BusName) + ".instance" + std::to_string(getpid());
  sd_bus_slot_unref(connection->nameSlot);
  connection->nameSlot = nullptr;
  sd_bus_request_name_async(connection->bus, &connection->nameSlot, instance.c_str(), 0, nullptr, nullptr);
  return 0;
}

// A connection that failed (the bus went away) is let go: the program plays on without it.
void Drop(MprisBus::Connection& connection) {
  // The unref calls give back null pointers. The later bus checks in ServiceMprisBus and
  // MprisBusWaitFd then find no bus and do nothing.
  for (sd_bus_slot** slot : {&connection.rootSlot, &connection.playerSlot, &connection.nameSlot}) {
    *slot = sd_bus_slot_unref(*slot);
  }
  connection.bus = sd_bus_close_unref(connection.bus);
}

// Tells the desktop what changed since the last look.
void Publish(MprisBus::Connection& connection) {
  MediaPlayerState& state = connection.state;
  // It runs at every input read: the names go in a fixed list, nothing is allocated.
  const char* changed[4] = {};
  int count = 0;
  MediaStatus status = state.Status();
  if (status != connection.status) changed[count++] = "PlaybackStatus";
  uint64_t trackKey = state.TrackKey();
  if (trackKey != connection.trackKey) changed[count++] = "Metadata";
  double volume = state.Volume();
  if (volume != connection.volume) changed[count++] = "Volume";
  // The stored values are updated even when nothing changed, so each change is signalled once.
  connection.status = status;
  connection.trackKey = trackKey;
  connection.volume = volume;
  if (count > 0) {
    sd_bus_emit_properties_changed_strv(connection.bus, ObjectPath, PlayerInterface, const_cast<char**>(changed));
  }
  // The report is taken, and so cleared, on every publish. The signal carries the position as it
  // is now, after the jump.
  if (TakeMediaSeekReport()) {
    sd_bus_emit_signal(connection.bus, ObjectPath, PlayerInterface, "Seeked", "x", state.PositionUs());
  }
}

// At the program's end the replies still queued (the one to Quit) go out, and the
// connection closes.
void FlushAtExit() {
  // Runs as the exit hook. The flush sends the queued replies, among them the one to Quit, before
  // the bus is closed.
  if (!active || !active->bus) return;
  sd_bus_flush(active->bus);
  Drop(*active);
}

}  // namespace

MprisBus::MprisBus(std::unique_ptr<Connection> connection) : connection(std::move(connection)) {
  // A bus made later takes over from any earlier one.
  active = this->connection.get();
}

MprisBus::~MprisBus() {
  // A newer bus that has already taken over is left active.
  if (active == connection.get()) active = nullptr;
}

std::unique_ptr<MprisBus> MprisBus::Connect(MediaPlayerState& state) {
  // On any return of nullptr below, the Connection destructor releases the slots and the bus made
  // so far.
  auto connection = std::make_unique<Connection>(state);
  // Opening is not waited for: the greeting and the name's request are answered while the
  // program runs, so a slow bus never holds up the start.
  if (sd_bus_open_user(&connection->bus) < 0) return nullptr;
  void* userdata = connection.get();
  if (sd_bus_add_object_vtable(connection->bus, &connection->rootSlot, ObjectPath, RootInterface, RootVtable,
                               userdata) < 0 ||
      sd_bus_add_object_vtable(connection->bus, &connection->playerSlot, ObjectPath, PlayerInterface,
                               PlayerVtable, userdata) < 0 ||
      sd_bus_request_name_async(connection->bus, &connection->nameSlot, BusName, 0, NameReply, userdata) < 0) {
    return nullptr;
  }
  // The state as it is now is what a client reading the properties first sees; only
  // changes from here on are signalled.
  connection->status = state.Status();
  connection->trackKey = state.TrackKey();
  connection->volume = state.Volume();
  // The hook is added once per process, even if Connect runs again.
  static bool hookAdded = false;
  if (!hookAdded) AddExitHook(FlushAtExit);
  hookAdded = true;
  return std::unique_ptr<MprisBus>(new MprisBus(std::move(connection)));
}

void ServiceMprisBus(bool now) {
  if (!active || !active->bus) return;
  auto time = std::chrono::steady_clock::now();
  // A call with now set looks at once; any other call looks only once 10 ms have passed since the
  // last look.
  if (now || time - active->lastLook >= LookEvery) {
    active->lastLook = time;
    int r = 0;
    // Each positive result handled one message; zero means none is left.
    while ((r = sd_bus_process(active->bus, nullptr)) > 0) {
    }
    // A failure drops the connection and skips Publish, and the program plays on without the bus.
    if (r < 0) {
      Drop(*active);
      return;
    }
  }
  // Runs on the throttled calls as well, so changes in the state are signalled without waiting for
  // a look at the bus.
  Publish(*active);
}

bool MprisBusWaitFd(int& fd, short& events) {
  if (!active || !active->bus) return false;
  // The descriptor and the poll flags sd-bus wants, for a wait that a bus call should end. False
  // when there is no bus or either query fails.
  fd = sd_bus_get_fd(active->bus);
  int wanted = sd_bus_get_events(active->bus);
  if (fd < 0 || wanted < 0) return false;
  events = static_cast<short>(wanted);
  return true;
}
