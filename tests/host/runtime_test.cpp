// Files, paths, scripts, keys and the clock of the host layer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "host/clock.h"
#include "host/drop.h"
#include "host/files.h"
#include "host/input.h"
#include "host/input_state.h"
#include "host/keymap.h"
#include "host/keys.h"
#include "host/script.h"
#include "host/user_paths.h"
#include "support/support.h"
#include "support/wav_files.h"

namespace fs = std::filesystem;

namespace {

// Goes through ReadFileBytes, so the checks use the program's own reader.
std::string ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Counts the entries directly in the directory, without recursing; the tests use it to see that no
// temporary file is left behind.
size_t CountEntries(const std::string& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(HostPath, TranslatesDosNames) {
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"SONG.WAV", "SONG.WAV"},          {"music\\a.wav", "music/a.wav"},
      {"C:\\MUSIC\\A.WAV", "/MUSIC/A.WAV"}, {"c:/tmp/x", "/tmp/x"},
      {"C:", "/"},                       {"D:\\A.WAV", ""},
      {"..\\up.lst", "../up.lst"},
  };
  // Backslashes become slashes and C: becomes the root; any other drive gives an empty path, and a
  // name without a drive stays relative.
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

// A name missing as written is looked for ignoring case, component by component; the
// exact name wins, and of several matches the first in byte order.
TEST(HostPath, FindsNamesThatDifferOnlyInCase) {
  TempDir dir;
  fs::create_directories(dir / "Music/Old");
  // Three names differ only in case, so the choice can be seen: "SONG.WAV" sorts first because
  // upper-case letters come before lower-case ones in byte order.
  WriteText(dir / "Music/Old/song.wav", "a");
  WriteText(dir / "Music/Old/Song.wav", "b");
  WriteText(dir / "Music/Old/SONG.WAV", "c");
  WriteText(dir / "Music/Old/tune.wav", "d");
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"\\MUSIC\\OLD\\TUNE.WAV", "/Music/Old/tune.wav"},
      {"\\music\\old\\Song.wav", "/Music/Old/Song.wav"},  // exact
      {"\\MUSIC\\OLD\\sOnG.wAv", "/Music/Old/SONG.WAV"},  // "SONG.WAV" < "Song.wav" < "song.wav"
      {"\\MUSIC\\NEW\\TUNE.WAV", "/Music/NEW/TUNE.WAV"},  // a missing part stays as written
  };
  // Each DOS name gets C: and the temporary directory's path in front, so the lookup runs on real
  // files; the result must be that path followed by the names as they exist on disk.
  for (const Case& c : cases) EXPECT_EQ(HostPath("C:" + dir.Path() + c.dos), dir.Path() + c.host) << c.dos;
}

TEST(WildcardMatch, FollowsDosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.WAV", "song.wav", true},  {"*.WAV", "song.wave", false}, {"*.*", "README", true},
      {"S?NG.*", "song.lst", true}, {"*", ".hidden", true},        {"A*B", "AxxB", true},
      {"A*B", "AxxC", false},       {"*.LST", "x.lst.bak", false},
  };
  // The extension is compared whole ("song.wave" fails), a name without a dot still matches "*.*",
  // "*" matches a name that starts with a dot, and letters match whatever their case.
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(ReplacingFile, ReplacesOnlyWhenCommitted) {
  TempDir dir;
  std::string target = dir / "out.txt";
  WriteText(target, "old");

  {
    ReplacingFile out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteText("new text"));
    EXPECT_EQ(ReadAll(target), "old");  // nothing changes before the commit
    // Abort removes the temporary file and leaves the target with its old text.
    out.Abort();
  }
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(CountEntries(dir.Path()), 1u) << "the aborted temporary is gone";

  {
    ReplacingFile out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteText("new text"));
    // dropped without a commit, as an error return would
  }
  // The destructor discarded the uncommitted temporary just as Abort did.
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(CountEntries(dir.Path()), 1u);

  ReplacingFile out;
  ASSERT_TRUE(out.Create(target));
  std::string big(200000, 'x');
  ASSERT_TRUE(out.WriteText("HEAD"));
  ASSERT_TRUE(out.WriteText(big));
  // WriteAt overwrites bytes already written and does not insert, so the committed file is "head"
  // followed by the 200000 x's, 200004 bytes in all.
  ASSERT_TRUE(out.WriteAt(0, "head", 4));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadAll(target), "head" + big);
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

