// Where the Qt widgetset shows a track bar's position tip (offscreen): beside the handle, on
// the side PositionToolTip names, for a moment after a key. (What the user sees of hints and
// tips on every widgetset is the conformance suite's.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include "QtFixture.h"

namespace {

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
};

TEST_F(QtHints, PositionTipStandsBesideTheHandleOnTheChosenSideForAMoment) {
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_NE(slider, nullptr);
  slider->setFocus();
  form->Slider->PositionToolTip = ptTop;
  struct Move {
    Qt::Key key;
    const char* shown;
  };
  QElapsedTimer sinceKey;
  for (const Move& m : {Move{Qt::Key_Left, "94"}, Move{Qt::Key_PageDown, "96"},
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
}

}  // namespace
