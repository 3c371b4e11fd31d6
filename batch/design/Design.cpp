// Reading design files, drawing Latin hypercubes and Saltelli's design, and settling --design
// and --sensitivity with the other options.
#include "Design.h"

#include <algorithm>
#include <iterator>

#include "batch/cli/IntegerText.h"
#include "batch/cli/OptionError.h"
#include "vcl/SysUtils.h"

namespace {

// A field as written: a whole number as the window reads it, or a plain decimal rounded
// to the nearest whole number, halves away from zero. Digits are rounded as text, so that
// no binary fraction moves a half. Returns false with `why` set on a fault.
bool DesignNumber(const std::string& text, std::int32_t& value, std::string& why) {
  // StrToInt goes first, so that whole numbers follow the window's rules ($14 is 20); only text it
  // refuses is tried as a decimal.
  try {
    value = StrToInt(text);
    return true;
  } catch (const EConvertError&) {
  }
  // The message is set ahead of each test, so that the plain returns of false below already carry
  // the right one.
  why = "'" + text + "' must be from -2147483648 to 2147483647";
  if (IsIntegerText(text)) return false;
  why = "'" + text + "' is not a number (give a whole number or a decimal such as 12.5)";
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t point = i;
  if (point == text.size() || text[point] != '.') return false;
  std::size_t j = point + 1;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  // One side of the point may be empty, but not both: "5." and ".5" pass, "." does not. Anything
  // after the decimals, such as an exponent, is refused.
  if (j != text.size() || (point == digits && j == point + 1)) return false;
  std::int64_t whole = 0;
  for (std::size_t d = digits; d < point; ++d) {
    whole = whole * 10 + (text[d] - '0');
    // Stops long digit strings before they overflow 64 bits; a value past 2^32 fails the range
    // test below with either sign.
    if (whole > (std::int64_t{1} << 32)) break;
  }
  // The first decimal alone settles the rounding: 12.49 gives 12. The sign comes afterwards, so
  // -2.5 becomes 3 and then -3, away from zero.
  if (point + 1 < j && text[point + 1] >= '5') ++whole;
  if (negative) whole = -whole;
  if (whole < INT32_MIN || whole > INT32_MAX) {
    why = "'" + text + "' must be from -2147483648 to 2147483647";
    return false;
  }
  value = static_cast<std::int32_t>(whole);
  return true;
}

// The fields of one line, split at commas; a field in double quotes loses them.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  while (true) {
    // An empty line yields one empty field, and a trailing comma a last empty one, so the caller's
    // field count sees both.
    const std::size_t comma = std::min(line.find(',', begin), line.size());
    std::string field(line.substr(begin, comma - begin));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
      field = field.substr(1, field.size() - 2);
    }
    fields.push_back(field);
    if (comma == line.size()) break;
    begin = comma + 1;
  }
  return fields;
}

[[noreturn]] void Fail(const std::string& what) { throw TOptionError(what); }

const TValueList& ListOf(const TBatchOptions& o, int k) {
  // The order must match SettingNames and the places in TSettings, since k indexes all three.
  const TValueList* lists[] = {&o.Min, &o.Max, &o.Officers, &o.CaughtChange, &o.NotCaughtChange};
  return *lists[k];
}

}  // namespace

TSettings FixedSettings(const TBatchOptions& o) {
  return {o.Min.At(0), o.Max.At(0), o.Officers.At(0), o.CaughtChange.At(0),
          o.NotCaughtChange.At(0)};
}

TDesign DrawDesign(const TBatchOptions& o, TDesign::TKind kind, std::uint64_t n,
                   const std::string& text) {
  TDesign d;
  d.Kind = kind;
  d.Text = text;
  d.Base = n;
  for (int k = 0; k < SettingCount; ++k) {
    // Going up in k leaves Settings in the sweep's order, and column i of the samples belongs to
    // Settings[i].
    if (ListOf(o, k).Count() > 1) d.Settings.push_back(k);
  }
  if (d.Settings.empty()) {
    Fail("--design '" + text +
         "': give at least one setting a range or a list to draw from, such as --officers 0:20");
  }
  const int dims = static_cast<int>(d.Settings.size());
  // Each Sobol base sample takes dims + 2 rows: N = 100 over 3 settings makes 500 configurations.
  const std::uint64_t rows =
      kind == TDesign::TKind::Sobol ? n * static_cast<std::uint64_t>(dims + 2) : n;
  const std::uint64_t repeats = static_cast<std::uint64_t>(std::max(o.Repeats, 1));
  // Dividing the limit instead of multiplying the rows avoids an overflow; repeats is at least 1
  // here.
  if (rows > MaxRuns / repeats) {
    Fail("--design '" + text + "': the sweep would hold more than " + std::to_string(MaxRuns) +
         " runs (configurations times repeats)");
  }
  const std::uint32_t seed = o.Seed.value_or(0);
  const std::vector<double> unit =
      kind == TDesign::TKind::Sobol ? SaltelliDesign(n, dims, seed) : LatinHypercube(n, dims, seed);
  // Each row starts from the first values; the loop then overwrites the swept settings, and the
  // others have just that one value.
  d.Rows.assign(rows, FixedSettings(o));
  for (std::uint64_t r = 0; r < rows; ++r) {
    for (int i = 0; i < dims; ++i) {
      const TValueList& list = ListOf(o, d.Settings[i]);
      const double u = unit[r * static_cast<std::uint64_t>(dims) + static_cast<std::uint64_t>(i)];
      // For 0:20 the count is 21, so u = 0.5 gives 10.5, index 10. The cap matters because a Latin
      // hypercube sample in the top stratum can round up to 1.0, which would index one past the
      // end.
      const auto index = std::min(
          list.Count() - 1, static_cast<std::uint64_t>(u * static_cast<double>(list.Count())));
      d.Rows[r][static_cast<std::size_t>(d.Settings[i])] = list.At(index);
    }
  }
  return d;
}

