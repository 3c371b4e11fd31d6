// A Run click through the form under the Qt widgetset (offscreen unless QT_QPA_PLATFORM
// says otherwise), until the paint box has repainted, against a bare Qt widget of the same
// size repainting the same image.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Paired.h"
#include "model/ProbationModel.h"
#include "ui/Unit1.h"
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

// Runs the event loop until the counter has seen one more paint.
void WaitForPaint(const PaintCounter& counter, int before) {
  while (counter.Paints == before) QCoreApplication::processEvents();
}

// The least a Qt widget does to show a 350 x 350 picture: paint one image, nothing else.
class ImageWidget : public QWidget {
 public:
  explicit ImageWidget(QImage image) : image_(std::move(image)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(image_.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

// What the click benchmarks share: the form's widgets with their paints counted, and the
// bare widget showing a copy of the board after one Reset.
struct TQtScene {
  QWidget* Box = nullptr;
  QPushButton* Run = nullptr;
  PaintCounter BoxPaints, RunPaints, BarePaints;
  std::unique_ptr<ImageWidget> Bare;
  TProbationModel StartModel{};
  TRandomSource StartSource{};
  int RunPaintsPerClick = 0;  // what one click with no handler repaints of the button

  bool Build() {
    Box = TQtWidgetSet::WidgetOf(*Form1->PaintBox1);
    Run = qobject_cast<QPushButton*>(TQtWidgetSet::WidgetOf(*Form1->ButtonRun));
    auto* reset = qobject_cast<QPushButton*>(TQtWidgetSet::WidgetOf(*Form1->ButtonReset));
    if (!Box || !Run || !reset) return false;
    Box->installEventFilter(&BoxPaints);
    Run->installEventFilter(&RunPaints);
    const int before = BoxPaints.Paints;
    QTest::mouseClick(reset, Qt::LeftButton);
    WaitForPaint(BoxPaints, before);
    StartModel = ProbationModel;
    StartSource = RandomSource;

    const TPixelSurface& s = Form1->PaintBox1->Surface();
    Bare = std::make_unique<ImageWidget>(QImage(reinterpret_cast<const uchar*>(s.Bits()), s.Width(),
                                                s.Height(), s.BytesPerLine(), QImage::Format_RGB32)
                                             .copy());
    Bare->installEventFilter(&BarePaints);
    Bare->show();
    QCoreApplication::processEvents();

    // One click on Run with its handler taken away, to learn how often the button itself
    // repaints for a click.
    const TNotifyEvent handler = Form1->ButtonRun->OnClick;
    Form1->ButtonRun->OnClick = nullptr;
    const int runBefore = RunPaints.Paints;
    QTest::mouseClick(Run, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    RunPaintsPerClick = RunPaints.Paints - runBefore;
    Form1->ButtonRun->OnClick = handler;
    return RunPaintsPerClick > 0;
  }

  // Every batch of clicks starts from the same population, as in the headless figure.
  void Restart() {
    ProbationModel = StartModel;
    RandomSource = StartSource;
  }

  void BareRepaint() {
    const int before = BarePaints.Paints;
    Bare->update();
    WaitForPaint(BarePaints, before);
  }
};

TQtScene* Scene = nullptr;

void BM_RunClickQtVsBareWidget(benchmark::State& state) {
  RunPaired(
      state, "Run click, Qt offscreen / bare widget repaint", 1.5, 5, [] { Scene->Restart(); },
      [] {
        const int before = Scene->BoxPaints.Paints;
        QTest::mouseClick(Scene->Run, Qt::LeftButton);
        WaitForPaint(Scene->BoxPaints, before);
      },
      [] { Scene->BareRepaint(); });
}
BENCHMARK(BM_RunClickQtVsBareWidget)->UseManualTime();

// Not a target: the same click with the handler taken away, so nothing but the button
// reacts. What is left is the cost of a click on a Qt push button itself.
void BM_EmptyClickQtVsBareWidget(benchmark::State& state) {
  const TNotifyEvent handler = Form1->ButtonRun->OnClick;
  Form1->ButtonRun->OnClick = nullptr;
  RunPaired(
      state, "(context) Run click with no handler, Qt / bare widget repaint", 0, 5, [] {},
      [] {
        const int before = Scene->RunPaints.Paints;
        QTest::mouseClick(Scene->Run, Qt::LeftButton);
        while (Scene->RunPaints.Paints < before + Scene->RunPaintsPerClick) {
          QCoreApplication::processEvents();
        }
      },
      [] { Scene->BareRepaint(); });
  Form1->ButtonRun->OnClick = handler;
}
BENCHMARK(BM_EmptyClickQtVsBareWidget)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication application;  // declared first, so Qt goes after the scene built on it
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->Show();
  QCoreApplication::processEvents();
  int status = 1;
  {
    TQtScene scene;
    if (scene.Build()) {
      Scene = &scene;
      status = RunBenchmarksAndTable(argc, argv);
      Scene = nullptr;
    } else {
      std::fprintf(stderr, "deterrence_qt_bench: the form's Qt widgets did not behave\n");
    }
  }
  return status;
}
