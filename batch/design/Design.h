// Designs: the configurations of a sweep given row by row instead of as a cross product — read
// from a CSV file (--design FILE), drawn as a Latin hypercube (lhs:N) or as Saltelli's design
// for Sobol indices (sobol:N), or handed over in memory by the Python module.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/design/DesignTable.h"
#include "batch/engine/Sweep.h"

// Reads a design's CSV text: a header naming some of min, max, officers, caught_change,
// not_caught_change (in any order), then one configuration per row. Numbers are read as the
// window reads them, or as decimals rounded to the nearest whole number (halves away from
// zero). Settings the file leaves out take `fixed`'s. Throws TOptionError naming the file,
// the line and the column.
TDesign ReadDesignText(const std::string& name, std::string_view text, const TSettings& fixed);

// The generator of the generated designs and their bootstrap: SplitMix64 from a state that
// no run's starts from (runs start at SplitMix64 of seed * 2^32 + run; this sequence walks by
// the golden ratio from a word with its top bit flipped), one stream per use.
class TUnitSource {
 public:
  TUnitSource(std::uint32_t seed, std::uint64_t stream)
      : state_((std::uint64_t{seed} << 32 | stream) ^ 0x8000000000000000ull) {}
  // Uniform in [0, 1), 53 bits.
  double Next() {
    const std::uint64_t x = SplitMix64(state_);
    state_ += 0x9E3779B97F4A7C15ull;
    return static_cast<double>(x >> 11) * 0x1.0p-53;
  }
  // 0 .. n-1, for n below 2^32.
  std::uint64_t Below(std::uint64_t n) {
    return static_cast<std::uint64_t>(Next() * static_cast<double>(n));
  }

 private:
  std::uint64_t state_;
};

// The unit-cube samples of the two generated designs, drawn from the generator of `seed`:
// rows x k numbers in [0, 1), row after row.
// Latin hypercube: each of the k columns has exactly one value in each of the n strata
// [i / n, (i + 1) / n).
std::vector<double> LatinHypercube(std::uint64_t n, int k, std::uint32_t seed);
// Saltelli's design for n base samples: matrices A and B (n x k each, independent uniform
// draws); for each j, the rows A_j, then A_j with its column i taken from B_j for i = 0..k-1,
// then B_j: n * (k + 2) rows.
std::vector<double> SaltelliDesign(std::uint64_t n, int k, std::uint32_t seed);

// Draws lhs:N or sobol:N over the settings of `options` given more than one value: a unit
// sample u takes the setting's value number floor(u * count) of those listed (so a range 0:20
// gives the whole numbers 0..20 alike). Throws TOptionError.
TDesign DrawDesign(const TBatchOptions& options, TDesign::TKind kind, std::uint64_t n,
                   const std::string& text);
// The settings of `options` that are not swept: each one's first value.
TSettings FixedSettings(const TBatchOptions& options);

// Gives options read without --design a design of rows made elsewhere (the Python module's
// design=, named `source` in messages): the settings it does not set come from the options,
// then it is checked as a design file is. Throws TOptionError.
void AttachDesign(TBatchOptions& options, TDesign design, const std::string& source);
