// Long use: a million periods and ten thousand Run clicks through the main window, with the
// resident memory watched after a warm-up and, in the sanitizer build, LeakSanitizer asked
// for leaks at the end. The counts are fixed; nothing here measures time.
#ifdef __EMSCRIPTEN__
#include <malloc.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "../ui/ProgramFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define DETERRENCE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DETERRENCE_LSAN 1
#endif
#endif
#ifdef DETERRENCE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
// WebAssembly has no /proc, and its memory only ever grows: the process's own data is what
// the allocator has handed out and not had back, counted in 4 kB pages.
long ResidentPages() { return static_cast<long>(mallinfo().uordblks) / 4096; }
#else
// Resident pages of this process that hold its own data, from /proc/self/statm: resident
// (second field) less shared (third), i.e. less the pages of mapped files such as the
// program's code, which the kernel may drop and fault back in at any time when memory is
// short. Read with a stack buffer so that looking does not itself allocate.
long ResidentPages() {
  char buffer[256];
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return -1;
  buffer[n] = '\0';
  char* rest = nullptr;
  std::strtol(buffer, &rest, 10);  // the total size, not wanted
  const long resident = std::strtol(rest, &rest, 10);
  const long shared = std::strtol(rest, nullptr, 10);
  return resident - shared;
}
#endif

// The growth of the resident set over its size when Start() was called, at its largest
// among the samples. Pages come and go in whole units (a stack page touched, a page of
// the allocator's bookkeeping), so a few pages of growth are allowed for.
class ResidentWatch {
 public:
  static constexpr long TolerancePages = 8;

  void Start() { base_ = peak_ = ResidentPages(); }
  void Sample() { peak_ = std::max(peak_, ResidentPages()); }
  long GrowthPages() const { return peak_ - base_; }
  bool Started() const { return base_ > 0; }

 private:
  long base_ = -1;
  long peak_ = -1;
};

// Where the source stands after n more draws: S -> a * S + c is applied n times, composed
// by squaring (the powers of one affine map commute), so checking a long run costs nothing.
TRandomSource Advanced(TRandomSource source, std::uint64_t n) {
  std::uint64_t a = 1, c = 0;                              // the map so far: the identity
  std::uint64_t stepA = 0x0000015A00004E35ull, stepC = 1;  // one draw
  for (; n > 0; n >>= 1) {
    if (n & 1) {
      a = stepA * a;
      c = stepA * c + stepC;
    }
    stepC = stepA * stepC + stepC;
    stepA = stepA * stepA;
  }
  source.State = a * source.State + c;
  return source;
}

// What must hold after any period that started from a reset to 5 .. 95 and has always
// caught with -10 and missed with +5: a probability falls only from above 5 and rises only
// from below 95, so it stays within -4 .. 99; statuses are the three, and the caught ones
// are the first violators, at most the officers.
::testing::AssertionResult WithinTheRules(const TProbationModel& model, int officers) {
  int caught = 0;
  bool uncaughtSeen = false;
  for (int k = 0; k < PopulationSize; ++k) {
    const std::int32_t p = model.ViolationProb[k];
    const std::int32_t s = model.ProbationerStatus[k];
    if (p < -4 || p > 99)
      return ::testing::AssertionFailure() << "probability " << p << " at " << k;
    if (s != StatusCompliant && s != StatusViolated && s != StatusCaught) {
      return ::testing::AssertionFailure() << "status " << s << " at " << k;
    }
    if (s == StatusCaught && uncaughtSeen) {
      return ::testing::AssertionFailure() << "caught at " << k << " after one got away";
    }
    caught += s == StatusCaught;
    uncaughtSeen = uncaughtSeen || s == StatusViolated;
  }
  if (caught > officers) return ::testing::AssertionFailure() << caught << " caught";
  return ::testing::AssertionSuccess();
}

void ExpectNoLeaks() {
#ifdef DETERRENCE_LSAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks (see above)";
#endif
}

