#include "wav/decoded_track.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/files.h"
#include "wav/wav_chunks.h"
#include "wav/wav_header.h"

namespace {

// Frames decoded at a time where the reader jumps to (the view, a seek), and ahead of a
// reader going straight on (F4, F10, playback), which then finds a whole group of the
// render's blocks decoded while it worked on the last one.
constexpr int JumpFrames = 4096;
constexpr int AheadFrames = 32768;
// Blocks asked ahead when two handles decode side by side: each worker finds the next one
// waiting as it finishes its own while the reader works on the current block.
constexpr int ParallelAheadBlocks = 3;
// Samples decoded at a time over all channels bound the buffers for files of many channels.
constexpr int MaxDecodedSamples = 262144;

// The containers and codecs a track may come in; libsndfile knows older and rarer ones whose
// readers have seen far less use, and they are left unread.
bool IsTrackFormat(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG: return true;
    default: return false;
  }
}

// A decoded sample (full scale at +-1) as 16 bits: rounded to nearest, clipped beyond full
// scale, so a file made from 16-bit samples gives those samples back exactly.
int16_t ToSample16(double x) {
  double s = std::floor(x * 32768.0 + 0.5);
  if (!(s > -32768.0)) return s == s ? -32768 : 0;  // NaN is silence
  return static_cast<int16_t>(std::min(s, 32767.0));
}

enum class Side { Left, Right, Both, None };

Side SideOf(int channelName) {
  switch (channelName) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return Side::Left;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return Side::Right;
    case SF_CHANNEL_MAP_LFE: return Side::None;
    default: return Side::Both;
  }
}

// Decoded frames: count frames of 16-bit samples from start.
struct Block {
  int64_t start = 0;
  int64_t count = 0;
  std::vector<int16_t> samples;
  std::vector<double> decoded;  // as the decoder gave them, before the conversion
};

// One libsndfile handle on the file, reading the file's bytes at a position of its own.
struct Decoder {
  DosFile* file = nullptr;
  SNDFILE* sound = nullptr;
  sf_count_t rawPosition = 0;
  int64_t at = 0;       // the frame it decodes next
  bool shared = false;  // another handle reads the file on another thread at the same time
};

// What decoding a block came to: the frames had, and whether the decoder met damaged data
// on the way.
struct Decoded {
  int64_t got = 0;
  bool damaged = false;
};

// A block decoded ahead of the reader on a worker thread.
struct AheadBlock {
  enum class State { Free, Asked, Decoding, Done };
  State state = State::Free;
  int64_t start = 0;
  int64_t wanted = 0;
  Decoded result;
  Block block;  // the worker's alone while Decoding, the reader's otherwise
};

