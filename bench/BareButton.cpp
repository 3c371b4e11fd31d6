// The bare push button and its image.
#include "BareButton.h"

#include <QPainter>
#include <QPushButton>

BareImage::BareImage(QWidget* parent)
    : QWidget(parent),
      images_{QImage(350, 350, QImage::Format_RGB32), QImage(350, 350, QImage::Format_RGB32)} {
  images_[0].fill(QColor(240, 240, 240));
  images_[1].fill(QColor(128, 0, 0));
  // Qt then skips erasing the background, which is sound only while paintEvent covers the whole
  // 350 x 350 widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(350, 350);
}

void BareImage::Toggle() {
  // 1 - 0 is 1 and 1 - 1 is 0, so the index stays within images_.
  shown_ = 1 - shown_;
  update();
}

void BareImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, images_[shown_]);
}

BareButtonWindow::BareButtonWindow() {
  resize(558, 384);
  move(146, 115);
  // The window, as parent, deletes the image and both buttons.
  image_ = new BareImage(this);
  image_->move(16, 16);
  button_ = new QPushButton("Run", this);
  button_->setGeometry(481, 25, 55, 25);
  second_ = new QPushButton("Reset", this);
  second_->setGeometry(396, 25, 57, 25);
  // Both buttons toggle, so a click on either changes the picture.
  connect(button_, &QPushButton::clicked, image_, &BareImage::Toggle);
  connect(second_, &QPushButton::clicked, image_, &BareImage::Toggle);
}
