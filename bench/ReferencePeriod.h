// A period written as plainly as its rules allow, apart from the model library: the floor
// that shows what the library's own RunPeriod adds to the rules themselves.
#pragma once
#include "model/ProbationModel.h"

// The same result as RunPeriod, model and source alike (the benchmark checks it).
void ReferencePeriod(TProbationModel& model, TRandomSource& source, std::int32_t officers,
                     std::int32_t caughtChange, std::int32_t notCaughtChange);
