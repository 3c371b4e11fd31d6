// Number formatting for the CSV rows: std::to_chars only, so no locale can change a digit,
// a point or a sign, and no stream is set up per field.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "PeriodStats.h"

inline void AppendInt(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// value with `decimals` decimals, as std::to_chars(..., std::chars_format::fixed, decimals).
// The browser build's C++ library has no std::to_chars for floating point; there the same
// text comes from snprintf, exact as well, in the C locale that nothing changes there.
inline std::to_chars_result FixedChars(char* first, char* last, double value, int decimals) {
#ifdef __EMSCRIPTEN__
  const int n =
      std::snprintf(first, static_cast<std::size_t>(last - first), "%.*f", decimals, value);
  if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
  return {first + n, std::errc{}};
#else
  return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
#endif
}

// value / 100 exactly, with two decimals: 4750 -> "47.50", -5 -> "-0.05".
inline void AppendCentis(std::string& out, std::int64_t centis) {
  std::uint64_t magnitude =
      centis < 0 ? 0 - static_cast<std::uint64_t>(centis) : static_cast<std::uint64_t>(centis);
  if (centis < 0) out += '-';
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 100).ptr;
  out.append(buffer, end);
  out += '.';
  out += static_cast<char>('0' + magnitude % 100 / 10);
  out += static_cast<char>('0' + magnitude % 10);
}

// Four decimals, rounded to nearest; never "-0.0000".
inline void AppendFixed(std::string& out, double value) {
  char buffer[64];
  const auto result = FixedChars(buffer, buffer + sizeof buffer, value, 4);
  const char* begin = buffer;
  if (result.ec != std::errc{}) {
    out += "nan";
    return;
  }
  if (std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)) == "-0.0000") ++begin;
  out.append(begin, static_cast<const char*>(result.ptr));
}

// One row of the per-run output: the run's columns (prefix, ending in a comma), then the
// period, violated, caught, and the mean, lowest and highest probability.
inline void AppendPeriodRow(std::string& out, std::string_view prefix, std::int32_t period,
                            const TPeriodStats& s) {
  out += prefix;
  AppendInt(out, period);
  out += ',';
  AppendInt(out, s.Violated);
  out += ',';
  AppendInt(out, s.Caught);
  out += ',';
  AppendCentis(out, s.ProbSum);
  out += ',';
  AppendInt(out, s.MinProb);
  out += ',';
  AppendInt(out, s.MaxProb);
  out += '\n';
}
