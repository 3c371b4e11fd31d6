// The headless error box.
#include "HeadlessErrorBox.h"

namespace {
int boxesUp = 0;  // boxes shown and not yet closed (one inside another's whileUp counts too)
}  // namespace

void ShowHeadlessErrorBox(const String& text, const String& caption,
                          std::vector<THeadlessMessageBox>& boxes,
                          const std::function<void(const THeadlessMessageBox&)>& whileUp) {
  boxes.push_back({text, caption});
  const THeadlessMessageBox shown = boxes.back();
  ++boxesUp;
  struct Close {
    ~Close() { --boxesUp; }
  } close;
  if (whileUp) whileUp(shown);
}

bool HeadlessErrorBoxIsUp() { return boxesUp > 0; }
