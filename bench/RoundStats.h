// The one rule every comparison in bench/ reports its figures by: the median and the quartiles
// of a set of values, linear between the two nearest ranks (as a spreadsheet's QUARTILE), and
// a comparison's figure as the median over rounds of subject / floor. The scripts use it
// through the round_stats command (RoundStatsMain.cpp), the C++ benchmarks directly.
#pragma once
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace round_stats {

// The value below which `fraction` (0 to 1) of the values lie: 0.5 is the median, 0.25 and
// 0.75 the quartiles. 0 for no values.
double Quantile(std::vector<double> values, double fraction);

// What a set of values gives: its median and quartiles.
struct TSpread {
  double Median = 0, Low = 0, High = 0;  // Low, High: the first and third quartiles
  long Count = 0;
};
TSpread SpreadOf(const std::vector<double>& values);

// One comparison over rounds, each round one subject value and one floor value.
struct TRounds {
  std::vector<double> Subject, Floor;
};
// What the rounds give: the ratio is the median over rounds of subject / floor (so that a
// disturbed round is one the median drops), with its quartiles; the medians of each side
// are context.
struct TComparison {
  double SubjectMedian = 0, FloorMedian = 0;
  TSpread Ratio;
};
TComparison Compare(const TRounds& rounds);

// A line that is not what the reader expects; says which line and why.
class TBadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads "<subject> <floor>" a line, blank lines skipped. A floor must be above 0 (a ratio
// against 0 is no figure), and every value a finite number.
TRounds ReadRounds(std::istream& in);
// Reads one number a line, blank lines skipped.
std::vector<double> ReadValues(std::istream& in);

}  // namespace round_stats