class DecodedView : public PlainWavView {
 public:
  explicit DecodedView(DosFile& file) : file(file) {}
  ~DecodedView() override {
    {
      std::lock_guard guard(lock);
      quit = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    for (Decoder& decoder : decoders) {
      if (decoder.sound) sf_close(decoder.sound);
    }
  }
  DecodedView(const DecodedView&) = delete;
  DecodedView& operator=(const DecodedView&) = delete;

  bool Open() {
    if (!OpenHandle(decoders[0], info) || !IsTrackFormat(info.format) || info.channels < 1 || info.samplerate < 0 ||
        static_cast<uint32_t>(info.samplerate) < MinSampleRate || info.frames < 0) {
      return false;
    }
    outChannels = info.channels == 1 ? 1 : 2;
    frameBytes = 2 * outChannels;
    const int64_t maxFrames = static_cast<int64_t>((MaxWavFileBytes - WavHeaderBytes) / frameBytes);
    goodEnd = std::min<int64_t>(info.frames, maxFrames);
    const auto dataSize = static_cast<uint32_t>(goodEnd * frameBytes);
    SetHeader(PlainWavHeader(static_cast<uint16_t>(outChannels), static_cast<uint32_t>(info.samplerate), 16, dataSize));
    aheadFrames = std::max(1, std::min(AheadFrames, MaxDecodedSamples / info.channels));
    jumpFrames = std::min(JumpFrames, aheadFrames);
    if (info.channels > 2) MixWeights();
    const int sub = info.format & SF_FORMAT_SUBMASK;
    shortsExact = info.channels <= 2 && (sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8);
    return true;
  }

 private:
  bool OpenHandle(Decoder& decoder, SF_INFO& seen) {
    decoder.file = &file;
    decoder.rawPosition = 0;
    decoder.at = 0;
    SF_VIRTUAL_IO io {&Length, &SeekRaw, &ReadRaw, &WriteNothing, &TellRaw};
    decoder.sound = sf_open_virtual(&io, SFM_READ, &seen, &decoder);
    return decoder.sound != nullptr;
  }

  // The frames around offset come from the current block, decoded when they are not in it.
  size_t ReadData(uint64_t offset, uint8_t* out, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const uint64_t at = offset + done;
      const auto frame = static_cast<int64_t>(at / frameBytes);
      if ((frame < current.start || frame >= current.start + current.count) && !Decode(frame)) break;
      const uint64_t inBlock = at - static_cast<uint64_t>(current.start) * frameBytes;
      const size_t n = std::min<size_t>(count - done, static_cast<size_t>(current.count * frameBytes - inBlock));
      std::memcpy(out + done, reinterpret_cast<const uint8_t*>(current.samples.data()) + inBlock, n);
      done += n;
    }
    return done;
  }

  // Makes the block from frame on the current one. A reader going on from where the last
  // block ended finds it decoded ahead on the workers (F4, F10, playback), which then
  // decode the blocks after it while this one is read; a jump decodes a small block here.
  bool Decode(int64_t frame) {
    if (frame >= goodEnd) return false;
    if (current.samples.empty()) Allocate(current);  // the buffers come with the first read: a list opens many files at once
    const bool onward = frame == current.start + current.count;
    AheadBlock* ahead = onward ? WaitForAhead(frame) : nullptr;
    if (ahead) {
      if (!TakeAhead(*ahead)) return false;
    } else {
      StopAhead();
      runStart = frame;
      const int64_t wanted = std::min<int64_t>(jumpFrames, goodEnd - frame);
      if (!Settle(DecodeWith(decoders[0], current, frame, wanted), wanted)) return false;
    }
    if (onward) AskAhead();
    return true;
  }

  // The block asked from frame on, once decoded; null when none was asked.
  AheadBlock* WaitForAhead(int64_t frame) {
    std::unique_lock guard(lock);
    for (AheadBlock& ahead : aheads) {
      if (ahead.state != AheadBlock::State::Free && ahead.start == frame) {
        changed.wait(guard, [&ahead] { return ahead.state == AheadBlock::State::Done; });
        return &ahead;
      }
    }
    return nullptr;
  }

  // Drops the blocks asked and decoded ahead (all but keep) once the workers are done with
  // them: the decoders are the reader's again.
  void StopAhead(const AheadBlock* keep = nullptr) {
    std::unique_lock guard(lock);
    for (AheadBlock& ahead : aheads) {
      if (ahead.state == AheadBlock::State::Asked) ahead.state = AheadBlock::State::Free;
    }
    changed.wait(guard, [this] {
      return std::none_of(aheads.begin(), aheads.end(), [](const AheadBlock& a) { return a.state == AheadBlock::State::Decoding; });
    });
    for (AheadBlock& ahead : aheads) {
      if (&ahead != keep) ahead.state = AheadBlock::State::Free;
    }
  }

