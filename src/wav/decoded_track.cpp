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

class DecodedView : public PlainWavView {
 public:
  explicit DecodedView(DosFile& file) : file(file) {}
  ~DecodedView() override {
    if (worker.joinable()) {
      {
        std::lock_guard guard(lock);
        quit = true;
      }
      changed.notify_all();
      worker.join();
    }
    if (sound) sf_close(sound);
  }
  DecodedView(const DecodedView&) = delete;
  DecodedView& operator=(const DecodedView&) = delete;

  bool Open() {
    SF_VIRTUAL_IO io {&Length, &SeekRaw, &ReadRaw, &WriteNothing, &TellRaw};
    sound = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!sound || !IsTrackFormat(info.format) || info.channels < 1 || info.samplerate < 0 ||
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
  // Decoded frames: count frames of 16-bit samples from start.
  struct Block {
    int64_t start = 0;
    int64_t count = 0;
    std::vector<int16_t> samples;
    std::vector<double> decoded;  // as the decoder gave them, before the conversion
  };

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
  // block ended finds it decoded ahead on the worker thread (F4, F10, playback), and the
  // block after it is then decoded there while this one is read.
  bool Decode(int64_t frame) {
    if (current.samples.empty()) {  // the buffers come with the first read: a list opens many files at once
      for (Block* block : {&current, &next}) {
        block->decoded.resize(static_cast<size_t>(aheadFrames) * info.channels);
        block->samples.resize(static_cast<size_t>(aheadFrames) * outChannels);
      }
    }
    const bool onward = frame == current.start + current.count;
    {
      std::unique_lock guard(lock);
      changed.wait(guard, [this] { return !aheadAsked; });  // the decoder is ours again
    }
    if (aheadReady && next.start == frame && next.count > 0) {
      std::swap(current, next);
    } else if (!DecodeInto(current, frame, jumpFrames)) {
      aheadReady = false;
      return false;
    }
    aheadReady = false;
    if (onward && current.start + current.count < goodEnd) DecodeAhead(current.start + current.count);
    return true;
  }

  void DecodeAhead(int64_t frame) {
    if (!worker.joinable()) {
      try {
        worker = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        return;  // no thread to be had (a memory or process limit): everything decodes here
      }
    }
    {
      std::lock_guard guard(lock);
      next.start = frame;
      aheadAsked = true;
    }
    changed.notify_all();
  }

  void Work() {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [this] { return quit || aheadAsked; });
      if (quit) return;
      guard.unlock();
      aheadReady = DecodeInto(next, next.start, aheadFrames);
      guard.lock();
      aheadAsked = false;
      changed.notify_all();
    }
  }

  // Decodes the block from frame on, on whichever thread holds the decoder. A decoder that
  // stops short, or cannot seek, marks the end of the good data: everything from there on
  // reads as the file's end.
  bool DecodeInto(Block& block, int64_t frame, int frames) {
    block.start = frame;
    block.count = 0;
    if (frame >= goodEnd) return false;
    if (frame != decoderAt) {
      if (sf_seek(sound, frame, SEEK_SET) != frame) {
        goodEnd = frame;
        return false;
      }
      decoderAt = frame;
    }
    const sf_count_t wanted = std::min<int64_t>(frames, goodEnd - frame);
    const sf_count_t got = std::max<sf_count_t>(shortsExact ? sf_readf_short(sound, block.samples.data(), wanted)
                                                            : sf_readf_double(sound, block.decoded.data(), wanted),
                                                0);
    decoderAt = frame + got;
    if (got < wanted) goodEnd = frame + got;
    if (got == 0) return false;
    if (!shortsExact) Convert(block, static_cast<int>(got));
    block.count = got;
    return true;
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
    if (sf_command(sound, SFC_GET_CHANNEL_MAP_INFO, names.data(), static_cast<int>(names.size() * sizeof(int))) != SF_TRUE) {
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

  // libsndfile reads the file's own bytes through these.
  static DecodedView& Of(void* self) { return *static_cast<DecodedView*>(self); }
  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).file.RawSize()); }
  static sf_count_t SeekRaw(sf_count_t offset, int whence, void* self) {
    DecodedView& v = Of(self);
    sf_count_t base = whence == SEEK_CUR ? v.rawPosition : whence == SEEK_END ? Length(self) : 0;
    v.rawPosition = std::max<sf_count_t>(base + offset, 0);
    return v.rawPosition;
  }
  static sf_count_t ReadRaw(void* buffer, sf_count_t count, void* self) {
    DecodedView& v = Of(self);
    if (count <= 0) return 0;
    auto got = static_cast<sf_count_t>(v.file.ReadRaw(static_cast<uint64_t>(v.rawPosition), buffer, static_cast<size_t>(count)));
    v.rawPosition += got;
    return got;
  }
  static sf_count_t WriteNothing(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t TellRaw(void* self) { return Of(self).rawPosition; }

  DosFile& file;
  sf_count_t rawPosition = 0;
  SNDFILE* sound = nullptr;
  SF_INFO info {};
  int outChannels = 2;
  int frameBytes = 4;
  int jumpFrames = JumpFrames;
  int aheadFrames = AheadFrames;
  // Samples of 16 bits or fewer come as they are, with no rounding to do.
  bool shortsExact = false;
  std::vector<double> leftWeight, rightWeight;
  // The decoder's state and the blocks. While the worker decodes ahead (aheadAsked) it alone
  // touches the decoder, goodEnd and next; the reader waits for it before it does.
  int64_t goodEnd = 0;    // frames from here on are past the good data
  int64_t decoderAt = 0;  // the frame the decoder reads next
  Block current, next;
  bool aheadReady = false;  // next holds the block after current
  std::mutex lock;
  std::condition_variable changed;
  bool aheadAsked = false;
  bool quit = false;
  std::thread worker;
};

}  // namespace

bool ShowDecoded(DosFile& file) {
  auto view = std::make_unique<DecodedView>(file);
  if (!view->Open()) return false;
  file.SetView(std::move(view));
  return true;
}
