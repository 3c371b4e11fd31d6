// deterrence_peer: the main window written directly in Qt Widgets, set up as the program sets
// up Qt (the Fusion style with its own palette, Tahoma from Wine's fonts when the system has
// none, the program's icon in every size it carries), so that its first frame is the
// program's, pixel for pixel.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include "PeerWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  QStringList tahoma;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFile::exists(file)) tahoma << file;
  }
  if (!tahoma.isEmpty() && !QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive)) {
    for (const QString& file : tahoma) QFontDatabase::addApplicationFont(file);
  }
  QIcon icon;
  for (const QFileInfo& file : QDir(":/MAINICON").entryInfoList(QDir::Files, QDir::Name)) {
    icon.addFile(file.filePath());
  }
  QApplication::setWindowIcon(icon);
  PeerWindow window;
  window.ShowWithFocus();
  return app.exec();
}
