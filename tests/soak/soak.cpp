// The long run: kora plays a three-track playlist round and round for hours of program time
// on the virtual clock, with every effect on and the panel polled throughout (its pages and
// time modes changed every half minute), recording what the card plays. Measured and checked:
// - memory: the player's resident size sampled all along, at the start and at the end;
// - alignment: each track is silence with a click every half second in its left channel.
//   Every effect keeps the click's first arrival where it was (the echoes, the flanger and
//   the voices only add later copies, all within 200 ms), so in the recording each play of
//   a track shows its clicks exactly half a second apart: no drift, no half
//   of the card's memory lost (a jump of 32768 frames) or played twice (clicks too many);
// - the end: Esc stops the playback, Esc leaves, exit status 0, a whole recording.
//
//   kora_soak KORA [MINUTES] [DIR]   (defaults: 120 minutes of program time, a scratch dir)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"
#include "support/wav_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t Rate = 44100;
constexpr uint32_t ClickSpacing = Rate / 2;       // frames between clicks
constexpr int ClickFrames = 8;                    // a short burst, so the equaliser cannot hide it
constexpr int16_t ClickLevel = 20000;
constexpr uint32_t QuietBefore = Rate * 250 / 1000;  // a new arrival follows this much quiet
constexpr int Threshold = 1500;                   // |left| + |right| of an arrival
const int TrackSeconds[3] = {47, 31, 61};         // distinct, so each play tells which track it is

// The clicks of a track: the last one stands a second before its end, so that the silence
// between two plays is always longer than between two clicks.
uint32_t ClicksOf(int seconds) { return 2 * static_cast<uint32_t>(seconds) - 2; }

// Silence with a click every ClickSpacing frames in the left channel, the first at frame 0.
void WriteTrack(const fs::path& path, int seconds) {
  uint32_t frames = Rate * static_cast<uint32_t>(seconds);
  std::vector<uint8_t> data(static_cast<size_t>(frames) * 4, 0);
  for (uint32_t f = 0; f < frames; ++f) {
    bool click = f / ClickSpacing < ClicksOf(seconds) && f % ClickSpacing < ClickFrames;
    if (!click) continue;
    data[4 * f] = static_cast<uint8_t>(ClickLevel);
    data[4 * f + 1] = static_cast<uint8_t>(ClickLevel >> 8);
  }
  WriteFileBytes(path, WavBytes(Rate, 2, 16, data));
}

// Every effect on: volume, karaoke, both phases, the echo, the equaliser, the flanger with
// its mix, and voices beside V0 and V7 with delays; the delays short enough that every
// copy of a click has passed before the next one comes.
const char* EveryEffect =
    "LV=400\r\nRV=400\r\nLP=1\r\nRP=1\r\nKA=1\r\nEC=1\r\nDL=90\r\nDR=80\r\nVU=1\r\nVI=40\r\nEQ=1\r\nFC=1\r\n"
    "F1=50\r\nF2=10\r\nF3=20\r\nF4=1\r\n"
    "Q1=200,20,6,1\r\nQ2=2000,20,-6,1\r\nQ3=8000,20,3,1\r\nQ4=200,20,6,1\r\nQ5=2000,20,-6,1\r\nQ6=8000,20,3,1\r\n"
    "E1=60,40\r\nE2=40,80\r\nE3=20,100\r\nE4=60,40\r\nE5=40,80\r\nE6=20,100\r\n"
    "V0=100,3,0\r\nV1=50,0,20\r\nV2=30,0,35\r\nV3=0,0,0\r\nV4=0,0,0\r\nV5=0,0,0\r\nV6=0,0,0\r\n"
    "V7=100,12,0\r\nV8=50,15,20\r\nV9=30,15,35\r\nVA=0,15,0\r\nVB=0,15,0\r\nVC=0,15,0\r\nVD=0,15,0\r\n";

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct Run {
  int status = -1;
  std::vector<long> rssKb;  // four samples a second
  double seconds = 0;
};

// Every half minute the panel is asked for something that leaves the sound alone: the next
// page (F5..F9) or the next time mode (F1..F4); at the end Esc stops and Esc leaves.
void WriteScript(const fs::path& path, int minutes) {
  std::ofstream script(path);
  for (int half = 0; half < 2 * minutes; ++half) {
    int key = half % 2 == 0 ? 5 + half / 2 % 5 : 1 + half / 2 % 4;
    script << "wait 30000\nkey F" << key << "\n";
  }
  script << "key Esc\nwait 2000\nkey Esc\n";
}

Run RunKora(const fs::path& kora, const fs::path& dir, int minutes) {
  WriteScript(dir / "soak.script", minutes);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(kora.c_str(), kora.c_str(), "--video=none", "--clock=virtual", "--audio=none", "--capture=soak.wav",
          "--script=soak.script", "@soak.lst", "/pg", static_cast<char*>(nullptr));
    _exit(127);
  }
  Run run;
  int wstatus = 0;
  while (waitpid(child, &wstatus, WNOHANG) == 0) {
    long kb = ResidentKb(child);
    if (kb > 0) run.rssKb.push_back(kb);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  return run;
}

// The frames at which a click arrives in the recording: loud after enough quiet.
std::vector<uint64_t> Arrivals(const fs::path& capture, uint64_t& frames) {
  std::ifstream in(capture, std::ios::binary);
  in.seekg(44);
  std::vector<uint64_t> arrivals;
  std::vector<int16_t> chunk(2 * 65536);
  uint64_t frame = 0, quiet = QuietBefore;
  while (in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 2)) ||
         in.gcount() > 0) {
    size_t got = static_cast<size_t>(in.gcount()) / 4;
    for (size_t i = 0; i < got; ++i, ++frame) {
      int level = std::abs(chunk[2 * i]) + std::abs(chunk[2 * i + 1]);
      if (level >= Threshold) {
        if (quiet >= QuietBefore) arrivals.push_back(frame);
        quiet = 0;
      } else {
        ++quiet;
      }
    }
  }
  frames = frame;
  return arrivals;
}

