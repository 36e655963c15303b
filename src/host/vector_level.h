// The processor's vector unit, as the sample loops use it, and the one way a loop is built
// for each level: its body is written once, as an inline function, and AtVectorLevel runs
// it compiled for the level asked for. Every level gives the same
// result (the tests compare each with the loop's plain definition); only the speed differs.
// The program runs ProcessorVectorLevel(); tests and fuzzers choose each level in turn.
#pragma once
#include <cstdint>

enum class VectorLevel : uint8_t {
  Baseline,  // what every processor of the architecture has (SSE2 on x86-64)
  Wide,      // 256-bit integer vectors (AVX2 on x86-64)
};
constexpr VectorLevel VectorLevels[] = {VectorLevel::Baseline, VectorLevel::Wide};

// The widest level this processor runs, found once.
inline VectorLevel ProcessorVectorLevel() {
#if defined(__x86_64__)
  static const VectorLevel level = __builtin_cpu_supports("avx2") ? VectorLevel::Wide : VectorLevel::Baseline;
  return level;
#else
  return VectorLevel::Baseline;
#endif
}

// The level asked for, or the processor's where it offers less.
inline VectorLevel UsableVectorLevel(VectorLevel level) {
  return level <= ProcessorVectorLevel() ? level : ProcessorVectorLevel();
}

#if defined(__x86_64__)
#define VECTOR_WIDE_TARGET __attribute__((target("avx2")))
#else
#define VECTOR_WIDE_TARGET
#endif
// A loop body for AtVectorLevel.
#define VECTOR_BODY __attribute__((always_inline)) inline

// A body built at each level: these take everything it calls into themselves (flatten)
// and compile it there for their level's instructions. A body needing a level's own
// instructions has one version per level, calling functions marked VECTOR_WIDE_TARGET in
// its wide version.
template <auto Body, typename... Args>
__attribute__((flatten)) void RunAtBaseline(Args... args) {
  Body(args...);
}
template <auto Body, typename... Args>
VECTOR_WIDE_TARGET __attribute__((flatten)) void RunAtWide(Args... args) {
  Body(args...);
}

// Runs Body(args...) as built for the level, which the processor must offer.
template <auto Body, typename... Args>
inline void AtVectorLevel(VectorLevel level, Args... args) {
  if (level == VectorLevel::Wide) {
    RunAtWide<Body>(args...);
  } else {
    RunAtBaseline<Body>(args...);
  }
}

// The same for a body with a version per level.
template <auto BaselineBody, auto WideBody, typename... Args>
inline void AtVectorLevel(VectorLevel level, Args... args) {
  if (level == VectorLevel::Wide) {
    RunAtWide<WideBody>(args...);
  } else {
    RunAtBaseline<BaselineBody>(args...);
  }
}
