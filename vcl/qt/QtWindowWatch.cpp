// Watches the X event stream for the destruction of the main window.
#include "QtWindowWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

TQtWindowWatch::TQtWindowWatch(QWidget& window, std::function<void()> gone)
    : gone_(std::move(gone)) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  window_ = static_cast<unsigned long>(window.winId());
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TQtWindowWatch::~TQtWindowWatch() {
  if (window_ && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TQtWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client rather than by the server.
  if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  if (destroyed->window == window_ && gone_) {
    window_ = 0;
    gone_();
  }
  return false;
}
