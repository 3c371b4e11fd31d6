// Messages that quote the user's text, made safe to show beside the program's own words.
#pragma once
#include <cstddef>

#include "SysUtils.h"

// The message as a box shows it. The part between its first and last apostrophe (the
// quoted text) is wrapped in first-strong isolates, U+2068 ... U+2069, one pair for each
// paragraph of it, with as many extra as needed to balance the isolates the quoted text
// itself opens or closes: whatever direction controls it holds (U+202E, for one) act
// inside it alone and cannot reorder the words around it. Isolates are invisible, so a
// message without such controls looks the same. One with fewer than two apostrophes is
// returned as it is.
String IsolateQuotedText(const String& message);

// The longest quoted text a box shows whole, in characters: a box with more would outgrow
// the screen where the toolkit's box cannot scroll (Windows' MessageBoxW).
constexpr std::size_t MaxQuotedInBox = 400;
// The message with its quoted text (between the first and last apostrophe) cut to
// MaxQuotedInBox characters when longer: its beginning and end, with an ellipsis ("…")
// in the middle, cut only between whole characters.
String BoundQuotedText(const String& message);
