// The board painter.
#include "GridView.h"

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

void DrawGrid() { DrawGrid(ProbationModel, *Form1->PaintBox1->Canvas); }
