// Reading --record and listing the periods it reports.
#include "batch/cli/Record.h"

#include <algorithm>

#include "batch/cli/OptionError.h"
#include "vcl/SysUtils.h"

// Reads the --record list into flags and steps and tells which periods they select. Parse clears
// all_ first, and then each item between commas adds to the selection. Periods and Count both put
// the same question to Has for each period, so the list's length and the count agree. Text writes
// the selection in a fixed order, not the order given.
TRecord TRecord::Parse(const std::string& text) {
  TRecord r;
  r.all_ = false;
  const auto fail = [&text](const std::string& why) {
    throw TOptionError("--record '" + text + "': " + why);
  };
  std::size_t begin = 0;
  while (true) {
    // Without a further comma the item runs to the end of the text. An empty item, as after a
    // trailing comma, is refused below.
    const std::size_t comma = std::min(text.find(',', begin), text.size());
    const std::string item = text.substr(begin, comma - begin);
    if (item == "0") {
      r.zero_ = true;
    } else if (item == "all") {
      r.all_ = true;
    } else if (item == "last") {
      r.last_ = true;
    } else if (item.rfind("every:", 0) == 0) {
      const std::string number = item.substr(6);
      std::int32_t k = 0;
      try {
        k = StrToInt(number);
      } catch (const EConvertError&) {
        fail("'" + number + "' is not a whole number (give every:K with K from 1)");
      }
      if (k < 1) fail("'" + item + "' needs K from 1 to 2147483647");
      r.every_.push_back(k);
    } else {
      fail("'" + item + "' is none of 0, all, last, every:K");
    }
    if (comma == text.size()) break;
    begin = comma + 1;
  }
  // A step that is a multiple of a smaller one adds no period.
  std::sort(r.every_.begin(), r.every_.end());
  std::vector<std::int32_t> kept;
  for (std::int32_t k : r.every_) {
    // Ascending order puts a divisor before its multiples: 2, 3, 4, 6 keeps 2 and 3. A repeated
    // step goes too, and steps are at least 1, so the remainder is defined.
    if (std::none_of(kept.begin(), kept.end(), [k](std::int32_t s) { return k % s == 0; })) {
      kept.push_back(k);
    }
  }
  r.every_ = std::move(kept);
  return r;
}

std::vector<std::int32_t> TRecord::Periods(std::int32_t periods) const {
  std::vector<std::int32_t> list;
  // Period 0 is asked about too, so 10 periods can give up to 11 entries.
  for (std::int32_t p = 0; p <= periods; ++p) {
    if (Has(p, periods)) list.push_back(p);
  }
  return list;
}

std::uint64_t TRecord::Count(std::int32_t periods) const {
  std::uint64_t n = 0;
  for (std::int32_t p = 0; p <= periods; ++p) n += Has(p, periods);
  return n;
}

std::string TRecord::Text() const {
  std::string text;
  const auto add = [&text](const std::string& item) {
    if (!text.empty()) text += ',';
    text += item;
  };
  if (zero_) add("0");
  if (all_) add("all");
  for (std::int32_t k : every_) add("every:" + std::to_string(k));
  if (last_ && !all_) add("last");
  return text;
}
