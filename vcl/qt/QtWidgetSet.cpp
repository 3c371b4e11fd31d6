// The Qt widgetset: connecting to the display, peers, the event loop and the error box.
#include "QtWidgetSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include "QtControls.h"
#include "QtErrorBox.h"
#include "QtExtCtrls.h"
#include "QtForms.h"
#include "QtPeerMap.h"
#include "QtStartup.h"
#include "QtWindowWatch.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {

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

}  // namespace

TQtWidgetSet::TQtWidgetSet() = default;

TQtWidgetSet::~TQtWidgetSet() = default;

void TQtWidgetSet::Initialize() {
  if (app_) return;
  arguments_.ProgramName = Application->Title;
  app_ = StartQtApplication(arguments_);
  // The classic light look whatever the desktop's theme: the form's colours are set on
  // top of it, and text stays readable on them.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  // The main form's closing ends the loop, not the last window.
  app_->setQuitOnLastWindowClosed(false);
  AddUnindexedFonts();
  SetWindowIconFromResources();
  InstallFormAccessibility();
  InstallPaintBoxAccessibility();
  InstallErrorBoxAccessibility();
}

String TQtWidgetSet::ExecutableFileName() const {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
  // Before connecting only Linux tells, through procfs; elsewhere the title waits for
  // Initialize. (Needed early for the message when no display can be reached.)
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
}

std::unique_ptr<TControlPeer> TQtWidgetSet::CreatePeer(TControl& control) {
  return MakeQtPeer(control);
}

bool TQtWidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  TQtWindowWatch watch(*WidgetOf(&mainForm), [&mainForm] { mainForm.Close(); });
  app_->exec();
  return true;
}

void TQtWidgetSet::Terminate() {
  if (app_) QCoreApplication::quit();
}

void TQtWidgetSet::ShowErrorBox(const TBoxMessage& message, const String& caption) {
  ShowQtErrorBox(message, caption, WidgetOf(Application->MainForm));
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<TQtWidgetSet>(); }
