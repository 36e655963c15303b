#include "core/batch_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "config/config_file.h"
#include "config/text_lines.h"
#include "ui/track_load.h"
#include "host/upper_case.h"
#include "config/settings.h"
#include "effects/engine.h"
#include "effects/render.h"
#include "host/console.h"
#include "host/exit.h"
#include "host/files.h"
#include "host/runtime.h"
#include "playlist/playlist.h"
#include "wav/track_file.h"
#include "wav/wav_header.h"

namespace {

constexpr auto DisplayPace = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;

enum class JobState { Waiting, Running, Done, Failed, Skipped };

// One track to render. The main thread checks its header and opens it; a worker renders it.
struct RenderJob {
  std::string source;  // as the command line or the list names it
  std::string output;  // where the result goes
  std::unique_ptr<DosFile> file;
  WavHeader header;
  WavInfo info;
  std::atomic<int> percent {0};
  std::atomic<JobState> state {JobState::Waiting};
  std::string problem;  // the message of a failed track
  int sameAs = 0;       // a repeated entry: the number of the job that renders its file
};

int UsageError(const std::string& message) {
  PrintOptionError("kora", message);
  return ExitAfterUsage;
}

// Opens the track and checks its header on the main thread (the header check keeps the
// facts of the file in shared records). A refused track keeps its message.
void OpenJob(RenderJob& job) {
  job.file = std::make_unique<DosFile>();
  if (!job.file->Open(job.source)) {
    job.problem = "Can't open file !!!";
  } else if (const char* problem = HeaderProblemText(CheckTrackFile(*job.file))) {
    job.problem = problem;
  } else {
    job.header = wavHeaderCopy;
    job.info = wavInfo;
    return;
  }
  job.file.reset();
  job.state = JobState::Failed;
}

// The entries of a list, each with its output in the directory. An output name that an
// earlier entry already renders to is not rendered twice: the same source is skipped, a
// different one is refused, so that no result silently replaces another.
bool JobsFromList(const std::string& listName, const std::string& directory,
                  std::vector<std::unique_ptr<RenderJob>>& jobs) {
  return ReadTextLines(listName, [&](const std::string& line) {
    std::string name, title;
    if (!SplitListLine(line, name, title)) return;
    auto job = std::make_unique<RenderJob>();
    job->source = name;
    job->output = directory + "/" + BaseName(name);
    for (size_t earlier = 0; earlier < jobs.size(); ++earlier) {
      if (UpperCaseText(jobs[earlier]->output) != UpperCaseText(job->output)) continue;
      if (jobs[earlier]->source == job->source) {
        job->sameAs = static_cast<int>(earlier) + 1;
        job->state = JobState::Skipped;
      } else {
        job->problem = "another track of the list renders to " + job->output;
        job->state = JobState::Failed;
      }
      break;
    }
    jobs.push_back(std::move(job));
  });
}

// The workers: each takes the next waiting job and renders it with an engine of its own.
class RenderWorkers {
 public:
  // With splitChannels each engine shares its work with a second thread, as F10 does: for
  // lists shorter than half the cores, a single track above all.
  RenderWorkers(std::vector<std::unique_ptr<RenderJob>>& jobs, bool splitChannels)
      : jobs(jobs), splitChannels(splitChannels) {}
  ~RenderWorkers() { Join(); }

