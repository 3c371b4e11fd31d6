// The size estimate made before a sweep is written: close to the real size, never above it
// by much (a sweep that fits is not refused), for every output kind and shard.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "batch/output/OutputSize.h"

namespace {

TEST(BatchOutputSize, TheEstimateIsNearTheBytesWritten) {
  struct Case {
    std::vector<std::string> args;
    double least;  // the estimate is at least this share of the bytes written
  };
  const Case cases[] = {
      {{}, 0.8},
      {{"--periods", "1"}, 0.8},
      {{"--officers", "0:40", "--repeats", "30", "--periods", "25", "--seed", "9"}, 0.8},
      {{"--officers", "0:40", "--repeats", "30", "--periods", "25", "--aggregate"}, 0.8},
      {{"--officers", "0:40", "--repeats", "3", "--periods", "12", "--cells"}, 0.8},
      {{"--min", "0,40", "--max", "60,100", "--periods", "100", "--repeats", "40"}, 0.8},
      {{"--officers", "0:99", "--repeats", "200", "--periods", "3", "--shard", "3/7"}, 0.8},
      {{"--officers", "0:99", "--repeats", "7", "--periods", "3", "--shard", "5/8", "--aggregate"},
       0.8},
      {{"--periods", "2000", "--repeats", "2"}, 0.8},
      // Probabilities that wrap far from 0 to 100 print long: still never above.
      {{"--min", "-2000000000,0", "--max", "2000000000", "--periods", "100", "--repeats", "40"},
       0.5},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    const double written = static_cast<double>(SweepText(c.args, 2).size());
    const double estimate = static_cast<double>(EstimateCsvBytes(ParseOptions(c.args)));
    // Rather less than more: the measured numbers are taken at their shortest.
    EXPECT_LE(estimate, written * 1.01) << joined;
    EXPECT_GE(estimate, written * c.least) << joined;
  }
}

TEST(BatchOutputSize, NoRowsIsTheHeaderAlone) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--repeats", "0"},
        {"--periods", "0", "--cells"},
        {"--aggregate", "--repeats", "3", "--shard", "5/6"}}) {
    EXPECT_EQ(EstimateCsvBytes(ParseOptions(args)), SweepText(args).size()) << args[0];
  }
}

TEST(BatchOutputSize, AHugeSweepIsCountedWithoutWrapping) {
  // 2^32 runs of a million periods of 100 cells: far beyond 2^64 bytes.
  const TBatchOptions most =
      ParseOptions({"--min", "1:65536", "--max", "1:65536", "--periods", "1000000", "--cells"});
  EXPECT_EQ(EstimateCsvBytes(most), std::numeric_limits<std::uint64_t>::max());
  // Two billion configurations of ten periods: about a terabyte.
  const std::uint64_t officers = EstimateCsvBytes(ParseOptions({"--officers", "0:2000000000"}));
  EXPECT_GT(officers, 2000000000ull * 10 * 40);
  EXPECT_LT(officers, 2000000000ull * 10 * 80);
}

}  // namespace
