// One seat's play: each page launch replayed through the model from the window's fixed start
// state, the seat's numbers for the teacher's table, and its rows as the student's page
// writes them.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Protocol.h"
#include "app/web/PeriodHistory.h"
#include "model/ProbationModel.h"
#include "model/RandomSource.h"

// A page launch: its model and random source as the page's own are after the same acts.
struct TLaunchPlay {
  TProbationModel Model{};
  TRandomSource Source = StartRandomSource();
  TPeriodHistory History;
  std::int64_t Acked = 0;  // the last seq stored
};

// What an act gives: the model after it, and its period's numbers.
struct TActOutcome {
  TProbationModel Model;
  TRandomSource Source;
  TPeriodStats Stats;
};

// The act played on a copy of the launch's state: the launch itself is unchanged until
// Apply (after the store has the act).
TActOutcome PlayAct(const TLaunchPlay& launch, const TAct& act);

class TSeatPlay {
 public:
  // The launch, made at its start state when it is new.
  TLaunchPlay& Launch(const std::string& id) { return launches_[id]; }
  const TLaunchPlay* FindLaunch(const std::string& id) const;
  // The act's outcome taken into the launch and the seat's numbers.
  void Apply(TLaunchPlay& launch, const TAct& act, const TActOutcome& outcome);

  std::int64_t Periods() const { return periods_; }
  const std::optional<TSettings>& LastSettings() const { return settings_; }
  const TPeriodStats& Last() const { return last_; }  // the last Run's period
  std::int64_t ProbSum() const { return probSum_; }   // after the last act
  const std::vector<std::int32_t>& Series() const { return series_; }
  // Every period's row, in the order played, as each launch's page wrote it (no header).
  const std::string& Rows() const { return rows_; }

 private:
  std::map<std::string, TLaunchPlay> launches_;
  std::int64_t periods_ = 0, probSum_ = 0;
  std::optional<TSettings> settings_;
  TPeriodStats last_;
  std::vector<std::int32_t> series_;
  std::string rows_;
};
