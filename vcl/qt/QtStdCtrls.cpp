// The standard controls' peers: a line edit, a push button and a label. Each copies its
// control's state onto its widget in Changed() and reports the user's edits back with
// TextFromPeer.
#include "QtStdCtrls.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "QtControls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

class EditPeer : public TQtPeer {
 public:
  EditPeer(TEdit& edit, QWidget* parent) : edit_(edit) {
    line_ = new QLineEdit(parent);
    SetWidget(line_);
    Changed();
    // Every change of the text counts: typed, pasted, or set by assistive technology
    // (AT-SPI's EditableText sets it as a program would, which textEdited never reports).
    QObject::connect(line_, &QLineEdit::textEdited, [this] { KeepFirstLineOfPaste(); });
    QObject::connect(line_, &QLineEdit::textChanged, [this](const QString& text) {
      // A change the paste rule below has already replaced is stale: skip it.
      if (mirroring_ || text != line_->text()) return;
      SafeCall(&edit_, [this, &text] { edit_.TextFromPeer(text.toStdString()); });
    });
  }
  void Changed() override {
    const Mirroring mirroring(mirroring_);
    ApplyBounds(line_, edit_);
    if (line_->text().toStdString() != edit_.Text()) line_->setText(Q(edit_.Text()));
    line_->setFocusPolicy(edit_.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  }

 private:
  // QLineEdit keeps the line breaks of a pasted or dropped text; a single-line field keeps
  // what it takes up to the first one (TEdit::PastedText). The user's edits are reported by
  // textEdited, before textChanged; the text just put in ends at the cursor and starts
  // where the new text first differs from the control's. Typing never brings a break, and
  // one already there (set by assistive technology) lies outside that span and stays.
  void KeepFirstLineOfPaste() {
    const QString text = line_->text();
    const QString before = Q(edit_.Text());
    const int cursor = line_->cursorPosition();
    int start = 0;
    while (start < cursor && start < before.size() && text[start] == before[start]) ++start;
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    const auto end = text.begin() + cursor;
    const auto first = std::find_if(text.begin() + start, end, isBreak);
    if (first == end) return;
    const auto cut = static_cast<int>(first - text.begin());
    line_->setText(text.left(cut) + text.mid(cursor));
    line_->setCursorPosition(cut);
  }

  TEdit& edit_;
  QLineEdit* line_;
  bool mirroring_ = false;
};

// A push button that Enter and keypad Enter click while it has the focus, as Space does:
// the platform's rule for the focused button. (Qt's own buttons take Enter only when they
// are a default button, and this window has none.)
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

class ButtonPeer : public TQtPeer {
 public:
  ButtonPeer(TButton& button, QWidget* parent) : button_(button) {
    push_ = new PushButton(parent);
    SetWidget(push_);
    Changed();
    QObject::connect(push_, &QPushButton::clicked,
                     [this] { SafeCall(&button_, [this] { button_.Click(); }); });
  }
  void Changed() override {
    ApplyBounds(push_, button_);
    push_->setText(Q(button_.Caption()));
    // Only a default button reacts to Enter anywhere in the window; the focused one takes
    // it itself (PushButton).
    push_->setAutoDefault(false);
    push_->setDefault(button_.Default());
    push_->setFocusPolicy(button_.TabStop() ? Qt::StrongFocus : Qt::NoFocus);
  }

 private:
  TButton& button_;
  QPushButton* push_;
};

class LabelPeer : public TQtPeer {
 public:
  LabelPeer(TLabel& label, QWidget* parent) : label_(label) {
    text_ = new QLabel(parent);
    text_->setFocusPolicy(Qt::NoFocus);
    SetWidget(text_);
    Changed();
  }
  void Changed() override {
    ApplyBounds(text_, label_);
    text_->setText(Q(label_.Caption()));
    // The buddy's accessible name is the label's text, and the two are related (labelled
    // by / label for). A click on the label still does nothing; the captions have no '&',
    // so no mnemonic appears either.
    text_->setBuddy(WidgetOf(label_.FocusControl()));
    if (label_.AutoSize()) text_->resize(text_->sizeHint());
  }

 private:
  TLabel& label_;
  QLabel* text_;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeQtEditPeer(TEdit& edit, QWidget* parent) {
  return std::make_unique<EditPeer>(edit, parent);
}

std::unique_ptr<TControlPeer> MakeQtButtonPeer(TButton& button, QWidget* parent) {
  return std::make_unique<ButtonPeer>(button, parent);
}

std::unique_ptr<TControlPeer> MakeQtLabelPeer(TLabel& label, QWidget* parent) {
  return std::make_unique<LabelPeer>(label, parent);
}
