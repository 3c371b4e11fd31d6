// The model for the hand-written page (peer.html): the same model library, exported as the
// plain functions a JavaScript programmer calls through the module, with no class library.
#include <emscripten.h>

#include <cstdint>

#include "model/ProbationModel.h"

extern "C" {
EMSCRIPTEN_KEEPALIVE void PeerReset(std::int32_t minProb, std::int32_t maxProb) {
  ResetModel(minProb, maxProb);
}
EMSCRIPTEN_KEEPALIVE void PeerRun(std::int32_t officers, std::int32_t caught,
                                  std::int32_t notCaught) {
  RunPeriod(officers, caught, notCaught);
}
// The 100 probabilities and the 100 statuses, in the module's memory.
EMSCRIPTEN_KEEPALIVE const std::int32_t* PeerProbabilities() {
  return ProbationModel.ViolationProb.data();
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* PeerStatuses() {
  return ProbationModel.ProbationerStatus.data();
}
}