TEST(ReplacingFile, ProgramEndRemovesTemporaries) {
  TempDir dir;
  ReplacingFile out;
  ASSERT_TRUE(out.Create(dir / "never.wav"));
  ASSERT_TRUE(out.WriteText("partial"));
  // Removes the temporaries of files that were created and never committed or aborted; the target
  // never existed, so the directory is left empty.
  RemovePendingTemporaries();
  EXPECT_EQ(CountEntries(dir.Path()), 0u);
}

TEST(ReplacingFile, CannotCreateInMissingDirectoryOrOverADirectory) {
  TempDir dir;
  ReplacingFile out;
  // A missing directory, a drive other than C: (which HostPath maps to an empty path) and the name
  // of an existing directory all make Create fail.
  EXPECT_FALSE(out.Create(dir / "missing/out.wav"));
  EXPECT_FALSE(out.Create("D:\\OUT.WAV"));
  std::filesystem::create_directory(dir / "PARTY.sec");
  EXPECT_FALSE(out.Create(dir / "PARTY.sec"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"PARTY.sec"}) << "no temporary left";
}

TEST(DosFile, ReadsAndSeeks) {
  TempDir dir;
  WriteText(dir / "a.bin", "0123456789");
  DosFile file;
  EXPECT_FALSE(file.Open(dir / "missing.bin"));
  EXPECT_FALSE(file.Open(dir.Path())) << "a directory is not a file";
  ASSERT_TRUE(file.Open(dir / "a.bin"));
  EXPECT_EQ(file.Size(), 10u);
  char buffer[8] = {};
  file.Seek(6);
  // Seeking to 6 in a 10-byte file leaves 4 bytes, so a read of 8 returns "6789" and moves the
  // position to 10.
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Position(), 10u);
  EXPECT_EQ(file.Read(buffer, 8), 0u) << "at the end";
  // Seeking past the end is allowed: the position becomes 100 and reads there return 0.
  file.Seek(100);
  EXPECT_EQ(file.Read(buffer, 8), 0u) << "past the end";
  EXPECT_EQ(file.Position(), 100u);

  // Reads go on where the last one stopped; the view's raw reads leave that place alone.
  file.Seek(1);
  EXPECT_EQ(file.Read(buffer, 3), 3u);
  // Read gives "123" and leaves the position at 4; ReadRaw takes the last 3 bytes from offset 7
  // without moving it, so the next read continues with "45", giving "12378945".
  EXPECT_EQ(file.ReadRaw(7, buffer + 3, 8), 3u);
  EXPECT_EQ(file.Read(buffer + 6, 2), 2u);
  EXPECT_EQ(std::string(buffer, 8), "12378945");

  // Small reads come from a buffer, large ones straight from the file: both see the same
  // bytes, wherever they start and however they cross each other.
  std::string big(200000, '\0');
  // The step of 7 and the i / 251 term keep bytes at nearby offsets from repeating, so a read from
  // the wrong place shows up as a mismatch.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  WriteText(dir / "big.bin", big);
  DosFile large;
  ASSERT_TRUE(large.Open(dir / "big.bin"));
  std::string part(70000, '\0');
  // The reads jump forwards and backwards and overlap earlier ones; the one at 199990 runs past
  // the end and gets only 10 of its 1764 bytes.
  for (auto [at, count] : std::vector<std::pair<size_t, size_t>> {
           {0, 1764}, {1764, 1764}, {65000, 1764}, {10, 70000}, {66000, 100}, {199990, 1764}, {70000, 8192}, {3, 5},
           {120000, 6000}, {150000, 8191}}) {
    large.Seek(at);
    size_t got = large.Read(part.data(), count);
    // This is the size the read must return: all of count, or only the bytes left, 200000 - 199990
    // = 10, when the read crosses the end.
    size_t expected = std::min(count, big.size() - at);
    ASSERT_EQ(got, expected) << at;
    EXPECT_EQ(part.substr(0, got), big.substr(at, got)) << at << " " << count;
    EXPECT_EQ(large.Position(), at + got);
  }
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

