// The Win32 error box: the system's message box with the error icon and one OK button.
#pragma once
#include "Win32Api.h"
#include "vcl/SysUtils.h"

// Shows the box and waits until it is dismissed. Owned by a window, the box keeps that
// window disabled while it is up; with none (an error at start-up) it is modal to the whole
// program.
void ShowWin32ErrorBox(const String& message, const String& caption, HWND owner);
