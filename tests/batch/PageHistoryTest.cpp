// The classroom page's history: after Reset and Runs through the window, its rows are
// deterrence-batch's for the same settings, byte for byte; each row keeps the settings its
// period was played with; Reset starts the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BatchFixture.h"
#include "app/web/PeriodHistory.h"
#include "tests/ui/ProgramFixture.h"

namespace {

using PageHistory = ProgramFixture;

TEST_F(PageHistory, ResetAndRunsGiveTheRowsOfDeterrenceBatch) {
  TPeriodHistory history;
  Click(Form1->ButtonReset);
  history.Reset();
  for (const int periods : {1, 2, 7, 30}) {
    while (history.Periods() < periods) {
      Click(Form1->ButtonRun);
      history.Add(ProbationModel);
    }
    EXPECT_EQ(history.Csv(), SweepText({"--periods", std::to_string(periods)}))
        << periods << " periods";
  }
}

// The page's end-to-end test compares its download with this file: it is what
// deterrence-batch writes for six periods without a seed.
TEST(PageHistoryFixture, TheBrowserTestsRowsAreDeterrenceBatchs) {
  std::ifstream file(DETERRENCE_SOURCE_DIR "/tests/app/batch-first-run.csv", std::ios::binary);
  ASSERT_TRUE(file);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), SweepText({"--periods", "6"}));
}

TEST_F(PageHistory, EachRowKeepsItsSettingsAndResetStartsTheNextRun) {
  TPeriodHistory history;
  EXPECT_EQ(history.Csv(), PeriodRowHeader);
  // Runs before any Reset are a history of their own: run 0.
  Click(Form1->ButtonRun);
  EXPECT_EQ(history.Add(ProbationModel).rfind("0,5,95,5,10,5,0,1,", 0), 0u);

  history.Reset();
  EXPECT_EQ(history.Run(), 1u);
  EXPECT_EQ(history.Periods(), 0);
  Form1->TrackBarMinProb->SetPosition(40);
  Form1->TrackBarMaxProb->SetPosition(60);
  Click(Form1->ButtonReset);
  Form1->EditNumberOfOfficers->Text = "$A";
  Click(Form1->ButtonRun);
  const std::string first = history.Add(ProbationModel);
  Form1->EditCaughtProbChange->Text = "-3";
  Form1->TrackBarMaxProb->SetPosition(90);  // moved, but the population is still 40 .. 60
  Click(Form1->ButtonRun);
  const std::string second = history.Add(ProbationModel);
  EXPECT_EQ(first.rfind("1,40,60,10,10,5,0,1,", 0), 0u) << first;
  EXPECT_EQ(second.rfind("1,40,60,10,-3,5,0,2,", 0), 0u) << second;
  EXPECT_EQ(history.Csv(), std::string(PeriodRowHeader) + first + second);

  // A Reset with no period played since starts no new run number.
  history.Reset();
  history.Reset();
  EXPECT_EQ(history.Run(), 2u);
}

}  // namespace
