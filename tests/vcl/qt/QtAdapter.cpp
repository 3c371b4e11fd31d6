// The conformance suite's adapter for the Qt widgetset: reads the widgets and the screen,
// and sends input as QTest does (offscreen, or in an X server).
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <memory>

#include "vcl/conformance/WidgetSetAdapter.h"
#include "vcl/qt/QtControls.h"

namespace conformance {
namespace {

QWidget& W(const TControl& control) {
  QWidget* w = WidgetOf(&control);
  if (!w) throw Exception(control.Name + " has no Qt widget");
  return *w;
}
template <class T>
T& As(const TControl& control) {
  auto* w = qobject_cast<T*>(&W(control));
  if (!w) throw Exception(control.Name + " is not shown by the expected widget");
  return *w;
}
TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// A tooltip's text as it reads on the screen (a hint is given to Qt as rich text).
String PlainText(const QString& tip) {
  return QTextDocumentFragment::fromHtml(tip).toPlainText().toStdString();
}

const TControl* ControlOf(const TForm& form, const QWidget* widget) {
  for (int i = 0; widget && i < form.ControlCount(); ++i) {
    if (WidgetOf(form.Controls(i)) == widget) return form.Controls(i);
  }
  return nullptr;
}

class QtAdapter : public WidgetSetAdapter {
 public:
  String Name() const override { return "Qt"; }

  void ProcessEvents() override {
    if (QWidget* window = WidgetOf(Application->MainForm); window && window->isVisible()) {
      if (!QTest::qWaitForWindowExposed(window)) throw Exception("the form's window never showed");
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  Rect Bounds(const TControl& control) override {
    const QWidget& w = W(control);
    if (w.isWindow()) return {w.pos().x(), w.pos().y(), w.width(), w.height()};
    return {w.x(), w.y(), w.width(), w.height()};
  }
  String Text(const TControl& control) override {
    QWidget& w = W(control);
    if (w.isWindow()) return w.windowTitle().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(&w)) return e->text().toStdString();
    if (auto* b = qobject_cast<QPushButton*>(&w)) return b->text().toStdString();
    return As<QLabel>(control).text().toStdString();
  }
  Slider TrackBar(const TControl& bar) override {
    const auto& s = As<QSlider>(bar);
    return {s.minimum(), s.maximum(), s.value(), s.singleStep(), s.pageStep()};
  }
  bool Visible(const TControl& control) override { return W(control).isVisible(); }
  bool Enabled(const TControl& control) override { return W(control).isEnabled(); }
  TColor FormColor(const TForm& form) override {
    return FromQColor(W(form).palette().color(QPalette::Window));
  }
  TColor FormTextColor(const TForm& form) override {
    return FromQColor(W(form).palette().color(QPalette::WindowText));
  }
  String FontName(const TControl& control) override {
    const QFont font = W(control).font();
    return (font.families().isEmpty() ? font.family() : font.families().first()).toStdString();
  }
  int FontPixelHeight(const TControl& control) override { return W(control).font().pixelSize(); }
  const TControl* Focused(const TForm& form) override {
    Activate(form);
    return ControlOf(form, QApplication::focusWidget());
  }
  const TControl* NamedBy(const TControl& label) override {
    const auto* form = dynamic_cast<const TForm*>(label.Parent());
    return form ? ControlOf(*form, As<QLabel>(label).buddy()) : nullptr;
  }
  // Read from the screen: the window system's copy of the window's pixels.
  std::vector<TColor> ScreenPixels(const TControl& box) override {
    QWidget& w = W(box);
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    QScreen* screen = w.window()->screen();
    const QImage shot =
        screen->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height()).toImage();
    std::vector<TColor> pixels;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) pixels.push_back(FromQColor(shot.pixelColor(x, y)));
    }
    return pixels;
  }

