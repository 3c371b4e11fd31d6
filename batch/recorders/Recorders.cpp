// The recorders of the CSV's rows and of the charts, and the program's sweep with them.
#include "batch/recorders/Recorders.h"

#include <optional>

#include "batch/output/CsvFormat.h"
#include "batch/recorders/Parts.h"

namespace {

// Rows formatted on the threads as text, taken to the sink in run order.
class TTextRecorder : public TCsvRecorder {
 public:
  // Options and sink are kept by reference and must outlive the recorder.
  TTextRecorder(const TBatchOptions& options, TByteSink& sink, std::uint64_t rowsPerRun)
      : o_(options), sink_(sink), rowsPerRun_(rowsPerRun) {}

  std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) override {
    // The bound is remembered so that LongRuns judges by the size the parts really have. With 8
    // slots it is 32 MiB / 8 = 4 MiB; with 1024 the share would be 32 KiB and is raised to 64 KiB.
    bound_ = TextPerPart(slots);
    return std::make_unique<TTextPart>(bound_);
  }
  std::uint64_t RowsPerRun() const override { return rowsPerRun_; }
  bool LongRuns(std::uint64_t runsPerChunk) const override {
    // Compares the longest text a chunk could produce with what one part may hold. At the initial
    // bound of 65536 bytes, 100 runs of one row come to 16000 and are not long, while 100 runs of
    // five rows come to 80000 and are.
    return runsPerChunk * rowsPerRun_ * kRowBytesAtMost > bound_;
  }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
    TTextPart& p = static_cast<TTextPart&>(part);
    // The leading columns are formatted once a run and copied into each of its rows. Text is left
    // alone, since it may still hold rows of earlier runs that Take has not fetched.
    p.Prefix.clear();
    AppendRowLead(p.Prefix, run.Run, run.Settings, run.Repeat);
  }
  void EndRun(TRecorderPart&) override {}
  void Take(TRecorderPart& part) override {
    TTextPart& p = static_cast<TTextPart&>(part);
    if (!p.Text.empty()) sink_.Write(p.Text);
    // Emptied so that the part can be filled again. Prefix stays, because a run may go on in this
    // part after its first rows were taken.
    p.Text.clear();
  }
  void Finish() override {}

 protected:
  const TBatchOptions& o_;
  TByteSink& sink_;
  std::uint64_t rowsPerRun_;
  std::size_t bound_ = kLeastTextPerPart;
};

// A row per run and recorded period.
class TRunRowsRecorder final : public TTextRecorder {
 public:
  TRunRowsRecorder(const TBatchOptions& o, TByteSink& sink)
      : TTextRecorder(o, sink, o.Record.Count(o.Periods)) {}
  std::vector<TColumn> Columns() const override { return RunColumns(); }
  // The state at reset comes in as period 0, so it is asked for only when that period is recorded.
  bool WantsReset() const override { return o_.Record.Has(0, o_.Periods); }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
              const TPeriodStats& s) override {
    // Periods that are not recorded can arrive as well. This filter has to agree with
    // Record.Count, from which the rows per run were computed.
    if (!o_.Record.Has(period, o_.Periods)) return;
    TTextPart& p = static_cast<TTextPart&>(part);
    AppendPeriodRow(p.Text, p.Prefix, period, s);
  }
};

// A row per probationer of each run and recorded period.
class TCellRowsRecorder final : public TTextRecorder {
 public:
  // Each recorded period gives a row for each member of the population, so the row count is
  // multiplied by its size; LongRuns relies on that product.
  TCellRowsRecorder(const TBatchOptions& o, TByteSink& sink)
      : TTextRecorder(o, sink, o.Record.Count(o.Periods) * PopulationSize) {}
  std::vector<TColumn> Columns() const override { return CellColumns(); }
  bool WantsReset() const override { return o_.Record.Has(0, o_.Periods); }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel& model,
              const TPeriodStats&) override {
    if (!o_.Record.Has(period, o_.Periods)) return;
    // Indexed directly by the model's status value, so the order of the words must follow the
    // numbering of the statuses.
    static const char* const kStatus[] = {"compliant", "violated", "caught"};
    TTextPart& p = static_cast<TTextPart&>(part);
    for (int k = 0; k < PopulationSize; ++k) {
      p.Text += p.Prefix;
      AppendInt(p.Text, period);
      p.Text += ',';
      AppendInt(p.Text, k);
      p.Text += ',';
      p.Text += kStatus[model.ProbationerStatus[k]];
      p.Text += ',';
      AppendInt(p.Text, model.ViolationProb[k]);
      p.Text += '\n';
    }
  }
};

