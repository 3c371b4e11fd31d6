// The modal error box on the page.
#pragma once
#include "vcl/WidgetSet.h"

// Opens the box over the page and returns at once: the page behind it is inert until OK
// (or Escape) closes it, and closing it needs nothing of the program, so a box shown as the
// program fails to start stays usable after main has returned.
void ShowWebErrorBox(const TBoxMessage& message, const String& caption);
