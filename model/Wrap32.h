// Two's-complement arithmetic on signed 32-bit values, without signed overflow.
#pragma once
#include <cstdint>

// The program treats its integers as 32-bit machine words: sums and differences
// wrap modulo 2^32. Doing the work in uint32_t keeps that well defined in C++;
// the conversion back to int32_t is modular since C++20.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
