// The process-wide random source.
#include "RandomSource.h"

// Holds the one generator state from which both wrappers draw in turn.
constinit TRandomSource RandomSource = StartRandomSource();

std::int32_t NextRandom() { return NextRandom(RandomSource); }

std::int32_t RandomBelow(std::int32_t n) { return RandomBelow(RandomSource, n); }
