// Notices when another X client destroys the main window, which Qt itself does not.
#pragma once
#include <QAbstractNativeEventFilter>
#include <functional>

class QWidget;

// While it lives, calls gone() once the X window of the given widget has been destroyed by
// someone else (a task manager, `xdotool windowclose`). On other platforms it does nothing.
class TQtWindowWatch : public QAbstractNativeEventFilter {
 public:
  TQtWindowWatch(QWidget& window, std::function<void()> gone);
  ~TQtWindowWatch() override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  unsigned long window_ = 0;
  std::function<void()> gone_;
};
