// The file URL the desktop's player controls get for a track: absolute, with every byte
// that is not plain escaped, whatever the name holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/desktop_player.h"

TEST(DesktopPlayer, FileUrls) {
  struct Case {
    std::string path, url;
  } cases[] = {
      {"/music/song.wav", "file:///music/song.wav"},
      {"/music/my song #1?.wav", "file:///music/my%20song%20%231%3F.wav"},
      {"/muzyka/Zażółć.wav", "file:///muzyka/Za%C5%BC%C3%B3%C5%82%C4%87.wav"},
      {"/music/../x/./a%b.wav", "file:///x/a%25b.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(FileUrl("song.wav"), FileUrl(cwd + "/song.wav")) << "a name is taken from the current directory";
}
