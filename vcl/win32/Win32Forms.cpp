// The form's window: its client size in the monitor's scale, colour and font; the controls'
// z-order (which is both the Tab order and how a label names its control); keeping the
// focus across deactivation; closing; and a move to a monitor of another DPI.
#include "Win32Forms.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Win32StdCtrls.h"
#include "Win32Text.h"
#include "vcl/StdCtrls.h"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// A function of user32 that older Windows lack (the DPI functions of Windows 10, 1607),
// looked up at run time so the program still starts there; nullptr where it is missing.
template <class F>
F User32Function(const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

int DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow) return static_cast<int>(getDpiForWindow(window));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

SIZE WindowSizeFor(int clientWidth, int clientHeight, int dpi) {
  RECT r{0, 0, clientWidth, clientHeight};
  using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustFn>("AdjustWindowRectExForDpi");
  if (adjustForDpi) {
    adjustForDpi(&r, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  }
  return {r.right - r.left, r.bottom - r.top};
}

// The label that names a control for accessibility tools: the one whose FocusControl it is.
const TLabel* LabelOf(const TForm& form, const TWinControl& control) {
  for (int i = 0; i < form.ControlCount(); ++i) {
    const auto* label = dynamic_cast<const TLabel*>(form.Controls(i));
    if (label && label->FocusControl() == &control) return label;
  }
  return nullptr;
}

}  // namespace

void TWin32FormPeer::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = WindowProc;
  c.hInstance = instance;
  c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // the program's icon, if it has one
  c.lpszClassName = ClassName;
  if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Exception("cannot register the form's window class");
  }
}

bool TWin32FormPeer::IsFormWindow(HWND window) {
  wchar_t name[16];
  return GetClassNameW(window, name, 16) > 0 && std::wstring_view(name) == ClassName;
}

TWin32FormPeer::TWin32FormPeer(TForm& form) : form_(form) {
  HWND window =
      CreateWindowExW(kExStyle, ClassName, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) throw Exception("cannot create the window of " + form.Name);
  Adopt(window);
  scale_ = {DpiOf(window), form.PixelsPerInch > 0 ? form.PixelsPerInch : 96};
  Changed();
}

TWin32FormPeer::~TWin32FormPeer() {
  DestroyOwnWindow();
  if (font_) DeleteObject(font_);
  if (background_) DeleteObject(background_);
}

TWin32FormPeer* FormPeerOf(const TControl& control) {
  const TControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TWin32FormPeer*>(top->Peer());
}

void TWin32FormPeer::Changed() {
  if (applied_.Caption != form_.Caption()) {
    applied_.Caption = form_.Caption();
    SetText(form_.Caption());
  }
  if (applied_.Color != form_.Color()) {
    applied_.Color = form_.Color();
    if (background_) DeleteObject(background_);
    background_ = CreateSolidBrush(form_.Color());
    InvalidateRect(Window(), nullptr, TRUE);
  }
  ApplyFont();
  if (applied_.ClientSize != std::pair{form_.ClientWidth(), form_.ClientHeight()}) {
    applied_.ClientSize = {form_.ClientWidth(), form_.ClientHeight()};
    ApplyClientSize();
  }
  const bool shown = IsWindowVisible(Window()) != FALSE;
  if (form_.Visible() && !shown) {
    if (!shownOnce_) FirstShow();
    ShowWindow(Window(), SW_SHOW);
  } else if (!form_.Visible() && shown) {
    ShowWindow(Window(), SW_HIDE);
  }
}

void TWin32FormPeer::ApplyFont() {
  // A font's fields are plain values, not properties: compare them with what was applied.
  const TFont& f = form_.Font;
  auto has = [&f](TFontStyle s) {
    return std::find(f.Style.begin(), f.Style.end(), s) != f.Style.end();
  };
  // A negative height is the character height without leading, designed at the form's
  // PixelsPerInch: a size in points (-11 at 96 dpi is 8 pt), which gives the height at the
  // monitor's DPI as Windows sizes fonts (8 pt is -16 at 144 dpi, where scaling the pixels
  // would give -17 and text wider than its place).
  const int points = MulDiv(-f.Height, 72, scale_.DesignDpi);
  const int height = f.Height < 0 ? -MulDiv(points, scale_.Dpi, 72) : scale_(f.Height);
  const auto wanted = std::tuple{f.Name,        height,           f.Charset,       has(fsBold),
                                 has(fsItalic), has(fsUnderline), has(fsStrikeOut)};
  if (font_ && wanted == appliedFont_) return;
  appliedFont_ = wanted;
  const HFONT font = CreateFontW(height, 0, 0, 0, has(fsBold) ? FW_BOLD : FW_NORMAL, has(fsItalic),
                                 has(fsUnderline), has(fsStrikeOut), static_cast<DWORD>(f.Charset),
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, Widen(f.Name).c_str());
  if (!font) throw Exception("cannot create the font " + f.Name);
  const HFONT previous = font_;
  font_ = font;
  for (int i = 0; i < form_.ControlCount(); ++i) {
    if (auto* peer = dynamic_cast<TWin32Peer*>(form_.Controls(i)->Peer())) peer->Rescaled();
  }
  if (previous) DeleteObject(previous);
}

