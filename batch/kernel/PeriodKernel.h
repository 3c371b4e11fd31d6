// The enforcement period fused with its statistics, for the vector units: RunPeriod followed
// by MeasurePeriod, bit for bit, in one pass. All 100 draws of a period come at once from its
// start state (S_k = A^k S + C_k), and the caught violators from the position of the last
// one the officers reach. model/'s RunPeriod stays the plain reference that the window uses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/kernel/PeriodStats.h"
#include "model/ProbationModel.h"

enum class TKernelKind { Portable, Avx2, Avx512, Avx512Ifma };

struct TPeriodKernel {
  TKernelKind Kind;
  const char* Name;  // as --version prints it
  // ResetModel(model, source, minProb, maxProb), exactly.
  void (*Reset)(TProbationModel& model, TRandomSource& source, std::int32_t minProb,
                std::int32_t maxProb);
  // RunPeriod(model, source, ...), exactly, and then MeasurePeriod(model).
  TPeriodStats (*Period)(TProbationModel& model, TRandomSource& source,
                         std::int32_t numberOfOfficers, std::int32_t caughtProbChange,
                         std::int32_t notCaughtProbChange);
};

// Every implementation built into this program, in the order of preference (best last).
std::vector<TKernelKind> BuiltKernels();
// The implementation, or nullptr when this build or this processor has no such kernel.
const TPeriodKernel* FindKernel(TKernelKind kind);
// Why FindKernel gives nullptr for kind ("this processor has no AVX-512"), empty otherwise.
std::string WhyNotKernel(TKernelKind kind);
// The fastest implementation this processor runs.
const TPeriodKernel& BestKernel();

// The kernel for DETERRENCE_KERNEL's value (avx512, avx2 or portable; null or empty: the
// best). Throws std::invalid_argument with a one-line message for any other value, or for a
// kernel this processor cannot run.
const TPeriodKernel& ChooseKernel(const char* name);

// The kernel the engine plays every period with: BestKernel() until set. Set it once, before
// any sweep starts.
const TPeriodKernel& ActiveKernel();
void SetActiveKernel(const TPeriodKernel& kernel);
