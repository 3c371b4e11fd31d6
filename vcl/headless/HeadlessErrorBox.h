// The headless error box: what it showed is kept in a list, and while it is up (a test may
// look at it then) the forms take no input, as under a modal box.
#pragma once
#include <functional>
#include <vector>

#include "vcl/SysUtils.h"

struct THeadlessMessageBox {
  String Text;
  String Caption;
  int Icons = 1;    // the error icon
  int Buttons = 1;  // OK
};

// Shows the box: it is added to boxes, then whileUp runs (if set) as a user looking at the
// box would; then OK closes it.
void ShowHeadlessErrorBox(const String& text, const String& caption,
                          std::vector<THeadlessMessageBox>& boxes,
                          const std::function<void(const THeadlessMessageBox&)>& whileUp);
// Whether an error box is up now.
bool HeadlessErrorBoxIsUp();
