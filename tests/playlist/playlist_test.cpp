// The two playlists: reading list files line by line, skipping what cannot be played,
// writing them back, and exchanging the two lists.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "playlist/playlist.h"
#include "support/support.h"
#include "support/wav_files.h"

namespace {

class Playlists : public ::testing::Test {
 protected:
  void SetUp() override {
    // one second of 16-bit stereo at 44100 Hz
    WriteFileBytes(dir / "song1.wav", WavBytes(44100, 2, 16, std::vector<uint8_t>(176400)));
    // two seconds of 8-bit mono at 22050 Hz
    WriteFileBytes(dir / "song2.wav", WavBytes(22050, 1, 8, std::vector<uint8_t>(44100, 0x80)));
    WriteFileBytes(dir / "deep.wav", WithFormatTag(WavBytes(44100, 2, 24, std::vector<uint8_t>(600)), UnknownFormatTag));
    WriteFileBytes(dir / "rate0.wav", WavBytes(0, 2, 16, std::vector<uint8_t>(600)));
    WriteText(dir / "notes.txt", "RIFF? no, just some text that is long enough to be read as a header\r\n");
  }

  // Writes a list file of the given lines and loads it into the first playlist.
  bool Load(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + ending;
    WriteText(dir / "list.lst", text);
    return LoadPlaylist(dir / "list.lst", firstPlaylist);
  }

  std::string At(const std::string& name) const { return dir / name; }

  TempDir dir;
};

}  // namespace

TEST_F(Playlists, SplitsNameAndTitle) {
  std::string song = At("song1.wav");
  struct Case {
    std::string line, title;
  } cases[] = {
      {song + "  My song", "My song"},
      {"\t" + song + "\tMy song", "My song"},
      {"   " + song + " \t  My  song ", "My  song "},
      {song, ""},
      {song + "  ", " "},  // a written empty title reads back as one blank
      {song + " \t ", " "},
      {song + "  " + std::string(200, 't'), std::string(128, 't')},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load({c.line}));
    ASSERT_EQ(firstPlaylist.count, 1) << c.line;
    EXPECT_EQ(firstPlaylist.tracks[1].name, song) << c.line;
    EXPECT_EQ(firstPlaylist.tracks[1].title, c.title) << c.line;
  }
}

// Titles written on Linux are UTF-8, titles from DOS Mazovia bytes; both keep their letters,
// and the 128-character limit counts characters, not bytes.
TEST_F(Playlists, TitlesInEitherEncoding) {
  std::string song = At("song1.wav");
  std::string polish128(120, 'x');  // 128 characters in 136 bytes
  for (int i = 0; i < 4; ++i) polish128 += "żó";
  struct Case {
    std::string line, title;
    TextEncoding encoding;
  } cases[] = {
      {song + "  Zażółć gęślą jaźń", "Zażółć gęślą jaźń", TextEncoding::Utf8},
      {song + "  Za\xA7\xA2\x92\x8D", "Za\xA7\xA2\x92\x8D", TextEncoding::Dos},
      {song + "  " + polish128 + "ąę", polish128, TextEncoding::Utf8},
      {song + "  plain", "plain", TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load({c.line}));
    ASSERT_EQ(firstPlaylist.count, 1) << c.line;
    EXPECT_EQ(firstPlaylist.tracks[1].title, c.title) << c.line;
    EXPECT_EQ(PlaylistEncoding(firstPlaylist), c.encoding) << c.line;
  }
  // typing goes into a title in its own encoding; a plain title takes the list's
  ASSERT_TRUE(Load({song + "  Zażółć", song + "  Za\xA7\xA2", song + "  plain"}));
  EXPECT_EQ(PlaylistEncoding(firstPlaylist), TextEncoding::Dos);
  EXPECT_EQ(TitleEncoding(firstPlaylist, firstPlaylist.tracks[1].title), TextEncoding::Utf8);
  EXPECT_EQ(TitleEncoding(firstPlaylist, firstPlaylist.tracks[2].title), TextEncoding::Dos);
  EXPECT_EQ(TitleEncoding(firstPlaylist, firstPlaylist.tracks[3].title), TextEncoding::Dos);
  // a line cut at 255 bytes inside a letter loses the broken letter, not its UTF-8
  std::string line = song + "  ";
  while (line.size() < 254) line += "x";
  ASSERT_TRUE(Load({line + "żółw"}));
  ASSERT_EQ(firstPlaylist.count, 1);
  EXPECT_TRUE(IsUtf8(firstPlaylist.tracks[1].title));
  EXPECT_EQ(firstPlaylist.tracks[1].title.substr(firstPlaylist.tracks[1].title.size() - 2), "xx");
}

