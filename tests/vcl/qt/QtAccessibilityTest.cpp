// What assistive technology meets in the Qt widgetset (offscreen platform), through Qt's
// accessibility interfaces, which the AT-SPI bridge serves: labels name their controls,
// the window and the paint box tell what they are, texts and values set by assistive
// technology reach the controls, and the error box is an alert that fits the screen whatever
// its text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "QtFixture.h"
#include "vcl/BidiText.h"

namespace {

QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

std::string Name(QWidget* w) { return Accessible(w)->text(QAccessible::Name).toStdString(); }

TEST_F(QtFixture, LabelNamesItsFocusControlWithoutAMnemonic) {
  auto* label = WidgetFor<QLabel>(form->Note);
  auto* edit = WidgetFor<QLineEdit>(form->Field);
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_TRUE(label && edit && slider);
  EXPECT_EQ(label->buddy(), edit);
  EXPECT_EQ(Name(edit), "Two  spaces");
  bool labelledBy = false;
  for (const auto& [other, relation] : Accessible(edit)->relations(QAccessible::Label)) {
    labelledBy = labelledBy || other->object() == label;
  }
  EXPECT_TRUE(labelledBy);
  // The label looks as before: its text as the caption, with no mnemonic to underline.
  EXPECT_EQ(label->text().toStdString(), "Two  spaces");
  EXPECT_TRUE(QKeySequence::mnemonic(label->text()).isEmpty());

  // Set in code, the label names another control, then none.
  form->Note->SetFocusControl(form->Slider);
  EXPECT_EQ(label->buddy(), slider);
  EXPECT_EQ(Name(slider), "Two  spaces");
  EXPECT_EQ(Name(edit), "");
  form->Note->SetFocusControl(nullptr);
  EXPECT_EQ(label->buddy(), nullptr);
  EXPECT_EQ(Name(slider), "");
}

TEST_F(QtFixture, WindowAndPaintBoxSayWhatTheyAre) {
  QAccessibleInterface* frame = Accessible(window);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name).toStdString(), "It's a #test form!");

  QWidget* box = WidgetOf(form->Box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Accessible(box)->role(), QAccessible::Graphic);
  form->Box->AccessibleName = "Board";
  form->Box->AccessibleDescription = "3 of 9 cells are red";
  EXPECT_EQ(Name(box), "Board");
  EXPECT_EQ(Accessible(box)->text(QAccessible::Description).toStdString(), "3 of 9 cells are red");
  form->Box->AccessibleDescription = "none is red";
  EXPECT_EQ(Accessible(box)->text(QAccessible::Description).toStdString(), "none is red");
}

TEST_F(QtFixture, EveryChangeOfATextOrValueReachesTheControl) {
  auto* edit = WidgetFor<QLineEdit>(form->Field);
  auto* slider = WidgetFor<QSlider>(form->Slider);
  ASSERT_TRUE(edit && slider);
  QAccessibleEditableTextInterface* editable = Accessible(edit)->editableTextInterface();
  ASSERT_NE(editable, nullptr);

  // As AT-SPI's EditableText does it: replace, insert, delete.
  editable->replaceText(0, edit->text().size(), "abc");
  EXPECT_EQ(form->Field->Text(), "abc");
  editable->insertText(3, "de");
  EXPECT_EQ(form->Field->Text(), "abcde");
  editable->deleteText(0, 2);
  EXPECT_EQ(form->Field->Text(), "cde");
  // Pasted, and typed.
  QGuiApplication::clipboard()->setText("12");
  edit->selectAll();
  edit->paste();
  EXPECT_EQ(form->Field->Text(), "12");
  edit->setFocus();
  edit->end(false);
  QTest::keyClicks(edit, "3");
  EXPECT_EQ(form->Field->Text(), "123");
  // Set in code: shown, and kept as set.
  form->Field->Text = "9";
  EXPECT_EQ(edit->text().toStdString(), "9");
  EXPECT_EQ(form->Field->Text(), "9");

  // A slider moved through AT-SPI's Value, and a value out of range pulled inside.
  QAccessibleValueInterface* value = Accessible(slider)->valueInterface();
  ASSERT_NE(value, nullptr);
  value->setCurrentValue(40);
  EXPECT_EQ(form->Slider->Position(), 40);
  value->setCurrentValue(400);
  EXPECT_EQ(form->Slider->Position(), 100);
  form->Slider->SetPosition(7);
  EXPECT_EQ(value->currentValue().toInt(), 7);

  // The handler reads what assistive technology set: here a text that fails.
  editable->replaceText(0, edit->text().size(), "fail");
  SeenBox seen;
  seen.Expect();
  WidgetFor<QPushButton>(form->Go)->click();
  EXPECT_TRUE(seen.Shown);
  EXPECT_EQ(form->clicks, 1);
}

TEST_F(QtFixture, ErrorBoxIsAnAlertThatFitsTheScreenWhateverTheText) {
  const std::string rlo = "\xE2\x80\xAE";
  std::string words, unbroken(10000, 'x'), lines;
  while (words.size() < 10000) words += "word ";
  for (int i = 0; i < 400; ++i) lines += "line\n";
  const std::string quoted[] = {"abc", rlo + "5 officers", words, unbroken, lines};
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const std::string& text : quoted) {
    const std::string message = "'" + text + "' is not a valid integer value.";
    const std::string what = message.substr(0, 20);
    QAccessible::Role role = QAccessible::NoRole;
    std::string description;
    SeenBox seen;
    seen.Expect([&](SeenBox& box) {
      role = Accessible(box.Box)->role();
      description = Accessible(box.Box)->text(QAccessible::Description).toStdString();
    });
    const Exception e(message);
    Application->ShowException(&e);
    ASSERT_TRUE(seen.Shown) << what;
    EXPECT_EQ(role, QAccessible::AlertMessage) << what;
    EXPECT_EQ(description, message) << what;  // exactly the message
    EXPECT_EQ(seen.Text.toStdString(), BoxMessageFor(message).Shown) << what;
    EXPECT_TRUE(screen.contains(seen.Frame))
        << what << ": " << seen.Frame.width() << "x" << seen.Frame.height();
    EXPECT_TRUE(seen.Frame.contains(seen.Ok)) << what;
    EXPECT_TRUE(seen.OkVisible) << what;
  }
}

}  // namespace