// A row of outcomes per run (--summary).
class TSummaryRowsRecorder final : public TTextRecorder {
 public:
  TSummaryRowsRecorder(const TBatchOptions& o, TByteSink& sink) : TTextRecorder(o, sink, 1) {}
  std::vector<TColumn> Columns() const override {
    return SummaryColumns(o_.DeterredAt.has_value());
  }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
    TTextRecorder::BeginRun(part, run);
    // A part serves one run after another. Without this reset the sums and the deterred period of
    // the previous run would carry over into the next row.
    static_cast<TTextPart&>(part).Outcome = TRunOutcome{};
  }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
              const TPeriodStats& s) override {
    // Period 0 is the state before play and must stay out of the outcomes. It would also clash
    // with DeterredAt, where 0 means not deterred.
    if (period > 0) static_cast<TTextPart&>(part).Outcome.Add(period, s, o_.DeterredAt);
  }
  void EndRun(TRecorderPart& part) override {
    TTextPart& p = static_cast<TTextPart&>(part);
    // The row is formed only here, once the outcomes are complete. Take clears just the text, so a
    // run whose part is taken midway keeps its Outcome and Prefix until this point.
    AppendSummaryRow(p.Text, p.Prefix, p.Outcome, o_.DeterredAt.has_value());
  }
};

// Statistics of some periods of each run, folded into the moments of each configuration's
// repeats on the writing thread, in run order. periods: those aggregated, increasing.
class TStatsRecorder : public TRecorder {
 public:
  TStatsRecorder(const TSweep& sweep, const TBatchOptions& o, std::vector<std::int32_t> periods,
                 TByteSink* rows, std::size_t seriesStride)
      : marks_(static_cast<std::size_t>(o.Periods) + 1),
        count_(periods.size()),
        aggregator_(sweep, periods, rows, seriesStride) {
    // A lookup by period number spares Period a search through the list. The periods must lie
    // between 0 and o.Periods, or the index leaves the vector.
    for (std::int32_t p : periods) marks_[static_cast<std::size_t>(p)] = true;
  }

  std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) override {
    bound_ = StatsPerPart(slots);
    return std::make_unique<TStatsPart>(bound_);
  }
  std::uint64_t RowsPerRun() const override { return count_; }
  bool LongRuns(std::uint64_t runsPerChunk) const override {
    // Counted in statistics, not bytes, as the bound of a statistics part is.
    return runsPerChunk * count_ > bound_;
  }
  bool WantsReset() const override { return marks_[0]; }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
    TStatsPart& p = static_cast<TStatsPart&>(part);
    // The current size of Stats is the index at which this run's statistics will begin; Take cuts
    // the part into runs at these indices.
    p.Begun.emplace_back(run.Run, p.Stats.size());
  }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
              const TPeriodStats& s) override {
    // Statistics are appended without their period number. Their position alone tells which
    // aggregated period they belong to, so periods must arrive in increasing order with none left
    // out.
    if (marks_[static_cast<std::size_t>(period)]) static_cast<TStatsPart&>(part).Stats.push_back(s);
  }
  void EndRun(TRecorderPart&) override {}
  // What comes before the first run begun in the part continues the run taken last.
  void Take(TRecorderPart& part) override {
    TStatsPart& p = static_cast<TStatsPart&>(part);
    std::size_t taken = 0;
    // Hands over the statistics from taken up to end as the next ones of the current run. inRun_
    // is a member so that the position survives from one part to the next.
    const auto fold = [&](std::size_t end) {
      aggregator_.Add(inRun_, p.Stats.data() + taken, end - taken);
      inRun_ += end - taken;
      taken = end;
    };
    // Say each run has five statistics and the first part holds run 7 with three of them: they go
    // in as periods 0 to 2 and inRun_ is 3. If the next part begins run 8 at index 2, its first
    // two statistics complete run 7 as periods 3 and 4 before run 8 begins.
    for (const auto& [run, first] : p.Begun) {
      // The rest of the old run has to be added before BeginRun, which raises the repeat count and
      // may flush the configuration. For the very first run the range is empty and nothing is
      // added.
      fold(first);
      aggregator_.BeginRun(run);
      inRun_ = 0;
    }
    fold(p.Stats.size());
    // Clearing a vector keeps its capacity, so the room reserved when the part was made serves
    // again.
    p.Stats.clear();
    p.Begun.clear();
  }
  // The last configuration has no later run to close it, so its rows come out only here.
  void Finish() override { aggregator_.Finish(); }

 protected:
  std::vector<bool> marks_;  // by period: aggregated
  std::size_t count_;        // periods aggregated
  std::size_t bound_ = kLeastStatsPerPart;
  std::size_t inRun_ = 0;  // statistics of the current run taken so far
  TAggregator aggregator_;
};

