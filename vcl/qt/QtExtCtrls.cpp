// The paint box's peer: a widget that shows the box's kept picture and nothing else.
#include "QtExtCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>

#include "QtControls.h"
#include "vcl/ExtCtrls.h"

namespace {

// Shows the paint box's kept picture; nothing is drawn here but that picture.
class PaintBoxWidget : public QWidget {
 public:
  PaintBoxWidget(TPaintBox& box, QWidget* parent) : QWidget(parent), box_(box) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

  // Asks for a repaint. Every paint shows the whole picture as it is then, so the requests
  // of all the shapes drawn before the next paint (a board is 100 to 300) make one update().
  void RequestPaint() {
    if (paintRequested_) return;
    paintRequested_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    paintRequested_ = false;
    const TPixelSurface& s = box_.Surface();
    if (s.Width() == 0 || s.Height() == 0) return;
    const QImage image(reinterpret_cast<const uchar*>(s.Bits()), s.Width(), s.Height(),
                       s.BytesPerLine(), QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }

 private:
  TPaintBox& box_;
  bool paintRequested_ = false;  // update() was called and no paint has happened since
};

class PaintBoxPeer : public TQtPeer {
 public:
  PaintBoxPeer(TPaintBox& box, QWidget* parent) : box_(box) {
    SetWidget(new PaintBoxWidget(box, parent));
    Changed();
  }
  void Changed() override { ApplyBounds(Widget(), box_); }
  void Invalidate() override { static_cast<PaintBoxWidget*>(Widget())->RequestPaint(); }

 private:
  TPaintBox& box_;
};

// To assistive technology the paint box is a picture whose name and description say what
// it shows.
QAccessibleInterface* AccessibleOfPaintBox(const QString&, QObject* object) {
  if (auto* w = dynamic_cast<PaintBoxWidget*>(object)) {
    return new QAccessibleWidget(w, QAccessible::Graphic);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TControlPeer> MakeQtPaintBoxPeer(TPaintBox& box, QWidget* parent) {
  return std::make_unique<PaintBoxPeer>(box, parent);
}

void InstallPaintBoxAccessibility() { QAccessible::installFactory(&AccessibleOfPaintBox); }
