// The native Windows widgetset: the system's own windows and controls (Unicode API), its
// message loop and its message box.
//
// High DPI: the program declares itself per-monitor DPI aware (version 2, in its manifest),
// so Windows never stretches it into a blurry bitmap. Each form scales by the DPI of the
// monitor its window is on against the form's PixelsPerInch: the client size, every
// control's position and size, and the font's height; a move to a monitor of another DPI
// rescales it all (WM_DPICHANGED). The paint box keeps its picture at the designed size and
// shows it stretched without smoothing, a whole factor at 200 % and 300 %; at 100 % it is
// copied pixel for pixel.
#pragma once
#include <memory>

#include "Win32Api.h"
#include "vcl/WidgetSet.h"

class TWin32WidgetSet : public TWidgetSet {
 public:
  TWin32WidgetSet() = default;
  ~TWin32WidgetSet() override;

  // Loads the common controls (version 6, as the manifest asks) and registers the window
  // classes. Raises Exception when that fails.
  void Initialize() override;
  // From GetModuleFileNameW.
  String ExecutableFileName() const override;
  std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override;
  // GetMessageW, IsDialogMessageW (Tab, Shift+Tab), TranslateMessage, DispatchMessageW,
  // with the keys the dialog manager would mishandle taken first: Enter on a focused button
  // clicks it, Ctrl+A in an edit selects all, and Enter or Escape press a form's Default or
  // Cancel button.
  bool RunLoop(TForm& mainForm) override;
  void Terminate() override;
  // MessageBoxW with the error icon and OK, owned by the main form's window when it has one.
  void ShowErrorBox(const TBoxMessage& message, const String& caption) override;

 private:
  bool initialized_ = false;
  bool running_ = false;
};
