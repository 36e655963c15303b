/*
 * Queues dropped file lists, oldest first. HandleDropEvent gathers the files of one window drag
 * into incoming, between its begin and complete events, and adds them as a single drop. TakeDrop
 * hands the drops out in the order they arrived.
 */
#include "host/drop.h"

#include <SDL2/SDL.h>

#include <deque>
#include <utility>

#include "host/window_drop.h"

namespace {

std::deque<std::vector<std::string>> drops;
// The files of a drop the window is still delivering (between its begin and complete).
std::vector<std::string> incoming;
bool dropOpen = false;

}  // namespace

void AddDrop(std::vector<std::string> files) {
  // Empty lists are never queued, so a drop that completes with no files adds nothing.
  if (!files.empty()) drops.push_back(std::move(files));
}

bool DropWaiting() { return !drops.empty(); }

std::vector<std::string> TakeDrop() {
  if (drops.empty()) return {};
  std::vector<std::string> files = std::move(drops.front());
  drops.pop_front();
  return files;
}

void DiscardDrops() {
  drops.clear();
  incoming.clear();
  dropOpen = false;
}

bool HandleDropEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_DROPBEGIN:
      dropOpen = true;
      incoming.clear();
      return true;
    case SDL_DROPFILE:
      if (event.drop.file) {
        incoming.emplace_back(event.drop.file);
        SDL_free(event.drop.file);
      }
      // A file that arrives with no begin event before it becomes a drop of its own.
      if (!dropOpen) AddDrop(std::exchange(incoming, {}));
      return true;
    case SDL_DROPCOMPLETE:
      dropOpen = false;
      AddDrop(std::exchange(incoming, {}));
      return true;
    case SDL_DROPTEXT:  // dragged text is not a file
      SDL_free(event.drop.file);
      return true;
    default: return false;
  }
}
