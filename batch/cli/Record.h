// Which periods a run's rows report: --record 0,every:K,last,all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A set of periods: 0 is the population right after Reset, 1..periods the periods played.
// Asking for a period twice (all,last) still reports it once, and rows stay in period order.
class TRecord {
 public:
  // Every period played, the default.
  TRecord() = default;

  // "0", "all", "last", "every:K" items separated by commas. Throws TOptionError naming
  // --record on any fault.
  static TRecord Parse(const std::string& text);

  // Whether period p (0 <= p <= periods) is reported.
  bool Has(std::int32_t p, std::int32_t periods) const {
    if (p == 0) return zero_;
    if (all_ || (last_ && p == periods)) return true;
    for (std::int32_t k : every_) {
      if (p % k == 0) return true;
    }
    return false;
  }

  // The reported periods in increasing order.
  std::vector<std::int32_t> Periods(std::int32_t periods) const;
  // How many periods are reported, without listing them.
  std::uint64_t Count(std::int32_t periods) const;

  // The set written back in a canonical form ("0,every:10,last").
  std::string Text() const;

 private:
  bool zero_ = false, all_ = true, last_ = false;
  std::vector<std::int32_t> every_;  // each K >= 1, increasing, none a multiple of another
};
