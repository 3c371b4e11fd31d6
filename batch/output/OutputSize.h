// How large the CSV of a sweep will be, estimated before anything is written, so that a
// sweep that cannot fit is refused at once rather than after filling the disk.
#pragma once
#include <cstdint>

#include "batch/cli/Options.h"

// The header plus the rows of the shard, each about as long as a typical row with its
// measured numbers at their shortest (so rather less than more). Saturates at 2^64 - 1.
std::uint64_t EstimateCsvBytes(const TBatchOptions& options);
