// With the window's settings and no seed, the first run of deterrence-batch is what the
// window shows after Reset and as many Runs, period by period, through the form's buttons.
#include <gtest/gtest.h>

#include <string>

#include "BatchFixture.h"
#include "batch/engine/Sweep.h"
#include "batch/output/CsvFormat.h"
#include "tests/ui/ProgramFixture.h"

namespace {

// The row the batch should write for the window's model after `period` periods, counted
// here from the board the window holds.
std::string RowOfTheWindow(int period) {
  int violated = 0, caught = 0;
  std::int64_t sum = 0;
  std::int32_t least = ProbationModel.ViolationProb[0], most = least;
  for (int k = 0; k < PopulationSize; ++k) {
    violated += ProbationModel.ProbationerStatus[k] != StatusCompliant;
    caught += ProbationModel.ProbationerStatus[k] == StatusCaught;
    sum += ProbationModel.ViolationProb[k];
    least = std::min(least, ProbationModel.ViolationProb[k]);
    most = std::max(most, ProbationModel.ViolationProb[k]);
  }
  std::string row = "0,5,95,5,10,5,0," + std::to_string(period) + "," + std::to_string(violated) +
                    "," + std::to_string(caught) + ",";
  AppendCentis(row, sum);
  return row + "," + std::to_string(least) + "," + std::to_string(most);
}

using WindowEquality = ProgramFixture;

TEST_F(WindowEquality, FirstRunOfTheDefaultsIsWhatTheWindowShowsAfterResetAndRuns) {
  constexpr int kPeriods = 25;
  const std::vector<std::string> batch =
      Lines(SweepText({"--periods", std::to_string(kPeriods), "--repeats", "3"}, 2));
  ASSERT_EQ(batch.size(), 1u + 3 * kPeriods);

  // The form's own defaults, as a user finds them.
  ASSERT_EQ(Form1->TrackBarMinProb->Position(), 5);
  ASSERT_EQ(Form1->TrackBarMaxProb->Position(), 95);
  ASSERT_EQ(Form1->EditNumberOfOfficers->Text(), "5");
  ASSERT_EQ(StrToInt(Form1->EditCaughtProbChange->Text()), 10);
  ASSERT_EQ(StrToInt(Form1->EditNotCaughtProbChange->Text()), 5);

  // The batch's first run, model by model, as its engine plays it.
  const TBatchOptions defaults = ParseOptions({});
  const TSweep sweep(defaults);
  std::vector<TProbationModel> played;
  PlayRun(sweep.ConfigAt(0), sweep.SourceOfRun(0), kPeriods,
          [&](std::int32_t, const TProbationModel& model, const TPeriodStats&) {
            played.push_back(model);
          });
  ASSERT_EQ(played.size(), static_cast<std::size_t>(kPeriods));

  Click(Form1->ButtonReset);
  for (int period = 1; period <= kPeriods; ++period) {
    Click(Form1->ButtonRun);
    const TProbationModel& batchModel = played[period - 1];
    ASSERT_EQ(batchModel.ViolationProb, ProbationModel.ViolationProb) << "period " << period;
    ASSERT_EQ(batchModel.ProbationerStatus, ProbationModel.ProbationerStatus)
        << "period " << period;
    ASSERT_EQ(batch[period], RowOfTheWindow(period)) << "period " << period;
  }
  // The periods are lively, so equal rows say something.
  EXPECT_NE(batch[1], batch[2]);
}

}  // namespace
