// What every Qt peer shares: owning its widget, mirroring the control's bounds, finding the
// widget of a control, and telling the user's edits from the peer's own echo.
#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "vcl/Controls.h"
#include "vcl/WidgetSet.h"

// A peer owns its widget (unless Qt deleted it with its parent first) and mirrors the
// control's properties onto it.
class TQtPeer : public TControlPeer {
 public:
  ~TQtPeer() override { delete widget_.data(); }
  QWidget* Widget() const { return widget_.data(); }

 protected:
  void SetWidget(QWidget* widget) { widget_ = widget; }

 private:
  QPointer<QWidget> widget_;
};

// The widget showing a control, or nullptr when it (or the control) has none.
QWidget* WidgetOf(const TControl* control);

inline QString Q(const String& s) { return QString::fromStdString(s); }
QColor ToQColor(TColor c);

// What every control's widget mirrors: place, size, state, and what assistive technology
// is told of it (set only when it differs: each setting is announced).
void ApplyBounds(QWidget* w, const TControl& c);

// Sets a flag for as long as it lives: the peer is mirroring the control onto its widget,
// and the widget's signals are its own echo, not the user's doing.
class Mirroring {
 public:
  explicit Mirroring(bool& flag) : flag_(flag) { flag_ = true; }
  ~Mirroring() { flag_ = false; }
  Mirroring(const Mirroring&) = delete;
  Mirroring& operator=(const Mirroring&) = delete;

 private:
  bool& flag_;
};
