// The main window written directly in Qt Widgets, with no class library in between: the
// peer the program is measured against. The same controls at the same places, the same font
// and colours, and a board painted from the same model by the same rules.
#pragma once
#include <QImage>
#include <QWidget>

#include "model/ProbationModel.h"

class QLineEdit;
class QPushButton;
class QSlider;

// Paints the board of a population into a 350 x 350 image. Each cell: a square shaded by its
// probability, a white disc for a violator who got away, a black one over it for a violator
// who was caught; every shape outlined in black.
void PaintPeerBoard(const TProbationModel& model, QImage& image);

// Shows a kept picture of the board, 350 x 350; before the first Reset or Run it has the
// window's colour.
class PeerBoard : public QWidget {
 public:
  explicit PeerBoard(QWidget* parent);
  QImage& Image() { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
};

class PeerWindow : public QWidget {
 public:
  PeerWindow();

  // Shows the window with the keyboard focus on the first control in tab order.
  void ShowWithFocus();

  QPushButton* RunButton() const { return run_; }
  QPushButton* ResetButton() const { return reset_; }
  PeerBoard* Board() const { return board_; }

  // The population this window plays on, and its random source.
  TProbationModel Model{};
  TRandomSource Source = StartRandomSource();

 private:
  void Run();
  void Reset();
  void PaintBoard();
  // The edit's text as an integer; false (after telling the user) when it is none.
  bool ReadInteger(const QLineEdit* edit, int& value);

  PeerBoard* board_;
  QSlider* minProb_;
  QSlider* maxProb_;
  QLineEdit* caught_;
  QLineEdit* notCaught_;
  QLineEdit* officers_;
  QPushButton* run_;
  QPushButton* reset_;
};
