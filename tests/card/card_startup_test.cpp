// The card as the program starts it: on the port bus per --gf1, paced and heard per --clock
// and --audio, recorded per --capture. The sound device is SDL's disk driver here, so what
// the device was given can be compared with the capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "card/card.h"
#include "gf1/gf1.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "wav/wav_capture.h"
#include "wav/wav_header.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class CardStarted : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kora_card_startup" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    hostOptions = HostOptions {};
    hostOptions.capture = (dir / "capture.wav").string();
    deviceFile = dir / "device.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", deviceFile.c_str(), 1);
  }
  void TearDown() override {
    CardShutdown();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    SetClockKind(ClockKind::Real);
    fs::remove_all(dir);
  }

  // The capture's samples, after checking its header.
  std::vector<uint8_t> CaptureData() {
    std::vector<uint8_t> bytes = ReadAll(hostOptions.capture);
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    WavHeader header;
    std::copy(bytes.begin(), bytes.begin() + 44, header.bytes.begin());
    EXPECT_EQ(ClassifyWavHeader(header), WavKind::Stereo16);
    EXPECT_EQ(header.SampleRate(), 44100u);
    EXPECT_EQ(header.DataSize(), bytes.size() - 44);
    return std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
  }

  // Voice 0 plays a square wave from the left area at 44100 Hz, loud, centred.
  static void PlaySquareWave() {
    Gf1BulkWriter writer;
    writer.Begin(0);
    for (int i = 0; i < 0x20000; i += 2) {
      int16_t s = (i / 200) % 2 ? 12000 : -12000;
      writer.Put(static_cast<uint8_t>(s));
      writer.Put(static_cast<uint8_t>(s >> 8));
    }
    Gf1SetVolume(0, 400);
    Gf1SetPan(0, 7);
    Gf1SetFrequency(0, 44100);
    Gf1SetupVoice(0, 0, 0, 0x1FFFF, 0x0D);
    Gf1StartVoice(0, 0x0D);
  }

  fs::path dir;
  fs::path deviceFile;
};

}  // namespace

TEST_F(CardStarted, WithoutACardTheDriverFindsNoneAndTheCaptureIsEmpty) {
  hostOptions.cardPresent = false;
  CardStartup(OpenCaptureOfHostOptions());
  Gf1Startup();
  EXPECT_EQ(gf1Status, 1);
  CardShutdown();
  EXPECT_TRUE(CaptureData().empty());
  EXPECT_FALSE(fs::exists(deviceFile));
}

TEST_F(CardStarted, VirtualClockAdvancesTheCardAndUsesNoDevice) {
  SetClockKind(ClockKind::Virtual);
  hostOptions.cardBase = 0x240;
  CardStartup(OpenCaptureOfHostOptions());
  Gf1Startup();
  ASSERT_EQ(gf1Status, 0);
  EXPECT_EQ(gf1Base, 0x240);
  PlaySquareWave();
  for (int ms = 0; ms < 1000; ms += 7) {
    AdvanceVirtualClock(7000);
    Gf1GetPosition(0);
  }
  AdvanceVirtualClock(3);  // a fraction of a frame
  CardShutdown();
  std::vector<uint8_t> data = CaptureData();
  EXPECT_EQ(data.size(), 4u * (1001 * 441 / 10));  // 44.1 frames a millisecond
  EXPECT_FALSE(fs::exists(deviceFile));
}

TEST_F(CardStarted, TheDeviceIsGivenWhatTheCaptureRecords) {
  CardStartup(OpenCaptureOfHostOptions());
  Gf1Startup();
  ASSERT_EQ(gf1Status, 0);
  PlaySquareWave();
  // Let the device pull about a second; a loaded machine may take longer.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Gf1GetPosition(0) < 0x10000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(Gf1GetPosition(0), 0x10000u);
  CardShutdown();

  std::vector<uint8_t> played = ReadAll(deviceFile);
  std::vector<uint8_t> captured = CaptureData();
  // SDL writes silent buffers of its own to the device while it is still paused after
  // opening, more of them on a loaded machine; the card's frames follow from the first sound.
  auto firstSound = [](const std::vector<uint8_t>& bytes) {
    size_t at = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }) - bytes.begin();
    return at & ~size_t {3};
  };
  size_t playedStart = firstSound(played), capturedStart = firstSound(captured);
  ASSERT_LT(playedStart, played.size()) << "the device was given sound";
  ASSERT_GE(playedStart, capturedStart) << "the device never hears the card early";
  size_t overlap = std::min(played.size() - playedStart, captured.size() - capturedStart);
  ASSERT_GE(overlap, 4u * 16384);
  // At the end the card is at most one buffer ahead of the device, and the device may not
  // have written its last buffer.
  EXPECT_LE((captured.size() - capturedStart) - (played.size() - playedStart), 4u * 2048);
  EXPECT_TRUE(std::equal(played.begin() + playedStart, played.begin() + playedStart + overlap,
                         captured.begin() + capturedStart));
}

TEST_F(CardStarted, WithoutADeviceTheRealClockPacesTheCard) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto before = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  CardStartup(OpenCaptureOfHostOptions());
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("No sound device"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  Gf1Startup();
  ASSERT_EQ(gf1Status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  CardShutdown();
  double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  size_t frames = CaptureData().size() / 4;
  EXPECT_GE(frames, 200u * 441 / 10);
  EXPECT_LE(frames, elapsedMs * 44.1 + 1);
}
