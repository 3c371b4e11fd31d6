// The test form shown by the Qt widgetset under the offscreen platform (TestFormFixture), its
// window, and a look at the next error box.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "vcl/TestFormFixture.h"
#include "vcl/qt/QtControls.h"
#include "vcl/qt/QtWidgetSet.h"

struct QtFixture : TestFormFixture<> {
  void SetUp() override {
    TestFormFixture::SetUp();
    window = WidgetOf(form);
    ASSERT_NE(window, nullptr);
  }

  template <class W>
  W* WidgetFor(const TControl* control) {
    auto* w = qobject_cast<W*>(WidgetOf(control));
    EXPECT_NE(w, nullptr) << control->Name;
    return w;
  }

  QWidget* window = nullptr;
};

// What the next modal error box showed, seen as soon as it is open; then its OK button
// closes it. Shown stays false when no box opened.
struct SeenBox {
  bool Shown = false;
  QDialog* Box = nullptr;  // valid only inside Look
  QString Title, Text;     // the text as laid out on screen
  QRect Frame, Ok;         // on the screen
  bool OkVisible = false;

  // Arms the look; run the code that raises the box next. Look runs while it is open.
  void Expect(std::function<void(SeenBox&)> look = {}) {
    QTimer::singleShot(0, [this, look] {
      Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!Box) return;
      Shown = true;
      Title = Box->windowTitle();
      if (auto* text = Box->findChild<QTextEdit*>()) Text = text->toPlainText();
      Frame = Box->frameGeometry();
      QPushButton* ok = Box->findChild<QPushButton*>();
      if (ok) {
        Ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        OkVisible = ok->isVisible() && !ok->visibleRegion().isEmpty();
      }
      if (look) look(*this);
      if (ok) ok->click();
      Box = nullptr;
    });
  }
};