  // Starts up to count workers; fewer when no more threads can be had (a memory or process
  // limit). Returns how many run.
  unsigned Start(unsigned count) {
    try {
      for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    return static_cast<unsigned>(threads.size());
  }
  // Without any worker thread this one renders every track, one after the other.
  void WorkHere() { Work(); }
  void Cancel() { cancel = true; }
  // Returns when a track has finished since the last call, or after timeout.
  void AwaitFinishedTrack(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    trackFinished.wait_for(lock, timeout, [this] { return finishedTracks != seenTracks; });
    seenTracks = finishedTracks;
  }
  void Join() {
    for (std::thread& t : threads) t.join();
    threads.clear();
  }

 private:
  // Each worker has an engine of its own over memory of its own, with the ring as large as
  // the interactive program's, so that every result equals F10's.
  void Work() {
    OwnedEngineMemory memory(DelayBufferCount);
    EffectsEngine engine(Settings, memory.Memory());
    engine.BuildFlangerTable();
    std::vector<int16_t> renderBuffer(RenderBufferSamples);
    for (;;) {
      size_t i = next++;
      if (i >= jobs.size()) return;
      RenderJob& job = *jobs[i];
      if (job.state != JobState::Waiting) continue;
      job.state = JobState::Running;
      engine.SetSource(TrackSource {job.file.get(), job.info.kind, job.info.rate});
      engine.DesignAllBands();
      RenderProgress progress = [&job, this](int percent) {
        job.percent = percent;
        return !cancel;
      };
      RenderStatus status =
          RenderToWav(engine, job.header, job.output, progress, renderBuffer.data(), splitChannels);
      job.file.reset();
      if (status == RenderStatus::Done) {
        job.percent = 100;
        job.state = JobState::Done;
      } else {
        job.problem = status == RenderStatus::Aborted ? "stopped" : "File write error !!!";
        job.state = JobState::Failed;
      }
      {
        std::lock_guard lock(mutex);
        ++finishedTracks;
      }
      trackFinished.notify_all();
    }
  }

  std::vector<std::unique_ptr<RenderJob>>& jobs;
  const bool splitChannels;
  std::vector<std::thread> threads;
  std::atomic<size_t> next {0};
  std::atomic<bool> cancel {false};
  std::mutex mutex;
  std::condition_variable trackFinished;
  size_t finishedTracks = 0;  // under mutex
  size_t seenTracks = 0;      // under mutex
};

std::string Bar(int percent) {
  int filled = percent * BarWidth / 100;
  return "[" + std::string(filled, '#') + std::string(BarWidth - filled, '-') + "]";
}

std::string Percent(int percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%", percent);
  return text;
}

// What the console shows: on a terminal, a line with a bar for every track being rendered
// and a total, rewritten in place, finished tracks scrolling above them; elsewhere one line
// per finished track. Failures are named on stderr.
class RenderDisplay {
 public:
  explicit RenderDisplay(const std::vector<std::unique_ptr<RenderJob>>& jobs)
      : jobs(jobs), reported(jobs.size(), false), terminal(ConsoleIsTerminal()) {}

  void Update(bool last) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (reported[i]) continue;
      const RenderJob& job = *jobs[i];
      JobState state = job.state;
      if (state == JobState::Waiting || state == JobState::Running) continue;
      reported[i] = true;
      if (state == JobState::Failed) {
        ClearLiveArea();
        std::fprintf(stderr, "%s: %s\n", job.source.c_str(), job.problem.c_str());
      } else if (state == JobState::Done) {
        lines.push_back(Label(i) + " -> " + job.output);
      } else {
        lines.push_back(Label(i) + " -> " + job.output + " (as track " + std::to_string(job.sameAs) + ")");
      }
    }
    if (!terminal) {
      for (const std::string& line : lines) ConsoleWriteLine(line);
      return;
    }
    int total = 0, running = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
      JobState state = jobs[i]->state;
      total += state == JobState::Waiting ? 0 : state == JobState::Running ? jobs[i]->percent.load() : 100;
      if (state == JobState::Running && !last) {
        lines.push_back(Label(i) + " " + Bar(jobs[i]->percent) + " " + Percent(jobs[i]->percent));
        ++running;
      }
    }
    int totalPercent = jobs.empty() ? 100 : total / static_cast<int>(jobs.size());
    lines.push_back("Total " + Bar(totalPercent) + " " + Percent(totalPercent));
    ConsoleRewriteLines(liveLines, lines);
    liveLines = running + 1;
  }

 private:
  std::string Label(size_t i) const {
    return std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + " " + jobs[i]->source;
  }
  // Takes the bars off the screen so that a message can stand where they were.
  void ClearLiveArea() {
    if (!terminal || liveLines == 0) return;
    ConsoleRewriteLines(liveLines, {});
    liveLines = 0;
  }

  const std::vector<std::unique_ptr<RenderJob>>& jobs;
  std::vector<bool> reported;
  bool terminal;
  int liveLines = 0;
};

