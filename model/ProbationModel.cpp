// Reset and enforcement period over an explicit model and random source.
#include "ProbationModel.h"

#include "Wrap32.h"

// Gives a population random violation probabilities, then moves them by what happens to each
// probationer in a period. The short overloads hand the process-wide model and source to the
// explicit ones. Probabilities carry over between periods, while statuses and the officer count
// start afresh.
constinit TProbationModel ProbationModel{};

void ResetModel(TProbationModel& model, TRandomSource& source, std::int32_t minProb,
                std::int32_t maxProb) {
  model.MinProb = minProb;
  model.MaxProb = maxProb;
  // With 5 and 95 the width is 91, so draws of 0 to 90 land on 5 to 95.
  const std::int32_t width = WrapAdd(WrapSub(model.MaxProb, model.MinProb), 1);
  for (int k = 0; k < PopulationSize; ++k) {
    model.ProbationerStatus[k] = StatusCompliant;
    model.ViolationProb[k] = WrapAdd(RandomBelow(source, width), model.MinProb);
  }
}

void RunPeriod(TProbationModel& model, TRandomSource& source, std::int32_t numberOfOfficers,
               std::int32_t caughtProbChange, std::int32_t notCaughtProbChange) {
  model.NumberOfOfficers = numberOfOfficers;
  model.OfficersLeft = model.NumberOfOfficers;
  model.CaughtProbChange = caughtProbChange;
  model.NotCaughtProbChange = notCaughtProbChange;
  for (int k = 0; k < PopulationSize; ++k) {
    std::int32_t& status = model.ProbationerStatus[k];
    std::int32_t& prob = model.ViolationProb[k];
    status = StatusCompliant;
    // Draws are 0 to 99: a probability of 0 or less never violates, 100 or more always does.
    if (RandomBelow(source, 100) >= prob) continue;
    status = StatusViolated;
    if (model.OfficersLeft > 0) {
      --model.OfficersLeft;
      status = StatusCaught;
      // The limit is tested before the step: with MinProb 5 and a change of 10, 8 becomes -2.
      if (prob > model.MinProb) prob = WrapSub(prob, model.CaughtProbChange);
    }
    if (status == StatusViolated && prob < model.MaxProb) {
      prob = WrapAdd(prob, model.NotCaughtProbChange);
    }
  }
}

void ResetModel(std::int32_t minProb, std::int32_t maxProb) {
  ResetModel(ProbationModel, RandomSource, minProb, maxProb);
}

void RunPeriod(std::int32_t numberOfOfficers, std::int32_t caughtProbChange,
               std::int32_t notCaughtProbChange) {
  RunPeriod(ProbationModel, RandomSource, numberOfOfficers, caughtProbChange, notCaughtProbChange);
}
