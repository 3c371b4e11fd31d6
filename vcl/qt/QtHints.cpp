// Hints and position tips through QToolTip. A tooltip is a window of its own above the form,
// so neither ever changes a pixel of the form itself.
#include "QtHints.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolTip>

#include "vcl/ComCtrls.h"

namespace {

// How long a position tip stays after a move by keys or wheel, in milliseconds.
constexpr int kMoveTipTime = 1500;
// Its distance from the slider's edge, in pixels.
constexpr int kTipGap = 2;

// A hint is plain text. As rich text it also wraps to a readable width, which a long hint
// (the board's description) needs; and no '<' in it is ever read as markup.
QString TipText(const String& hint) {
  return Qt::convertFromPlainText(QString::fromStdString(hint), Qt::WhiteSpaceNormal);
}

// The tooltip's own window while it shows, or nullptr.
QWidget* ShownTip() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) return w;
  }
  return nullptr;
}

QRect HandleRect(const QSlider& slider) {
  QStyleOptionSlider opt;
  opt.initFrom(&slider);
  opt.orientation = slider.orientation();
  if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.minimum = slider.minimum();
  opt.maximum = slider.maximum();
  opt.sliderPosition = slider.sliderPosition();
  opt.sliderValue = slider.value();
  opt.singleStep = slider.singleStep();
  opt.pageStep = slider.pageStep();
  opt.tickPosition = slider.tickPosition();
  opt.tickInterval = slider.tickInterval();
  opt.upsideDown = opt.orientation == Qt::Horizontal
                       ? slider.invertedAppearance() != (opt.direction == Qt::RightToLeft)
                       : !slider.invertedAppearance();
  return slider.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &slider);
}

// Where a tip of the given size stands: centred on the handle, just outside the slider on
// the chosen side (as the platform's track bar places its own).
QPoint TipPlace(const QSlider& slider, TPositionToolTip side, QSize tip) {
  const QRect handle = HandleRect(slider);
  const QRect bar = slider.rect();
  QPoint p;
  switch (side) {
    case ptLeft:
    case ptRight:
      p = {side == ptLeft ? bar.left() - kTipGap - tip.width() : bar.right() + 1 + kTipGap,
           handle.center().y() - tip.height() / 2};
      break;
    default:
      p = {handle.center().x() - tip.width() / 2,
           side == ptTop ? bar.top() - kTipGap - tip.height() : bar.bottom() + 1 + kTipGap};
  }
  return slider.mapToGlobal(p);
}

class PositionTip : public QObject {
 public:
  PositionTip(QSlider* slider, const TTrackBar& bar) : QObject(slider), slider_(slider), bar_(bar) {
    // Every move the user makes (keys, wheel, a click in the groove, each step of a drag)
    // is an action; a position set by the program is none.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this] { Show(); });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this] { Hide(); });
  }

 private:
  void Show() {
    const TPositionToolTip side = bar_.PositionToolTip();
    if (side == ptNone) return;
    // While the handle is held every step shows the tip anew (with Qt's long timeout), and
    // letting go takes it away; after a key it goes by itself.
    const int time = slider_->isSliderDown() ? -1 : kMoveTipTime;
    const QString text = QString::number(slider_->sliderPosition());
    QToolTip::showText(slider_->mapToGlobal(HandleRect(*slider_).center()), text, slider_, {},
                       time);
    if (QWidget* tip = ShownTip()) tip->move(TipPlace(*slider_, side, tip->size()));
  }
  void Hide() {
    if (bar_.PositionToolTip() != ptNone) QToolTip::hideText();
  }

  QSlider* slider_;
  const TTrackBar& bar_;
};

}  // namespace

void ApplyHint(QWidget* widget, const TControl& control) {
  const String hint = GetShortHint(control.Hint());
  const QString tip = control.ShowHint() && !hint.empty() ? TipText(hint) : QString();
  if (widget->toolTip() == tip) return;
  widget->setToolTip(tip);
  // A tip showing over the widget (the pointer resting there) shows the new text at once.
  if (QToolTip::isVisible() && widget->underMouse()) {
    QToolTip::showText(QCursor::pos(), tip, widget);
  }
}

void AttachPositionTip(QSlider* slider, const TTrackBar& bar) { new PositionTip(slider, bar); }
