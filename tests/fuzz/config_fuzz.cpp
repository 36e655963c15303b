// Any file as kora.gf1: every setting ends within its range whatever the lines say, and
// what the loaded settings are written as reads back to the same settings, except that
// the band rule may then clear a band's k0 once more (a band whose lower neighbour it
// cleared on the first load); from the second load on the file is a fixed point.
#include "config/config_file.h"
#include "config/settings.h"
#include "fuzz/fuzz_support.h"

namespace {

bool InRange(int value, int min, int max) { return value >= min && value <= max; }

void RequireSettingsInRange() {
  const SettingsRecord& s = Settings;
  Require(InRange(s.FR, 8000, 64000) && s.LV <= 511 && s.RV <= 511, "FR, LV, RV in range");
  Require(s.LP <= 1 && s.RP <= 1 && s.KA <= 1 && s.EC <= 1 && s.EQ <= 1 && s.FC <= 1 && s.F4 <= 1 && s.VU <= 1,
          "switches are 0 or 1");
  Require(s.DL <= 100 && s.DR <= 100 && s.VI <= 200, "DL, DR, VI in range");
  Require(s.F1 <= 1000 && s.F2 <= 200 && InRange(s.F3, 5, 100), "flanger in range");
  for (int b = 1; b <= EqBandCount; ++b) {
    const EqBand& q = s.Q[b];
    Require(InRange(q.freq, 20, 20000) && InRange(q.qt, 8, 500) && q.k0 <= 60 && q.type <= 4, "band in range");
  }
  for (int t = 1; t <= EchoTapCount; ++t) {
    Require(s.E[t].vol <= 100 && s.E[t].del <= (DelayBufferCount - 1) * DelayBufferMs, "echo tap in range");
  }
  for (int v = 0; v < VoiceCount; ++v) {
    Require(s.V[v].vol <= 100 && s.V[v].bal <= 15 && s.V[v].del <= 400, "voice in range");
  }
}

std::string Reloaded(const std::string& path, const std::string& text) {
  WriteScratch("kora.gf1", text);
  LoadConfigFile(path, Settings);
  return ConfigText(Settings);
}

// Two written files that differ at most in band lines whose k0 the second has at -40.
bool SameButClearedBands(std::string_view before, std::string_view after) {
  while (!before.empty() || !after.empty()) {
    size_t endBefore = before.find('\n'), endAfter = after.find('\n');
    std::string_view a = before.substr(0, endBefore), b = after.substr(0, endAfter);
    if (a != b) {
      // "Qn=freq,qt,k0,type": everything up to the second comma and after the third agrees.
      size_t aK0 = a.find(',', a.find(',') + 1) + 1, bK0 = b.find(',', b.find(',') + 1) + 1;
      if (a[0] != 'Q' || a.substr(0, aK0) != b.substr(0, bK0) || b.substr(bK0, 4) != "-40," ||
          a.substr(a.find(',', aK0)) != b.substr(b.find(',', bK0))) {
        return false;
      }
    }
    before.remove_prefix(endBefore == std::string_view::npos ? before.size() : endBefore + 1);
    after.remove_prefix(endAfter == std::string_view::npos ? after.size() : endAfter + 1);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteScratch("kora.gf1", data, size);
  LoadConfigFile(path, Settings);
  RequireSettingsInRange();
  std::string once = ConfigText(Settings);
  std::string twice = Reloaded(path, once);
  Require(SameButClearedBands(once, twice), "written settings read back unchanged but for the band rule");
  Require(Reloaded(path, twice) == twice, "from the second load on a fixed point");
  return 0;
}
