// The Qt widgetset: connecting to the display, peers, the event loop and the error box.
#include "QtWidgetSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>

#include "QtPeers.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {

// What the user can do about a missing display.
String NeedDisplay() {
  return "a desktop session or a virtual X server is needed (for example: xvfb-run -a " +
         Application->Title + ")";
}

// What Qt said while connecting: its warnings carry the reason a start-up failed.
QString ConnectingLog;

// While QApplication connects, Qt's own warnings are held back, and a fatal error becomes
// one clear line and exit status 1 instead of an abort: "cannot open the display" when that
// is what happened, otherwise Qt's own reason.
void ConnectingMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    ConnectingLog += text + ' ';
    return;
  }
  String line = Application->Title + ": ";
  if (ConnectingLog.contains("could not connect to display")) {
    line += "cannot open the display \"" + qEnvironmentVariable("DISPLAY").toStdString() + "\"; " +
            NeedDisplay();
  } else {
    line += "cannot start the window system: " + (ConnectingLog + text).simplified().toStdString();
  }
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // Qt cannot go on, and its half-built state must not be torn down: leave at once.
  std::_Exit(1);
}

// Debian's fonts-wine installs Tahoma, the classic dialog font, where fontconfig does not
// look; make it known to Qt when it is there and the system has no Tahoma of its own. The
// installed families are searched for the name itself: QFontDatabase::hasFamily would
// first run fontconfig's substitution rules on it, a cost nothing else at start-up needs
// (the list of families is read for the first text anyway), and would count a font that a
// rule puts in Tahoma's place as Tahoma.
void AddUnindexedFonts() {
  QStringList files;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFile::exists(file)) files << file;
  }
  if (files.isEmpty() || QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive)) return;
  for (const QString& file : files) QFontDatabase::addApplicationFont(file);
}

// The program's icon comes from the images its executable carries under :/MAINICON (the
// name a Windows program gives its icon resource), one file per size, so that each window
// system picks the size it shows. A program without them keeps Qt's default.
void SetWindowIconFromResources() {
  QIcon icon;
  for (const QFileInfo& file : QDir(":/MAINICON").entryInfoList(QDir::Files, QDir::Name)) {
    icon.addFile(file.filePath());
  }
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

// Whether the platform plugin Qt will load talks to an X11 or Wayland display, which the
// environment must name. On Windows and macOS the default plugin needs no such variable.
bool NeedsDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty()) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return true;
#else
    return false;
#endif
  }
  return platform.startsWith("xcb") || platform.startsWith("wayland");
}

}  // namespace

TQtWidgetSet::TQtWidgetSet() = default;

TQtWidgetSet::~TQtWidgetSet() = default;

void TQtWidgetSet::Initialize() {
  if (app_) return;
  if (NeedsDisplay() && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    throw Exception("no display: DISPLAY is not set; " + NeedDisplay());
  }
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  static String name = Application->Title;
  static char* argv[] = {name.data(), nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(ConnectingMessageHandler);
  ConnectingLog.clear();
  app_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  ConnectingLog.clear();
  // The classic light look whatever the desktop's theme: the form's colours are set on
  // top of it, and text stays readable on them.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  // The main form's closing ends the loop, not the last window.
  app_->setQuitOnLastWindowClosed(false);
  AddUnindexedFonts();
  SetWindowIconFromResources();
}

String TQtWidgetSet::ExecutableFileName() const {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
  // Before connecting only Linux tells, through procfs; elsewhere the title waits for
  // Initialize. (Needed early for the message when no display can be reached.)
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
}

std::unique_ptr<TControlPeer> TQtWidgetSet::CreatePeer(TControl& control) {
  QWidget* parent = control.Parent() ? WidgetOf(*control.Parent()) : nullptr;
  return MakeQtPeer(control, parent);
}

QWidget* TQtWidgetSet::WidgetOf(const TControl& control) {
  auto* peer = dynamic_cast<TQtPeer*>(control.Peer());
  return peer ? peer->Widget() : nullptr;
}

void TQtWidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  app_->exec();
}

void TQtWidgetSet::Terminate() {
  if (app_) QCoreApplication::quit();
}

void TQtWidgetSet::ShowErrorBox(const String& text, const String& caption) {
  QWidget* owner = Application->MainForm ? WidgetOf(*Application->MainForm) : nullptr;
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // the message quotes what the user typed, as typed
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<TQtWidgetSet>(); }
