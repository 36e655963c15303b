// The engine's one clamp: -32767..32767. -32768 is never produced by it.
#pragma once
#include <algorithm>
#include <cstdint>

constexpr int32_t MaxSample = 32767;

inline int16_t ClampSample(int32_t v) { return static_cast<int16_t>(std::clamp(v, -MaxSample, MaxSample)); }
