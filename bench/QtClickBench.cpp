// A Run click in process under the Qt widgetset (offscreen unless QT_QPA_PLATFORM says
// otherwise), until the board has repainted: against a click on a bare push button that
// repaints a 350 x 350 image, and against a click on Run in the same window written directly
// in Qt (the peer). Every click is a real one: press and release on the push button.
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "BareButton.h"
#include "Paired.h"
#include "PeerWindow.h"
#include "Population.h"
#include "model/ProbationModel.h"
#include "ui/GridView.h"
#include "ui/Unit1.h"
#include "vcl/qt/QtControls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace {

// Counts the paint events a widget receives; it is told before the widget paints, and
// the paint is over once the event loop returns.
class PaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Clicks a push button and runs the event loop until the counter has seen one more paint.
void ClickUntilPainted(QPushButton* button, const PaintCounter& counter) {
  const int before = counter.Paints;
  QTest::mouseClick(button, Qt::LeftButton);
  while (counter.Paints == before) QCoreApplication::processEvents();
}

// The three windows, with the paints of their boards counted.
struct TQtScene {
  QPushButton* Run = nullptr;
  PaintCounter BoxPaints, PeerPaints, BarePaints;
  PeerWindow Peer;
  BareButtonWindow Bare;
  TProbationModel StartModel{};
  TRandomSource StartSource{};

  bool Build() {
    QWidget* box = WidgetOf(Form1->PaintBox1);
    Run = qobject_cast<QPushButton*>(WidgetOf(Form1->ButtonRun));
    auto* reset = qobject_cast<QPushButton*>(WidgetOf(Form1->ButtonReset));
    if (!box || !Run || !reset) return false;
    box->installEventFilter(&BoxPaints);
    Peer.Board()->installEventFilter(&PeerPaints);
    Bare.Image()->installEventFilter(&BarePaints);
    Peer.ShowWithFocus();
    Bare.show();
    ClickUntilPainted(reset, BoxPaints);
    StartModel = ProbationModel;
    StartSource = RandomSource;
    ClickUntilPainted(Bare.Button(), BarePaints);  // so nothing is done first in a batch
    return PlaySame();
  }

  // Whether a click on Run plays the same period in both windows from the same start.
  bool PlaySame() {
    Restart();
    ClickUntilPainted(Run, BoxPaints);
    ClickUntilPainted(Peer.RunButton(), PeerPaints);
    return ProbationModel == Peer.Model && HasEveryStatus(Peer.Model);
  }

  // Every batch of Run clicks starts from the same fresh population, in both windows.
  void Restart() {
    ProbationModel = StartModel;
    RandomSource = StartSource;
    Peer.Model = StartModel;
    Peer.Source = StartSource;
  }
};

TQtScene* Scene = nullptr;

constexpr int kBatch = 5;

void BM_RunClickVsBareClick(benchmark::State& state) {
  RecordPaired(RunPaired(
      state, "Run click, Qt in process / click on a bare push button repainting an image", 0,
      kBatch, [](long) { Scene->Restart(); },
      [](int) { ClickUntilPainted(Scene->Run, Scene->BoxPaints); },
      [](int) { ClickUntilPainted(Scene->Bare.Button(), Scene->BarePaints); }));
}
BENCHMARK(BM_RunClickVsBareClick)->UseManualTime();

void BM_RunClickVsPeer(benchmark::State& state) {
  if (!Scene->PlaySame()) {
    state.SkipWithError("the peer plays other periods");
    return;
  }
  RecordPaired(RunPaired(
      state, "Run click, Qt in process, Deterrence / peer", 0, kBatch,
      [](long) { Scene->Restart(); }, [](int) { ClickUntilPainted(Scene->Run, Scene->BoxPaints); },
      [](int) { ClickUntilPainted(Scene->Peer.RunButton(), Scene->PeerPaints); }));
}
BENCHMARK(BM_RunClickVsPeer)->UseManualTime();

void BM_PeerClickVsBareClick(benchmark::State& state) {
  RecordPaired(RunPaired(
      state, "(context) Run click, Qt in process, peer / bare push button", 0, kBatch,
      [](long) { Scene->Restart(); },
      [](int) { ClickUntilPainted(Scene->Peer.RunButton(), Scene->PeerPaints); },
      [](int) { ClickUntilPainted(Scene->Bare.Button(), Scene->BarePaints); }));
}
BENCHMARK(BM_PeerClickVsBareClick)->UseManualTime();

// Not a target: the boards alone, to tell the windows' own work from the painting's.
void BM_DrawGridVsPeerBoard(benchmark::State& state) {
  const TPopulation played = PlayedPopulation();
  TPixelSurface surface(10 * CellSize, 10 * CellSize, clBtnFace);
  TCanvas canvas(surface);
  QImage image(10 * CellSize, 10 * CellSize, QImage::Format_RGB32);
  RecordPaired(RunPaired(
      state, "(context) the board alone, DrawGrid / the peer's QPainter board", 0, 20, [](long) {},
      [&](int) {
        DrawGrid(played.Model, canvas);
        benchmark::ClobberMemory();
      },
      [&](int) {
        PaintPeerBoard(played.Model, image);
        benchmark::ClobberMemory();
      }));
}
BENCHMARK(BM_DrawGridVsPeerBoard)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication application;  // declared first, so Qt goes after the scene built on it
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->Show();
  QCoreApplication::processEvents();
  TQtScene scene;
  if (!scene.Build()) {
    std::fprintf(stderr, "deterrence_qt_bench: the windows did not behave\n");
    return 1;
  }
  Scene = &scene;
  const int status = RunBenchmarksAndTable(argc, argv);
  Scene = nullptr;
  return status;
}