TEST(FindFiles, GivesAttributesAndSizes) {
  TempDir dir;
  WriteText(dir / "ONE.WAV", "12345");
  WriteText(dir / "two.wav", "");
  WriteText(dir / ".secret.wav", "x");
  fs::create_directory(dir / "SUB.WAV");

  auto names = [](const std::vector<DirEntry>& entries) {
    std::set<std::string> out;
    for (const DirEntry& e : entries) out.insert(e.name);
    return out;
  };
  // With no attribute bits asked for, both the directory and the name that starts with a dot are
  // left out; "two.wav" matches "*.WAV" despite its case.
  EXPECT_EQ(names(FindFiles(dir / "*.WAV", 0)), (std::set<std::string> {"ONE.WAV", "two.wav"}));
  auto all = FindFiles(dir / "*.*", AttrDirectory | AttrHidden);
  // Asking for directories and hidden files brings in both, and also ".." but not ".", because the
  // set must be equal.
  EXPECT_EQ(names(all), (std::set<std::string> {"ONE.WAV", "two.wav", ".secret.wav", "SUB.WAV", ".."}));
  for (const DirEntry& e : all) {
    if (e.name == "ONE.WAV") {
      EXPECT_EQ(e.size, 5u);
      // A plain file has only the archive attribute, and a name that starts with a dot adds the
      // hidden one.
      EXPECT_EQ(e.attributes, AttrArchive);
      EXPECT_GE(e.year, 2000);
    }
    if (e.name == "SUB.WAV") {
      EXPECT_EQ(e.attributes, AttrDirectory);
    }
    if (e.name == ".secret.wav") {
      EXPECT_EQ(e.attributes, AttrArchive | AttrHidden);
    }
  }
}

TEST(Script, ParsesActionsOnTheTimeLine) {
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(ParseScript("# comment\nkey Enter\nwait 100\nkey F5\ntype ab\nclick 10 20 right\n"
                          "press 1 2\nmove 3 4\nrelease\nshot a.png\n",
                          actions, error))
      << error;
  ASSERT_EQ(actions.size(), 8u);
  // Each action comes 10 ms after the one before; comments and waits give no action, so ten lines
  // give eight actions.
  EXPECT_EQ(actions[0].stampUs, 10000u);
  EXPECT_EQ(actions[0].codes, (std::vector<uint8_t> {Key::Enter}));
  EXPECT_EQ(actions[1].stampUs, 110000u) << "a wait gives its time instead of 10 ms";
  EXPECT_EQ(actions[1].codes, (std::vector<uint8_t> {Key::Extended, Scan::F5}));
  EXPECT_EQ(actions[2].codes, (std::vector<uint8_t> {'a', 'b'}));
  EXPECT_EQ(actions[3].buttons, 2);
  EXPECT_EQ(actions[3].x, 10);
  EXPECT_EQ(actions[7].file, "a.png");
  // Key F5 comes at 110000, and the five actions after it add 10 ms each: 110000 + 5 * 10000 =
  // 170000.
  EXPECT_EQ(actions[7].stampUs, 170000u);
  // Waits in a row add up, 5 + 7 = 12 ms, taking the place of the usual 10 ms; a new parse
  // replaces the earlier actions.
  ASSERT_TRUE(ParseScript("wait 5\nwait 7\nkey a\n", actions, error));
  EXPECT_EQ(actions[0].stampUs, 12000u);

  // The name is taken with its inner spaces and trimmed at both ends, and click 639 479 is the
  // last screen pixel, accepted; the wait sits close to the limits that the refused cases below go
  // past.
  ASSERT_TRUE(ParseScript("shot  my shots/a b.png \nclick 639 479\nwait 86399980\n", actions, error)) << error;
  EXPECT_EQ(actions[0].file, "my shots/a b.png") << "the rest of the line is the name";

  // Numbers that no screen or time line holds are errors too, never a wrapped value.
  for (const char* bad : {"key NoSuchKey\n", "click 1\n", "wait -5\n", "jump\n", "press 1 2 sideways\n",
                          "wait 9223372036854775807\n", "wait 99999999999999999999\n", "wait 86400001\n",
                          "wait 1e3\n", "wait 5x\n", "click 640 0\n", "click 0 480\n", "move -1 0\n",
                          "press 4294967297 1\n", "shot\n", "wait 50000000\nwait 50000000\n"}) {
    // Among these, 4294967297 would wrap to 1 in 32 bits, and the two waits of 50000000 are each
    // allowed alone but refused together.
    EXPECT_FALSE(ParseScript(bad, actions, error)) << bad;
    // Every refusal names the line it was found on.
    EXPECT_NE(error.find("line "), std::string::npos) << bad;
  }
}

