// A Run click through the form with the headless widgetset, against the work it stands for
// (a period and the board) called directly. Also the main of the in-process benchmarks.
#include "Paired.h"
#include "Population.h"
#include "ui/GridView.h"
#include "ui/Unit1.h"
#include "vcl/headless/HeadlessWidgetSet.h"

namespace {

void Click(TButton* button) {
  // As a widgetset delivers a click: through SafeCall, so an error would reach the box.
  SafeCall(button, [button] { button->Click(); });
}

void BM_RunClickHeadlessVsDirect(benchmark::State& state) {
  Click(Form1->ButtonReset);
  // Both sides start every batch from the same fresh population and source, so they play
  // the same ten periods and paint the same boards.
  const TProbationModel startModel = ProbationModel;
  const TRandomSource startSource = RandomSource;
  TPopulation direct;
  TPixelSurface surface(10 * CellSize, 10 * CellSize, clBtnFace);
  TCanvas canvas(surface);
  RecordPaired(RunPaired(
      state, "Run click, headless / RunPeriod + DrawGrid", 1.2, 10,
      [&](long) {
        ProbationModel = startModel;
        RandomSource = startSource;
        direct.Model = startModel;
        direct.Source = startSource;
      },
      [](int) { Click(Form1->ButtonRun); },
      [&](int) {
        RunPeriod(direct.Model, direct.Source, 5, 10, 5);
        DrawGrid(direct.Model, canvas);
        benchmark::ClobberMemory();
      }));
  if (!Headless().MessageBoxes.empty()) {
    state.SkipWithError(("the click failed: " + Headless().MessageBoxes.back().Text).c_str());
  }
}
BENCHMARK(BM_RunClickHeadlessVsDirect)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  TApplication application;
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->Show();
  return RunBenchmarksAndTable(argc, argv);
}
