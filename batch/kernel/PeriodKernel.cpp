// Which period kernel runs: the implementations this build has, what the processor offers
// (asked once), and the DETERRENCE_KERNEL override.
#include "batch/kernel/PeriodKernel.h"

#include <stdexcept>
#include <string_view>

#include "batch/kernel/KernelApi.h"
#include "model/Wrap32.h"

namespace {

using namespace kernel_detail;

// Turns a kernel's reset, which knows only an array and a generator state, into the model-level
// signature that TPeriodKernel::Reset stores. The kernel is a template argument, so each
// instantiation is a distinct plain function that fits a function pointer.
template <TResetFn reset>
void ResetWith(TProbationModel& model, TRandomSource& source, std::int32_t minProb,
               std::int32_t maxProb) {
  model.MinProb = minProb;
  model.MaxProb = maxProb;
  model.ProbationerStatus.fill(StatusCompliant);
  // The inclusive range's size, wrapping in 32 bits: 20 to 60 gives 41. The full int32 range wraps
  // to 0, as does a maxProb one below minProb.
  const std::int32_t width = WrapAdd(WrapSub(maxProb, minProb), 1);
  // Width 0 must stop here: ResetBody would divide by it, and would also move the generator on by
  // 100 draws.
  if (width == 0) {
    model.ViolationProb.fill(minProb);  // RandomBelow(0) is 0 and takes no draw
    return;
  }
  reset(model.ViolationProb.data(), source.State, minProb, width);
}

// Records the period's settings in the model, then lets the kernel update probabilities, statuses
// and generator state in place. With 10 officers and 7 violators, Caught is 7 and OfficersLeft 3.
template <TPeriodFn period>
TPeriodStats PeriodWith(TProbationModel& model, TRandomSource& source,
                        std::int32_t numberOfOfficers, std::int32_t caughtProbChange,
                        std::int32_t notCaughtProbChange) {
  model.NumberOfOfficers = numberOfOfficers;
  model.CaughtProbChange = caughtProbChange;
  model.NotCaughtProbChange = notCaughtProbChange;
  // The clamping bounds come from the model, where ResetWith put them, so a reset has to come
  // before the first period.
  const TPeriodSettings settings{model.MinProb, model.MaxProb, numberOfOfficers, caughtProbChange,
                                 notCaughtProbChange};
  const TPeriodStats stats =
      period(model.ViolationProb.data(), model.ProbationerStatus.data(), source.State, settings);
  // Officers never go below 0 by catching, and a count of none leaves them as they were.
  model.OfficersLeft = numberOfOfficers - stats.Caught;
  return stats;
}

// These tables last as long as the program, so the pointers and references handed out below never
// dangle.
constexpr TPeriodKernel kPortable{TKernelKind::Portable, "portable", ResetWith<ResetPortable>,
                                  PeriodWith<PeriodPortable>};
#if DETERRENCE_KERNEL_X86
constexpr TPeriodKernel kAvx2{TKernelKind::Avx2, "avx2", ResetWith<ResetAvx2>,
                              PeriodWith<PeriodAvx2>};
constexpr TPeriodKernel kAvx512{TKernelKind::Avx512, "avx512", ResetWith<ResetAvx512>,
                                PeriodWith<PeriodAvx512>};
constexpr TPeriodKernel kAvx512Ifma{TKernelKind::Avx512Ifma, "avx512 with IFMA",
                                    ResetWith<ResetAvx512Ifma>, PeriodWith<PeriodAvx512Ifma>};

// Processors report each instruction set by a flag of its own, so AVX2 alone does not prove BMI or
// POPCNT. Lacking one of the three rules the kernel out.
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
}

bool HasAvx512() {
  __builtin_cpu_init();
  return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("bmi2");
}

bool HasIfma() { return HasAvx512() && __builtin_cpu_supports("avx512ifma"); }
#endif

// Null means no choice was made, and ActiveKernel falls back to BestKernel. It is a plain pointer
// without synchronisation, hence the rule to set it before threads start.
const TPeriodKernel* Active = nullptr;

