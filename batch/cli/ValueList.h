// One setting's values as given on the command line: single values and stepped ranges, kept
// as ranges so that a long range costs no memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TValueList {
 public:
  // A list with one value.
  explicit TValueList(std::int32_t value) { Append(value, 1, 1); }
  TValueList() = default;

  // start, start + step, ... (count values); step > 0 unless count is 1.
  void Append(std::int64_t start, std::int64_t step, std::uint64_t count);

  std::uint64_t Count() const { return total_; }
  // The i-th value, 0 <= i < Count().
  std::int32_t At(std::uint64_t i) const;

 private:
  struct TSegment {
    std::int64_t Start, Step;
    std::uint64_t Before;  // values in the segments ahead of this one
  };
  std::vector<TSegment> segments_;
  std::uint64_t total_ = 0;
};

// Reads "V", "V,V,...", "A:B" or "A:B:S" items separated by commas; each number is read by
// StrToInt. A range runs from A up to B inclusive in steps of S (1 if left out), and must not
// run backwards (A <= B, S > 0). Throws TOptionError naming the option on any fault.
TValueList ParseValueList(const std::string& option, const std::string& text);
