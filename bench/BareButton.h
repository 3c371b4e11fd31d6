// A bare push button that repaints a 350 x 350 image when clicked, and nothing else: the
// floor of a click that shows a new board. It sits where the main window's Run button and
// board are, with a second one where Reset is, so the same clicks reach them.
#pragma once
#include <QImage>
#include <QWidget>

class QPushButton;

// Shows one of two kept pictures; each Toggle shows the other.
class BareImage : public QWidget {
 public:
  explicit BareImage(QWidget* parent);
  void Toggle();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage images_[2];
  int shown_ = 0;
};

class BareButtonWindow : public QWidget {
 public:
  BareButtonWindow();
  QPushButton* Button() const { return button_; }
  BareImage* Image() const { return image_; }

 private:
  QPushButton* button_;
  QPushButton* second_;
  BareImage* image_;
};
