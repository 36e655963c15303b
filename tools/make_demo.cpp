// Writes the demo playlist that ./run.sh plays when it is given no arguments: three short
// pieces in three of the accepted WAV formats, and the list file that names them.
//   make_demo DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Note {
  double start, length, frequency, loudness, pan;  // seconds, seconds, Hz, 0..1, 0 left..1 right
};

// Note 69 is 440 Hz, and each step is a semitone; for example 60 gives about 261.63 Hz.
double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked-string sort of tone: a few harmonics under a fast attack and an exponential decay.
void Render(const std::vector<Note>& notes, int rate, double seconds, std::vector<double>& left,
            std::vector<double>& right) {
  // The frame count is truncated: 10.2 s at 44100 Hz gives 449820 frames.
  size_t frames = static_cast<size_t>(seconds * rate);
  left.assign(frames, 0.0);
  right.assign(frames, 0.0);
  for (const Note& note : notes) {
    size_t first = static_cast<size_t>(note.start * rate);
    // Each note rings 0.6 s past its length. Samples past the end of the buffer are dropped by the
    // loop's bound.
    size_t count = static_cast<size_t>((note.length + 0.6) * rate);
    for (size_t i = 0; i < count && first + i < frames; ++i) {
      double t = static_cast<double>(i) / rate;
      // The level rises linearly over the first 5 ms, then decays so that at t = length it has
      // fallen to e^-3, about 0.05.
      double envelope = std::min(1.0, t / 0.005) * std::exp(-t * 3.0 / note.length);
      double phase = 2 * Pi * note.frequency * t;
      // The three harmonics peak below 1.6, so after the 0.35 scale one note stays near or under
      // 0.56 of its loudness. Overlapping notes can still pass 1, and WriteWav clips them.
      double value = std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
      value *= envelope * note.loudness * 0.35;
      // cos² + sin² = 1 keeps the power equal at every pan position; pan 0.5 puts about 0.707 on
      // each side.
      left[first + i] += value * std::cos(note.pan * Pi / 2);
      right[first + i] += value * std::sin(note.pan * Pi / 2);
    }
  }
}

// Only the low 16 bits are kept, written low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteWav(const std::string& path, int rate, int channels, int bits, const std::vector<double>& left,
              const std::vector<double>& right) {
  std::vector<uint8_t> data;
  for (size_t i = 0; i < left.size(); ++i) {
    double frame[2] = {left[i], right[i]};
    // For mono, the two channels are averaged into frame[0], and only that slot is written.
    if (channels == 1) frame[0] = (left[i] + right[i]) / 2;
    for (int c = 0; c < channels; ++c) {
      double v = std::max(-1.0, std::min(1.0, frame[c]));
      if (bits == 16) {
        // Full scale ±1 maps to ±32767, and the cast through int16_t stores two's-complement bits.
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
      } else {
        // 8-bit data is unsigned around 128: -1 gives 1, 0 gives 128 and 1 gives 255.
        data.push_back(static_cast<uint8_t>(std::lround(128 + v * 127)));
      }
    }
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // 36 is the header after this field: "WAVE" (4), the fmt chunk head and body (8 + 16) and the
  // data chunk head (8).
  Put32(file, static_cast<uint32_t>(36 + data.size()));
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  Put32(file, 16);
  // Format tag 1 marks PCM.
  Put16(file, 1);
  Put16(file, static_cast<uint32_t>(channels));
  Put32(file, static_cast<uint32_t>(rate));
  // The byte rate is rate × frame bytes; for BELLS that is 22050 × 2 × 8 / 8 = 44100.
  Put32(file, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(file, static_cast<uint32_t>(channels * bits / 8));
  Put16(file, static_cast<uint32_t>(bits));
  for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  Put32(file, static_cast<uint32_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

// An arpeggio over C - Am - F - G, bass on the left, melody moving across.
std::vector<Note> Arpeggio() {
  std::vector<Note> notes;
  // Each chord holds three MIDI note numbers.
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int bar = 0; bar < 8; ++bar) {
    const int* chord = chords[bar % 4];
    // Each 1.2 s bar has a bass note two octaves below the chord root. Six 0.2 s steps then climb
    // the chord twice, the second pass an octave up, panning from 0.3 to 0.7.
    notes.push_back({bar * 1.2, 1.2, MidiToHz(chord[0] - 24), 0.9, 0.2});
    for (int step = 0; step < 6; ++step) {
      int note = chord[step % 3] + (step >= 3 ? 12 : 0);
      notes.push_back({bar * 1.2 + step * 0.2, 0.35, MidiToHz(note), 0.6, 0.3 + 0.08 * step});
    }
  }
  return notes;
}

// A walking bass line with a slow tune above it.
std::vector<Note> BassWalk() {
  std::vector<Note> notes;
  const int bass[] = {43, 45, 47, 48, 50, 48, 47, 45, 43, 47, 50, 55, 53, 52, 50, 48};
  const int tune[] = {67, 71, 74, 72, 71, 69, 67, 62};
  // Sixteen bass notes of 0.45 s end at 7.2 s; the 7.8 s render leaves room for the last ring.
  for (int i = 0; i < 16; ++i) notes.push_back({i * 0.45, 0.45, MidiToHz(bass[i]), 1.0, 0.5});
  for (int i = 0; i < 8; ++i) notes.push_back({i * 0.9, 0.8, MidiToHz(tune[i]), 0.5, 0.5});
  return notes;
}

// Bells ringing a pentatonic figure from side to side.
std::vector<Note> Bells() {
  std::vector<Note> notes;
  const int figure[] = {72, 74, 76, 79, 81, 79, 76, 74, 72, 69, 67, 69};
  for (int i = 0; i < 24; ++i) {
    // The 24 strikes alternate between the left (0.15) and right (0.85) sides.
    notes.push_back({i * 0.3, 0.9, MidiToHz(figure[i % 12]), 0.5, (i % 2) ? 0.85 : 0.15});
  }
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<double> left, right;
  bool ok = true;
  // left and right are reused for each piece, and Render's assign resets their size and contents
  // every time.
  Render(Arpeggio(), 44100, 10.2, left, right);
  // Once ok is false, && skips the remaining WAV writes, although Render still runs.
  ok = ok && WriteWav(dir + "/ARPEGGIO.WAV", 44100, 2, 16, left, right);
  Render(BassWalk(), 22050, 7.8, left, right);
  ok = ok && WriteWav(dir + "/BASSWALK.WAV", 22050, 1, 16, left, right);
  Render(Bells(), 22050, 8.2, left, right);
  ok = ok && WriteWav(dir + "/BELLS.WAV", 22050, 2, 8, left, right);
  // Titles are in code page Mazovia, as the program shows them: "Dzwony z pó\u0142nocy".
  std::ofstream list(dir + "/DEMO.LST", std::ios::binary);
  // Each line names a file, then two spaces, then its title, ending in CR LF.
  list << "ARPEGGIO.WAV  Arpeggio in C (16-bit stereo, 44100 Hz)\r\n"
       << "BASSWALK.WAV  Walking bass (16-bit mono, 22050 Hz)\r\n"
       << "BELLS.WAV  Dzwony z p\xA2\x92nocy (8-bit stereo, 22050 Hz)\r\n";
  // The list stream's state joins the WAV results, so any failed write gives exit code 1, and
  // wrong usage gives 2.
  ok = ok && static_cast<bool>(list);
  if (!ok) {
    std::fprintf(stderr, "make_demo: cannot write the demo files in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
