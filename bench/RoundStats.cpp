// The median, the quartiles and the ratio of rounds that every comparison in bench/ uses.
#include "RoundStats.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace round_stats {

// The values arrive as a copy, so sorting them leaves the caller's rounds in their order. For 1,
// 2, 3, 4 and fraction 0.25, `at` is 0.75, between ranks 0 and 1, and the result is 1 + 0.75 * (2
// - 1) = 1.75.
double Quantile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rank `at` counted from 0; between two ranks, the straight line between their values.
  const double at = fraction * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // At fraction 1 `below` is already the last rank; the clamp keeps `above` in range and the
  // interpolation adds 0.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

TSpread SpreadOf(const std::vector<double>& values) {
  return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75),
          static_cast<long>(values.size())};
}

TComparison Compare(const TRounds& rounds) {
  std::vector<double> ratios;
  // Rounds pair by index, and an unpaired tail on either side gives no ratio. Floors must be
  // nonzero here; ReadRounds lets only positive ones in.
  for (std::size_t i = 0; i < rounds.Subject.size() && i < rounds.Floor.size(); ++i) {
    ratios.push_back(rounds.Subject[i] / rounds.Floor[i]);
  }
  return {Quantile(rounds.Subject, 0.5), Quantile(rounds.Floor, 0.5), SpreadOf(ratios)};
}

namespace {

// The numbers of one line, exactly `count` of them, each finite.
std::vector<double> NumbersOf(const std::string& line, std::size_t count, long lineNumber) {
  std::istringstream fields(line);
  fields.imbue(std::locale::classic());
  std::vector<double> numbers;
  std::string field;
  while (fields >> field) {
    std::size_t used = 0;
    double value = 0;
    try {
      value = std::stod(field, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // std::stod stops at the first character it can't use: "12abc" gives used 3 against a size of
    // 6, and is refused. A throw leaves 0, which no field has as its size. "inf" and "nan" do
    // parse, hence the finite check.
    if (used != field.size() || !std::isfinite(value)) {
      throw TBadInput("line " + std::to_string(lineNumber) + ": '" + field + "' is not a number");
    }
    numbers.push_back(value);
  }
  if (numbers.size() != count) {
    throw TBadInput("line " + std::to_string(lineNumber) + ": " + std::to_string(count) +
                    (count == 1 ? " number" : " numbers") + " expected, not '" + line + "'");
  }
  return numbers;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

TRounds ReadRounds(std::istream& in) {
  TRounds rounds;
  std::string line;
  // Blank lines are counted too, so an error names the line as an editor numbers it.
  for (long number = 1; std::getline(in, line); ++number) {
    if (Blank(line)) continue;
    const std::vector<double> pair = NumbersOf(line, 2, number);
    if (pair[1] <= 0) {
      throw TBadInput("line " + std::to_string(number) + ": the floor must be above 0, not '" +
                      line + "'");
    }
    rounds.Subject.push_back(pair[0]);
    rounds.Floor.push_back(pair[1]);
  }
  return rounds;
}

std::vector<double> ReadValues(std::istream& in) {
  std::vector<double> values;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (!Blank(line)) values.push_back(NumbersOf(line, 1, number)[0]);
  }
  return values;
}

}  // namespace round_stats
