// The window's drag-and-drop events as the SDL back end receives them, turned into drops,
// and the places the program's own files go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

#include "host/drop.h"
#include "host/user_paths.h"
#include "host/window_drop.h"

namespace {

using Files = std::vector<std::string>;

SDL_Event DropEvent(Uint32 type, const char* file = nullptr) {
  SDL_Event event {};
  event.type = type;
  event.drop.file = file ? SDL_strdup(file) : nullptr;  // the handler frees it, as SDL asks
  return event;
}

}  // namespace

TEST(WindowDrop, FilesBetweenBeginAndCompleteAreOneDrop) {
  // Drop state outlives each test, so every test first empties what an earlier one left behind.
  DiscardDrops();
  EXPECT_TRUE(HandleDropEvent(DropEvent(SDL_DROPBEGIN)));
  EXPECT_TRUE(HandleDropEvent(DropEvent(SDL_DROPFILE, "/home/u/a.wav")));
  EXPECT_TRUE(HandleDropEvent(DropEvent(SDL_DROPFILE, "/home/u/b c.wav")));
  EXPECT_FALSE(DropWaiting()) << "a drop is taken only once it is complete";
  EXPECT_TRUE(HandleDropEvent(DropEvent(SDL_DROPCOMPLETE)));
  ASSERT_TRUE(DropWaiting());
  // Both files come back as one drop in arrival order, with the space in the second name kept.
  EXPECT_EQ(TakeDrop(), (Files {"/home/u/a.wav", "/home/u/b c.wav"}));
  EXPECT_FALSE(DropWaiting());
}

TEST(WindowDrop, LoneFilesTextAndOtherEvents) {
  DiscardDrops();
  // A window system that sends no begin: each file is a drop of its own.
  HandleDropEvent(DropEvent(SDL_DROPFILE, "/a.wav"));
  HandleDropEvent(DropEvent(SDL_DROPFILE, "/b.wav"));
  // Dragged text counts as handled though it makes no drop, while a key press is reported as not
  // handled.
  EXPECT_TRUE(HandleDropEvent(DropEvent(SDL_DROPTEXT, "some dragged text")));
  EXPECT_FALSE(HandleDropEvent(DropEvent(SDL_KEYDOWN)));
  // Each lone file is taken as a one-file drop of its own, in the order received.
  EXPECT_EQ(TakeDrop(), Files {"/a.wav"});
  EXPECT_EQ(TakeDrop(), Files {"/b.wav"});
  EXPECT_FALSE(DropWaiting()) << "dragged text is no file";
  // A drop that brings nothing is none.
  HandleDropEvent(DropEvent(SDL_DROPBEGIN));
  HandleDropEvent(DropEvent(SDL_DROPCOMPLETE));
  EXPECT_FALSE(DropWaiting());
  // This lone file is a waiting drop, and DiscardDrops removes it like any other.
  HandleDropEvent(DropEvent(SDL_DROPFILE, "/c.wav"));
  DiscardDrops();
  EXPECT_FALSE(DropWaiting());
}

TEST(UserPaths, SettingsFollowTheBaseDirectorySpecification) {
  // XDG_CONFIG_HOME is used only when absolute, with no doubled slash, so "/x/conf/" gives
  // "/x/conf/kora/"; a relative, empty or absent value falls back to HOME plus ".config/kora/".
  struct Case {
    std::map<std::string, std::string> environment;
    std::string directory;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}}, "/x/conf/kora/"},
      {{{"XDG_CONFIG_HOME", "/x/conf/"}}, "/x/conf/kora/"},
      {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/kora/"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/kora/"},
      {{{"HOME", "/home/u/"}}, "/home/u/.config/kora/"},
  };
  // The lookup lambda captures nothing and reaches the current case's map through this static
  // pointer, which each pass of the loop repoints.
  static const std::map<std::string, std::string>* current = nullptr;
  for (const Case& c : cases) {
    current = &c.environment;
    auto lookup = [](const char* name) -> const char* {
      auto found = current->find(name);
      return found == current->end() ? nullptr : found->second.c_str();
    };
    // A name missing from the map reads as nullptr, as getenv gives for an unset variable.
    EXPECT_EQ(UserSettingsDirectory(lookup), c.directory);
  }
}

TEST(UserPaths, RelativeNamesAreTakenFromTheStartDirectory) {
  std::string start = StartDirectory();
  // The trailing slash lets a relative name be joined by plain concatenation, while an absolute
  // name is returned unchanged.
  EXPECT_EQ(start.back(), '/');
  EXPECT_EQ(FromStartDirectory("shots/a.png"), start + "shots/a.png");
  EXPECT_EQ(FromStartDirectory("/tmp/a.png"), "/tmp/a.png");
}
