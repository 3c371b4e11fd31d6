// Designs: SHA-256 against FIPS 180-4's examples, reading design files (and each fault's
// line and column), the Latin hypercube and Saltelli's design, and the Sobol estimators on the
// Ishigami function, whose indices are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "batch/cli/OptionError.h"
#include "batch/design/Design.h"
#include "batch/design/Sensitivity.h"
#include "batch/design/Sha256.h"

namespace {

// Checks the design code from the bottom up: the hash against known digests, the parser on good
// and faulty text, the generators by their structure, and the Sobol estimators against exact
// answers. The Ishigami tests chain the parts: SaltelliDesign makes unit-cube rows, TIshigami::F
// turns each into an outcome, and SobolIndices reads the outcomes in that same row order. Seeds
// are fixed throughout, so a failure repeats on the next run.
TEST(Sha256, FipsExamples) {
  const struct {
    std::string Message, Digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
       "mnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256Hex(c.Message), c.Digest) << c.Message.size() << " bytes";
  }
}

// SHA-256 works on 64-byte blocks, and padding needs one marker byte and eight length bytes, so 55
// bytes is the most that still pads within one block. The cuts fall on both sides of that limit
// and of the block edge, where buffering between two Add calls is most easily broken.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  const std::string message(200, 'x');
  for (std::size_t cut : {1u, 55u, 56u, 63u, 64u, 65u, 128u}) {
    TSha256 sha;
    sha.Add(std::string_view(message).substr(0, cut));
    sha.Add(std::string_view(message).substr(cut));
    const auto digest = sha.Finish();
    std::string hex;
    for (auto b : digest) {
      // High four bits first: a byte 0xe3 becomes "e3".
      const char* const digits = "0123456789abcdef";
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    EXPECT_EQ(hex, Sha256Hex(message)) << "cut at " << cut;
  }
}

// Values for the settings a design leaves out; a row that names only officers and min keeps 95, 10
// and 5 from here.
const TSettings kFixed{5, 95, 5, 10, 5};

TEST(DesignFile, ReadsColumnsInAnyOrderWithTheOthersFixed) {
  // The text mixes a byte order mark, a quoted name, CRLF and LF ends, and hexadecimal as $10 (16)
  // and 0x7. A \x escape swallows every hex digit after it, so the name following the mark must
  // not begin with a digit or a to f.
  const TDesign d = ReadDesignText(
      "d.csv", "\xEF\xBB\xBFofficers,\"min\"\r\n20,0\r\n$10,-3\r\n0x7,12.5\r\n-1,-12.5\n3,12.49\n",
      kFixed);
  // Settings come in the order of the fields of TSettings, not of the file, which has officers
  // first.
  EXPECT_EQ(d.Settings, (std::vector<int>{0, 2}));
  // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13, while 12.49 gives 12.
  const std::vector<TSettings> want = {{0, 95, 20, 10, 5},
                                       {-3, 95, 16, 10, 5},
                                       {13, 95, 7, 10, 5},
                                       {-13, 95, -1, 10, 5},
                                       {12, 95, 3, 10, 5}};
  EXPECT_EQ(d.Rows, want);
}

TEST(DesignFile, EachFaultNamesItsLineAndColumn) {
  const struct {
    const char* Text;
    // Only a part of the expected message, searched for after the prefix is checked. A short row
    // is reported at the first missing column, a long one at the first extra, and a blank line
    // between rows counts as a row of one field.
    const char* Message;
  } cases[] = {
      {"", "line 1, column 1: the file is empty"},
      {"officers\n", "line 2, column 1: no configuration under the header"},
      {"officers,speed\n1,2\n", "line 1, column 2: 'speed' is not a setting"},
      {"max,officers,max\n1,2,3\n", "line 1, column 3: 'max' is named twice"},
      {"min,max\n1,2\n3\n", "line 3, column 2: 1 field, the header has 2"},
      {"min,max\n1,2,3\n", "line 2, column 3: 3 fields, the header has 2"},
      {"min,max\n1,2\n\n3,4\n", "line 3, column 2: 1 field"},
      {"min,max\n1,2q\n", "line 2, column 2 (max): '2q' is not a number"},
      {"min,max\n1,1e3\n", "line 2, column 2 (max): '1e3' is not a number"},
      {"min,max\n1,.\n", "line 2, column 2 (max): '.' is not a number"},
      {"officers\n2147483648\n", "line 2, column 1 (officers): '2147483648' must be from"},
      {"officers\n-2147483648.5\n", "line 2, column 1 (officers): '-2147483648.5' must be from"},
  };
  for (const auto& c : cases) {
    try {
      ReadDesignText("d.csv", c.Text, kFixed);
      ADD_FAILURE() << "no error for: " << c.Text;
    } catch (const TOptionError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(message.rfind("--design 'd.csv': ", 0), 0u) << message;
      EXPECT_NE(message.find(c.Message), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(GeneratedDesigns, LatinHypercubeHasOneValueInEachStratum) {
  for (const std::uint64_t n : {1u, 7u, 100u}) {
    const std::vector<double> unit = LatinHypercube(n, 3, 42);
    ASSERT_EQ(unit.size(), n * 3);
    for (int k = 0; k < 3; ++k) {
      std::set<std::uint64_t> strata;
      for (std::uint64_t r = 0; r < n; ++r) {
        const double u = unit[r * 3 + static_cast<std::uint64_t>(k)];
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        // Scaling by n and truncating gives the stratum: with n = 7, u = 0.5 falls in 3. The set
        // drops repeats, so n distinct strata from n rows mean exactly one value in each.
        strata.insert(static_cast<std::uint64_t>(u * static_cast<double>(n)));
      }
      EXPECT_EQ(strata.size(), n) << "column " << k << " of " << n;
    }
  }
  EXPECT_EQ(LatinHypercube(50, 2, 1), LatinHypercube(50, 2, 1));
  EXPECT_NE(LatinHypercube(50, 2, 1), LatinHypercube(50, 2, 2));
}

TEST(GeneratedDesigns, SaltelliRowsTakeOneColumnFromB) {
  const int k = 3;
  const std::uint64_t n = 20, stride = k + 2;
  const std::vector<double> unit = SaltelliDesign(n, k, 9);
  ASSERT_EQ(unit.size(), n * stride * k);
  const auto at = [&](std::uint64_t row, int c) {
    return unit[row * k + static_cast<std::uint64_t>(c)];
  };
  for (std::uint64_t j = 0; j < n; ++j) {
    // Each block has k + 2 rows: A, then k mixtures, then B. With k = 3 and j = 1, A is row 5, B
    // is row 9, and rows 6 to 8 copy A except for column 0, 1 and 2 in turn.
    const std::uint64_t a = j * stride, b = a + stride - 1;
    for (int i = 0; i < k; ++i) {
      for (int c = 0; c < k; ++c) {
        EXPECT_EQ(at(a + 1 + static_cast<std::uint64_t>(i), c), c == i ? at(b, c) : at(a, c));
      }
      // Were the two equal, the check above would hold whichever row a column came from.
      EXPECT_NE(at(a, i), at(b, i));  // A and B are drawn apart
    }
  }
}

// The Ishigami function over [-pi, pi]^3 with a = 7, b = 0.1, and its indices in closed form.
struct TIshigami {
  static constexpr double A = 7, B = 0.1, Pi = std::numbers::pi;
  static double F(double x1, double x2, double x3) {
    return std::sin(x1) + A * std::sin(x2) * std::sin(x2) + B * std::pow(x3, 4) * std::sin(x1);
  }
  // The share of the variance each input explains alone. The third is 0 because x3 acts only
  // through a product with sin(x1), which averages to zero.
  static std::vector<double> FirstOrder() {
    const double v1 = 0.5 * std::pow(1 + B * std::pow(Pi, 4) / 5, 2), v2 = A * A / 8;
    return {v1 / Variance(), v2 / Variance(), 0};
  }
  static std::vector<double> Total() {
    const double v1 = 0.5 * std::pow(1 + B * std::pow(Pi, 4) / 5, 2), v2 = A * A / 8;
    // The part owed to x1 and x3 together. It counts in the totals of both, so the totals add up
    // to more than 1.
    const double v13 = 8 * B * B * std::pow(Pi, 8) / 225;
    return {(v1 + v13) / Variance(), v2 / Variance(), v13 / Variance()};
  }
  static double Variance() {
    // Equals v1 + v2 + v13, about 4.35 + 6.13 + 3.37 = 13.84.
    return A * A / 8 + B * std::pow(Pi, 4) / 5 + B * B * std::pow(Pi, 8) / 18 + 0.5;
  }
};

std::vector<TSobolIndices> IshigamiIndices(std::uint64_t n, std::uint32_t seed) {
  const std::vector<double> unit = SaltelliDesign(n, 3, seed);
  std::vector<double> y;
  // One row is three consecutive numbers, so n = 1024 gives 5120 outcomes, pushed in row order.
  for (std::size_t r = 0; r < unit.size(); r += 3) {
    // Stretches [0, 1) to [-pi, pi); 0.5 lands on 0.
    const auto x = [&](std::size_t c) { return -TIshigami::Pi + 2 * TIshigami::Pi * unit[r + c]; };
    y.push_back(TIshigami::F(x(0), x(1), x(2)));
  }
  return SobolIndices(y, n, 3, seed);
}

TEST(SobolIndices, IshigamiIndicesLieWithinTheirIntervalsAtN1024) {
  const std::vector<TSobolIndices> got = IshigamiIndices(1024, 1);
  const std::vector<double> first = TIshigami::FirstOrder(), total = TIshigami::Total();
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LE(got[i].First.Low, first[i]) << "S" << i + 1;
    EXPECT_GE(got[i].First.High, first[i]) << "S" << i + 1;
    EXPECT_LE(got[i].Total.Low, total[i]) << "ST" << i + 1;
    EXPECT_GE(got[i].Total.High, total[i]) << "ST" << i + 1;
    // The estimate inside its own interval, and the interval narrow enough to tell the
    // settings apart (S1 0.31, S2 0.44, S3 0).
    EXPECT_LE(got[i].First.Low, got[i].First.Value);
    EXPECT_GE(got[i].First.High, got[i].First.Value);
    EXPECT_LT(got[i].First.High - got[i].First.Low, 0.3);
    EXPECT_LT(got[i].Total.High - got[i].Total.Low, 0.2);
  }
}

// Over many seeds the 95 % intervals hold the true index about 95 % of the time: a biased
// estimator or a too narrow interval shows as far fewer.
TEST(SobolIndices, IntervalsCoverTheTrueIndicesOverManySeeds) {
  const std::vector<double> first = TIshigami::FirstOrder(), total = TIshigami::Total();
  int covered = 0, all = 0;
  for (std::uint32_t seed = 100; seed < 130; ++seed) {
    const std::vector<TSobolIndices> got = IshigamiIndices(512, seed);
    for (std::size_t i = 0; i < 3; ++i) {
      // A comparison adds 1 when the interval holds the true index and 0 otherwise.
      covered += got[i].First.Low <= first[i] && first[i] <= got[i].First.High;
      covered += got[i].Total.Low <= total[i] && total[i] <= got[i].Total.High;
      all += 2;
    }
  }
  // 30 seeds, 3 inputs and 2 kinds of index make 180 intervals, so at least 153 must hold; the
  // slack below 95 % leaves room for chance.
  EXPECT_GE(covered, all * 85 / 100) << covered << " of " << all;
}

TEST(SobolIndices, AnOutcomeThatDoesNotVaryHasNoIndices) {
  // 10 base rows times k + 2 = 4 rows per block, for two settings.
  const std::vector<double> y(10 * 4, 3.0);
  const std::vector<TSobolIndices> got = SobolIndices(y, 10, 2, 0, 50);
  for (const TSobolIndices& s : got) {
    // With zero variance the shares are undefined and come back as NaN, which compares unequal
    // even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(s.First.Value) && std::isnan(s.First.Low) && std::isnan(s.Total.High));
  }
}

}  // namespace