bool AllFinished(const std::vector<std::unique_ptr<RenderJob>>& jobs) {
  return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) {
    JobState state = job->state;
    return state != JobState::Waiting && state != JobState::Running;
  });
}

int RenderJobs(std::vector<std::unique_ptr<RenderJob>>& jobs) {
  size_t toRender = std::count_if(jobs.begin(), jobs.end(), [](const auto& job) {
    return job->state == JobState::Waiting;
  });
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  RenderDisplay display(jobs);
  // One worker a core, each on whole tracks, while there are tracks enough to go round.
  unsigned workerCount = static_cast<unsigned>(std::min<size_t>(cores, std::max<size_t>(toRender, 1)));
  RenderWorkers workers(jobs, 2 * workerCount <= cores);
  if (workers.Start(workerCount) == 0) {
    workers.WorkHere();
  }
  while (!AllFinished(jobs)) {
    if (StopSignalPending()) {
      workers.Cancel();
      workers.Join();
      CheckStopSignal();  // removes what is left of the outputs and ends by the signal
    }
    display.Update(false);
    workers.AwaitFinishedTrack(DisplayPace);
  }
  workers.Join();
  display.Update(true);
  bool failed = std::any_of(jobs.begin(), jobs.end(), [](const auto& job) {
    return job->state == JobState::Failed;
  });
  return failed ? ExitAfterError : ExitNormal;
}

}  // namespace

int RunBatchRender(const std::string& target, const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("--render takes one WAV file or one @LIST.LST as its argument");
  const std::string& argument = args[0];
  bool list = !argument.empty() && argument[0] == '@';
  bool targetIsDirectory = IsDirectory(target) || target.back() == '/' || target.back() == '\\';
  if (!list && targetIsDirectory) {
    return UsageError("--render=" + target + " is a directory: a single WAV file renders to a file name");
  }
  if (list && !targetIsDirectory && (FileExists(target) || HasExtension(target, ".WAV"))) {
    return UsageError("--render=" + target + " names a file: a playlist renders into a directory");
  }
  // A directory of that name counts as a missing file.
  if (!hostOptions.config.empty() && (!FileExists(hostOptions.config) || IsDirectory(hostOptions.config))) {
    std::fprintf(stderr, "kora: can't open the settings file %s\n", hostOptions.config.c_str());
    return ExitAfterError;
  }
  LoadConfig(Settings);

  std::vector<std::unique_ptr<RenderJob>> jobs;
  if (!list) {
    auto job = std::make_unique<RenderJob>();
    job->source = argument;
    job->output = target;
    jobs.push_back(std::move(job));
  } else {
    std::string listName = argument.substr(1);
    if (!HasExtension(listName, ".LST")) {
      std::fprintf(stderr, "%s: Playlist file must have .lst extension !!!\n", listName.c_str());
      return ExitAfterError;
    }
    if (!JobsFromList(listName, target, jobs)) {
      std::fprintf(stderr, "%s: Can't open list file !!!\n", listName.c_str());
      return ExitAfterError;
    }
    if (!MakeDirectories(target)) {
      std::fprintf(stderr, "%s: can't create the directory\n", target.c_str());
      return ExitAfterError;
    }
  }
  for (auto& job : jobs) {
    if (job->state == JobState::Waiting) OpenJob(*job);
  }
  return RenderJobs(jobs);
}