// A name longer than a title may be still opens: it is kept whole.
TEST_F(Playlists, LongNamesStayWhole) {
  std::string name = At(std::string(150, 'n') + ".wav");
  WriteFileBytes(name, WavBytes(44100, 2, 16, std::vector<uint8_t>(176400)));
  ASSERT_TRUE(Load({name + "  Long"}));
  ASSERT_EQ(firstPlaylist.count, 1);
  EXPECT_EQ(firstPlaylist.tracks[1].name, name);
}

TEST_F(Playlists, SkipsWhatCannotBePlayed) {
  ASSERT_TRUE(Load({"", " ", "\t", At("missing.wav") + "  gone", At("notes.txt") + "  text",
                    At("deep.wav") + "  24 bits", At("rate0.wav") + "  no rate", At("song2.wav") + "  second",
                    At("deep.wav"), At("song1.wav") + "  first", At("") + "  a directory"}));
  ASSERT_EQ(firstPlaylist.count, 2);
  EXPECT_EQ(firstPlaylist.tracks[1].title, "second");
  EXPECT_EQ(firstPlaylist.tracks[2].title, "first") << "a refused line leaves no trace";
}

TEST_F(Playlists, ComputesEachTracksTime) {
  ASSERT_TRUE(Load({At("song1.wav"), At("song2.wav")}, "\n"));
  ASSERT_EQ(firstPlaylist.count, 2);
  EXPECT_EQ(FormatTrackTime(firstPlaylist.tracks[1].time), "00:01.00");
  EXPECT_EQ(FormatTrackTime(firstPlaylist.tracks[2].time), "00:02.00");
  EXPECT_EQ(PlaylistTotalTime(), "00:03.00");
}

TEST_F(Playlists, TakesTheFirst64Tracks) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 70; ++i) lines.push_back(At("song1.wav") + "  track " + std::to_string(i));
  ASSERT_TRUE(Load(lines));
  ASSERT_EQ(firstPlaylist.count, PlaylistSlots);
  EXPECT_EQ(firstPlaylist.tracks[64].title, "track 64");
}

TEST_F(Playlists, NamesMayBeDosStyleOrRelative) {
  std::string dosName = At("song1.wav");
  std::replace(dosName.begin(), dosName.end(), '/', '\\');
  char* before = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  bool loaded = Load({"C:" + dosName + "  dos", "song2.wav  relative", "D:\\song1.wav  no such drive"});
  ASSERT_EQ(chdir(before), 0);
  free(before);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(firstPlaylist.count, 2);
  EXPECT_EQ(firstPlaylist.tracks[1].name, "C:" + dosName) << "kept as written";
  EXPECT_EQ(firstPlaylist.tracks[2].name, "song2.wav");
}

TEST_F(Playlists, AListThatCannotBeOpened) {
  firstPlaylist.count = 3;
  EXPECT_FALSE(LoadPlaylist(At("none.lst"), firstPlaylist));
  EXPECT_EQ(firstPlaylist.count, 0);
  EXPECT_TRUE(Load({}));
  EXPECT_EQ(firstPlaylist.count, 0);
}

