// The provenance: the caption of settings and seed, the CSV a metadata file names, and a
// description that names every column of the header it describes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BatchFixture.h"
#include "batch/output/Columns.h"
#include "batch/output/Metadata.h"

namespace {

TEST(BatchMetadata, TheCaptionGivesSweptSettingsFirstThenTheFixedOnesAndTheSeed) {
  struct Case {
    std::vector<std::string> args;
    std::string caption;
  };
  // With nothing swept the caption has one settings group. In the second case the two swept
  // options move to the front, keep the text they were given (0:30:5, not the seven values) and
  // are cut off from the fixed ones by a semicolon. A single value, as in --min 7, stays in the
  // fixed group.
  const Case cases[] = {
      {{},
       "min 5, max 95, officers 5, caught change 10, not caught change 5; 10 periods, 1 repeat; "
       "no seed (the window's start)"},
      {{"--officers", "0:30:5", "--caught-change=5,10", "--periods", "1", "--repeats", "50",
        "--seed", "$2A"},
       "officers 0:30:5, caught change 5,10; min 5, max 95, not caught change 5; 1 period, "
       "50 repeats; seed $2A"},
      {{"--min", "7", "--seed", "1", "--shard", "2/4"},
       "min 7, max 95, officers 5, caught change 10, not caught change 5; 10 periods, 1 repeat; "
       "seed 1; shard 2/4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Caption(ParseOptions(c.args)), c.caption);
}

// The command line in the metadata (and on the page's experiments): each word as a POSIX
// shell reads it back.
TEST(BatchMetadata, ACommandLineWordIsQuotedWhereTheShellWouldReadItOtherwise) {
  // The empty word needs its quotes or the argument would vanish from the command. A single quote
  // can't be escaped inside single quotes, so it's closes the quotes, adds \' and opens them
  // again.
  const std::pair<std::string, std::string> cases[] = {
      {"--officers", "--officers"},
      {"0:20:10,a.csv", "0:20:10,a.csv"},
      {"x=/tmp/@y%+", "x=/tmp/@y%+"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"*;|&", "'*;|&'"},
      {"~x", "'~x'"},
      {"\"q\"\n", "'\"q\"\n'"},
  };
  for (const auto& [word, quoted] : cases) EXPECT_EQ(ShellWord(word), quoted) << word;
}

TEST(BatchMetadata, AMetadataFileNamesTheCsvItDescribes) {
  // The directory goes, and so does the whole -metadata.json ending; a plain .json loses only
  // that, and a name with neither stays as it is.
  EXPECT_EQ(DescribedUrl("out/sweep.csv-metadata.json"), "sweep.csv");
  EXPECT_EQ(DescribedUrl("sweep.csv-metadata.json"), "sweep.csv");
  EXPECT_EQ(DescribedUrl("C:\\data\\runs.json"), "runs");
  EXPECT_EQ(DescribedUrl("notes"), "notes");
}

TEST(BatchMetadata, EveryColumnOfEachOutputKindIsDescribedWithAMeaning) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{},
        {"--cells"},
        {"--aggregate"},
        {"--summary"},
        {"--summary", "--deterred-at", "5"},
        {"--summary", "--deterred-at", "5", "--aggregate"}}) {
    const TBatchOptions options = ParseOptions(args);
    TProvenance provenance;
    provenance.Program = "deterrence-batch";
    provenance.Version = "9.9";
    const std::string json = TableMetadata(options, provenance, "x.csv", 12);
    // The names come from the real header, so a column added there without a description fails
    // here.
    const std::vector<std::string> header = Fields(Lines(CsvHeader(options)).at(0));
    for (const std::string& column : header) {
      // The closing quote keeps a column such as min from matching min_prob.
      const std::string entry = "{\"name\": \"" + column + "\"";
      const std::size_t at = json.find(entry);
      // This must stop the test, since substr throws when it starts at npos.
      ASSERT_NE(at, std::string::npos) << column;
      // The entry is taken to end at the first brace, so it must hold no nested object.
      const std::size_t end = json.find('}', at);
      EXPECT_EQ(json.substr(at, end - at).find("\"dc:description\": \"\""), std::string::npos)
          << column << " has no meaning";
    }
    // No sweep is played: 12 is just the count passed in above, and the comma keeps 120 from
    // matching.
    EXPECT_NE(json.find("\"schema:rowCount\": 12,"), std::string::npos);
    EXPECT_NE(json.find("\"url\": \"x.csv\","), std::string::npos);
  }
}

}  // namespace
