// Hints in the Qt widgetset (offscreen): a control's hint becomes its widget's tooltip, and a
// slider moved by keys shows its position in a tooltip beside its handle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QSlider>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "QtFixture.h"

namespace {

QString PlainText(const QString& tip) { return QTextDocumentFragment::fromHtml(tip).toPlainText(); }

// The tooltip's window while it shows.
QWidget* ShownTip() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) return w;
  }
  return nullptr;
}

// Waits up to 10 s for the tooltip to go; true when it went.
bool TipGoes() {
  QElapsedTimer timer;
  timer.start();
  while (QToolTip::isVisible() && timer.elapsed() < 10000) QTest::qWait(20);
  return !QToolTip::isVisible();
}

struct QtHints : QtFixture {
  void SetUp() override {
    QtFixture::SetUp();
    // The window becoming active later would take any tooltip away (as focus changes do).
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    QToolTip::hideText();
    QtFixture::TearDown();
  }
  // The pointer resting on a widget, as Qt reports it to the widget.
  static void RestPointerOn(QWidget* w) {
    QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &rest);
  }
};

TEST_F(QtHints, ShowHintGivesTheWidgetItsShortHintAsTooltip) {
  QWidget* box = WidgetOf(form->Box);
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < form->ControlCount(); ++i) {
    EXPECT_TRUE(WidgetOf(form->Controls(i))->toolTip().isEmpty());
  }
  form->Box->Hint = "62 <b>violated</b>, 5 caught|the longer text";
  EXPECT_TRUE(box->toolTip().isEmpty()) << "ShowHint is off";
  form->Box->ShowHint = true;
  // The text as it is, markup included: a hint is plain text.
  EXPECT_EQ(PlainText(box->toolTip()).toStdString(), "62 <b>violated</b>, 5 caught");

  RestPointerOn(box);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(PlainText(QToolTip::text()).toStdString(), "62 <b>violated</b>, 5 caught");

  form->Box->Hint = "70 violated";
  EXPECT_EQ(PlainText(box->toolTip()).toStdString(), "70 violated");
  form->Box->ShowHint = false;
  EXPECT_TRUE(box->toolTip().isEmpty());
  form->Box->ShowHint = true;
  form->Box->Hint = "";
  EXPECT_TRUE(box->toolTip().isEmpty());

  // Every kind of control takes its hint the same way.
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* c = form->Controls(i);
    c->Hint = "Hint of " + c->Name;
    c->ShowHint = true;
    EXPECT_EQ(PlainText(WidgetOf(c)->toolTip()).toStdString(), c->Hint()) << c->Name;
  }
}

TEST_F(QtHints, KeysShowTheSlidersPositionBesideItsHandleForAMoment) {
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_NE(slider, nullptr);
  slider->setFocus();
  // Off by default: keys move the slider and show nothing.
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(form->Slider->Position(), 94);
  EXPECT_FALSE(QToolTip::isVisible());

  form->Slider->PositionToolTip = ptTop;
  struct Move {
    Qt::Key key;
    const char* shown;
  };
  QElapsedTimer sinceKey;
  for (const Move& m : {Move{Qt::Key_Left, "93"}, Move{Qt::Key_PageDown, "95"},
                        Move{Qt::Key_Home, "0"}, Move{Qt::Key_End, "100"}}) {
    sinceKey.start();
    QTest::keyClick(slider, m.key);
    ASSERT_TRUE(QToolTip::isVisible()) << m.shown;
    EXPECT_EQ(QToolTip::text().toStdString(), m.shown);
    QWidget* tip = ShownTip();
    ASSERT_NE(tip, nullptr);
    const QRect bar(slider->mapToGlobal(QPoint(0, 0)), slider->size());
    EXPECT_LE(tip->geometry().bottom(), bar.top()) << "above the slider";
    EXPECT_GE(tip->geometry().bottom(), bar.top() - 4) << "just above it";
  }
  // At End the handle is at the right: the tip stands over the right part of the slider.
  const QRect bar(slider->mapToGlobal(QPoint(0, 0)), slider->size());
  EXPECT_GT(ShownTip()->geometry().center().x(), bar.center().x());
  // It stays a moment, then goes by itself. (A busy machine can only make it stay longer.)
  EXPECT_TRUE(TipGoes());
  EXPECT_GE(sinceKey.elapsed(), 1000);

  // Below, on the other side.
  form->Slider->PositionToolTip = ptBottom;
  QTest::keyClick(slider, Qt::Key_Left);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "99");
  EXPECT_GE(ShownTip()->geometry().top(), bar.bottom());

  // A position set by the program is not the user's move: no tip.
  QToolTip::hideText();
  EXPECT_TRUE(TipGoes());
  form->Slider->SetPosition(40);
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