  // A block decoded ahead becomes the current one. On damaged data (a block short or with
  // errors) libsndfile's output depends on all the decoding before it, seeks included, so
  // such a block from two handles is decoded again by one going on from the run's start in
  // the same steps as the single stream, which then decodes the rest of the file alone.
  bool TakeAhead(AheadBlock& ahead) {
    const bool onSingleStream = singleStream || workers.size() < 2;
    if (!onSingleStream && (ahead.result.got < ahead.wanted || ahead.result.damaged)) {
      StopAhead(&ahead);
      {
        std::lock_guard guard(lock);
        singleStream = true;
      }
      ahead.result = DecodeRunAgain(ahead.block, ahead.start, ahead.wanted);
    }
    std::swap(current, ahead.block);
    {
      std::lock_guard guard(lock);
      ahead.state = AheadBlock::State::Free;
    }
    return Settle(ahead.result, ahead.wanted);
  }

  // The block from frame on as the first handle decodes it going on from runStart, opened
  // afresh (or sought there), a small block first and then whole ones, as the reader asked.
  Decoded DecodeRunAgain(Block& block, int64_t frame, int64_t wanted) {
    Decoder& decoder = decoders[0];
    if (decoder.sound) sf_close(decoder.sound);
    SF_INFO seen {};
    if (!OpenHandle(decoder, seen) || (runStart != 0 && !Seek(decoder, runStart))) return {};
    for (int64_t at = runStart, step = jumpFrames; at < frame; at += step, step = aheadFrames) {
      step = std::min<int64_t>(step, goodEnd - at);
      if (at + step > frame || DecodeWith(decoder, block, at, step).got < step) return {};
    }
    return DecodeWith(decoder, block, frame, wanted);
  }

  // A decoder that stops short, or cannot seek, marks the end of the good data: everything
  // from there on reads as the file's end, whatever a later block decoded ahead holds.
  bool Settle(const Decoded& result, int64_t wanted) {
    if (result.got < wanted) goodEnd = std::min(goodEnd, current.start + result.got);
    return result.got > 0;
  }

  // Asks the workers for the blocks after the current one and those already asked.
  void AskAhead() {
    if (!StartWorkers()) return;  // no thread to be had (a memory or process limit): everything decodes here
    {
      std::lock_guard guard(lock);
      int64_t end = current.start + current.count;
      for (const AheadBlock& ahead : aheads) {
        if (ahead.state != AheadBlock::State::Free) end = std::max(end, ahead.start + ahead.wanted);
      }
      for (AheadBlock& ahead : aheads) {
        if (end >= goodEnd) break;
        if (ahead.state != AheadBlock::State::Free) continue;
        ahead.start = end;
        ahead.wanted = std::min<int64_t>(aheadFrames, goodEnd - end);
        ahead.state = AheadBlock::State::Asked;
        end += ahead.wanted;
      }
    }
    changed.notify_all();
  }

  // A single stream has one worker decoding one block ahead. A FLAC file (whose seeks are
  // frame-exact and cheap) gets a second handle and worker, the two decoding the next
  // blocks side by side; without them, or once the file shows damage, the first worker
  // alone decodes them in turn.
  bool StartWorkers() {
    if (!workers.empty() || noWorkers) return !noWorkers;
    const bool twoHandles = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC && OpenSecondHandle();
    aheads = std::vector<AheadBlock>(twoHandles ? ParallelAheadBlocks : 1);
    for (AheadBlock& ahead : aheads) Allocate(ahead.block);
    for (int i = 0; i < (twoHandles ? 2 : 1); ++i) {
      try {
        workers.emplace_back([this, i] { Work(decoders[i]); });
      } catch (const std::system_error&) {
        break;  // the first worker alone decodes them in turn
      }
    }
    noWorkers = workers.empty();
    return !noWorkers;
  }

  bool OpenSecondHandle() {
    SF_INFO seen {};
    if (!OpenHandle(decoders[1], seen) || seen.format != info.format || seen.channels != info.channels ||
        seen.samplerate != info.samplerate || seen.frames != info.frames) {
      if (decoders[1].sound) sf_close(decoders[1].sound);
      decoders[1].sound = nullptr;
      return false;
    }
    decoders[0].shared = decoders[1].shared = true;
    return true;
  }

