// A seat's acts through the model, as the window plays them (ui/Unit1.cpp's handlers).
#include "SeatPlay.h"

// PlayAct works an act out on copies of a launch's model and random source, and Apply later takes
// that outcome into the launch and the seat's totals, so a store that fails in between leaves the
// play as it was.
TActOutcome PlayAct(const TLaunchPlay& launch, const TAct& act) {
  TActOutcome out{launch.Model, launch.Source, {}};
  if (act.Reset) {
    ResetModel(out.Model, out.Source, act.A, act.B);
  } else {
    RunPeriod(out.Model, out.Source, act.A, act.B, act.C);
  }
  out.Stats = MeasurePeriod(out.Model);
  return out;
}

const TLaunchPlay* TSeatPlay::FindLaunch(const std::string& id) const {
  const auto it = launches_.find(id);
  return it == launches_.end() ? nullptr : &it->second;
}

void TSeatPlay::Apply(TLaunchPlay& launch, const TAct& act, const TActOutcome& outcome) {
  launch.Model = outcome.Model;
  launch.Source = outcome.Source;
  launch.Acked = act.Seq;
  const TProbationModel& m = launch.Model;
  settings_ = TSettings{m.MinProb, m.MaxProb, m.NumberOfOfficers, m.CaughtProbChange,
                        m.NotCaughtProbChange};
  probSum_ = outcome.Stats.ProbSum;
  // A reset clears the launch's history but adds no period, row or series entry.
  if (act.Reset) {
    launch.History.Reset();
    return;
  }
  rows_ += launch.History.Add(m);
  ++periods_;
  last_ = outcome.Stats;
  series_.push_back(outcome.Stats.Violated);
}
