// The headless toolkit's one tooltip: a control's hint while the pointer rests on it, or a
// track bar's position while the user moves it.
#pragma once
#include "vcl/SysUtils.h"

struct THeadlessTip {
  String Text;  // "" while none shows
  // Held while a drag holds it; otherwise it goes when its moment has passed.
  bool Held = false;
  void Show(String text, bool held) {
    Text = std::move(text);
    Held = held;
  }
  void TimePassed() {
    if (!Held) Text.clear();
  }
};

// The tooltip of the process's headless widgetset (a new widgetset starts with none).
THeadlessTip& HeadlessTip();
