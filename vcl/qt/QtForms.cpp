// The form's peer: a top-level window whose client area is the form, in the form's caption,
// colours and font, shown first at its designed place, with Tab in the form's tab order and
// the form's dialog keys.
#include "QtForms.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <optional>
#include <utility>
#include <vector>

#include "QtControls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// The key of a key event, where it is one of the form's dialog keys.
std::optional<TKey> DialogKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
      return TKey::Enter;
    case Qt::Key_Enter:
      return TKey::KeypadEnter;
    case Qt::Key_Escape:
      return TKey::Escape;
    default:
      return std::nullopt;
  }
}

// The top-level window. Its client area has the form's client size.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
  // Enter and Escape that the focused control left (a line edit's, a slider's; a focused
  // button takes Enter itself) come up to the window: they press the button the form names
  // for them, as a dialog's keys do. (A plain widget, the window has no dialog's own.)
  void keyPressEvent(QKeyEvent* event) override {
    const std::optional<TKey> key = DialogKeyOf(*event);
    TButton* button = key ? form_.DialogButton(*key) : nullptr;
    auto* push = qobject_cast<QAbstractButton*>(WidgetOf(button));
    if (!push) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    push->click();
  }

  void closeEvent(QCloseEvent* event) override {
    SafeCall(&form_, [this] { form_.Close(); });
    event->accept();
  }

 private:
  TForm& form_;
};

class FormPeer : public TQtPeer {
 public:
  explicit FormPeer(TForm& form) : form_(form) {
    auto* w = new FormWindow(form);
    w->setAutoFillBackground(true);
    SetWidget(w);
    Changed();
  }

  // Each property is applied when it differs from what was applied last, so a change of
  // one never undoes what the user did to another (a moved or resized window stays so).
  void Changed() override {
    QWidget* w = Widget();
    if (applied_.Caption != form_.Caption()) {
      applied_.Caption = form_.Caption();
      w->setWindowTitle(Q(form_.Caption()));
    }
    const std::pair colors{form_.Color(), form_.Font.Color};
    if (applied_.Colors != colors) {
      applied_.Colors = colors;
      QPalette palette = w->palette();
      palette.setColor(QPalette::Window, ToQColor(colors.first));
      palette.setColor(QPalette::WindowText, ToQColor(colors.second));
      w->setPalette(palette);
    }
    const QFont font = FontOf(form_.Font);
    if (applied_.Font != font) {
      applied_.Font = font;
      w->setFont(font);
    }
    const std::pair size{form_.ClientWidth(), form_.ClientHeight()};
    if (applied_.ClientSize != size) {
      applied_.ClientSize = size;
      w->resize(size.first, size.second);
    }
    if (form_.Visible() && !w->isVisible()) {
      Show(*w);
    } else if (!form_.Visible() && w->isVisible()) {
      w->hide();
    }
  }

 private:
  static QFont FontOf(const TFont& f) {
    QFont font;
    // Where the named font is missing, the nearest sans-serif of the same pixel height.
    font.setFamilies({Q(f.Name), "Liberation Sans", "Arial", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(f.Height < 0 ? -f.Height : f.Height);
    for (TFontStyle s : f.Style) {
      if (s == fsBold) font.setBold(true);
      if (s == fsItalic) font.setItalic(true);
      if (s == fsUnderline) font.setUnderline(true);
      if (s == fsStrikeOut) font.setStrikeOut(true);
    }
    return font;
  }

  void Show(QWidget& w) {
    // The designed place is where the window first appears; after that it is the user's.
    if (!shownOnce_ && form_.Position() == poDesigned) w.move(form_.Left(), form_.Top());
    shownOnce_ = true;
    // Tab visits the focusable controls in their TabOrder.
    const std::vector<TWinControl*> tabList = form_.TabList();
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList) {
      auto* peer = dynamic_cast<TQtPeer*>(c->Peer());
      if (!peer) continue;
      if (previous) QWidget::setTabOrder(previous, peer->Widget());
      previous = peer->Widget();
    }
    w.show();
    if (!tabList.empty()) {
      if (auto* first = dynamic_cast<TQtPeer*>(tabList.front()->Peer())) {
        first->Widget()->setFocus();
      }
    }
  }

  // What was last applied to the window; nothing at first.
  struct {
    std::optional<String> Caption;
    std::optional<std::pair<TColor, TColor>> Colors;  // background, text
    std::optional<QFont> Font;
    std::optional<std::pair<int, int>> ClientSize;
  } applied_;
  bool shownOnce_ = false;
  TForm& form_;
};

// To assistive technology the form's window is a window (a frame).
QAccessibleInterface* AccessibleOfFormWindow(const QString&, QObject* object) {
  if (auto* w = dynamic_cast<FormWindow*>(object)) {
    return new QAccessibleWidget(w, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TControlPeer> MakeQtFormPeer(TForm& form) {
  return std::make_unique<FormPeer>(form);
}

void InstallFormAccessibility() { QAccessible::installFactory(&AccessibleOfFormWindow); }
