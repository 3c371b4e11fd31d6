// The least a Qt 6 Widgets program does to show a window of the main form's size: one
// window, painted once, then quit. The floor of the start-up comparison.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (painted_) return;
    painted_ = true;
    // Quit once this paint has reached the screen, which happens when paintEvent returns.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintWindow window;
  window.resize(558, 384);  // the client size of the main form
  window.show();
  return app.exec();
}
