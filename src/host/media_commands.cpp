#include "host/media_commands.h"

#include <cstddef>
#include <deque>
#include <utility>

namespace {

// A handful is plenty: a person presses a key or clicks a widget a few times a second.
constexpr size_t MostWaiting = 16;

std::deque<MediaCommand> waiting;
bool commandsTaken = false;
bool seekReported = false;

}  // namespace

MediaCommandScope::MediaCommandScope(bool taken) : previous(commandsTaken), taken(taken) {
  commandsTaken = taken;
}

MediaCommandScope::~MediaCommandScope() {
  commandsTaken = previous;
  if (taken) waiting.clear();
}

bool PostMediaCommand(MediaCommand command) {
  if (!commandsTaken || waiting.size() >= MostWaiting) return false;
  waiting.push_back(std::move(command));
  return true;
}

bool MediaCommandWaiting() { return !waiting.empty(); }

bool TakeMediaCommand(MediaCommand& command) {
  if (waiting.empty()) return false;
  command = std::move(waiting.front());
  waiting.pop_front();
  return true;
}

void ReportMediaSeek() { seekReported = true; }

bool TakeMediaSeekReport() { return std::exchange(seekReported, false); }
