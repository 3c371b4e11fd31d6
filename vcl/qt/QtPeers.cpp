// One peer class per control class. The control holds the state; a peer copies it onto
// its widget in Changed() and reports the user's edits back with SetFromPeer.
#include "QtPeers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <optional>
#include <utility>
#include <vector>

#include "QtHints.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

QString Q(const String& s) { return QString::fromStdString(s); }
QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// What every control's widget mirrors: place, size, state, and what assistive
// technology is told of it (set only when it differs: each setting is announced).
void ApplyBounds(QWidget* w, const TControl& c) {
  w->setGeometry(c.Left(), c.Top(), c.Width(), c.Height());
  w->setVisible(c.Visible());
  w->setEnabled(c.Enabled());
  const QString name = Q(c.AccessibleName()), description = Q(c.AccessibleDescription());
  if (w->accessibleName() != name) w->setAccessibleName(name);
  if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
  ApplyHint(w, c);
}

QWidget* WidgetOf(const TControl* control) {
  auto* peer = control ? dynamic_cast<TQtPeer*>(control->Peer()) : nullptr;
  return peer ? peer->Widget() : nullptr;
}

// Sets a flag for as long as it lives: the peer is mirroring the control onto its widget,
// and the widget's signals are its own echo, not the user's doing.
class Mirroring {
 public:
  explicit Mirroring(bool& flag) : flag_(flag) { flag_ = true; }
  ~Mirroring() { flag_ = false; }
  Mirroring(const Mirroring&) = delete;
  Mirroring& operator=(const Mirroring&) = delete;

 private:
  bool& flag_;
};

// The top-level window. Its client area has the form's client size.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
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

class EditPeer : public TQtPeer {
 public:
  EditPeer(TEdit& edit, QWidget* parent) : edit_(edit) {
    line_ = new QLineEdit(parent);
    SetWidget(line_);
    Changed();
    // Every change of the text counts: typed, pasted, or set by assistive technology
    // (AT-SPI's EditableText sets it as a program would, which textEdited never reports).
    QObject::connect(line_, &QLineEdit::textChanged, [this](const QString& text) {
      if (mirroring_) return;
      SafeCall(&edit_, [this, &text] { edit_.Text.SetFromPeer(text.toStdString()); });
    });
  }
  void Changed() override {
    const Mirroring mirroring(mirroring_);
    ApplyBounds(line_, edit_);
    if (line_->text().toStdString() != edit_.Text()) line_->setText(Q(edit_.Text()));
    line_->setFocusPolicy(edit_.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  }

 private:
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

// Roles that assistive technology cannot guess from a plain widget: the form is a window
// (a frame), the paint box a picture whose name and description say what it shows.
QAccessibleInterface* AccessibleOfPeerWidget(const QString&, QObject* object) {
  if (auto* w = dynamic_cast<FormWindow*>(object))
    return new QAccessibleWidget(w, QAccessible::Window);
  if (auto* w = dynamic_cast<PaintBoxWidget*>(object)) {
    return new QAccessibleWidget(w, QAccessible::Graphic);
  }
  return nullptr;
}

}  // namespace

void InstallPeerAccessibility() { QAccessible::installFactory(&AccessibleOfPeerWidget); }

std::unique_ptr<TControlPeer> MakeQtPeer(TControl& control, QWidget* parent) {
  if (auto* c = dynamic_cast<TForm*>(&control)) return std::make_unique<FormPeer>(*c);
  if (auto* c = dynamic_cast<TPaintBox*>(&control))
    return std::make_unique<PaintBoxPeer>(*c, parent);
  if (auto* c = dynamic_cast<TTrackBar*>(&control))
    return std::make_unique<TrackBarPeer>(*c, parent);
  if (auto* c = dynamic_cast<TEdit*>(&control)) return std::make_unique<EditPeer>(*c, parent);
  if (auto* c = dynamic_cast<TButton*>(&control)) return std::make_unique<ButtonPeer>(*c, parent);
  if (auto* c = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelPeer>(*c, parent);
  throw Exception("no Qt peer for class " + control.ClassName());
}
