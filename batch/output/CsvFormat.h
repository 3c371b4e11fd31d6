// Number formatting for the CSV rows: std::to_chars only, so no locale can change a digit,
// a point or a sign, and no stream is set up per field.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodStats.h"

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

// The leading columns of a row: `number` (a run or a configuration), the configuration's
// settings, then `count` (the run's repeat or the configuration's repeats), each followed by
// a comma.
inline void AppendRowLead(std::string& out, std::uint64_t number, const TConfig& c,
                          std::uint64_t count) {
  AppendInt(out, static_cast<std::int64_t>(number));
  for (std::int64_t v : {c.Min, c.Max, c.Officers, c.CaughtChange, c.NotCaughtChange}) {
    out += ',';
    AppendInt(out, v);
  }
  out += ',';
  AppendInt(out, static_cast<std::int64_t>(count));
  out += ',';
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

// Writers into a buffer the caller has made large enough; each returns the end.
inline char* WriteInt(char* out, std::int64_t value) {
  return std::to_chars(out, out + 20, value).ptr;
}

// As AppendCentis.
inline char* WriteCentis(char* out, std::int64_t centis) {
  std::uint64_t magnitude =
      centis < 0 ? 0 - static_cast<std::uint64_t>(centis) : static_cast<std::uint64_t>(centis);
  if (centis < 0) *out++ = '-';
  out = std::to_chars(out, out + 20, magnitude / 100).ptr;
  const auto hundredths = static_cast<unsigned>(magnitude % 100);
  out[0] = '.';
  out[1] = static_cast<char>('0' + hundredths / 10);
  out[2] = static_cast<char>('0' + hundredths % 10);
  return out + 3;
}

// One row of the per-run output: the run's columns (prefix, ending in a comma), then the
// period, violated, caught, and the mean, lowest and highest probability. The row's own
// fields are written into a buffer on the stack and appended at once: a string's append
// checks its capacity and ends the text each time, which cost more than the digits.
inline void AppendPeriodRow(std::string& out, std::string_view prefix, std::int32_t period,
                            const TPeriodStats& s) {
  char row[128];  // six numbers of at most 21 characters and their separators
  char* p = WriteInt(row, period);
  *p++ = ',';
  p = WriteInt(p, s.Violated);
  *p++ = ',';
  p = WriteInt(p, s.Caught);
  *p++ = ',';
  p = WriteCentis(p, s.ProbSum);
  *p++ = ',';
  p = WriteInt(p, s.MinProb);
  *p++ = ',';
  p = WriteInt(p, s.MaxProb);
  *p++ = '\n';
  out.append(prefix);
  out.append(row, static_cast<std::size_t>(p - row));
}
