// The classroom page's history: after Reset and Runs through the window, its rows and its
// chart are deterrence-batch's for the same settings, byte for byte (the chart as the page
// has it drawn: its text from the page's program, drawn by batch/chart/HistoryPlot.cpp in
// deterrence-batch); each row keeps the settings its period was played with, and the chart
// marks where they changed; Reset starts the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "BatchFixture.h"
#include "app/web/PeriodHistory.h"
#include "batch/chart/HistoryPlot.h"
#include "batch/chart/Plot.h"
#include "tests/ui/ProgramFixture.h"

namespace {

using PageHistory = ProgramFixture;

// The chart as the page shows it: the page's program writes the history as text, and
// deterrence-batch reads it and draws it.
std::string Chart(const TPeriodHistory& history, const std::string& title = {}) {
  return HistorySvg(ParseHistoryText(history.ChartText(title)));
}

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

TEST_F(PageHistory, ItsChartIsDeterrenceBatchsPlotForTheSamePeriods) {
  TPeriodHistory history;
  Click(Form1->ButtonReset);
  history.Reset();
  EXPECT_EQ(Chart(history), "") << "nothing to draw before the first period";
  // One period (a point), a few, and more than the plot draws (every other period).
  for (const int periods : {1, 6, 1500}) {
    while (history.Periods() < periods) {
      Click(Form1->ButtonRun);
      history.Add(ProbationModel);
    }
    std::vector<TConfigSeries> series;
    SweepText({"--periods", std::to_string(periods)}, 1, &series);
    EXPECT_EQ(Chart(history), PlotSvg(series, periods)) << periods << " periods";
  }
  // The page's own title in place of the program's; the rest as it was.
  const std::string titled = Chart(history, "Since the last Reset");
  EXPECT_NE(titled.find(">Since the last Reset</text>"), std::string::npos);
  EXPECT_EQ(std::regex_replace(titled, std::regex("<text class=\"title\"[^\n]*\n"), ""),
            std::regex_replace(Chart(history), std::regex("<text class=\"title\"[^\n]*\n"), ""));
}

// What the chart says of each span of settings: its first period and the settings that
// changed, in both panels; a dashed boundary where each span after the first starts.
std::vector<std::string> SpanLabels(const std::string& svg) {
  std::vector<std::string> labels;
  const std::regex span("<g class=\"span\" data-first=\"(\\d+)\" data-label=\"([^\"]*)\">(<line)?");
  for (std::sregex_iterator i(svg.begin(), svg.end(), span), end; i != end; ++i) {
    labels.push_back((*i)[1].str() + (i->length(3) ? " | " : " ") + (*i)[2].str());
  }
  return labels;
}

TEST_F(PageHistory, ItsChartMarksEachChangeOfSettingsAndLabelsEachSpan) {
  TPeriodHistory history;
  Click(Form1->ButtonReset);
  history.Reset();
  const auto play = [&](int runs) {
    for (int i = 0; i < runs; ++i) {
      Click(Form1->ButtonRun);
      history.Add(ProbationModel);
    }
  };
  play(3);
  Form1->EditNumberOfOfficers->Text = "40";
  play(3);
  const std::string svg = Chart(history);
  // The legend claims only what held for every period.
  EXPECT_NE(svg.find("data-label=\"min 5, max 95, caught change 10, not caught change 5\""),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("data-label=\"min 5, max 95, officers"), std::string::npos);
  const std::vector<std::string> twoSpans = {
      "1 from period 1: officers 5", "4 | from period 4: officers 40",  // violated
      "1 from period 1: officers 5", "4 | from period 4: officers 40"};  // caught
  EXPECT_EQ(SpanLabels(svg), twoSpans);
  // The boundary half way between periods 3 and 4 of six: at 2.5 of 5 steps across the
  // first panel (110 + 390 / 2).
  EXPECT_NE(svg.find("<line x1=\"305\" x2=\"305\" y1=\"100\" y2=\"600\""), std::string::npos);

  // Back to 5 officers and a new drop when caught: a third span names both.
  Form1->EditNumberOfOfficers->Text = "5";
  Form1->EditCaughtProbChange->Text = "-3";
  play(2);
  ASSERT_EQ(history.Spans().size(), 3u);
  EXPECT_EQ(history.Spans()[2].First, 7);
  const std::vector<std::string> labels = SpanLabels(Chart(history));
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0], "1 from period 1: officers 5, caught change 10");
  EXPECT_EQ(labels[2], "7 | from period 7: officers 5, caught change -3");
  EXPECT_NE(Chart(history).find("data-label=\"min 5, max 95, not caught change 5\""),
            std::string::npos);

  // A Reset starts a history of one span again: the program's chart.
  Click(Form1->ButtonReset);
  history.Reset();
  play(2);
  EXPECT_EQ(SpanLabels(Chart(history)), std::vector<std::string>{});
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

// A text that is not a history's is refused, not drawn as some other history.
TEST(PageHistoryText, ALineThatDoesNotReadIsRefused) {
  const std::string title = "Title\n", span = "s 1 5 95 5 10 5\n";
  for (const std::string& bad : {title + span + "p 3\n", title + span + "p 3 1 4\n",
                                 title + span + "x 3 1\n", title + "s 1 5 95 5 10\n",
                                 title + span + "p three 1\n"}) {
    EXPECT_THROW(ParseHistoryText(bad), std::invalid_argument) << bad;
  }
  const THistoryRun run = ParseHistoryText(title + span + "p 3 1\np 7 2\n");
  EXPECT_EQ(run.Title, "Title");
  EXPECT_EQ(run.Violated, (std::vector<std::int32_t>{3, 7}));
  EXPECT_EQ(run.Caught, (std::vector<std::int32_t>{1, 2}));
  ASSERT_EQ(run.Spans.size(), 1u);
  EXPECT_EQ(run.Spans[0].Settings.CaughtChange, 10);
  EXPECT_EQ(HistorySvg(ParseHistoryText(title)), "") << "nothing to draw without periods";
}

}  // namespace