TDesign ReadDesignText(const std::string& name, std::string_view text, const TSettings& fixed) {
  const std::string where = "--design '" + name + "': ";
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a BOM
  TDesign d;
  d.Kind = TDesign::TKind::File;
  d.Text = name;
  std::vector<int> columns;  // the setting of each column
  std::uint64_t line = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string_view row = text.substr(begin, end - begin);
    // After a last line without a line break this is size + 1, which still ends the loop.
    begin = end + 1;
    ++line;
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const std::string at = where + "line " + std::to_string(line);
    if (line == 1) {
      const std::vector<std::string> names = Fields(row);
      for (std::size_t c = 0; c < names.size(); ++c) {
        const std::string col = at + ", column " + std::to_string(c + 1) + ": ";
        const auto known = std::find_if(std::begin(SettingNames), std::end(SettingNames),
                                        [&](const char* s) { return names[c] == s; });
        if (known == std::end(SettingNames)) {
          Fail(col + "'" + names[c] +
               "' is not a setting (the header names some of min, max, officers, "
               "caught_change, not_caught_change)");
        }
        const int k = static_cast<int>(known - std::begin(SettingNames));
        if (std::find(columns.begin(), columns.end(), k) != columns.end()) {
          Fail(col + "'" + names[c] + "' is named twice");
        }
        columns.push_back(k);
      }
      continue;
    }
    // A final line break already ends the loop; this also accepts one more blank line at the very
    // end. A blank line elsewhere goes on to the checks below.
    if (row.empty() && begin >= text.size()) break;  // the end of the last line
    const std::vector<std::string> fields = Fields(row);
    if (fields.size() != columns.size()) {
      // Names the first missing or first surplus column: 2 fields under 3 names report column 3.
      Fail(at + ", column " + std::to_string(std::min(fields.size(), columns.size()) + 1) + ": " +
           std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
           ", the header has " + std::to_string(columns.size()));
    }
    TSettings config = fixed;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      std::string why;
      // Stored by setting number, not by column, so the header may name the settings in any order.
      if (!DesignNumber(fields[c], config[static_cast<std::size_t>(columns[c])], why)) {
        Fail(at + ", column " + std::to_string(c + 1) + " (" + SettingNames[columns[c]] +
             "): " + why);
      }
    }
    d.Rows.push_back(config);
  }
  if (line == 0) Fail(where + "line 1, column 1: the file is empty (give a header line)");
  if (d.Rows.empty()) Fail(where + "line 2, column 1: no configuration under the header");
  d.Settings = columns;
  // Sorting loses nothing, as the rows are already laid out by setting.
  std::sort(d.Settings.begin(), d.Settings.end());
  return d;
}

std::vector<double> LatinHypercube(std::uint64_t n, int k, std::uint32_t seed) {
  std::vector<double> unit(n * static_cast<std::uint64_t>(k));
  std::vector<std::uint64_t> strata(n);
  for (int i = 0; i < k; ++i) {
    // Each column has its own stream, so its values depend on seed, n and its number, not on how
    // many other columns there are.
    TUnitSource source(seed, static_cast<std::uint64_t>(i));
    for (std::uint64_t s = 0; s < n; ++s) strata[s] = s;
    // A Fisher-Yates shuffle from the top down: each position swaps with one at or below it, so
    // strata stays a permutation. It uses the stream before the offsets do; swapping the two steps
    // would change the design a seed gives.
    for (std::uint64_t s = n; s > 1; --s) std::swap(strata[s - 1], strata[source.Below(s)]);
    for (std::uint64_t r = 0; r < n; ++r) {
      // With n = 4, stratum 2 and a draw of 0.5 this is 2.5 / 4 = 0.625.
      unit[r * static_cast<std::uint64_t>(k) + static_cast<std::uint64_t>(i)] =
          (static_cast<double>(strata[r]) + source.Next()) / static_cast<double>(n);
    }
  }
  return unit;
}

std::vector<double> SaltelliDesign(std::uint64_t n, int k, std::uint32_t seed) {
  const auto dims = static_cast<std::uint64_t>(k);
  std::vector<double> unit;
  unit.reserve(n * (dims + 2) * dims);
  // This stream number lies far above the column numbers LatinHypercube uses, so the two designs
  // don't share a sequence under one seed.
  TUnitSource source(seed, 0xFFFFFFFFu);
  std::vector<double> a(dims), b(dims);
  for (std::uint64_t j = 0; j < n; ++j) {
    for (double& x : a) x = source.Next();
    for (double& x : b) x = source.Next();
    unit.insert(unit.end(), a.begin(), a.end());
    for (std::uint64_t i = 0; i < dims; ++i) {
      // For two settings the rows of a base sample are (a0, a1), (b0, a1), (a0, b1), (b0, b1).
      // Whatever evaluates the indices must rely on this order.
      for (std::uint64_t c = 0; c < dims; ++c) unit.push_back(c == i ? b[c] : a[c]);
    }
    unit.insert(unit.end(), b.begin(), b.end());
  }
  return unit;
}
