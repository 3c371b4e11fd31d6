// The platform plugin, its display, and Qt's start-up failures as one line each.
#include "QtStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "vcl/Forms.h"

namespace {

// What the user can do about a missing display.
String NeedDisplay() {
  return "a desktop session or a virtual X server is needed (for example: xvfb-run -a " +
         Application->Title + ")";
}

String S(const QString& s) { return s.toStdString(); }

// The plugin named first in a QT_QPA_PLATFORM value ("wayland:option;xcb" names wayland).
QString PluginName(const QString& platform) {
  return platform.section(';', 0, 0).section(':', 0, 0);
}

// What Qt said while connecting: its warnings carry the reason a start-up failed. Qt's
// remark that XDG_RUNTIME_DIR is unset is no such reason and is left out.
QStringList ConnectingLog;
QString Platform;  // the plugin asked for, or "" for Qt's default

String QtSaid(const QString& last = {}) {
  QStringList said;
  for (const QString& line : ConnectingLog) {
    if (!line.startsWith("QStandardPaths:")) said << line.simplified();
  }
  if (!last.isEmpty()) said << last.simplified();
  return S(said.join(' '));
}

// The line for a fatal error of Qt's while connecting.
String FatalLine(const QString& text) {
  const QString all = ConnectingLog.join(' ') + ' ' + text;
  if (all.contains("could not connect to display")) {
    return "cannot open the display \"" + S(qEnvironmentVariable("DISPLAY")) + "\"; " +
           NeedDisplay();
  }
  const QString plugin = PluginName(Platform.isEmpty() ? QString("xcb") : Platform);
  if (all.contains("Could not find the Qt platform plugin")) {
    String line = "no Qt platform plugin \"" + S(plugin) + "\" is installed";
    if (plugin.startsWith("wayland")) line += " (Qt's Wayland support: qt6-wayland)";
    const qsizetype available = text.indexOf("Available platform plugins are:");
    if (available >= 0) line += "; " + S(text.mid(available).simplified());
    return line;
  }
  return "cannot start the window system with the platform plugin \"" + S(plugin) +
         "\": " + QtSaid(text);
}

// While QApplication connects, Qt's own warnings are held back, and a fatal error becomes
// one clear line and exit status 1 instead of an abort.
void ConnectingMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    ConnectingLog << text;
    return;
  }
  const String line = Application->Title + ": " + FatalLine(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // Qt cannot go on, and its half-built state must not be torn down: leave at once.
  std::_Exit(1);
}

// The plugin to ask for: QT_QPA_PLATFORM's; else Wayland when only WAYLAND_DISPLAY names a
// display; else Qt's default ("").
QString ChoosePlatform() {
  const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!asked.isEmpty()) return asked;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (wayland && !x11) return QStringLiteral("wayland");
  if (!wayland && !x11) {
    throw Exception("no display: neither DISPLAY nor WAYLAND_DISPLAY is set; " + NeedDisplay());
  }
#endif
  return {};
}

// Raises Exception when the display the plugin talks to is not named or not there. A list
// of plugins is left to Qt, which tries each in turn.
void CheckDisplay(const QString& platform) {
  if (platform.contains(';')) return;
  const QString plugin = PluginName(platform);
  if (plugin == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
    throw Exception("no display: DISPLAY is not set; " + NeedDisplay());
  }
  if (plugin.startsWith("wayland")) {
    // Where the Wayland client library looks for the compositor's socket.
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QString socket = display;
    if (!QDir::isAbsolutePath(display)) {
      const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
      if (runtime.isEmpty()) {
        throw Exception("no Wayland display: XDG_RUNTIME_DIR is not set, so the socket \"" +
                        S(display) + "\" of WAYLAND_DISPLAY cannot be found; " + NeedDisplay());
      }
      socket = runtime + '/' + display;
    }
    if (!QFileInfo::exists(socket)) {
      throw Exception("no Wayland compositor: no socket " + S(socket) + " (WAYLAND_DISPLAY \"" +
                      S(display) + "\"); " + NeedDisplay());
    }
  }
}

}  // namespace

std::unique_ptr<QApplication> StartQtApplication(TQtArguments& arguments) {
  Platform = ChoosePlatform();
  CheckDisplay(Platform);
  const bool chosenHere = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !Platform.isEmpty();

  static char platformOption[] = "-platform";
  int& argc = arguments.Count;
  char** argv = arguments.Values;
  argc = 1;
  argv[0] = arguments.ProgramName.data();
  if (chosenHere) {
    arguments.PlatformName = Platform.toLocal8Bit();
    argv[argc++] = platformOption;
    argv[argc++] = arguments.PlatformName.data();
  }
  argv[argc] = nullptr;
  const QtMessageHandler previous = qInstallMessageHandler(ConnectingMessageHandler);
  ConnectingLog.clear();
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);

  // Some plugins start without a screen (linuxfb with no framebuffer) or show no widgets
  // (vkkhrdisplay draws only Vulkan surfaces); Qt would abort or hang at the first window.
  const QString plugin = QGuiApplication::platformName();
  String fault;
  if (!QGuiApplication::primaryScreen()) {
    fault = "the platform plugin \"" + S(plugin) + "\" found no screen";
    if (const String said = QtSaid(); !said.empty()) fault += ": " + said;
  } else if (plugin == "vkkhrdisplay") {
    fault = "the platform plugin \"vkkhrdisplay\" shows only Vulkan surfaces, not windows";
  }
  ConnectingLog.clear();
  if (!fault.empty()) throw Exception("cannot start the window system: " + fault);
  return app;
}