  // A worker takes the first block asked, decodes it with its own handle, and so on.
  void Work(Decoder& decoder) {
    std::unique_lock guard(lock);
    for (;;) {
      AheadBlock* ahead = nullptr;
      changed.wait(guard, [this, &ahead, &decoder] {
        if (singleStream && &decoder != &decoders[0]) return quit;
        for (AheadBlock& a : aheads) {
          if (a.state == AheadBlock::State::Asked && (!ahead || a.start < ahead->start)) ahead = &a;
        }
        return quit || ahead;
      });
      if (quit) return;
      ahead->state = AheadBlock::State::Decoding;
      const int64_t start = ahead->start, wanted = ahead->wanted;
      guard.unlock();
      const Decoded result = DecodeWith(decoder, ahead->block, start, wanted);
      guard.lock();
      ahead->result = result;
      ahead->state = AheadBlock::State::Done;
      changed.notify_all();
    }
  }

  // libFLAC refuses every seek once it has failed one or met damaged data: a handle that
  // refuses is opened afresh and asked again, so that the good data stays in reach. A seek
  // the fresh handle refuses too fails.
  bool Seek(Decoder& decoder, int64_t frame) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (decoder.sound && sf_seek(decoder.sound, frame, SEEK_SET) == frame) {
        decoder.at = frame;
        return true;
      }
      if (decoder.sound) sf_close(decoder.sound);
      SF_INFO seen {};
      OpenHandle(decoder, seen);
    }
    return false;
  }

  void Allocate(Block& block) const {
    block.samples.resize(static_cast<size_t>(aheadFrames) * outChannels);
    if (!shortsExact) block.decoded.resize(static_cast<size_t>(aheadFrames) * info.channels);
  }

  // Decodes up to wanted frames from frame on into the block, seeking the decoder first when
  // it stands elsewhere. It touches the decoder and the block alone, on whichever thread
  // holds them.
  Decoded DecodeWith(Decoder& decoder, Block& block, int64_t frame, int64_t wanted) {
    Decoded result;
    block.start = frame;
    block.count = 0;
    if (frame != decoder.at) {
      if (!Seek(decoder, frame)) return result;
    }
    result.got = std::max<sf_count_t>(shortsExact ? sf_readf_short(decoder.sound, block.samples.data(), wanted)
                                                  : sf_readf_double(decoder.sound, block.decoded.data(), wanted),
                                      0);
    result.damaged = sf_error(decoder.sound) != SF_ERR_NO_ERROR;
    decoder.at = frame + result.got;
    if (!shortsExact && result.got > 0) Convert(block, static_cast<int>(result.got));
    block.count = result.got;
    return result;
  }

  void Convert(Block& block, int frames) {
    const int channels = info.channels;
    const std::vector<double>& decoded = block.decoded;
    std::vector<int16_t>& cache = block.samples;
    if (channels <= 2) {
      for (int i = 0; i < frames * channels; ++i) cache[i] = ToSample16(decoded[i]);
      return;
    }
    for (int f = 0; f < frames; ++f) {
      const double* in = &decoded[static_cast<size_t>(f) * channels];
      double left = 0, right = 0;
      for (int c = 0; c < channels; ++c) {
        left += leftWeight[c] * in[c];
        right += rightWeight[c] * in[c];
      }
      cache[2 * f] = ToSample16(left);
      cache[2 * f + 1] = ToSample16(right);
    }
  }

  // More than two channels: each goes to its side of the stereo pair, or to both at half
  // weight (a centre), or nowhere (the low-frequency effects); each side's weights add up
  // to one, so the mix never clips. Without a channel map the first two channels are
  // left and right and the rest centres.
  void MixWeights() {
    const int channels = info.channels;
    std::vector<int> names(static_cast<size_t>(channels), SF_CHANNEL_MAP_CENTER);
    if (sf_command(decoders[0].sound, SFC_GET_CHANNEL_MAP_INFO, names.data(), static_cast<int>(names.size() * sizeof(int))) != SF_TRUE) {
      std::fill(names.begin(), names.end(), SF_CHANNEL_MAP_CENTER);
      names[0] = SF_CHANNEL_MAP_LEFT;
      names[1] = SF_CHANNEL_MAP_RIGHT;
    }
    leftWeight.assign(static_cast<size_t>(channels), 0.0);
    rightWeight.assign(static_cast<size_t>(channels), 0.0);
    for (int c = 0; c < channels; ++c) {
      switch (SideOf(names[c])) {
        case Side::Left: leftWeight[c] = 1; break;
        case Side::Right: rightWeight[c] = 1; break;
        case Side::Both: leftWeight[c] = rightWeight[c] = 0.5; break;
        case Side::None: break;
      }
    }
    double leftSum = 0, rightSum = 0;
    for (int c = 0; c < channels; ++c) {
      leftSum += leftWeight[c];
      rightSum += rightWeight[c];
    }
    if (leftSum == 0) {
      leftWeight = rightWeight;
      leftSum = rightSum;
    }
    if (rightSum == 0) {
      rightWeight = leftWeight;
      rightSum = leftSum;
    }
    if (leftSum == 0) {  // nothing but low-frequency channels: every channel counts alike
      leftWeight.assign(static_cast<size_t>(channels), 1.0);
      rightWeight = leftWeight;
      leftSum = rightSum = channels;
    }
    for (int c = 0; c < channels; ++c) {
      leftWeight[c] /= leftSum;
      rightWeight[c] /= rightSum;
    }
  }

  // libsndfile reads the file's own bytes through these, each handle at its own position.
  static Decoder& Of(void* self) { return *static_cast<Decoder*>(self); }
  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).file->RawSize()); }
  static sf_count_t SeekRaw(sf_count_t offset, int whence, void* self) {
    Decoder& d = Of(self);
    sf_count_t base = whence == SEEK_CUR ? d.rawPosition : whence == SEEK_END ? Length(self) : 0;
    d.rawPosition = std::max<sf_count_t>(base + offset, 0);
    return d.rawPosition;
  }
  static sf_count_t ReadRaw(void* buffer, sf_count_t count, void* self) {
    Decoder& d = Of(self);
    if (count <= 0) return 0;
    const auto at = static_cast<uint64_t>(d.rawPosition);
    const auto n = static_cast<size_t>(count);
    auto got = static_cast<sf_count_t>(d.shared ? d.file->ReadRawShared(at, buffer, n) : d.file->ReadRaw(at, buffer, n));
    d.rawPosition += got;
    return got;
  }
  static sf_count_t WriteNothing(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t TellRaw(void* self) { return Of(self).rawPosition; }

  DosFile& file;
  SF_INFO info {};
  int outChannels = 2;
  int frameBytes = 4;
  int jumpFrames = JumpFrames;
  int aheadFrames = AheadFrames;
  // Samples of 16 bits or fewer come as they are, with no rounding to do.
  bool shortsExact = false;
  std::vector<double> leftWeight, rightWeight;
  // The reader's: the block it reads, and where the good data ends.
  Block current;
  int64_t goodEnd = 0;  // frames from here on are past the good data
  int64_t runStart = 0;  // where the reader last jumped to, and went on from
  // A decoder is a worker's while a block it decodes is Decoding, the reader's once no
  // block is (jumps, and the first handle for everything else the reader does).
  Decoder decoders[2];
  // The blocks' states and quit are shared under the lock.
  std::vector<AheadBlock> aheads;
  std::mutex lock;
  std::condition_variable changed;
  bool quit = false;
  bool singleStream = false;  // the first worker alone decodes ahead
  std::vector<std::thread> workers;
  bool noWorkers = false;  // not one thread could be had
};

}  // namespace

bool ShowDecoded(DosFile& file) {
  auto view = std::make_unique<DecodedView>(file);
  if (!view->Open()) return false;
  file.SetView(std::move(view));
  return true;
}