// The value as a message quotes it: on one line whatever it holds.
std::string Quoted(std::string_view value) {
  std::string text = "'";
  // Without the cast, a platform with signed char would see the bytes of UTF-8 letters as
  // negative, thus below 0x20, and turn them into question marks.
  for (char c : value) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return text + "'";
}

}  // namespace

std::vector<TKernelKind> BuiltKernels() {
#if DETERRENCE_KERNEL_X86
  return {TKernelKind::Portable, TKernelKind::Avx2, TKernelKind::Avx512, TKernelKind::Avx512Ifma};
#else
  return {TKernelKind::Portable};
#endif
}

// The one test of whether a kernel can be used: FindKernel takes an empty answer as yes. Portable
// is answered first and can never be refused.
std::string WhyNotKernel(TKernelKind kind) {
  if (kind == TKernelKind::Portable) return {};
#if DETERRENCE_KERNEL_X86
  if (kind == TKernelKind::Avx2 && !HasAvx2()) return "this processor has no AVX2";
  if (kind == TKernelKind::Avx512 && !HasAvx512()) return "this processor has no AVX-512";
  if (kind == TKernelKind::Avx512Ifma && !HasIfma()) return "this processor has no AVX-512 IFMA";
  return {};
#else
  return "this build has only the portable kernel";
#endif
}

const TPeriodKernel* FindKernel(TKernelKind kind) {
  // Checked before the switch, so no caller gets a pointer to instructions the processor lacks.
  if (!WhyNotKernel(kind).empty()) return nullptr;
  switch (kind) {
    case TKernelKind::Portable:
      return &kPortable;
#if DETERRENCE_KERNEL_X86
    case TKernelKind::Avx2:
      return &kAvx2;
    case TKernelKind::Avx512:
      return &kAvx512;
    case TKernelKind::Avx512Ifma:
      return &kAvx512Ifma;
#else
    default:
      break;
#endif
  }
  return nullptr;
}

const TPeriodKernel& BestKernel() {
  // Initialised on the first call, which C++ makes thread-safe; later calls only read the pointer.
  static const TPeriodKernel* const best = [] {
    const std::vector<TKernelKind> kinds = BuiltKernels();
    // Walks from the most preferred kind down. With AVX2 but no AVX-512, the two AVX-512 kinds
    // give nullptr and the third step returns kAvx2.
    for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind) {
      if (const TPeriodKernel* kernel = FindKernel(*kind)) return kernel;
    }
    return &kPortable;
  }();
  return *best;
}

const TPeriodKernel& ChooseKernel(const char* name) {
  // Covers an unset variable, for which getenv gives null, and must precede the string_view, which
  // cannot be built from null.
  if (name == nullptr || *name == '\0') return BestKernel();
  const std::string_view value(name);
  TKernelKind kind;
  if (value == "portable") {
    kind = TKernelKind::Portable;
  } else if (value == "avx2") {
    kind = TKernelKind::Avx2;
  } else if (value == "avx512") {
#if DETERRENCE_KERNEL_X86
    // One name serves both AVX-512 kernels. Without IFMA the plain kind is taken, so a processor
    // with neither is told it has no AVX-512, not that it lacks IFMA.
    kind = HasIfma() ? TKernelKind::Avx512Ifma : TKernelKind::Avx512;
#else
    // The name is still recognised here, so the error says what the build lacks instead of calling
    // the value unknown.
    kind = TKernelKind::Avx512;
#endif
  } else {
    throw std::invalid_argument("DETERRENCE_KERNEL " + Quoted(value) +
                                ": not a kernel (avx512, avx2 or portable)");
  }
  if (const TPeriodKernel* kernel = FindKernel(kind)) return *kernel;
  throw std::invalid_argument("DETERRENCE_KERNEL " + Quoted(value) + ": " + WhyNotKernel(kind));
}

const TPeriodKernel& ActiveKernel() { return Active ? *Active : BestKernel(); }

// Keeps the address, not a copy, so the kernel passed must outlive every use; those from
// FindKernel and BestKernel do.
void SetActiveKernel(const TPeriodKernel& kernel) { Active = &kernel; }