TEST_F(Playlists, SaveWritesNameTwoBlanksTitle) {
  ASSERT_TRUE(Load({At("song1.wav") + "  One", At("song2.wav")}));
  ASSERT_TRUE(SavePlaylist(At("out.lst"), firstPlaylist));
  EXPECT_EQ(ReadText(At("out.lst")), At("song1.wav") + "  One\r\n" + At("song2.wav") + "  \r\n");
  ASSERT_TRUE(LoadPlaylist(At("out.lst"), secondPlaylist));
  ASSERT_EQ(secondPlaylist.count, 2);
  EXPECT_EQ(secondPlaylist.tracks[1].title, "One");
  EXPECT_EQ(secondPlaylist.tracks[2].title, " ");

  Playlist empty;
  ASSERT_TRUE(SavePlaylist(At("out.lst"), empty));
  EXPECT_EQ(ReadText(At("out.lst")), "");
  std::vector<std::string> names = dir.Names();
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
      << "no temporary is left behind";
}

TEST_F(Playlists, SaveToAnUnwritablePlaceFails) {
  WriteText(At("keep.lst"), "old\r\n");
  EXPECT_FALSE(SavePlaylist(At("no-dir/keep.lst"), firstPlaylist));
  EXPECT_FALSE(SavePlaylist("/proc/keep.lst", firstPlaylist));
  EXPECT_EQ(ReadText(At("keep.lst")), "old\r\n");
}

// A full disk while saving is the run time's write error; the old list stays as it was and
// no temporary is left. (The list editor, which saves lists, is not there yet to run it
// as a whole program.)
TEST_F(Playlists, SaveOnAFullDiskStopsAndKeepsTheOldList) {
  WriteText(At("keep.lst"), "old\r\n");
  Playlist big;
  big.count = PlaylistSlots;
  for (int i = 1; i <= big.count; ++i) big.tracks[i] = {std::string(100, 'n'), std::string(100, 't'), {}};
  auto saveOnFullDisk = [&] {
    std::signal(SIGXFSZ, SIG_IGN);  // a longer write then fails as on a full disk
    rlimit limit {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    SavePlaylist(At("keep.lst"), big);
  };
  EXPECT_EXIT(saveOnFullDisk(), ::testing::ExitedWithCode(1), "Runtime error 027: File too large");
  EXPECT_EQ(ReadText(At("keep.lst")), "old\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"deep.wav", "keep.lst", "notes.txt", "rate0.wav", "song1.wav",
                                                     "song2.wav"}));
}

TEST_F(Playlists, ExchangeSwapsContentsButNotNames) {
  ASSERT_TRUE(Load({At("song1.wav") + "  A", At("song2.wav") + "  B"}));
  secondPlaylist = Playlist {};
  ListFileName = "PARTY.LST";
  SecondListFileName = "PARTY.sec";
  ExchangePlaylists();
  EXPECT_EQ(firstPlaylist.count, 0);
  ASSERT_EQ(secondPlaylist.count, 2);
  EXPECT_EQ(secondPlaylist.tracks[2].title, "B");
  EXPECT_EQ(ListFileName, "PARTY.LST");
  ExchangePlaylists();
  ASSERT_EQ(firstPlaylist.count, 2);
  EXPECT_EQ(firstPlaylist.tracks[1].title, "A");
  EXPECT_EQ(FormatTrackTime(firstPlaylist.tracks[2].time), "00:02.00");
  EXPECT_EQ(secondPlaylist.count, 0);
}

TEST(CompanionList, LastThreeCharactersBecomeSec) {
  EXPECT_EQ(CompanionListName("PARTY.LST"), "PARTY.sec");
  EXPECT_EQ(CompanionListName("party.lst"), "party.sec");
  EXPECT_EQ(CompanionListName("C:\\MUSIC\\A.Lst"), "C:\\MUSIC\\A.sec");
}

TEST(PlaylistTimes, TotalOfTheFirstList) {
  firstPlaylist.count = 0;
  EXPECT_EQ(PlaylistTotalTime(), "00:00.00");
  firstPlaylist.tracks[1].time = TrackTime {1, 30, 50};
  firstPlaylist.tracks[2].time = TrackTime {2, 29, 60};
  firstPlaylist.tracks[3].time = TrackTime {9, 9, 9};  // beyond the count: stale, not counted
  firstPlaylist.count = 2;
  EXPECT_EQ(PlaylistTotalTime(), "04:00.10");
}
