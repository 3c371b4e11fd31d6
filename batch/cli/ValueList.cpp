// Reading and indexing a setting's list of values and ranges.
#include "batch/cli/ValueList.h"

#include <algorithm>
#include <cassert>

#include "batch/cli/IntegerText.h"
#include "batch/cli/OptionError.h"
#include "vcl/SysUtils.h"

// Turns the text of a setting into segments of evenly spaced values and finds the i-th value
// without expanding them. ParseValueList splits the text at commas and colons, checks each item
// and appends one segment for it; At later searches the segments by position. This rests on
// Before, the running total at the time of appending, which rises strictly because no segment is
// empty. The list 5,10:20:5 holds a segment at 0 and one at 1, so At(2) picks the second and gives
// 10 + 5 * (2 - 1) = 15. Values keep the order given, and duplicates stay.
void TValueList::Append(std::int64_t start, std::int64_t step, std::uint64_t count) {
  assert(count > 0 && (count == 1 || step > 0));
  segments_.push_back({start, step, total_});
  total_ += count;
}

std::int32_t TValueList::At(std::uint64_t i) const {
  assert(i < total_);
  // The last segment that starts at or before i.
  const auto after =
      std::upper_bound(segments_.begin(), segments_.end(), i,
                       [](std::uint64_t k, const TSegment& s) { return k < s.Before; });
  // The first segment has Before 0, so upper_bound cannot return begin() for a valid i and
  // stepping back one is in range.
  const TSegment& s = *(after - 1);
  return static_cast<std::int32_t>(s.Start + s.Step * static_cast<std::int64_t>(i - s.Before));
}

namespace {

std::int32_t Number(const std::string& option, const std::string& whole, const std::string& item) {
  try {
    return StrToInt(item);
  } catch (const EConvertError&) {
    // StrToInt refuses both malformed text and numbers too large for 32 bits; this tells the two
    // apart for the message.
    if (IsIntegerText(item)) {
      throw TOptionError(option + " '" + whole + "': '" + item +
                         "' must be from -2147483648 to 2147483647");
    }
    throw TOptionError(option + " '" + whole + "': '" + item + "' is not a whole number");
  }
}

}  // namespace

TValueList ParseValueList(const std::string& option, const std::string& text) {
  TValueList list;
  std::size_t begin = 0;
  while (true) {
    // Without a further comma, min turns npos into the text's length, so the last item is cut like
    // the others. Empty text and a trailing comma both lead to an empty item, which is refused.
    const std::size_t comma = std::min(text.find(',', begin), text.size());
    const std::string item = text.substr(begin, comma - begin);
    if (item.empty()) {
      throw TOptionError(option + " '" + text + "': an empty item (give a value, a list " +
                         "such as 5,10,20 or a range such as 5:50:5)");
    }
    std::vector<std::string> parts;
    for (std::size_t b = 0;;) {
      const std::size_t colon = std::min(item.find(':', b), item.size());
      parts.push_back(item.substr(b, colon - b));
      if (colon == item.size()) break;
      b = colon + 1;
    }
    if (parts.size() > 3) {
      throw TOptionError(option + " '" + text + "': '" + item +
                         "' has more than three parts (a range is FROM:TO or FROM:TO:STEP)");
    }
    const std::int64_t from = Number(option, text, parts[0]);
    if (parts.size() == 1) {
      list.Append(from, 1, 1);
    } else {
      const std::int64_t to = Number(option, text, parts[1]);
      const std::int64_t step = parts.size() == 3 ? Number(option, text, parts[2]) : 1;
      // Checked before the count is worked out below, which divides by step.
      if (step <= 0) {
        throw TOptionError(option + " '" + text + "': the range '" + item + "' has a step of " +
                           std::to_string(step) + " (it must be 1 or more)");
      }
      if (to < from) {
        throw TOptionError(option + " '" + text + "': the range '" + item +
                           "' runs backwards (its end is below its start)");
      }
      // The division drops a remainder, so the end is included only when a step lands on it:
      // 5:12:5 gives 7 / 5 + 1 = 2 values, 5 and 10. In 64 bits even the full 32-bit range, 2^32
      // values, fits.
      list.Append(from, step, static_cast<std::uint64_t>((to - from) / step) + 1);
    }
    if (comma == text.size()) break;
    begin = comma + 1;
  }
  return list;
}
