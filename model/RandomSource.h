// The single pseudo-random source: a 64-bit linear congruential generator with a fixed start.
#pragma once
#include <cstdint>

struct TRandomSource {
  std::uint64_t State;
};

// The start state every launch begins from: S = 1 with its low word advanced once by
// low := low * 22695477 + 1 (the value of that step is discarded).
constexpr TRandomSource StartRandomSource() {
  const std::uint32_t low = 1u * 22695477u + 1u;
  return TRandomSource{low};
}

// S := S * 0x0000015A00004E35 + 1 (mod 2^64); returns bits 32..62 of the new S.
constexpr std::int32_t NextRandom(TRandomSource& source) {
  source.State = source.State * 0x0000015A00004E35ull + 1u;
  return static_cast<std::int32_t>((source.State >> 32) & 0x7FFFFFFFu);
}

// 0 for n == 0 without taking a draw; otherwise NextRandom() % n with truncating
// division, which is never negative since the dividend never is (0 .. |n|-1).
constexpr std::int32_t RandomBelow(TRandomSource& source, std::int32_t n) {
  if (n == 0) return 0;
  return NextRandom(source) % n;
}

// The process-wide source, in its start state before main runs (constant-initialised).
extern TRandomSource RandomSource;

std::int32_t NextRandom();
std::int32_t RandomBelow(std::int32_t n);
