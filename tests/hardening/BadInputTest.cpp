// Bad input loses nothing: a Run click with a text that is no integer in any of the three
// fields shows the error box and leaves the model, the random source and the painted board
// exactly as they were, and the next valid Run plays as if the failed click never happened.
#include <ostream>
#include <string>
#include <tuple>

#include "../ui/ProgramFixture.h"

namespace {

struct Field {
  const char* name;
  TEdit* TForm1::*edit;
};
const Field kFields[] = {
    {"NumberOfOfficers", &TForm1::EditNumberOfOfficers},
    {"CaughtProbChange", &TForm1::EditCaughtProbChange},
    {"NotCaughtProbChange", &TForm1::EditNotCaughtProbChange},
};

struct BadText {
  const char* name;
  const char* text;
};
const BadText kBadTexts[] = {
    {"Empty", ""},
    {"SpacesOnly", "   "},
    {"LoneMinus", "-"},
    {"LonePlus", "+"},
    {"DollarWithoutDigits", "$"},
    {"ZeroXWithoutDigits", "0x"},
    {"SignedXWithoutDigits", "-X"},
    {"TrailingSpace", "12 "},
    {"SpaceBetweenSignAndDigits", "- 5"},
    {"JustAboveMax", "2147483648"},
    {"JustBelowMin", "-2147483649"},
    {"ManyDigits", "99999999999999999999"},
    {"HexWiderThan32Bits", "$100000000"},
    {"Letters", "abc"},
    {"DigitsThenLetter", "10a"},
    {"DecimalPoint", "1.5"},
    {"LeadingTab", "\t5"},
    {"TrailingTab", "5\t"},
    // Non-ASCII, as UTF-8; \u takes exactly four hex digits, so "\u22125" is U+2212 then 5.
    {"FullwidthDigit", "\uFF15"},
    {"UnicodeMinus", "\u22125"},
    {"NoBreakSpace", "\u00A05"},
    {"LatinLetter", "5\u00E9"},
};

// Before the failed click: a program just launched, or one that has been reset and run.
enum class History { JustLaunched, AfterPlay };

using Case = std::tuple<History, Field, BadText>;

// Readable parameters in test listings and failure messages.
void PrintTo(const Field& field, std::ostream* os) { *os << field.name; }
void PrintTo(const BadText& bad, std::ostream* os) { *os << bad.name; }
void PrintTo(History history, std::ostream* os) {
  *os << (history == History::JustLaunched ? "JustLaunched" : "AfterPlay");
}

// Valid settings the fields hold around the failed click, and the same as numbers.
constexpr const char* kOfficers = "7";
constexpr const char* kCaughtChange = "12";
constexpr const char* kNotCaughtChange = "-3";
constexpr std::int32_t kO = 7, kC = 12, kN = -3;

struct BadInput : ProgramFixture, ::testing::WithParamInterface<Case> {
  void SetUp() override {
    ProgramFixture::SetUp();
    Form1->EditNumberOfOfficers->Text = kOfficers;
    Form1->EditCaughtProbChange->Text = kCaughtChange;
    Form1->EditNotCaughtProbChange->Text = kNotCaughtChange;
    if (std::get<History>(GetParam()) == History::AfterPlay) {
      Click(Form1->ButtonReset);
      for (int i = 0; i < 3; ++i) Click(Form1->ButtonRun);
    }
    ASSERT_TRUE(Headless().MessageBoxes.empty());
  }
};

TEST_P(BadInput, FailedRunChangesNothingAndTheNextRunPlaysAsIfItNeverHappened) {
  const Field& field = std::get<Field>(GetParam());
  const BadText& bad = std::get<BadText>(GetParam());
  TEdit* edit = Form1->*field.edit;
  const String valid = edit->Text;

  const TProbationModel modelBefore = ProbationModel;
  const TRandomSource sourceBefore = RandomSource;
  const TPixelSurface pictureBefore = Form1->PaintBox1->Surface();

  edit->Text = bad.text;
  Click(Form1->ButtonRun);

  ASSERT_EQ(Headless().MessageBoxes.size(), 1u);
  EXPECT_EQ(Headless().MessageBoxes[0].Text,
            "'" + std::string(bad.text) + "' is not a valid integer value.");
  EXPECT_EQ(Headless().MessageBoxes[0].Caption, Application->Title);
  EXPECT_EQ(ProbationModel, modelBefore);
  EXPECT_EQ(RandomSource.State, sourceBefore.State);
  EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), pictureBefore));

  // The user corrects the field and runs again: a model that never saw the failed click,
  // given the same period, is what the program must now hold and show.
  edit->Text = valid;
  Click(Form1->ButtonRun);
  TProbationModel reference = modelBefore;
  TRandomSource referenceSource = sourceBefore;
  RunPeriod(reference, referenceSource, kO, kC, kN);

  EXPECT_EQ(Headless().MessageBoxes.size(), 1u);
  EXPECT_EQ(ProbationModel, reference);
  EXPECT_EQ(RandomSource.State, referenceSource.State);
  EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), Painted(reference)));
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const History history = std::get<History>(info.param);
  return std::string(history == History::JustLaunched ? "JustLaunched_" : "AfterPlay_") +
         std::get<Field>(info.param).name + "_" + std::get<BadText>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryFieldEveryText, BadInput,
    ::testing::Combine(::testing::Values(History::JustLaunched, History::AfterPlay),
                       ::testing::ValuesIn(kFields), ::testing::ValuesIn(kBadTexts)),
    CaseName);

// Failed clicks do not add up: a long string of them, in every field, between two valid
// runs is the same as no failed click at all.
using BadInputInARow = ProgramFixture;

TEST_F(BadInputInARow, ManyFailedClicksLeaveTheNextRunUntouched) {
  Form1->EditNumberOfOfficers->Text = kOfficers;
  Form1->EditCaughtProbChange->Text = kCaughtChange;
  Form1->EditNotCaughtProbChange->Text = kNotCaughtChange;
  Click(Form1->ButtonReset);
  Click(Form1->ButtonRun);
  TProbationModel reference = ProbationModel;
  TRandomSource referenceSource = RandomSource;

  std::size_t failures = 0;
  for (int round = 0; round < 10; ++round) {
    for (const Field& field : kFields) {
      TEdit* edit = Form1->*field.edit;
      const String valid = edit->Text;
      for (const BadText& bad : kBadTexts) {
        edit->Text = bad.text;
        Click(Form1->ButtonRun);
        ++failures;
      }
      edit->Text = valid;
    }
  }
  ASSERT_EQ(Headless().MessageBoxes.size(), failures);
  ASSERT_EQ(ProbationModel, reference);

  Click(Form1->ButtonRun);
  RunPeriod(reference, referenceSource, kO, kC, kN);
  EXPECT_EQ(Headless().MessageBoxes.size(), failures);
  EXPECT_EQ(ProbationModel, reference);
  EXPECT_EQ(RandomSource.State, referenceSource.State);
  EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), Painted(reference)));
}

}  // namespace
