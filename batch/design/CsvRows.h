// The engine's CSV taken line by line instead of written out: a sink that hands each complete
// line (the header first) to a function, for consumers that want the values, not the text.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "batch/output/ByteSink.h"

class TCsvLineSink : public TByteSink {
 public:
  // onLine(line, index): the line without its '\n'; index 0 is the header.
  using TLineFn = std::function<void(std::string_view line, std::uint64_t index)>;
  explicit TCsvLineSink(TLineFn onLine) : onLine_(std::move(onLine)) {}

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        partial_.append(bytes);
        return;
      }
      if (partial_.empty()) {
        onLine_(bytes.substr(0, end), lines_++);
      } else {
        partial_.append(bytes.substr(0, end));
        onLine_(partial_, lines_++);
        partial_.clear();
      }
      bytes.remove_prefix(end + 1);
    }
  }
  std::uint64_t Lines() const { return lines_; }

 private:
  TLineFn onLine_;
  std::string partial_;  // a line cut between two writes
  std::uint64_t lines_ = 0;
};

// The field number `column` (from 0) of a CSV line without quotes; empty past the end.
inline std::string_view CsvField(std::string_view line, std::size_t column) {
  std::size_t begin = 0;
  for (; column > 0; --column) {
    const std::size_t comma = line.find(',', begin);
    if (comma == std::string_view::npos) return {};
    begin = comma + 1;
  }
  return line.substr(begin, std::min(line.find(',', begin), line.size()) - begin);
}

// A number as the engine writes it ("-12", "47.5000"): false when the field is empty or not
// such a number. Read without the locale or the C library, which may lack it (WebAssembly).
inline bool ReadFixed(std::string_view field, double& value) {
  std::size_t i = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (negative) ++i;
  double whole = 0, scale = 1;
  bool digits = false, point = false;
  std::int64_t fraction = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        fraction = fraction * 10 + (c - '0');
        scale *= 10;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  value = whole + static_cast<double>(fraction) / scale;
  if (negative) value = -value;
  return true;
}
