// What is particular to the Qt widgetset (the shared behaviour is the conformance suite's):
// Qt's own widget settings, a window the user moved, and the form's colours whatever the
// desktop's theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "QtFixture.h"
#include "vcl/BidiText.h"

namespace {

// What the shared suite does not read: Qt's own settings of the widgets.
TEST_F(QtFixture, WidgetsTakeThePlatformsSettings) {
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->tickInterval(), 10);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  // Enter clicks only the focused button (PushButton), never a default one of Qt's making.
  auto* button = WidgetFor<QPushButton>(form->Go);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isDefault());
  EXPECT_FALSE(button->autoDefault());
  auto* label = WidgetFor<QLabel>(form->Note);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST_F(QtFixture, WindowTheUserMovedOrResizedStaysSoWhenAPropertyChanges) {
  EXPECT_EQ(window->pos(), QPoint(10, 20));  // first shown at its designed place
  window->move(300, 200);
  window->resize(400, 300);
  form->Caption = "Another caption";
  form->Color = clWhite;
  form->Field->Text = "7";
  EXPECT_EQ(window->windowTitle().toStdString(), "Another caption");
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(255, 255, 255));
  EXPECT_EQ(window->pos(), QPoint(300, 200));
  EXPECT_EQ(window->size(), QSize(400, 300));
  // A new designed size is still applied.
  form->ClientWidth = 260;
  EXPECT_EQ(window->size(), QSize(260, 120));
  EXPECT_EQ(window->pos(), QPoint(300, 200));
}

TEST_F(QtFixture, LabelsAreReadableWhateverTheDesktopTheme) {
  // A dark desktop palette arrives; the window keeps the form's font colour on the form's
  // colour.
  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, QColor(250, 250, 250));
  QApplication::setPalette(dark);
  QCoreApplication::sendPostedEvents();
  auto* label = WidgetFor<QLabel>(form->Note);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(240, 240, 240));
  QApplication::setPalette(saved);
}

}  // namespace
