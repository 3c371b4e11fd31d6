// Starting Qt's window system: which platform plugin, what must be there for it, and one
// clear line instead of an abort when it cannot start.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QApplication;

// Makes the application object, or raises Exception with one line that names what is
// missing (the variable, the platform plugin, the compositor's socket, the screen):
// - with QT_QPA_PLATFORM unset, only WAYLAND_DISPLAY set picks Wayland (Qt would try X11
//   first), and neither DISPLAY nor WAYLAND_DISPLAY set is an error;
// - the display the chosen plugin needs is checked before Qt connects to it;
// - a fatal error of Qt's while connecting ends the process with that line on standard
//   error and status 1 (Qt cannot go on, nor be torn down, after one);
// - a plugin that found no screen, or cannot show widgets, is an error too.
// programName must outlive the application object.
std::unique_ptr<QApplication> StartQtApplication(char* programName);
