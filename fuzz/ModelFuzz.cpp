// Fuzzes the model with any sequence of resets and periods and any 32-bit arguments. Each
// step is checked against the rules it must keep; UBSan (no recovery) catches undefined
// behaviour in the arithmetic. A broken rule prints the step and traps.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "model/ProbationModel.h"

namespace {

// The input read front to back as steps: one byte picks the step (even: reset with min and
// max, odd: period with officers, caught change and not-caught change), then its arguments
// as 4-byte little-endian words. A step cut short by the end of the input takes zeros.
class Steps {
 public:
  Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= std::uint32_t{Byte()} << (8 * i);
    return static_cast<std::int32_t>(w);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

[[noreturn]] void Broken(int step, const char* rule) {
  std::fprintf(stderr, "Model step %d broke: %s\n", step, rule);
  __builtin_trap();
}

void Check(bool ok, int step, const char* rule) {
  if (!ok) Broken(step, rule);
}

void CheckReset(const TProbationModel& before, const TRandomSource& sourceBefore,
                const TProbationModel& model, const TRandomSource& source, std::int32_t minProb,
                std::int32_t maxProb, int step) {
  Check(model.MinProb == minProb && model.MaxProb == maxProb, step, "reset stores the range");
  Check(model.NumberOfOfficers == before.NumberOfOfficers &&
            model.OfficersLeft == before.OfficersLeft &&
            model.CaughtProbChange == before.CaughtProbChange &&
            model.NotCaughtProbChange == before.NotCaughtProbChange,
        step, "reset leaves the period's settings alone");
  // The width as a 32-bit word; 0 takes no draw and puts everybody on MinProb.
  const std::uint32_t width =
      static_cast<std::uint32_t>(maxProb) - static_cast<std::uint32_t>(minProb) + 1u;
  const std::uint32_t magnitude = static_cast<std::int32_t>(width) < 0 ? 0u - width : width;
  TRandomSource replay = sourceBefore;
  for (int k = 0; k < PopulationSize; ++k) {
    Check(model.ProbationerStatus[k] == StatusCompliant, step, "reset clears every status");
    const std::uint32_t offset =
        static_cast<std::uint32_t>(model.ViolationProb[k]) - static_cast<std::uint32_t>(minProb);
    if (magnitude == 0) {
      Check(offset == 0, step, "a zero width puts everybody on MinProb");
    } else {
      Check(offset < magnitude, step, "a probability lies within the width above MinProb");
      NextRandom(replay);
    }
  }
  Check(source.State == replay.State, step, "reset takes 100 draws, none for a zero width");
}

void CheckPeriod(const TProbationModel& before, const TRandomSource& sourceBefore,
                 const TProbationModel& model, const TRandomSource& source, std::int32_t officers,
                 std::int32_t caughtChange, std::int32_t notCaughtChange, int step) {
  Check(model.MinProb == before.MinProb && model.MaxProb == before.MaxProb, step,
        "a period keeps the range of the last reset");
  Check(model.NumberOfOfficers == officers && model.CaughtProbChange == caughtChange &&
            model.NotCaughtProbChange == notCaughtChange,
        step, "a period stores its settings");
  // Replays the period's draws on a copy of the source: probationer k takes the k-th.
  TRandomSource replay = sourceBefore;
  const std::int64_t available = officers > 0 ? officers : 0;
  std::int64_t caught = 0;
  bool uncaughtSeen = false;
  for (int k = 0; k < PopulationSize; ++k) {
    const std::int32_t status = model.ProbationerStatus[k];
    const std::int32_t old = before.ViolationProb[k];
    const std::int32_t prob = model.ViolationProb[k];
    Check(status == StatusCompliant || status == StatusViolated || status == StatusCaught, step,
          "every status is one of the three");
    const bool violates = NextRandom(replay) % 100 < old;
    Check(violates == (status != StatusCompliant), step,
          "a probationer violates exactly when the draw is below the probability");
    if (status == StatusCaught) {
      ++caught;
      Check(!uncaughtSeen, step, "officers go to the first violators");
      const std::int32_t expected =
          old > before.MinProb ? static_cast<std::int32_t>(static_cast<std::uint32_t>(old) -
                                                           static_cast<std::uint32_t>(caughtChange))
                               : old;
      Check(prob == expected, step, "a caught violator above MinProb drops by the change");
    } else if (status == StatusViolated) {
      uncaughtSeen = true;
      const std::int32_t expected =
          old < before.MaxProb
              ? static_cast<std::int32_t>(static_cast<std::uint32_t>(old) +
                                          static_cast<std::uint32_t>(notCaughtChange))
              : old;
      Check(prob == expected, step, "an uncaught violator below MaxProb rises by the change");
    } else {
      Check(prob == old, step, "a compliant probationer keeps the probability");
    }
  }
  Check(caught <= available, step, "no more caught than officers");
  Check(!uncaughtSeen || caught == available, step, "nobody gets away while officers are left");
  Check(model.OfficersLeft == officers - caught, step, "the officers left are the unused ones");
  Check(source.State == replay.State, step, "a period takes exactly 100 draws");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Steps in{data, size};
  TProbationModel model;
  TRandomSource source = StartRandomSource();
  for (int step = 0; !in.Done(); ++step) {
    const TProbationModel before = model;
    const TRandomSource sourceBefore = source;
    if (in.Byte() % 2 == 0) {
      const std::int32_t minProb = in.Word();
      const std::int32_t maxProb = in.Word();
      ResetModel(model, source, minProb, maxProb);
      CheckReset(before, sourceBefore, model, source, minProb, maxProb, step);
    } else {
      const std::int32_t officers = in.Word();
      const std::int32_t caughtChange = in.Word();
      const std::int32_t notCaughtChange = in.Word();
      RunPeriod(model, source, officers, caughtChange, notCaughtChange);
      CheckPeriod(before, sourceBefore, model, source, officers, caughtChange, notCaughtChange,
                  step);
    }
  }
  return 0;
}
