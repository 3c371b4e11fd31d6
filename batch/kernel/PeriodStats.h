// What a row reports about the population after one period.
#pragma once
#include <cstdint>

#include "model/ProbationModel.h"

struct TPeriodStats {
  std::int32_t Violated = 0;  // violated, caught or not
  std::int32_t Caught = 0;
  std::int64_t ProbSum = 0;  // the sum of the 100 probabilities: 100 times their mean
  std::int32_t MinProb = 0, MaxProb = 0;
};

inline TPeriodStats MeasurePeriod(const TProbationModel& model) {
  TPeriodStats s;
  s.MinProb = s.MaxProb = model.ViolationProb[0];
  for (int k = 0; k < PopulationSize; ++k) {
    const std::int32_t status = model.ProbationerStatus[k];
    const std::int32_t prob = model.ViolationProb[k];
    s.Violated += status != StatusCompliant;
    s.Caught += status == StatusCaught;
    s.ProbSum += prob;
    s.MinProb = prob < s.MinProb ? prob : s.MinProb;
    s.MaxProb = prob > s.MaxProb ? prob : s.MaxProb;
  }
  return s;
}