struct Alignment {
  int plays = 0;          // whole plays of a track found in order
  int brokenPlays = 0;    // plays whose clicks were not half a second apart to the frame
  int64_t worstSlip = 0;  // the largest distance of a click from where its play put it, in frames
  std::string trouble;    // the first problem seen
  std::vector<uint64_t> sampledStarts;  // the first frame of some plays, for the report
};

// Cuts the arrivals into plays (a gap longer than the click spacing ends one) and checks each
// against the track the playlist plays at that point: 1, 2, 3, 1, ...
Alignment CheckAlignment(const std::vector<uint64_t>& arrivals) {
  Alignment a;
  size_t i = 0;
  int track = 0;
  while (i < arrivals.size()) {
    size_t j = i + 1;
    while (j < arrivals.size() && arrivals[j] - arrivals[j - 1] <= ClickSpacing + ClickSpacing / 2) ++j;
    uint32_t clicks = static_cast<uint32_t>(j - i);
    uint32_t expected = ClicksOf(TrackSeconds[track]);
    bool last = j == arrivals.size();
    int64_t slip = 0;
    for (size_t k = i; k < j; ++k) {
      int64_t should = static_cast<int64_t>(arrivals[i] + (k - i) * ClickSpacing);
      slip = std::max<int64_t>(slip, std::llabs(static_cast<int64_t>(arrivals[k]) - should));
    }
    a.worstSlip = std::max(a.worstSlip, slip);
    // The last play is cut short by the stop.
    bool whole = clicks == expected || (last && clicks < expected);
    if (slip != 0 || !whole) {
      ++a.brokenPlays;
      if (a.trouble.empty()) {
        a.trouble = "play " + std::to_string(a.plays + a.brokenPlays) + " (track " + std::to_string(track + 1) +
                    ") from frame " + std::to_string(arrivals[i]) + ": " + std::to_string(clicks) + " clicks of " +
                    std::to_string(expected) + ", slip " + std::to_string(slip) + " frames";
      }
    } else {
      ++a.plays;
    }
    if (a.sampledStarts.size() < 6 || last) a.sampledStarts.push_back(arrivals[i]);
    track = (track + 1) % 3;
    i = j;
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kora_soak KORA [MINUTES] [DIR]\n");
    return 2;
  }
  fs::path kora = fs::absolute(argv[1]);
  int minutes = argc > 2 ? std::atoi(argv[2]) : 120;
  fs::path dir = fs::absolute(argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "kora-soak");
  fs::create_directories(dir);
  fs::copy_file(kora, dir / "kora", fs::copy_options::overwrite_existing);  // kora.gf1 beside it
  std::string list;
  for (int t = 0; t < 3; ++t) {
    std::string name = "track" + std::to_string(t + 1) + ".wav";
    WriteTrack(dir / name, TrackSeconds[t]);
    list += name + "  Track " + std::to_string(t + 1) + "\r\n";
  }
  std::ofstream(dir / "soak.lst", std::ios::binary) << list;
  std::ofstream(dir / "kora.gf1", std::ios::binary) << EveryEffect;

  std::printf("soak: %d minutes of program time, every effect on, tracks of %d, %d and %d s\n", minutes,
              TrackSeconds[0], TrackSeconds[1], TrackSeconds[2]);
  Run run = RunKora(dir / "kora", dir, minutes);
  uint64_t frames = 0;
  std::vector<uint64_t> arrivals = Arrivals(dir / "soak.wav", frames);
  Alignment a = CheckAlignment(arrivals);
  fs::remove(dir / "soak.wav");  // over a gigabyte for two hours

  // After a second, start-up is over and the first play is under way.
  long first = run.rssKb.empty() ? -1 : run.rssKb[std::min<size_t>(4, run.rssKb.size() - 1)];
  long last = run.rssKb.empty() ? -1 : run.rssKb.back();
  long peak = run.rssKb.empty() ? -1 : *std::max_element(run.rssKb.begin(), run.rssKb.end());
  std::printf("exit status           %d\n", run.status);
  std::printf("wall time             %.1f s (%.0f x real time)\n", run.seconds, minutes * 60.0 / run.seconds);
  std::printf("resident memory       %ld kB after start-up, %ld kB at the end, %ld kB at most (%zu samples)\n",
              first, last, peak, run.rssKb.size());
  std::printf("recording             %.1f min (%llu frames)\n", frames / (Rate * 60.0),
              static_cast<unsigned long long>(frames));
  std::printf("plays of a track      %d whole and aligned, %d broken (%zu clicks)\n", a.plays, a.brokenPlays,
              arrivals.size());
  std::printf("worst slip of a click %lld frames\n", static_cast<long long>(a.worstSlip));
  std::printf("plays began at frames");
  for (uint64_t f : a.sampledStarts) std::printf(" %llu", static_cast<unsigned long long>(f));
  std::printf("\n");
  if (!a.trouble.empty()) std::printf("first problem         %s\n", a.trouble.c_str());
  bool flat = first > 0 && last <= first + first / 20;  // within 5 %
  bool ok = run.status == 0 && a.brokenPlays == 0 && a.plays >= 3 && flat;
  std::printf("%s\n", ok ? "soak: passed" : "soak: FAILED");
  return ok ? 0 : 1;
}
