// The board painter.
#include "GridView.h"

#include <algorithm>
#include <charconv>
#include <iterator>

// Renders the model twice, as a picture and as a sentence. DrawGrid paints each cell's square
// before its discs, as later shapes cover earlier ones; WriteBoardDescription scans the same
// status and probability arrays, and BoardDescription wraps it for callers with no buffer to
// reuse.
void DrawGrid(const TProbationModel& model, TCanvas& canvas) {
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 10; ++r) {
      // Row by row: column 3 of row 2 is index 23, painted at x = 105, y = 70.
      const int k = 10 * r + c;
      const int x = CellSize * c;
      const int y = CellSize * r;
      canvas.Brush->Color = RGB(RedIntensity(model.ViolationProb[k]), 0, 0);
      canvas.Rectangle(x, y, x + CellSize, y + CellSize);
      if (model.ProbationerStatus[k] >= StatusViolated) {
        canvas.Brush->Color = clWhite;
        canvas.Ellipse(x + 3, y + 3, x + 32, y + 32);
      }
      // Spans 1 to 34 against the white disc's 3 to 32, so no white rim is left.
      if (model.ProbationerStatus[k] == StatusCaught) {
        canvas.Brush->Color = clBlack;
        canvas.Ellipse(x + 1, y + 1, x + 34, y + 34);
      }
    }
  }
}

void WriteBoardDescription(const TProbationModel& model, String& text) {
  const auto& status = model.ProbationerStatus;
  const auto violated = std::count_if(status.begin(), status.end(),
                                      [](std::int32_t s) { return s >= StatusViolated; });
  const auto caught = std::count(status.begin(), status.end(), StatusCaught);
  // These are iterators, dereferenced below, so the array must not be empty.
  const auto [least, most] =
      std::minmax_element(model.ViolationProb.begin(), model.ViolationProb.end());
  const auto append = [&text](long long n) {
    // A 64-bit number needs at most 20 characters, sign included, so to_chars cannot run out of
    // room.
    char digits[24];
    text.append(digits, std::to_chars(std::begin(digits), std::end(digits), n).ptr);
  };
  const auto count = [&](long long n) { n == 0 ? void(text += "none") : append(n); };

  text.clear();
  append(PopulationSize);
  text += " probationers: ";
  count(violated);
  text += " violated";
  if (violated > 0) {
    text += ", ";
    count(caught);
    text += " of them caught";
  }
  text += "; chances of violating ";
  // Equal ends read "all 20", others "from 20 to 40".
  if (*least == *most) {
    text += "all ";
    append(*least);
  } else {
    text += "from ";
    append(*least);
    text += " to ";
    append(*most);
  }
  text += " percent; a darker cell is likelier to violate";
}

String BoardDescription(const TProbationModel& model) {
  String text;
  WriteBoardDescription(model, text);
  return text;
}
