// What every Win32 peer shares: owning its window, finding a peer from a window, and the
// child windows' placement in the form's scale.
#include "Win32Controls.h"

#include <string>
#include <unordered_map>

#include "Win32Hints.h"
#include "Win32Text.h"
#include "vcl/Controls.h"

namespace {
// Each peer's window, and its peer. Kept in the process rather than in a window property:
// Wine answers every GetPropW with a round trip to its server, and the peer is looked up for
// most messages the windows get.
std::unordered_map<HWND, TWin32Peer*>& Peers() {
  static std::unordered_map<HWND, TWin32Peer*> peers;
  return peers;
}
}  // namespace

TWin32Peer::~TWin32Peer() { DestroyOwnWindow(); }

TWin32Peer* TWin32Peer::Of(HWND window) {
  if (!window) return nullptr;
  const auto found = Peers().find(window);
  return found == Peers().end() ? nullptr : found->second;
}

void TWin32Peer::Adopt(HWND window) {
  window_ = window;
  Peers()[window] = this;
}

void TWin32Peer::DestroyOwnWindow() {
  if (!window_) return;
  Peers().erase(window_);
  DestroyWindow(window_);
  window_ = nullptr;
}

String TWin32Peer::Text() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void TWin32Peer::SetText(const String& text) {
  if (Text() != text) SetWindowTextW(window_, Widen(text).c_str());
}

void TWin32Peer::SetStyle(LONG_PTR bits, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  const LONG_PTR wanted = on ? style | bits : style & ~bits;
  if (wanted != style) SetWindowLongPtrW(window_, GWL_STYLE, wanted);
}

HWND WindowOf(const TControl* control) {
  const auto* peer = control ? dynamic_cast<const TWin32Peer*>(control->Peer()) : nullptr;
  return peer ? peer->Window() : nullptr;
}

UINT_PTR NextControlId() {
  // Identifiers above IDOK, IDCANCEL and the other dialog box results, within 16 bits.
  static UINT_PTR next = 100;
  const UINT_PTR id = next;
  next = next == 0xFFFF ? 100 : next + 1;
  return id;
}

TWin32ChildPeer::TWin32ChildPeer(TControl& control, TWin32Container& form, const wchar_t* className,
                                 DWORD style, DWORD exStyle)
    : control_(control), form_(form) {
  HWND window =
      CreateWindowExW(exStyle, className, L"", WS_CHILD | style, 0, 0, 0, 0, form.Window(),
                      reinterpret_cast<HMENU>(NextControlId()), GetModuleHandleW(nullptr), nullptr);
  if (!window) throw Exception("cannot create the window of " + control.Name);
  Adopt(window);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
}

SIZE TWin32ChildPeer::Extent() const {
  const TWin32Scale& scale = form_.Scale();
  return {scale(control_.Width()), scale(control_.Height())};
}

void TWin32ChildPeer::Changed() {
  const TWin32Scale& scale = form_.Scale();
  const SIZE extent = Extent();
  const RECT bounds{scale(control_.Left()), scale(control_.Top()),
                    scale(control_.Left()) + extent.cx, scale(control_.Top()) + extent.cy};
  // Only a change moves the window: each move is a round trip to Wine's server and more.
  if (!EqualRect(&bounds, &placed_)) {
    placed_ = bounds;
    SetWindowPos(Window(), nullptr, bounds.left, bounds.top, extent.cx, extent.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool enabled = IsWindowEnabled(Window()) != FALSE;
  if (enabled != control_.Enabled()) EnableWindow(Window(), control_.Enabled());
  const bool shown = (GetWindowLongPtrW(Window(), GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != control_.Visible()) ShowWindow(Window(), control_.Visible() ? SW_SHOWNA : SW_HIDE);
  ApplyWin32Hint(form_.Window(), Window(), control_);
}

void TWin32ChildPeer::Rescaled() {
  SendMessageW(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), TRUE);
  Changed();
}