void TWin32FormPeer::ApplyClientSize() {
  const SIZE size =
      WindowSizeFor(scale_(form_.ClientWidth()), scale_(form_.ClientHeight()), scale_.Dpi);
  SetWindowPos(Window(), nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32FormPeer::FirstShow() {
  shownOnce_ = true;
  SetZOrder();
  // The designed place is where the window first appears; after that it is the user's.
  if (form_.Position() == poDesigned) {
    SetWindowPos(Window(), nullptr, form_.Left(), form_.Top(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (form_.Position() == poScreenCenter) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT r;
    GetWindowRect(Window(), &r);
    const RECT& area = monitor.rcWork;
    SetWindowPos(Window(), nullptr, (area.left + area.right - (r.right - r.left)) / 2,
                 (area.top + area.bottom - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TWin32FormPeer::LabelsChanged() {
  if (shownOnce_) SetZOrder();
}

void TWin32FormPeer::SetZOrder() {
  // The dialog manager's Tab visits the controls in z-order, and accessibility tools name
  // an edit or track bar by the label just before it in z-order. So: each focusable control
  // in TabOrder, its label right before it; then the rest as they were created.
  std::vector<const TControl*> order;
  auto add = [&order](const TControl* c) {
    if (c && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
  };
  for (const TWinControl* c : form_.TabList()) {
    add(LabelOf(form_, *c));
    add(c);
  }
  for (int i = 0; i < form_.ControlCount(); ++i) add(form_.Controls(i));
  HWND after = HWND_TOP;
  for (const TControl* c : order) {
    auto* peer = dynamic_cast<TWin32Peer*>(c->Peer());
    if (!peer) continue;
    SetWindowPos(peer->Window(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = peer->Window();
  }
}

void TWin32FormPeer::RestoreFocus() {
  if (!focus_ || !IsWindow(focus_) || !IsChild(Window(), focus_)) {
    focus_ = GetNextDlgTabItem(Window(), nullptr, FALSE);
  }
  if (focus_) SetFocus(focus_);
}

bool TWin32FormPeer::FormKeyDown(WPARAM key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  const TButton* button = form_.DialogButton(key == VK_RETURN ? TKey::Enter : TKey::Escape);
  return button && ClickButtonPeer(button->Peer());
}

void TWin32FormPeer::DpiChanged(int dpi, const RECT& suggested) {
  scale_.Dpi = dpi;
  ApplyFont();  // re-places every control in the new scale
  SetWindowPos(Window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TWin32FormPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* peer = static_cast<TWin32FormPeer*>(Of(window));
  LRESULT result = 0;
  bool handled = false;
  // Nothing thrown in here may unwind through the system's code that called us.
  if (peer)
    SafeCall(&peer->form_, [&] { handled = peer->Handle(message, wParam, lParam, result); });
  return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

bool TWin32FormPeer::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      // A notification from one of the controls: it names itself in lParam and by its
      // identifier (IDOK and IDCANCEL from the dialog manager name none of them).
      TWin32Peer* from = Of(reinterpret_cast<HWND>(lParam));
      if (!from || GetDlgCtrlID(from->Window()) != LOWORD(wParam)) return false;
      from->Command(HIWORD(wParam));
      return true;
    }
    case WM_SETCURSOR:
      // Each control's WM_SETCURSOR comes here first; the cursor is still the system's.
      if (TWin32Peer* over = Of(reinterpret_cast<HWND>(wParam)); over && over != this) {
        over->PointerOver();
      }
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (TWin32Peer* from = Of(reinterpret_cast<HWND>(lParam))) {
        from->Scrolled();
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC: {
      // Labels and track bars on the form's colour, in the font's.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, form_.Font.Color);
      SetBkColor(dc, form_.Color());
      result = reinterpret_cast<LRESULT>(background_);
      return true;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Window(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
      result = 1;
      return true;
    }
    case WM_CLOSE:
      // The form decides; its peer goes (and the window with it) when the form lets it go.
      form_.Close();
      return true;
    case WM_ACTIVATE:
      // Windows gives an activated window the focus itself; give it back to the control
      // that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(Window(), focus)) focus_ = focus;
        return false;
      }
      if (HIWORD(wParam)) return false;  // minimised
      RestoreFocus();
      return true;
    case WM_SETFOCUS:
      RestoreFocus();
      return true;
    case WM_DPICHANGED:
      DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return true;
    default:
      return false;
  }
}
