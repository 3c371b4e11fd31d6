// The peer window: what a Qt programmer writes for the main window by hand.
#include "PeerWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

const QColor kWindowColour(240, 240, 240);  // the classic button face
constexpr int kCell = 35;

// The red of a cell: the low byte of 255 - 2 * probability (0 bright, 100 dark).
int Red(std::int32_t probability) {
  return static_cast<std::uint8_t>(255u - 2u * static_cast<std::uint32_t>(probability));
}

// A disc of the given diameter less one, outlined in black, on a transparent square.
QImage Disc(Qt::GlobalColor colour, int size) {
  QImage disc(size + 1, size + 1, QImage::Format_ARGB32_Premultiplied);
  disc.fill(Qt::transparent);
  QPainter painter(&disc);
  painter.setPen(Qt::black);
  painter.setBrush(colour);
  painter.drawEllipse(0, 0, size, size);  // a pen of 1 adds the right and bottom edge
  return disc;
}

QSlider* MakeSlider(QWidget* parent, const QRect& place, int value) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setGeometry(place);
  slider->setRange(0, 100);
  slider->setValue(value);
  slider->setTickInterval(10);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setSingleStep(1);
  slider->setPageStep(2);
  slider->setFocusPolicy(Qt::StrongFocus);
  return slider;
}

QLineEdit* MakeEdit(QWidget* parent, const QRect& place, const char* text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setGeometry(place);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const QRect& place, const char* text) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(place);
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// A label as large as its text in the window's font.
void MakeLabel(QWidget* parent, int left, int top, const char* text) {
  auto* label = new QLabel(text, parent);
  label->setFocusPolicy(Qt::NoFocus);
  label->move(left, top);
  label->resize(label->sizeHint());
}

}  // namespace

PeerBoard::PeerBoard(QWidget* parent)
    : QWidget(parent), image_(10 * kCell, 10 * kCell, QImage::Format_RGB32) {
  image_.fill(kWindowColour);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void PeerBoard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

PeerWindow::PeerWindow() {
  setWindowTitle("Quibro's: Probation Violation Deterrence Model after Zorvald");
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kWindowColour);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  setAutoFillBackground(true);
  QFont font;
  font.setFamilies({"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);
  resize(558, 384);
  move(146, 115);

  // Created in the order of the form's description, so they stack the same way.
  board_ = new PeerBoard(this);
  board_->setGeometry(16, 16, 350, 350);
  MakeLabel(this, 396, 99, "Minimum Violation Probability");
  MakeLabel(this, 392, 167, "Maximum Violation Probability");
  MakeLabel(this, 386, 227, "Percent Point  Change If Caught");
  MakeLabel(this, 386, 283, "Percent Point Change if Not Caught");
  MakeLabel(this, 391, 344, "Number Of Probation  Officers");
  minProb_ = MakeSlider(this, {386, 56, 150, 37}, 5);
  maxProb_ = MakeSlider(this, {386, 128, 150, 33}, 95);
  caught_ = MakeEdit(this, {426, 200, 49, 21}, "10");
  notCaught_ = MakeEdit(this, {426, 256, 49, 21}, "05");
  run_ = MakeButton(this, {481, 25, 55, 25}, "Run");
  reset_ = MakeButton(this, {396, 25, 57, 25}, "Reset");
  officers_ = MakeEdit(this, {426, 317, 68, 21}, "5");
  setTabOrder(minProb_, maxProb_);
  setTabOrder(maxProb_, caught_);
  setTabOrder(caught_, notCaught_);
  setTabOrder(notCaught_, run_);
  setTabOrder(run_, reset_);
  setTabOrder(reset_, officers_);

  connect(run_, &QPushButton::clicked, this, &PeerWindow::Run);
  connect(reset_, &QPushButton::clicked, this, &PeerWindow::Reset);
}

void PeerWindow::ShowWithFocus() {
  show();
  minProb_->setFocus();
}

bool PeerWindow::ReadInteger(const QLineEdit* edit, int& value) {
  bool ok = false;
  value = edit->text().trimmed().toInt(&ok);
  if (!ok) {
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          "'" + edit->text() + "' is not a valid integer value.");
  }
  return ok;
}

void PeerWindow::Run() {
  int officers = 0, caught = 0, notCaught = 0;
  if (!ReadInteger(officers_, officers) || !ReadInteger(caught_, caught) ||
      !ReadInteger(notCaught_, notCaught)) {
    return;
  }
  RunPeriod(Model, Source, officers, caught, notCaught);
  PaintBoard();
}

void PeerWindow::Reset() {
  ResetModel(Model, Source, minProb_->value(), maxProb_->value());
  PaintBoard();
}

void PaintPeerBoard(const TProbationModel& model, QImage& image) {
  // The discs are drawn once, then copied: a board of QPainter's ellipses takes several
  // times as long, and the pixels are the same.
  static const QImage whiteDisc = Disc(Qt::white, 28), blackDisc = Disc(Qt::black, 32);
  QPainter painter(&image);
  for (int k = 0; k < PopulationSize; ++k) {
    const int x = kCell * (k % 10);
    const int y = kCell * (k / 10);
    painter.fillRect(x, y, kCell, kCell, Qt::black);
    painter.fillRect(x + 1, y + 1, kCell - 2, kCell - 2, QColor(Red(model.ViolationProb[k]), 0, 0));
    if (model.ProbationerStatus[k] >= StatusViolated) painter.drawImage(x + 3, y + 3, whiteDisc);
    if (model.ProbationerStatus[k] == StatusCaught) painter.drawImage(x + 1, y + 1, blackDisc);
  }
}

void PeerWindow::PaintBoard() {
  PaintPeerBoard(Model, board_->Image());
  board_->update();
}
