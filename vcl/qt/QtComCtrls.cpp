// The track bar's peer: a slider that steps as the platform's track bar does.
#include "QtComCtrls.h"

#include <QKeyEvent>
#include <QSlider>

#include "QtControls.h"
#include "QtHints.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

namespace {

// A slider whose keys step as the platform's track bar does: Left, Up and Page Up move
// towards Min; Right, Down and Page Down towards Max; Home and End go to the ends.
class TrackBarSlider : public QSlider {
 public:
  using QSlider::QSlider;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
      case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
      case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
      case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
      default:
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
  }
};

class TrackBarPeer : public TQtPeer {
 public:
  TrackBarPeer(TTrackBar& bar, QWidget* parent) : bar_(bar) {
    slider_ = new TrackBarSlider(Qt::Horizontal, parent);
    SetWidget(slider_);
    AttachPositionTip(slider_, bar_);
    Changed();
    // Every move counts: by keys, by the mouse, or by assistive technology setting the
    // value (AT-SPI's Value).
    QObject::connect(slider_, &QSlider::valueChanged, [this](int value) {
      if (mirroring_) return;
      SafeCall(&bar_, [this, value] { bar_.PositionFromPeer(value); });
    });
  }
  void Changed() override {
    const Mirroring mirroring(mirroring_);
    ApplyBounds(slider_, bar_);
    slider_->setOrientation(bar_.Orientation() == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    slider_->setRange(bar_.Min(), bar_.Max());
    slider_->setValue(bar_.Position());
    slider_->setTickInterval(bar_.Frequency());
    slider_->setTickPosition(bar_.TickMarks() == tmBottomRight ? QSlider::TicksBelow
                             : bar_.TickMarks() == tmTopLeft   ? QSlider::TicksAbove
                                                               : QSlider::TicksBothSides);
    slider_->setSingleStep(bar_.LineSize());
    slider_->setPageStep(bar_.PageSize());
    slider_->setFocusPolicy(bar_.TabStop() ? Qt::StrongFocus : Qt::NoFocus);
  }

 private:
  TTrackBar& bar_;
  QSlider* slider_;
  bool mirroring_ = false;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeQtTrackBarPeer(TTrackBar& bar, QWidget* parent) {
  return std::make_unique<TrackBarPeer>(bar, parent);
}