  void PressKey(const TForm& form, Key key) override {
    Activate(form);
    QWidget* focus = QApplication::focusWidget();
    if (!focus) throw Exception("no widget has the focus");
    QTest::keyClick(focus, ToQt(key),
                    key == Key::KeypadEnter ? Qt::KeypadModifier
                    : key == Key::ShiftTab  ? Qt::ShiftModifier
                                            : Qt::NoModifier);
    ProcessEvents();
  }
  void Click(const TControl& control) override {
    QTest::mouseClick(&W(control), Qt::LeftButton);
    ProcessEvents();
  }
  // A character with no key of an ASCII keyboard (which QTest::keyClicks asks for) comes as
  // a key event carrying it as text, as from an input method or a compose sequence.
  void Type(const TControl& edit, const String& text) override {
    auto& line = As<QLineEdit>(edit);
    line.setFocus();
    line.selectAll();
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
      const QString character = QString::fromUcs4(&c, 1);
      if (c >= 0x20 && c < 0x7F) {
        QTest::keyClicks(&line, character);
      } else {
        QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_unknown, character, Qt::NoModifier);
      }
    }
  }
  void Paste(const TControl& edit, const String& clipboard) override {
    auto& line = As<QLineEdit>(edit);
    QGuiApplication::clipboard()->setText(QString::fromStdString(clipboard));
    line.setFocus();
    line.selectAll();
    QTest::keySequence(&line, QKeySequence::Paste);
  }
  void Drag(const TControl& bar, int position) override {
    auto& slider = As<QSlider>(bar);
    slider.setSliderDown(true);  // as while the thumb is held
    slider.setSliderPosition(position);
    slider.setSliderDown(false);
  }
  void CoverAndUncover(const TForm& form) override {
    QWidget& window = W(form);
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(window.geometry());
    QPalette colours;
    colours.setColor(QPalette::Window, Qt::magenta);
    cover.setPalette(colours);
    cover.setAutoFillBackground(true);
    cover.show();
    if (!QTest::qWaitForWindowExposed(&cover)) throw Exception("the cover never showed");
    QCoreApplication::processEvents();
    cover.hide();
    // Hidden, the cover leaves its pixels in the window until the window system's expose
    // reaches the window and it paints again, which a loaded machine may take a while to
    // deliver: wait for that, a little. A window that never paints again still shows the
    // cover, and the test reading the screen fails.
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents();
    while (ShowsMagenta(window) && waited.elapsed() < 2000) QTest::qWait(10);
  }
  static bool ShowsMagenta(QWidget& window) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixelColor(x, y) == QColor(Qt::magenta)) return true;
      }
    }
    return false;
  }

  String ToolTip(const TControl& control) override { return PlainText(W(control).toolTip()); }
  // The pointer moves onto the widget's middle and rests: Qt asks the widget for its tooltip.
  void RestPointerOn(const TControl& control) override {
    QWidget& w = W(control);
    Activate(*dynamic_cast<const TForm*>(w.window() == &w ? &control : control.Parent()));
    const QPoint middle = w.rect().center();
    QTest::mouseMove(&w, middle);
    QHelpEvent rest(QEvent::ToolTip, middle, w.mapToGlobal(middle));
    QApplication::sendEvent(&w, &rest);
    QCoreApplication::processEvents();
  }
  String ShownTip() override {
    return QToolTip::isVisible() ? PlainText(QToolTip::text()) : String();
  }
  bool TipGoes(int ms) override {
    QElapsedTimer timer;
    timer.start();
    while (QToolTip::isVisible() && timer.elapsed() < ms) QTest::qWait(20);
    return !QToolTip::isVisible();
  }
  // As while the thumb is held: Qt's slider reports each step of the drag as the user's.
  void DragHolding(const TControl& bar, int position, std::function<void()> whileHeld) override {
    auto& slider = As<QSlider>(bar);
    Activate(*dynamic_cast<const TForm*>(bar.Parent()));
    slider.setSliderDown(true);
    slider.setSliderPosition(position);
    QCoreApplication::processEvents();
    whileHeld();
    slider.setSliderDown(false);
    QCoreApplication::processEvents();
  }

  // The box opens in a nested event loop some time after the call that raises it; it is
  // looked for from that loop every few milliseconds until it is up, for up to 20 s.
  void OnNextErrorBox(std::function<void(const ShownBox&)> look) override {
    delete boxWatch_;  // an earlier look that never saw its box
    auto* watch = new QTimer(qApp);
    boxWatch_ = watch;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(watch, &QTimer::timeout, watch, [watch, since, look] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) {
        if (since->elapsed() > kBoxWaitMs) watch->deleteLater();  // no box: look never runs
        return;
      }
      watch->stop();
      watch->deleteLater();
      LookAt(box, look);
    });
    watch->start(kBoxPollMs);
  }
  void Post(std::function<void()> action) override { QTimer::singleShot(0, std::move(action)); }

 private:
  static constexpr int kBoxPollMs = 5, kBoxWaitMs = 20000;

  // What the box shows, for look; then its OK closes it.
  static void LookAt(QDialog* box, const std::function<void(const ShownBox&)>& look) {
    ShownBox shown;
    shown.Caption = box->windowTitle().toStdString();
    if (auto* text = box->findChild<QTextEdit*>()) shown.Text = text->toPlainText().toStdString();
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    const QImage error = box->style()
                             ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box)
                             .pixmap(QSize(size, size), box->devicePixelRatio())
                             .toImage();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull() && label->pixmap().toImage() == error) shown.ErrorIcon = true;
    }
    QPushButton* ok = nullptr;
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
      shown.Buttons.push_back(button->text().remove('&').toStdString());
      ok = button;
    }
    QWidget* form = WidgetOf(Application->MainForm);
    shown.FormTakesInput = !(box->isModal() && box->windowModality() == Qt::ApplicationModal &&
                             QApplication::activeModalWidget() == box) &&
                           form && form->isEnabled();
    const QRect frame = box->frameGeometry();
    const QRect area = box->screen()->availableGeometry();
    shown.FitsWorkArea = area.contains(frame);
    if (ok) {
      const QRect okRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      shown.OkReachable = ok->isVisible() && !ok->visibleRegion().isEmpty() &&
                          frame.contains(okRect) && area.contains(okRect);
    }
    look(shown);
    if (ok) ok->click();
  }

  QPointer<QTimer> boxWatch_;

  static void Activate(const TForm& form) {
    QWidget& window = W(form);
    if (QApplication::activeWindow() == &window) return;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) throw Exception("the form's window is not active");
  }
  static Qt::Key ToQt(Key key) {
    switch (key) {
      case Key::Tab:
        return Qt::Key_Tab;
      case Key::ShiftTab:
        return Qt::Key_Backtab;
      case Key::Enter:
        return Qt::Key_Return;
      case Key::KeypadEnter:
        return Qt::Key_Enter;
      case Key::Escape:
        return Qt::Key_Escape;
      case Key::Space:
        return Qt::Key_Space;
      case Key::Left:
        return Qt::Key_Left;
      case Key::Right:
        return Qt::Key_Right;
      case Key::Up:
        return Qt::Key_Up;
      case Key::Down:
        return Qt::Key_Down;
      case Key::PageUp:
        return Qt::Key_PageUp;
      case Key::PageDown:
        return Qt::Key_PageDown;
      case Key::Home:
        return Qt::Key_Home;
      case Key::End:
        return Qt::Key_End;
    }
    return Qt::Key_unknown;
  }
};

}  // namespace

std::unique_ptr<WidgetSetAdapter> MakeAdapter() { return std::make_unique<QtAdapter>(); }

}  // namespace conformance
