// The command line: what each setting reads, the sweep's order, and every kind of bad input
// as one message naming the option and the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/engine/Sweep.h"

namespace {

// Feeds argument lists to ParseOptions and compares what comes back, then gives parsed options to
// TSweep to see how an index becomes a configuration or a random state. No sweep is run. Values
// unrolls a value list by asking At for each index below Count, so contents and order are both
// compared. Accepted input is checked field by field; refused input has to throw TOptionError and
// is judged by its text.
std::vector<std::int32_t> Values(const TValueList& list) {
  std::vector<std::int32_t> values;
  for (std::uint64_t i = 0; i < list.Count(); ++i) values.push_back(list.At(i));
  return values;
}

TEST(BatchOptions, DefaultsAreTheWindowsSettings) {
  // With no arguments each of the five settings is still a list, holding one value, so the default
  // sweep has a single configuration. The seed is optional because "no seed" has to differ from a
  // seed of 0.
  const TBatchOptions o = ParseOptions({});
  EXPECT_EQ(Values(o.Min), std::vector<std::int32_t>{5});
  EXPECT_EQ(Values(o.Max), std::vector<std::int32_t>{95});
  EXPECT_EQ(Values(o.Officers), std::vector<std::int32_t>{5});
  EXPECT_EQ(Values(o.CaughtChange), std::vector<std::int32_t>{10});
  EXPECT_EQ(Values(o.NotCaughtChange), std::vector<std::int32_t>{5});
  EXPECT_EQ(o.Periods, 10);
  EXPECT_EQ(o.Repeats, 1);
  EXPECT_FALSE(o.Seed.has_value());
}

TEST(BatchOptions, ValuesListsAndRangesAreReadAsTheWindowReadsNumbers) {
  struct Case {
    std::string text;
    std::vector<std::int32_t> values;
  };
  // An item is a number or first:last:step, with a step of 1 when left out. In 1:10:4 the values
  // are 1, 5 and 9, as 13 would pass 10. The last row spans the whole 32-bit range: -2147483648 +
  // 2147483647 = -1, then 2147483646, and the next sum no longer fits 32 bits, so stepping must
  // not wrap round and go on.
  const Case cases[] = {
      {"7", {7}},
      {"$14", {20}},
      {"0x14", {20}},
      {"-3", {-3}},
      {" 4", {4}},  // StrToInt skips leading spaces
      {"5,10,20", {5, 10, 20}},
      {"5:50:5", {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
      {"1:10:4", {1, 5, 9}},  // the end need not be reached exactly
      {"3:5", {3, 4, 5}},
      {"7:7:3", {7}},
      {"1,4:6,$10", {1, 4, 5, 6, 16}},
      {"-2147483648:2147483647:2147483647", {-2147483647 - 1, -1, 2147483646}},
  };
  for (const Case& c : cases) {
    // Given as a separate argument, a value such as -3 begins with a dash and must still be taken
    // as the value, not as an option.
    EXPECT_EQ(Values(ParseOptions({"--officers", c.text}).Officers), c.values) << c.text;
    EXPECT_EQ(Values(ParseOptions({"--min=" + c.text}).Min), c.values) << c.text;
  }
}

TEST(BatchOptions, ADashIsStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string output, plot;
  };
  // Output turns "-" into an empty string, its mark for standard output. Plot keeps "-" as it is,
  // because an empty Plot is what remains when no plot was asked for.
  const Case cases[] = {
      {{"-o", "-"}, "", ""},
      {{"--output=-"}, "", ""},
      {{"-o", "./-"}, "./-", ""},  // a file named "-" is still reachable
      {{"-o", "a.csv", "--plot", "-"}, "a.csv", "-"},
      {{"--output", "-", "--plot", "b.svg"}, "", "b.svg"},
  };
  for (const Case& c : cases) {
    const TBatchOptions o = ParseOptions(c.args);
    EXPECT_EQ(o.Output, c.output) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.Plot, c.plot) << c.args[0] << " " << c.args[1];
  }
  // Options without a value may be repeated: saying a flag twice means the same.
  EXPECT_TRUE(ParseOptions({"--aggregate", "--aggregate"}).Aggregate);
}

TEST(BatchOptions, BadInputIsOneMessageNamingTheOptionAndTheText) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // For a list the message quotes the whole value first and then the item at fault, so '5,x' is
  // followed by 'x'. A sweep that is too large is blamed on the option whose values take the
  // product over the limit: 65536 * 65537 is 4295032832, above 4294967296, and 100000 officers
  // values times 100000 repeats is 10000000000.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate: unknown option"},
      {{"-x"}, "-x: unknown option"},
      {{"extra"}, "'extra': unexpected argument"},
      {{"--officers"}, "--officers: needs a value"},
      {{"--officers", "five"}, "--officers 'five': 'five' is not a whole number"},
      {{"--min", "5,x"}, "--min '5,x': 'x' is not a whole number"},
      {{"--max", "1.5"}, "--max '1.5': '1.5' is not a whole number"},
      {{"--max", "99999999999"},
       "--max '99999999999': '99999999999' must be from -2147483648 to 2147483647"},
      {{"--officers", "1:$100000000"}, "'$100000000' must be from -2147483648 to 2147483647"},
      {{"--max", "9x"}, "--max '9x': '9x' is not a whole number"},
      {{"--officers", ""}, "--officers '': an empty item"},
      {{"--officers", "5,,6"}, "--officers '5,,6': an empty item"},
      {{"--officers", "5,"}, "--officers '5,': an empty item"},
      {{"--caught-change", "1:5:0"}, "--caught-change '1:5:0': the range '1:5:0' has a step of 0"},
      {{"--caught-change", "1:5:-1"}, "the range '1:5:-1' has a step of -1"},
      {{"--not-caught-change", "9:3"}, "--not-caught-change '9:3': the range '9:3' runs backwards"},
      {{"--min", "1:2:3:4"}, "--min '1:2:3:4': '1:2:3:4' has more than three parts"},
      {{"--min", "1:"}, "--min '1:': '' is not a whole number"},
      {{"--periods", "-1"}, "--periods '-1': must be from 0 to 1000000"},
      {{"--periods", "1000001"}, "--periods '1000001': must be from 0 to 1000000"},
      {{"--periods", "ten"}, "--periods 'ten': not a whole number"},
      // Numbers beyond 32 bits are out of range, not "not a number".
      {{"--periods", "99999999999"}, "--periods '99999999999': must be from 0 to 1000000"},
      {{"--periods", "-99999999999"}, "--periods '-99999999999': must be from 0 to 1000000"},
      {{"--repeats", "0x1FFFFFFFF"}, "--repeats '0x1FFFFFFFF': must be from 0 to 2147483647"},
      {{"--threads", "5000000000"}, "--threads '5000000000': must be from 1 to 1024"},
      {{"--seed", "4294967296"}, "--seed '4294967296': must be from -2147483648 to 2147483647"},
      {{"--shard", "1/99999999999"}, "--shard '99999999999': must be from"},
      {{"--threads", "- 5"}, "--threads '- 5': not a whole number"},
      // An option that takes one value, given twice, under either of its names.
      {{"--periods", "5", "--periods", "6"}, "--periods: given more than once"},
      {{"--periods=5", "--periods=5"}, "--periods: given more than once"},
      {{"-o", "a.csv", "--output", "b.csv"}, "--output: given more than once"},
      {{"--output", "a.csv", "-o", "a.csv"}, "-o: given more than once"},
      {{"--officers", "1", "--officers", "2"}, "--officers: given more than once"},
      {{"--seed", "1", "--seed", "1"}, "--seed: given more than once"},
      {{"--shard", "0/2", "--shard", "1/2"}, "--shard: given more than once"},
      {{"--plot", "a.svg", "--plot", "b.svg"}, "--plot: given more than once"},
      {{"--plot", "-"}, "--plot '-': standard output already takes the CSV"},
      {{"--plot", "-", "-o", "-"}, "--plot '-': standard output already takes the CSV"},
      {{"--repeats", "-5"}, "--repeats '-5': must be from 0"},
      {{"--seed", "seed"}, "--seed 'seed': not a whole number"},
      {{"--threads", "0"}, "--threads '0': must be from 1 to 1024"},
      {{"--shard", "3"}, "--shard '3': give K/N"},
      {{"--shard", "2/2"}, "--shard '2/2': K/N needs N >= 1 and 0 <= K < N"},
      {{"--shard", "-1/2"}, "--shard '-1/2'"},
      {{"--shard", "0/0"}, "--shard '0/0'"},
      {{"--shard", "a/2"}, "--shard 'a': not a whole number"},
      {{"--output", ""}, "--output '': needs a file name"},
      {{"--aggregate=yes"}, "--aggregate 'yes': takes no value"},
      {{"--aggregate", "--cells"}, "--cells: cannot be given with --aggregate"},
      {{"-o", "a.csv", "--plot", "a.csv"}, "--plot 'a.csv': the same file as --output"},
      // 65536 * 65536 runs is exactly the most; one more value is too many.
      {{"--min", "1:65536", "--max", "1:65537"},
       "--max '1:65537': the sweep would hold more than 4294967296 runs"},
      {{"--officers", "0:99999", "--repeats", "100000"},
       "--repeats '100000': the sweep would hold more than"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    // Only TOptionError is caught, so an exception of another type fails the test. A row wrongly
    // accepted is reported and the loop goes on to the next one.
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << joined << "was accepted";
    } catch (const TOptionError& e) {
      const std::string message = e.what();
      // The expected text may stand anywhere in the message, which lets some rows give only the
      // part that matters to them.
      EXPECT_NE(message.find(c.message), std::string::npos) << joined << "-> " << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  // The largest sweep that can be indexed is accepted.
  EXPECT_NO_THROW(ParseOptions({"--min", "1:65536", "--max", "1:65536"}));
}

TEST(BatchSweep, ConfigurationsRunWithTheLastSettingFastestAndRepeatsInnermost) {
  const TBatchOptions o =
      ParseOptions({"--min", "1,2", "--officers", "3:5", "--not-caught-change", "7,8"});
  const TSweep sweep(o);
  // 2 values of min, 3 of officers and 2 of the not-caught change make 12; the other two settings
  // hold one default value each.
  ASSERT_EQ(sweep.Configs(), 12u);
  // The index reads like a number whose lowest digit is the not-caught change. Index 2 is 1 * 2 +
  // 0: the second officers value, 4, with the first change, 7. Index 11 is 1 * 6 + 2 * 2 + 1: the
  // last value of each list.
  const TConfig first = sweep.ConfigAt(0), second = sweep.ConfigAt(1), third = sweep.ConfigAt(2);
  const TConfig last = sweep.ConfigAt(11);
  EXPECT_EQ((std::vector{first.Min, first.Officers, first.NotCaughtChange}),
            (std::vector{1, 3, 7}));
  EXPECT_EQ((std::vector{second.Min, second.Officers, second.NotCaughtChange}),
            (std::vector{1, 3, 8}));
  EXPECT_EQ((std::vector{third.Min, third.Officers, third.NotCaughtChange}),
            (std::vector{1, 4, 7}));
  EXPECT_EQ(
      (std::vector{last.Min, last.Max, last.Officers, last.CaughtChange, last.NotCaughtChange}),
      (std::vector{2, 95, 5, 10, 8}));
}

TEST(BatchSweep, EachRunStartsFromItsOwnStateByTheSeedRule) {
  const TBatchOptions seeded = ParseOptions({"--seed", "-1", "--repeats", "3"});
  const TSweep a(seeded);
  // The seed fills the upper 32 bits and the run number the lower ones, so the state hashed here
  // is 0xFFFFFFFF00000002. A seed of -1 has to enter as its unsigned 32 bits. Run numbers stay
  // below 4294967296, so the halves cannot overlap.
  EXPECT_EQ(a.SourceOfRun(2).State, SplitMix64(0xFFFFFFFFull << 32 | 2));
  // SplitMix64's first output from state 0, a published value.
  EXPECT_EQ(SplitMix64(0), 0xE220A8397B1DCDAFull);

  const TBatchOptions unseeded = ParseOptions({"--repeats", "3"});
  const TSweep b(unseeded);
  // Without a seed, run 0 starts exactly where StartRandomSource does, while runs 1 and 2 must get
  // different states of their own.
  EXPECT_EQ(b.SourceOfRun(0).State, StartRandomSource().State);
  EXPECT_EQ(b.SourceOfRun(1).State, SplitMix64(1));
  EXPECT_NE(b.SourceOfRun(1).State, b.SourceOfRun(2).State);
}

}  // namespace