// A row per configuration and recorded period (--aggregate).
class TAggregateRowsRecorder final : public TCsvRecorder {
 public:
  TAggregateRowsRecorder(const TBatchOptions& o, TByteSink& sink)
      : sweep_(o), stats_(sweep_, o, o.Record.Periods(o.Periods), &sink, 0) {}
  std::vector<TColumn> Columns() const override { return AggregateColumns(); }
  std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) override {
    // The parts are made by stats_ and cast back to its own part type there, so the calls that use
    // a part have to go to stats_ as well.
    return stats_.NewPart(slots);
  }
  std::uint64_t RowsPerRun() const override { return stats_.RowsPerRun(); }
  bool LongRuns(std::uint64_t runsPerChunk) const override { return stats_.LongRuns(runsPerChunk); }
  bool WantsReset() const override { return stats_.WantsReset(); }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override { stats_.BeginRun(part, run); }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel& model,
              const TPeriodStats& s) override {
    stats_.Period(part, period, model, s);
  }
  void EndRun(TRecorderPart&) override {}
  void Take(TRecorderPart& part) override { stats_.Take(part); }
  void Finish() override { stats_.Finish(); }

 private:
  // Must be declared before stats_: members are built in this order, and the aggregator inside
  // stats_ keeps a reference to this sweep.
  TSweep sweep_;
  TStatsRecorder stats_;
};

// Each run's outcomes, folded per configuration on the writing thread in run order.
class TOutcomesRecorder : public TRecorder {
 public:
  TOutcomesRecorder(const TBatchOptions& o, TByteSink* rows)
      : o_(o),
        sweep_(o),
        rows_(rows),
        aggregator_(sweep_, o.Periods, o.DeterredAt.has_value(), rows != nullptr) {}
  std::unique_ptr<TRecorderPart> NewPart(std::size_t) override {
    return std::make_unique<TOutcomesPart>();
  }
  std::uint64_t RowsPerRun() const override { return 1; }
  // A run adds one small record however many periods it has, so its length never calls for handing
  // over a part midway.
  bool LongRuns(std::uint64_t) const override { return false; }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
    TOutcomesPart& p = static_cast<TOutcomesPart&>(part);
    p.Runs.emplace_back(run.Run, TRunOutcome{});
    p.Playing = true;
  }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
              const TPeriodStats& s) override {
    // The run being played is the last one in Runs, so BeginRun must have come first.
    if (period > 0)
      static_cast<TOutcomesPart&>(part).Runs.back().second.Add(period, s, o_.DeterredAt);
  }
  void EndRun(TRecorderPart& part) override { static_cast<TOutcomesPart&>(part).Playing = false; }
  void Take(TRecorderPart& part) override {
    TOutcomesPart& p = static_cast<TOutcomesPart&>(part);
    // A run still playing stays for the next part.
    const std::size_t done = p.Runs.size() - (p.Playing ? 1 : 0);
    // Only completed runs are folded in: with three runs in the part and the last still playing,
    // two are added here.
    for (std::size_t i = 0; i < done; ++i)
      aggregator_.AddRun(p.Runs[i].first, p.Runs[i].second, text_);
    // Erasing just those moves a run still playing to the front, where it is also the last, so
    // Period goes on adding to it. Clearing the whole vector would lose its sums.
    p.Runs.erase(p.Runs.begin(), p.Runs.begin() + static_cast<std::ptrdiff_t>(done));
    Flush();
    // Fetched after each part even if nobody keeps them, so finished configurations do not pile up
    // in the aggregator over a long sweep.
    Finished(aggregator_.TakeFinished());
  }
  void Finish() override {
    // Closes the last configuration, whose row and outcome then take the same way out as those in
    // Take.
    aggregator_.Finish(text_);
    Flush();
    Finished(aggregator_.TakeFinished());
  }

 protected:
  // The place where a derived recorder picks up finished configurations, called from Take and
  // Finish; by default they are dropped.
  virtual void Finished(std::vector<TConfigOutcome>) {}

 private:
  void Flush() {
    if (rows_ && !text_.empty()) rows_->Write(text_);
    text_.clear();
  }
  const TBatchOptions& o_;
  TSweep sweep_;
  TByteSink* rows_;
  TOutcomeAggregator aggregator_;
  std::string text_;
};

