// Qt peers for the controls of the class library.
#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "vcl/WidgetSet.h"

class TControl;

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

// Makes the peer for a control under the given parent widget (nullptr for a form).
std::unique_ptr<TControlPeer> MakeQtPeer(TControl& control, QWidget* parent);

// Tells Qt's accessibility of the peers' own widget classes; once, after QApplication.
void InstallPeerAccessibility();