// Flat memory: the resident set grew by no more than a few pages. Not in the sanitizer
// build, whose allocator keeps every freed block in quarantine (up to 256 MB) to catch a use
// after free, so that any block freed and allocated again on each click shows as growth
// there; LeakSanitizer checks that build instead, and the plain build checks the resident set.
void ExpectFlat(const ResidentWatch& resident) {
#ifndef DETERRENCE_LSAN
  EXPECT_LE(resident.GrowthPages(), ResidentWatch::TolerancePages);
#else
  (void)resident;
#endif
}

using Soak = ProgramFixture;

TEST_F(Soak, AMillionPeriodsKeepTheRulesTheDrawsAndTheMemory) {
  constexpr int Periods = 1'000'000;
  constexpr int WarmUp = 10'000;
  constexpr int SampleEvery = 10'000;
  ResetModel(5, 95);
  const TRandomSource start = RandomSource;
  ResidentWatch resident;
  for (int period = 1; period <= Periods; ++period) {
    RunPeriod(5, 10, 5);
    if (period % SampleEvery != 0) continue;
    ASSERT_TRUE(WithinTheRules(ProbationModel, 5)) << "after period " << period;
    if (period == WarmUp) resident.Start();
    resident.Sample();
  }
  EXPECT_EQ(RandomSource.State, Advanced(start, 100ull * Periods).State)
      << "every period takes exactly 100 draws";
  ASSERT_TRUE(resident.Started());
  RecordProperty("resident_growth_pages", static_cast<int>(resident.GrowthPages()));
  ExpectFlat(resident);
  ExpectNoLeaks();
}

TEST_F(Soak, TenThousandRunClicksPaintWhatTheModelSaysWithFlatMemory) {
  constexpr int Clicks = 10'000;
  constexpr int WarmUp = 500;
  constexpr int SampleEvery = 500;
  // Every so often the user tries other settings and resets; a model of our own, driven
  // by the same numbers, is what the window must show.
  struct Settings {
    int minProb, maxProb;
    const char *officers, *caughtChange, *notCaughtChange;
    std::int32_t o, c, n;
  };
  const Settings settings[] = {
      {5, 95, "5", "10", "05", 5, 10, 5},
      {0, 100, "$A", " 7", "-0x2", 10, 7, -2},
      {80, 20, "0", "-3", "3", 0, -3, 3},
      {50, 50, "100", "2147483647", "-2147483648", 100, 2147483647, -2147483647 - 1},
  };
  constexpr int SettingsEvery = 1'000;

  TProbationModel reference;
  TRandomSource referenceSource = StartRandomSource();
  const Settings* current = nullptr;
  ResidentWatch resident;
  for (int click = 0; click < Clicks; ++click) {
    if (click % SettingsEvery == 0) {
      current = &settings[(click / SettingsEvery) % std::size(settings)];
      Form1->TrackBarMinProb->SetPosition(current->minProb);
      Form1->TrackBarMaxProb->SetPosition(current->maxProb);
      Form1->EditNumberOfOfficers->Text = current->officers;
      Form1->EditCaughtProbChange->Text = current->caughtChange;
      Form1->EditNotCaughtProbChange->Text = current->notCaughtChange;
      Click(Form1->ButtonReset);
      ResetModel(reference, referenceSource, current->minProb, current->maxProb);
    }
    Click(Form1->ButtonRun);
    RunPeriod(reference, referenceSource, current->o, current->c, current->n);
    if ((click + 1) % SampleEvery != 0) continue;
    ASSERT_EQ(ProbationModel, reference) << "after click " << click + 1;
    ASSERT_EQ(RandomSource.State, referenceSource.State) << "after click " << click + 1;
    if (click + 1 == WarmUp) resident.Start();
    resident.Sample();
  }
  EXPECT_TRUE(Headless().MessageBoxes.empty());
  EXPECT_TRUE(SamePicture(Form1->PaintBox1->Surface(), Painted(reference)));
  ASSERT_TRUE(resident.Started());
  RecordProperty("resident_growth_pages", static_cast<int>(resident.GrowthPages()));
  ExpectFlat(resident);
  ExpectNoLeaks();
}

}  // namespace