// A row of outcomes per configuration (--summary --aggregate).
class TSummaryAggregateRecorder final : public TCsvRecorder {
 public:
  // Passing the sink is what makes the shared outcomes recorder format rows; the sweep chart
  // passes none.
  TSummaryAggregateRecorder(const TBatchOptions& o, TByteSink& sink) : o_(o), outcomes_(o, &sink) {}
  std::vector<TColumn> Columns() const override {
    return SummaryAggregateColumns(o_.DeterredAt.has_value());
  }
  std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) override {
    return outcomes_.NewPart(slots);
  }
  std::uint64_t RowsPerRun() const override { return 1; }
  bool LongRuns(std::uint64_t) const override { return false; }
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
    outcomes_.BeginRun(part, run);
  }
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel& model,
              const TPeriodStats& s) override {
    outcomes_.Period(part, period, model, s);
  }
  void EndRun(TRecorderPart& part) override { outcomes_.EndRun(part); }
  void Take(TRecorderPart& part) override { outcomes_.Take(part); }
  void Finish() override { outcomes_.Finish(); }

 private:
  const TBatchOptions& o_;
  TOutcomesRecorder outcomes_;
};

}  // namespace

// The chart over the periods: its sums are kept only for the periods it draws.
class TPeriodsChartRecorder final : public TStatsRecorder {
 public:
  TPeriodsChartRecorder(const TSweep& sweep, const TBatchOptions& o)
      : TStatsRecorder(sweep, o, DrawnPeriods(o.Record.Periods(o.Periods)), nullptr, 1) {}
  std::vector<TConfigSeries>& Series() { return aggregator_.Series(); }
};

// The chart over a sweep: the configurations just finished that it draws are kept, the
// others dropped, so it holds a bounded number of points whatever the sweep.
class TSweepChartRecorder final : public TOutcomesRecorder {
 public:
  explicit TSweepChartRecorder(const TBatchOptions& o)
      : TOutcomesRecorder(o, nullptr), layout_(TSweepLayout::Of(o)) {}
  std::vector<TConfigOutcome>& Points() { return points_; }

 private:
  void Finished(std::vector<TConfigOutcome> configs) override {
    for (TConfigOutcome& c : configs) {
      // The configuration's index alone decides, so the choice does not depend on how runs were
      // split into parts.
      if (layout_.Keeps(c.Config)) points_.push_back(c);
    }
  }
  TSweepLayout layout_;
  std::vector<TConfigOutcome> points_;
};

std::unique_ptr<TCsvRecorder> CsvRecorder(const TBatchOptions& o, TByteSink& sink) {
  // The order of the tests settles combinations: Summary goes before Aggregate, and Cells counts
  // only when neither is set.
  if (o.Summary) {
    if (o.Aggregate) return std::make_unique<TSummaryAggregateRecorder>(o, sink);
    return std::make_unique<TSummaryRowsRecorder>(o, sink);
  }
  if (o.Aggregate) return std::make_unique<TAggregateRowsRecorder>(o, sink);
  if (o.Cells) return std::make_unique<TCellRowsRecorder>(o, sink);
  return std::make_unique<TRunRowsRecorder>(o, sink);
}

TSweepResult RunSweep(const TBatchOptions& options, int threads, TByteSink& sink,
                      const std::atomic<bool>& stop, bool keepSeries, const TProgressFn& progress) {
  // Declared before the charts because the periods chart keeps a reference to it; locals are
  // destroyed in reverse order, so the sweep outlives the chart.
  const TSweep sweep(options);
  const std::unique_ptr<TCsvRecorder> csv = CsvRecorder(options, sink);
  std::vector<TRecorder*> recorders = {csv.get()};
  // At most one of the two is built, in place. The recorder list holds plain pointers into these
  // optionals, so they must stay put until the sweep has been played.
  std::optional<TPeriodsChartRecorder> periodsChart;
  std::optional<TSweepChartRecorder> sweepChart;
  if (keepSeries && options.PlotKind == TPlotKind::Sweep) {
    recorders.push_back(&sweepChart.emplace(options));
  } else if (keepSeries) {
    recorders.push_back(&periodsChart.emplace(sweep, options));
  }
  // Written before play starts, since the recorders send rows to the same sink while the sweep
  // runs.
  sink.Write(HeaderLine(csv->Columns()));
  TSweepResult result;
  result.Interrupted = !PlaySweep(options, threads, recorders, stop, progress);
  // A stopped sweep returns without curves or points, and what has already gone to the sink stays
  // there.
  if (result.Interrupted) return result;
  // The recorder is about to be destroyed, so its curves are moved out rather than copied.
  if (periodsChart) result.Series = std::move(periodsChart->Series());
  if (sweepChart) result.Points = std::move(sweepChart->Points());
  return result;
}
