// Starting Qt's window system: which platform plugin, what must be there for it, and one
// clear line instead of an abort when it cannot start.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "vcl/SysUtils.h"

class QApplication;

// The command line QApplication is made with. It keeps references to it for its whole life:
// whoever owns the application object owns these too, declared before it.
struct TQtArguments {
  String ProgramName;
  QByteArray PlatformName;
  int Count = 0;
  char* Values[4] = {};
};

// Makes the application object, or raises Exception with one line that names what is
// missing (the variable, the platform plugin, the compositor's socket, the screen):
// - with QT_QPA_PLATFORM unset, only WAYLAND_DISPLAY set picks Wayland (Qt would try X11
//   first), and neither DISPLAY nor WAYLAND_DISPLAY set is an error;
// - the display the chosen plugin needs is checked before Qt connects to it;
// - a fatal error of Qt's while connecting ends the process with that line on standard
//   error and status 1 (Qt cannot go on, nor be torn down, after one);
// - a plugin that found no screen, or cannot show widgets, is an error too.
// arguments.ProgramName is the program's name; the rest is filled in here.
std::unique_ptr<QApplication> StartQtApplication(TQtArguments& arguments);
