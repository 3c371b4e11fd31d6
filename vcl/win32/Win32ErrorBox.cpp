// The error box through MessageBoxW.
#include "Win32ErrorBox.h"

#include "Win32Text.h"

void ShowWin32ErrorBox(const String& message, const String& caption, HWND owner) {
  // Without an owner MessageBoxW disables no window, so MB_TASKMODAL makes it disable the calling
  // thread's top-level windows.
  MessageBoxW(owner, Widen(message).c_str(), Widen(caption).c_str(),
              MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
}
