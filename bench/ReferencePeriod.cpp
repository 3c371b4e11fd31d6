// The plain period. In a file of its own, so that it is called as RunPeriod is, not inlined.
#include "ReferencePeriod.h"

#include "model/Wrap32.h"

void ReferencePeriod(TProbationModel& model, TRandomSource& source, std::int32_t officers,
                     std::int32_t caughtChange, std::int32_t notCaughtChange) {
  model.NumberOfOfficers = officers;
  model.CaughtProbChange = caughtChange;
  model.NotCaughtProbChange = notCaughtChange;
  std::int32_t left = officers;
  for (int k = 0; k < PopulationSize; ++k) {
    std::int32_t& prob = model.ViolationProb[k];
    std::int32_t status = StatusCompliant;
    if (RandomBelow(source, 100) < prob) {
      if (left > 0) {
        --left;
        status = StatusCaught;
        if (prob > model.MinProb) prob = WrapSub(prob, caughtChange);
      } else {
        status = StatusViolated;
        if (prob < model.MaxProb) prob = WrapAdd(prob, notCaughtChange);
      }
    }
    model.ProbationerStatus[k] = status;
  }
  model.OfficersLeft = left;
}