TEST(Script, KeyNamesGiveBiosCodes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"Esc", {Key::Esc}},
      {"backspace", {Key::Backspace}},
      {"Space", {Key::Space}},
      {"Shift-F2", {Key::Extended, Scan::ShiftF2}},
      {"Alt-P", {Key::Extended, Scan::AltP}},
      {"Ctrl-Left", {Key::Extended, Scan::CtrlLeft}},
      {"Ctrl-Right", {Key::Extended, Scan::CtrlRight}},
      {"PgDn", {Key::Extended, Scan::PgDn}},
      {"Del", {Key::Extended, Scan::Del}},
      {"x", {'x'}},
      {"ł", {0x92}},
      {"Ż", {0xA1}},
  };
  // Names ignore case, a single letter types itself, and a Polish letter written in UTF-8 gives
  // its font code.
  for (const Case& c : cases) EXPECT_EQ(KeyCodesForName(c.name), c.codes) << c.name;
}

TEST(Keymap, WindowKeysGiveBiosCodes) {
  struct Case {
    SDL_Keycode key;
    uint16_t mod;
    std::vector<uint8_t> codes;
  } cases[] = {
      {SDLK_RETURN, 0, {Key::Enter}},
      {SDLK_KP_ENTER, KMOD_NUM, {Key::Enter}},
      {SDLK_F1, 0, {Key::Extended, Scan::F1}},
      {SDLK_F10, 0, {Key::Extended, Scan::F10}},
      {SDLK_F2, KMOD_LSHIFT, {Key::Extended, Scan::ShiftF2}},
      {SDLK_F1, KMOD_LCTRL, {Key::Extended, Scan::CtrlF1}},
      {SDLK_F1, KMOD_LALT, {Key::Extended, Scan::AltF1}},
      {SDLK_p, KMOD_LALT, {Key::Extended, Scan::AltP}},
      {SDLK_q, KMOD_LALT, {Key::Extended, Scan::AltQ}},
      {SDLK_z, KMOD_LALT, {Key::Extended, Scan::AltZ}},
      {SDLK_c, KMOD_LCTRL, {3}},
      {SDLK_TAB, KMOD_LSHIFT, {Key::Extended, Scan::ShiftTab}},
      {SDLK_LEFT, KMOD_LCTRL, {Key::Extended, Scan::CtrlLeft}},
      {SDLK_RIGHT, KMOD_RCTRL, {Key::Extended, Scan::CtrlRight}},
      {SDLK_HOME, KMOD_LCTRL, {Key::Extended, Scan::CtrlHome}},
      {SDLK_INSERT, 0, {Key::Extended, Scan::Ins}},
      {SDLK_PAGEDOWN, 0, {Key::Extended, Scan::PgDn}},
      {SDLK_a, 0, {}},
      {SDLK_SPACE, 0, {}},
  };
  // Ctrl-C gives 3 and Alt with a letter gives an extended code, but a plain letter or space gives
  // nothing here; such keys arrive through BiosCodesForText, as the next line checks.
  for (const Case& c : cases) EXPECT_EQ(BiosCodesForKey(c.key, c.mod), c.codes) << SDL_GetKeyName(c.key);
  EXPECT_EQ(BiosCodesForText("aź "), (std::vector<uint8_t> {'a', 0xA6, ' '}));
}

