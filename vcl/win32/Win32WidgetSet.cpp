// The Windows widgetset: start-up, the message loop and the error box.
#include "Win32WidgetSet.h"

#include <string>

#include "Win32ErrorBox.h"
#include "Win32ExtCtrls.h"
#include "Win32Forms.h"
#include "Win32PeerMap.h"
#include "Win32Text.h"
#include "vcl/Forms.h"

namespace {

// Takes a key that Windows' dialog manager would mishandle; true when it was used.
bool TakeKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (TWin32Peer* peer = TWin32Peer::Of(message.hwnd); peer && peer->KeyDown(message.wParam)) {
    return true;
  }
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!TWin32FormPeer::IsFormWindow(root)) return false;
  auto* form = static_cast<TWin32FormPeer*>(TWin32Peer::Of(root));
  return form && form->FormKeyDown(message.wParam);
}

}  // namespace

TWin32WidgetSet::~TWin32WidgetSet() {
  if (!initialized_) return;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  UnregisterClassW(PaintBoxClassName, instance);
  UnregisterClassW(TWin32FormPeer::ClassName, instance);
}

void TWin32WidgetSet::Initialize() {
  if (initialized_) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  if (!InitCommonControlsEx(&controls)) throw Exception("cannot load the common controls");
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  TWin32FormPeer::RegisterWindowClass(instance);
  RegisterPaintBoxClass(instance);
  initialized_ = true;
}

String TWin32WidgetSet::ExecutableFileName() const {
  // The path may be longer than MAX_PATH: grow the buffer until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

std::unique_ptr<TControlPeer> TWin32WidgetSet::CreatePeer(TControl& control) {
  return MakeWin32Peer(control);
}

bool TWin32WidgetSet::RunLoop(TForm& mainForm) {
  mainForm.Show();
  running_ = true;
  MSG message;
  // GetMessageW gives 0 for WM_QUIT (Terminate) and -1 on failure; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TakeKey(message)) continue;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root && TWin32FormPeer::IsFormWindow(root) && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  running_ = false;
  return true;
}

void TWin32WidgetSet::Terminate() {
  // Only a running loop is ended: a quit message left in the queue would end the next one
  // (or a message box) at once.
  if (running_) PostQuitMessage(0);
}

void TWin32WidgetSet::ShowErrorBox(const TBoxMessage& message, const String& caption) {
  HWND owner = WindowOf(Application ? Application->MainForm : nullptr);
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  ShowWin32ErrorBox(message.Shown, caption, owner);
}

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<TWin32WidgetSet>(); }
