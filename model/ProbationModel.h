// The population of probationers, drawing a fresh one, and playing one enforcement period.
#pragma once
#include <array>
#include <cstdint>

#include "RandomSource.h"

constexpr std::int32_t StatusCompliant = 0;  // did not violate in the last period
constexpr std::int32_t StatusViolated = 1;   // violated, no officer was left
constexpr std::int32_t StatusCaught = 2;     // violated and was caught

// Probationer k sits in column k % 10 and row k / 10 of the board.
constexpr int PopulationSize = 100;

struct TProbationModel {
  std::int32_t MinProb = 5;
  std::int32_t MaxProb = 95;
  std::int32_t NumberOfOfficers = 5;
  std::int32_t OfficersLeft = 0;
  std::int32_t CaughtProbChange = 0;
  std::int32_t NotCaughtProbChange = 0;
  std::array<std::int32_t, PopulationSize> ProbationerStatus{};
  std::array<std::int32_t, PopulationSize> ViolationProb{};  // percent points, never clamped

  friend bool operator==(const TProbationModel&, const TProbationModel&) = default;
};

// Draws every probability from RandomBelow(maxProb - minProb + 1) + minProb (wrapping as
// 32-bit words) and clears every status. Takes 100 draws unless the width is 0.
void ResetModel(TProbationModel& model, TRandomSource& source, std::int32_t minProb,
                std::int32_t maxProb);

// One period: each probationer in index order takes one draw and violates when it is below
// its probability; officers go to the first violators; a caught violator above MinProb drops
// by caughtProbChange, an uncaught one below MaxProb rises by notCaughtProbChange.
// Always takes exactly 100 draws.
void RunPeriod(TProbationModel& model, TRandomSource& source, std::int32_t numberOfOfficers,
               std::int32_t caughtProbChange, std::int32_t notCaughtProbChange);

// The process-wide population, with its initial values before main runs.
extern TProbationModel ProbationModel;

// The same operations on ProbationModel and RandomSource.
void ResetModel(std::int32_t minProb, std::int32_t maxProb);
void RunPeriod(std::int32_t numberOfOfficers, std::int32_t caughtProbChange,
               std::int32_t notCaughtProbChange);
