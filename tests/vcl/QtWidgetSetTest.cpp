// The Qt widgetset under the offscreen platform: peers mirror the controls, Tab follows the
// tab order, clicks reach handlers, and an exception shows the error box without ending
// the loop.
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
#include "UnmappedControl.h"
#include "vcl/BidiText.h"

namespace {

TEST_F(QtFixture, PeersMirrorTheControls) {
  EXPECT_TRUE(window->isWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "It's a #test form!");
  EXPECT_EQ(window->size(), QSize(240, 120));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(240, 240, 240));
  EXPECT_EQ(window->font().pixelSize(), 11);

  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->geometry(), QRect(40, 8, 150, 37));
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 100);
  EXPECT_EQ(slider->value(), 95);
  EXPECT_EQ(slider->tickInterval(), 10);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider->singleStep(), 1);
  EXPECT_EQ(slider->pageStep(), 2);

  auto* edit = WidgetFor<QLineEdit>(form->Field);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), "05");
  EXPECT_EQ(edit->geometry(), QRect(40, 50, 49, 21));

  auto* button = WidgetFor<QPushButton>(form->Go);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text().toStdString(), "Go");
  EXPECT_FALSE(button->isDefault());
  EXPECT_FALSE(button->autoDefault());

  auto* label = WidgetFor<QLabel>(form->Note);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), "Two  spaces");
  EXPECT_EQ(label->pos(), QPoint(40, 80));
  EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);

  // Changes made in code reach the widget; the user's changes reach the control.
  form->Field->Text = "42";
  EXPECT_EQ(edit->text().toStdString(), "42");
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "17");
  EXPECT_EQ(form->Field->Text(), "17");
  slider->setValue(30);
  EXPECT_EQ(form->Slider->Position(), 30);
  form->Slider->SetPosition(150);  // pulled into range
  EXPECT_EQ(slider->value(), 100);
}

TEST_F(QtFixture, PeerMapNamesAClassItDoesNotCover) { ExpectNoPeerForTFoo(*form, "Qt"); }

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

TEST_F(QtFixture, TabFollowsTheTabOrder) {
  QWidget* edit = WidgetOf(form->Field);
  QWidget* button = WidgetOf(form->Go);
  QWidget* slider = WidgetOf(form->Slider);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The first control in the tab order has the focus; Tab walks the rest, then wraps.
  EXPECT_EQ(QApplication::focusWidget(), edit);
  const QWidget* expected[] = {button, slider, edit};
  for (const QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(QtFixture, PaintBoxShowsItsKeptPicture) {
  form->Box->Canvas->Brush->Color = clRed;
  form->Box->Canvas->Rectangle(0, 0, 30, 20);
  QWidget* box = WidgetOf(form->Box);
  ASSERT_NE(box, nullptr);
  const QImage shot = box->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(0, 0, 0));      // the pen's outline
  EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(255, 0, 0));  // the brush inside
}

TEST_F(QtFixture, TrackBarKeysStepAsThePlatformsDo) {
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_NE(slider, nullptr);
  form->Slider->SetPosition(50);
  struct Step {
    Qt::Key key;
    int position;
  };
  const Step steps[] = {{Qt::Key_Right, 51}, {Qt::Key_Left, 50},   {Qt::Key_Up, 49},
                        {Qt::Key_Down, 50},  {Qt::Key_PageUp, 48}, {Qt::Key_PageDown, 50},
                        {Qt::Key_Home, 0},   {Qt::Key_End, 100}};
  for (const Step& step : steps) {
    QTest::keyClick(slider, step.key);
    EXPECT_EQ(form->Slider->Position(), step.position)
        << QKeySequence(step.key).toString().toStdString();
  }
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

TEST_F(QtFixture, ClickReachesTheHandlerAndErrorsShowTheBox) {
  auto* button = WidgetFor<QPushButton>(form->Go);
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(form->sender, form->Go);

  // A failing click opens the modal error box: OK closes it.
  SeenBox seen;
  seen.Expect();
  form->Field->Text = "fail";
  button->click();
  EXPECT_EQ(form->clicks, 2);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Title.toStdString(), Application->Title);
  // The message, with its quoted text isolated; plain text, never read as markup.
  EXPECT_EQ(seen.Text.toStdString(), IsolateQuotedText("'fail' is not a valid integer value."));

  // The loop goes on: a later click is handled, and closing the window ends Run.
  form->Field->Text = "5";
  QTimer::singleShot(0, [&] { button->click(); });
  QTimer::singleShot(10, [&] { window->close(); });
  Application->Run();
  EXPECT_EQ(form->clicks, 3);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
