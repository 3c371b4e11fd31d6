// bare_button: the bare push button and its image in a window of their own, in the style the
// program uses, for the click-to-screen comparison.
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "BareButton.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  BareButtonWindow window;
  window.show();
  return app.exec();
}