TEST(Keymap, KeypadFollowsNumLockAsOnAPc) {
  struct Case {
    SDL_Keycode key;
    uint8_t greyScan;  // with NumLock off
    char typed;        // with NumLock on
  } cases[] = {
      {SDLK_KP_8, Scan::Up, '8'},     {SDLK_KP_2, Scan::Down, '2'},   {SDLK_KP_4, Scan::Left, '4'},
      {SDLK_KP_6, Scan::Right, '6'},  {SDLK_KP_7, Scan::Home, '7'},   {SDLK_KP_1, Scan::End, '1'},
      {SDLK_KP_9, Scan::PgUp, '9'},   {SDLK_KP_3, Scan::PgDn, '3'},   {SDLK_KP_0, Scan::Ins, '0'},
      {SDLK_KP_PERIOD, Scan::Del, '.'},
  };
  using Codes = std::vector<uint8_t>;
  for (const Case& c : cases) {
    const char* name = SDL_GetKeyName(c.key);
    // NumLock off gives the grey key's extended code and NumLock on gives the digit.
    EXPECT_EQ(BiosCodesForKey(c.key, 0), (Codes {Key::Extended, c.greyScan})) << name;
    EXPECT_EQ(BiosCodesForKey(c.key, KMOD_NUM), (Codes {static_cast<uint8_t>(c.typed)})) << name;
    // Shift turns the keypad the other way for as long as it is held.
    EXPECT_EQ(BiosCodesForKey(c.key, KMOD_NUM | KMOD_LSHIFT), (Codes {Key::Extended, c.greyScan})) << name;
    // With Shift, NumLock on gives the grey key and NumLock off gives the digit.
    EXPECT_EQ(BiosCodesForKey(c.key, KMOD_LSHIFT), (Codes {static_cast<uint8_t>(c.typed)})) << name;
    EXPECT_TRUE(IsKeypadKey(c.key)) << name;
  }
  // Ctrl with a keypad cursor key is the Ctrl combination of the grey key.
  EXPECT_EQ(BiosCodesForKey(SDLK_KP_6, KMOD_LCTRL), (Codes {Key::Extended, Scan::CtrlRight}));
  // Ctrl gives the extended Ctrl code even without NumLock.
  EXPECT_EQ(BiosCodesForKey(SDLK_KP_7, KMOD_LCTRL), (Codes {Key::Extended, Scan::CtrlHome}));
  // The middle key has no cursor meaning; the keypad's operators arrive as text.
  EXPECT_EQ(BiosCodesForKey(SDLK_KP_5, 0), Codes {});
  EXPECT_EQ(BiosCodesForKey(SDLK_KP_5, KMOD_NUM), Codes {'5'});
  EXPECT_EQ(BiosCodesForKey(SDLK_KP_PLUS, KMOD_NUM), Codes {});
  EXPECT_FALSE(IsKeypadKey(SDLK_KP_PLUS));
  EXPECT_FALSE(IsKeypadKey(SDLK_RIGHT));
}

TEST(KeyBuffer, HoldsSixteenKeys) {
  ClearKeyBuffer();
  // Only the first sixteen of twenty keys are kept: a push into a full buffer is dropped and does
  // not overwrite older keys.
  for (int i = 0; i < 20; ++i) PushKey(static_cast<uint8_t>('a' + i));
  std::string got;
  while (KeyPressed()) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, "abcdefghijklmnop");

  // An extended key takes one place, and its scan code waits behind its 0.
  for (int i = 0; i < 20; ++i) {
    PushKey(Key::Extended);
    PushKey(static_cast<uint8_t>(Scan::F1 + i % 10));
  }
  std::vector<uint8_t> codes;
  while (KeyPressed()) codes.push_back(ReadKey());
  // Sixteen 0 and scan pairs are kept, so 32 codes come out; the last pair kept is i = 15, whose
  // scan is F1 + 15 % 10 = F1 + 5.
  ASSERT_EQ(codes.size(), 32u);
  EXPECT_EQ(codes[0], Key::Extended);
  EXPECT_EQ(codes[1], Scan::F1);
  EXPECT_EQ(codes[31], Scan::F1 + 15 % 10);
}

class ScriptRun : public ::testing::Test {
 protected:
  void Run(const std::string& text) {
    // The virtual clock and empty key and mouse state make every time below depend only on the
    // script; start is read after the load.
    SetClockKind(ClockKind::Virtual);
    ClearKeyBuffer();
    MouseReset();
    std::string path = dir / "s.script";
    WriteText(path, text);
    std::string error;
    ASSERT_TRUE(LoadScript(path, error)) << error;
    start = ProgramTimeUs();
  }
  TempDir dir;
  uint64_t start = 0;
};

