// The headless toolkit's one tooltip.
#include "HeadlessHints.h"

THeadlessTip& HeadlessTip() {
  static THeadlessTip tip;
  return tip;
}
