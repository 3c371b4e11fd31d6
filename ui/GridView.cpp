// The board painter.
#include "GridView.h"

#include <algorithm>
#include <string>

#include "Unit1.h"

void DrawGrid(const TProbationModel& model, TCanvas& canvas) {
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 10; ++r) {
      const int k = 10 * r + c;
      const int x = CellSize * c;
      const int y = CellSize * r;
      canvas.Brush->Color = RGB(RedIntensity(model.ViolationProb[k]), 0, 0);
      canvas.Rectangle(x, y, x + CellSize, y + CellSize);
      if (model.ProbationerStatus[k] >= StatusViolated) {
        canvas.Brush->Color = clWhite;
        canvas.Ellipse(x + 3, y + 3, x + 32, y + 32);
      }
      if (model.ProbationerStatus[k] == StatusCaught) {
        canvas.Brush->Color = clBlack;
        canvas.Ellipse(x + 1, y + 1, x + 34, y + 34);
      }
    }
  }
}

String BoardDescription(const TProbationModel& model) {
  const auto& status = model.ProbationerStatus;
  const auto violated = std::count_if(status.begin(), status.end(),
                                      [](std::int32_t s) { return s >= StatusViolated; });
  const auto caught = std::count(status.begin(), status.end(), StatusCaught);
  const auto [least, most] =
      std::minmax_element(model.ViolationProb.begin(), model.ViolationProb.end());
  const auto number = [](long long n) { return n == 0 ? String("none") : std::to_string(n); };

  String text = std::to_string(PopulationSize) + " probationers: " + number(violated) + " violated";
  if (violated > 0) text += ", " + number(caught) + " of them caught";
  text += "; chances of violating ";
  text += *least == *most ? "all " + std::to_string(*least)
                          : "from " + std::to_string(*least) + " to " + std::to_string(*most);
  text += " percent; a darker cell is likelier to violate";
  return text;
}

void DrawGrid() {
  DrawGrid(ProbationModel, *Form1->PaintBox1->Canvas);
  Form1->PaintBox1->AccessibleDescription = BoardDescription(ProbationModel);
}