TEST_F(ScriptRun, KeyWaitJumpsTheVirtualClockToTheAction) {
  Run("wait 500\nkey a\nkey b\n");
  EXPECT_EQ(ReadKey(), 'a');
  // Reading the key moves the virtual clock straight to the action's time of 500 ms.
  EXPECT_EQ(ProgramTimeUs() - start, 500000u);
  Delay(3);
  EXPECT_EQ(ProgramTimeUs() - start, 503000u) << "Delay moves the virtual clock by itself";
  EXPECT_EQ(ReadKey(), 'b');
  // Key b is stamped 10 ms after key a, at 510 ms, so reading it moves the clock on from 503 ms.
  EXPECT_EQ(ProgramTimeUs() - start, 510000u);
}

TEST_F(ScriptRun, ClickIsPressedForOneReadThenReleased) {
  Run("click 600 165\npress 10 20 right\nwait 50\nrelease\n");
  // The click at 10 ms is the left button, 1; the press at 20 ms is the right button, 2; the
  // release comes 50 ms later, at 70 ms.
  WaitKeyOrButton();
  int x, y, buttons;
  MouseGetState(x, y, buttons);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 165);
  EXPECT_EQ(buttons, 1);
  MouseGetState(x, y, buttons);
  EXPECT_EQ(buttons, 0) << "a click reads as pressed once";
  WaitKeyOrButton();
  MouseGetState(x, y, buttons);
  EXPECT_EQ(buttons, 2);
  MouseGetState(x, y, buttons);
  EXPECT_EQ(buttons, 2) << "a pressed button stays down until released";
  // A delay of 100 ms carries the clock past the release at 70 ms, so the button reads as up.
  Delay(100);
  MouseGetState(x, y, buttons);
  EXPECT_EQ(buttons, 0);
}

TEST_F(ScriptRun, UsedUpScriptEndsAWaitWithStatusThree) {
  Run("key a\n");
  EXPECT_EQ(ReadKey(), 'a');
  // The child process that EXPECT_EXIT starts waits for a key after the last action and must exit
  // with status 3 and a message containing "used up".
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(3), "used up");
}

TEST_F(ScriptRun, BusyProgramEndsTenMinutesAfterTheLastAction) {
  Run("key a\n");
  // On the virtual clock the ten minutes of delays pass without real waiting before the exit with
  // status 3.
  EXPECT_EXIT(
      {
        for (;;) Delay(1000);
      },
      ::testing::ExitedWithCode(3), "ten minutes");
}

TEST_F(ScriptRun, TypeDeliversTextLongerThanTheKeyBuffer) {
  // Typed text waits while the buffer is full and follows as the program reads keys; the
  // keys after it come behind it, whatever their stamps.
  const std::string text = "C:\\MUSIC\\A LONG DIRECTORY NAME\\SONG.WAV";
  // The 39 typed characters are more than the 16 the key buffer holds.
  Run("type " + text + "\nkey F5\nkey x\n");
  std::string got;
  for (size_t i = 0; i < text.size(); ++i) got += static_cast<char>(ReadKey());
  EXPECT_EQ(got, text);
  EXPECT_EQ(ReadKey(), Key::Extended);
  EXPECT_EQ(ReadKey(), Scan::F5);
  EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(ScriptRun, DropLinesInARowAreOneDrop) {
  // Drops left by an earlier test are discarded first.
  DiscardDrops();
  Run("drop a.wav\ndrop /music/b c.wav\n# a comment keeps the drop whole\ndrop d.wav\nwait 50\ndrop e.wav\n"
      "key x\n");
  WaitKeyButtonOrDrop();
  ASSERT_TRUE(DropWaiting());
  const std::string start = StartDirectory();
  // An absolute name is kept as written, and a relative one is the start directory with the name
  // added directly after it.
  EXPECT_EQ(TakeDrop(), (std::vector<std::string> {start + "a.wav", "/music/b c.wav", start + "d.wav"}))
      << "relative names are taken from the start directory";
  EXPECT_FALSE(DropWaiting());
  WaitKeyButtonOrDrop();
  // The wait splits e.wav into a second drop, and the key after it is still read normally.
  EXPECT_EQ(TakeDrop(), std::vector<std::string> {start + "e.wav"}) << "a wait ends a drop";
  EXPECT_EQ(ReadKey(), 'x');

  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_FALSE(ParseScript("drop\n", actions, error)) << "a drop names a file";
}
