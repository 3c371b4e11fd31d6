// The error box as a dialog of our own: QMessageBox grows with its text and has no room
// for a scrolling area, so 10 kB of text would push its OK button off the screen.
#include "QtErrorBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Room left around the box for the window manager's title bar and borders.
constexpr int FrameAllowance = 64;

// The message: read-only text on the box's colour that wraps at word boundaries, or
// anywhere in a run too long for a line, and scrolls when it is taller than its area.
class MessageText : public QTextEdit {
 public:
  MessageText(const QString& message, const QString& shown, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);  // Tab goes on to OK, as in any box
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
    document()->setDocumentMargin(0);
    // Plain text: the message quotes what the user typed, as typed, never as markup.
    setPlainText(shown);
    setAccessibleName(message);
  }

  // The height of the text laid out at this width.
  int HeightAt(int width) const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(width);
    return static_cast<int>(std::ceil(copy->size().height()));
  }
  // The width of its longest line, unwrapped.
  int NaturalWidth() const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(-1);
    return static_cast<int>(std::ceil(copy->idealWidth()));
  }
};

class ErrorBox : public QDialog {
 public:
  ErrorBox(const QString& message, const QString& shown, const QString& caption, QWidget* owner)
      : QDialog(owner) {
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setAccessibleDescription(message);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                        .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    icon->setAccessibleName(QStringLiteral("Error"));
    text_ = new MessageText(message, shown, this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // a box, not a window to resize
    FitToScreen(owner);
    ok->setFocus();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }

 private:
  // Sizes the text: as wide as its longest line up to the width a message box wraps at
  // (half the screen, at most 500 pixels), as tall as it is then; but the box stays inside
  // the screen's available area, with room for a frame, and the text scrolls beyond that.
  void FitToScreen(QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text_);
    const int wrapAt = std::max(200, std::min(500, available.width() / 2));
    int width = std::min(text_->NaturalWidth() + 1, wrapAt);
    int height = text_->HeightAt(width);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setFixedSize(width, height);
    adjustSize();

    // What the box adds around its text, and what is left for the text at the most.
    const QSize limit = available.size() - QSize(FrameAllowance, FrameAllowance);
    const QSize chrome = size() - text_->size();
    const int maxWidth = std::max(100, limit.width() - chrome.width());
    const int maxHeight = std::max(40, limit.height() - chrome.height());
    if (width > maxWidth || height > maxHeight) {
      width = std::min(width, maxWidth - bar);
      height = std::min(text_->HeightAt(width), maxHeight);
      const bool scrolls = text_->HeightAt(width) > height;
      text_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      text_->setFixedSize(width + (scrolls ? bar : 0), height);
      adjustSize();
    }
  }

  MessageText* text_;
};

// The box is an alert, and its message a static text whose name is the message: what a
// screen reader reads out when an alert appears.
QAccessibleInterface* AccessibleOfErrorBox(const QString&, QObject* object) {
  if (auto* box = dynamic_cast<ErrorBox*>(object)) {
    return new QAccessibleWidget(box, QAccessible::AlertMessage);
  }
  if (auto* text = dynamic_cast<MessageText*>(object)) {
    return new QAccessibleWidget(text, QAccessible::StaticText);
  }
  return nullptr;
}

}  // namespace

void ShowQtErrorBox(const TBoxMessage& message, const String& caption, QWidget* owner) {
  ErrorBox box(QString::fromStdString(message.Plain), QString::fromStdString(message.Shown),
               QString::fromStdString(caption), owner);
  box.exec();
}

void InstallErrorBoxAccessibility() { QAccessible::installFactory(&AccessibleOfErrorBox); }
