// Tooltip controls for hints and positions. A tooltip is a window of its own above the form,
// so neither ever changes a pixel of the form itself.
#include "Win32Hints.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "Win32Text.h"
#include "vcl/ComCtrls.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x7669;
// The timer that takes a position tip away after a move by keys, and its delay in ms.
constexpr UINT_PTR kHideTimer = 0x7670;
constexpr UINT kMoveTipTime = 1500;
// The timer that brings a position tip up to date once no input waits (see ShowPositionTip);
// the least time in ms between two placings of the tip, the keyboard's fastest repeat (about
// 30 a second), so that a held key shows every step; and how many times its last placing's
// cost the time between two placings is at least, so that the tip never takes more than a
// tenth of the time the keys leave (on a busy machine it follows in fewer steps).
constexpr UINT_PTR kCatchUpTimer = 0x7671;
constexpr DWORD kTipFrame = 30;
constexpr LONGLONG kTipShare = 10;
// The widest a hint's tooltip grows before it wraps, at 96 dpi; and the position tip's
// distance from the trackbar's edge.
constexpr int kHintWidth = 300;
constexpr int kTipGap = 2;
// The longest text read back from a tooltip control (its own limit for a tool's text).
constexpr std::size_t kTextLimit = 1024;

// Each form's tooltip control for its hints. Kept in the process rather than in a window
// property: Wine answers every GetPropW with a round trip to its server, and the tooltip is
// looked up whenever a control's properties reach its window.
std::unordered_map<HWND, HWND>& HintWindows() {
  static std::unordered_map<HWND, HWND> windows;
  return windows;
}

// Each trackbar's own tooltip while it is detached (PositionToolTip ptNone), kept in the
// process for the same reason.
std::unordered_map<HWND, HWND>& DetachedTips() {
  static std::unordered_map<HWND, HWND> tips;
  return tips;
}

// A trackbar's tip after a move by keys: what it shows and where, so that a move that changes
// neither (the trackbar's TB_ENDTRACK after each key) leaves its window alone; when the last
// move was, for the hide timer; and the bar whose move waits to be shown (see
// ShowPositionTip). Kept in the process, so that a move asks the wine server nothing it need
// not.
struct TPositionTip {
  std::wstring Text;
  POINT At{};
  DWORD LastMove = 0;       // GetTickCount()
  DWORD LastPlaced = 0;     // GetTickCount()
  DWORD Frame = kTipFrame;  // the least time from one placing to the next, in ms
  const TTrackBar* Waiting = nullptr;
  bool CatchingUp = false;  // the catch-up timer runs
};
std::unordered_map<HWND, TPositionTip>& PositionTips() {
  static std::unordered_map<HWND, TPositionTip> tips;
  return tips;
}

HWND HintWindowOf(HWND form) {
  const auto found = HintWindows().find(form);
  return found == HintWindows().end() ? nullptr : found->second;
}

TTTOOLINFOW ToolOf(HWND form, HWND window) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  return tool;
}

// The form's entry goes with the tooltip control (which goes with the form, its owner).
LRESULT CALLBACK HintWindowProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR form) {
  if (message == WM_NCDESTROY) {
    HintWindows().erase(reinterpret_cast<HWND>(form));
    RemoveWindowSubclass(tip, HintWindowProc, id);
  }
  return DefSubclassProc(tip, message, wParam, lParam);
}

HWND MakeHintWindow(HWND form) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  if (!tip) throw Exception("cannot create the tooltip control of the hints");
  // A long hint (the board's description) wraps instead of running across the screen.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, MulDiv(kHintWidth, dpi, 96));
  SetWindowSubclass(tip, HintWindowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(form));
  HintWindows()[form] = tip;
  return tip;
}

// A window with a hint leaves its form's tooltip control when it is destroyed.
LRESULT CALLBACK HintedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR form) {
  if (message == WM_NCDESTROY) {
    if (HWND tip = HintWindowOf(reinterpret_cast<HWND>(form))) {
      TTTOOLINFOW tool = ToolOf(reinterpret_cast<HWND>(form), window);
      SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    RemoveWindowSubclass(window, HintedWindowProc, id);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// The trackbar's own tool: the one tool of its tooltip control.
TTTOOLINFOW TrackbarTool(HWND tip, wchar_t* text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.lpszText = text;
  SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool));
  return tool;
}

void HidePositionTip(HWND trackbar) {
  KillTimer(trackbar, kHideTimer);
  HWND tip = reinterpret_cast<HWND>(SendMessageW(trackbar, TBM_GETTOOLTIPS, 0, 0));
  if (!tip || GetCapture() == trackbar) return;  // a drag: the trackbar's own to end
  if (const auto state = PositionTips().find(trackbar); state != PositionTips().end()) {
    state->second.Text.clear();
    state->second.Waiting = nullptr;
  }
  wchar_t text[kTextLimit] = {};
  TTTOOLINFOW tool = TrackbarTool(tip, text);
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

// The tip goes kMoveTipTime after the last move. The timer is set when the tip shows, not at
// every move (each SetTimer is a request to the wine server): when it fires early it waits
// for the rest.
void CALLBACK HideTimerProc(HWND trackbar, UINT, UINT_PTR, DWORD) {
  if (const auto state = PositionTips().find(trackbar); state != PositionTips().end()) {
    const DWORD since = GetTickCount() - state->second.LastMove;
    if (since < kMoveTipTime) {
      SetTimer(trackbar, kHideTimer, kMoveTipTime - since, HideTimerProc);
      return;
    }
  }
  HidePositionTip(trackbar);
}

void CALLBACK CatchUpTimerProc(HWND trackbar, UINT, UINT_PTR, DWORD) {
  KillTimer(trackbar, kCatchUpTimer);
  const auto state = PositionTips().find(trackbar);
  if (state == PositionTips().end()) return;
  state->second.CatchingUp = false;
  if (const TTrackBar* bar = std::exchange(state->second.Waiting, nullptr)) {
    ShowPositionTip(trackbar, *bar);
  }
}

// Where a trackbar's tip of the bubble size `size` goes, in screen coordinates: centred on the
// thumb, just outside the trackbar on the bar's side, as the trackbar places it for a drag.
POINT TipPlace(HWND trackbar, TPositionToolTip side, LRESULT size) {
  const int width = LOWORD(size), height = HIWORD(size);
  RECT thumb{}, client{};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  GetClientRect(trackbar, &client);
  POINT p{};
  switch (side) {
    case ptLeft:
    case ptRight:
      p.x = side == ptLeft ? -width - kTipGap : client.right + kTipGap;
      p.y = (thumb.top + thumb.bottom - height) / 2;
      break;
    default:
      p.x = (thumb.left + thumb.right - width) / 2;
      p.y = side == ptTop ? -height - kTipGap : client.bottom + kTipGap;
  }
  ClientToScreen(trackbar, &p);
  return p;
}

// True when input (a key, a click) waits in the thread's queue. (GetQueueStatus would answer
// without a look at the queue, but under Wine its bits stay set a while after the input is
// taken.)
bool InputWaits() {
  MSG message;
  return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT) != FALSE;
}

}  // namespace

String Win32HintOf(HWND form, HWND window) {
  HWND tip = HintWindowOf(form);
  if (!tip) return {};
  // Left empty when the window is no tool of the control's.
  std::wstring text(kTextLimit, L'\0');
  TTTOOLINFOW tool = ToolOf(form, window);
  tool.lpszText = text.data();
  SendMessageW(tip, TTM_GETTEXTW, kTextLimit, reinterpret_cast<LPARAM>(&tool));
  text.resize(text.find(L'\0'));
  return Narrow(text);
}

void ApplyWin32Hint(HWND form, HWND window, const TControl& control) {
  const String hint = control.ShowHint() ? GetShortHint(control.Hint()) : String();
  const String shown = Win32HintOf(form, window);
  if (shown == hint) return;
  HWND tip = HintWindowOf(form);
  if (!tip) tip = MakeHintWindow(form);
  std::wstring text = Widen(hint);
  TTTOOLINFOW tool = ToolOf(form, window);
  tool.lpszText = text.data();
  if (hint.empty()) {
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else if (!shown.empty()) {
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
      throw Exception("cannot give " + control.Name + " its hint");
    }
    SetWindowSubclass(window, HintedWindowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(form));
  }
}

void NeedPositionTip(HWND trackbar, const TTrackBar& bar) {
  if (bar.PositionToolTip() == ptNone || DetachedTips().count(trackbar) ||
      SendMessageW(trackbar, TBM_GETTOOLTIPS, 0, 0)) {
    return;
  }
  // The trackbar's own tooltip and its one tool, as the trackbar makes them for TBS_TOOLTIPS
  // (owned by the trackbar's window, it goes with it); the style then says it has one.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, trackbar, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tip) throw Exception("cannot create the tooltip of " + bar.Name);
  wchar_t empty[1] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = trackbar;
  tool.lpszText = empty;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(trackbar, TBM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
  SetWindowLongPtrW(trackbar, GWL_STYLE, GetWindowLongPtrW(trackbar, GWL_STYLE) | TBS_TOOLTIPS);
  ApplyPositionTip(trackbar, bar);
}

void ApplyPositionTip(HWND trackbar, const TTrackBar& bar) {
  HWND attached = reinterpret_cast<HWND>(SendMessageW(trackbar, TBM_GETTOOLTIPS, 0, 0));
  const auto detached = DetachedTips().find(trackbar);
  HWND tip = attached ? attached : detached != DetachedTips().end() ? detached->second : nullptr;
  if (!tip) return;  // none made yet (NeedPositionTip)
  if (bar.PositionToolTip() == ptNone) {
    if (!attached) return;
    HidePositionTip(trackbar);
    DetachedTips()[trackbar] = tip;
    SendMessageW(trackbar, TBM_SETTOOLTIPS, 0, 0);
    return;
  }
  if (!attached) {
    DetachedTips().erase(detached);
    SendMessageW(trackbar, TBM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
  }
  const TPositionToolTip side = bar.PositionToolTip();
  SendMessageW(trackbar, TBM_SETTIPSIDE,
               side == ptLeft    ? TBTS_LEFT
               : side == ptRight ? TBTS_RIGHT
               : side == ptTop   ? TBTS_TOP
                                 : TBTS_BOTTOM,
               0);
}

void ShowPositionTip(HWND trackbar, const TTrackBar& bar) {
  HWND tip = reinterpret_cast<HWND>(SendMessageW(trackbar, TBM_GETTOOLTIPS, 0, 0));
  if (!tip || bar.PositionToolTip() == ptNone) return;
  wchar_t text[kTextLimit] = {};
  TTTOOLINFOW tool = TrackbarTool(tip, text);
  const std::wstring position = std::to_wstring(SendMessageW(trackbar, TBM_GETPOS, 0, 0));

  tool.lpszText = const_cast<wchar_t*>(position.c_str());
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  LRESULT size = SendMessageW(tip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool));
  POINT p = TipPlace(trackbar, bar.PositionToolTip(), size);

  // A tip that shows this already stays as it is: the new text above is drawn only when the
  // tip is next placed.
  TPositionTip& state = PositionTips()[trackbar];
  const bool visible = IsWindowVisible(tip) != FALSE;
  if (visible && state.Text == position && state.At.x == p.x && state.At.y == p.y) {
    state.LastMove = GetTickCount();
    return;
  }
  // Each placing of the tip moves and repaints a window of its own above the form: under
  // Wine some eighty requests to the wine server and more to the X server, more than two
  // keys' own work, and slower still on a busy machine. So the tip is placed at most once a
  // Frame, and not while more input waits behind this move (keys coming faster than they
  // are handled); a move not placed now is placed by a timer, whose message, like a
  // window's paint, comes only once no input waits.
  const DWORD now = GetTickCount();
  const DWORD sincePlaced = now - state.LastPlaced;
  // (A move while the timer runs waits for it: it asks the wine server nothing.)
  const bool early = (visible && sincePlaced < state.Frame) || state.CatchingUp;
  // While the thumb is dragged (or the mouse holds the channel) the trackbar has the
  // capture and looks after its tip itself.
  if (!early && GetCapture() == trackbar) return;
  if (early || InputWaits()) {
    state.Waiting = &bar;
    state.LastMove = now;
    if (!state.CatchingUp) {
      state.CatchingUp = true;
      const DWORD wait = early && sincePlaced < state.Frame ? state.Frame - sincePlaced : 0;
      SetTimer(trackbar, kCatchUpTimer, std::max<DWORD>(wait, USER_TIMER_MINIMUM),
               CatchUpTimerProc);
    }
    return;
  }
  state.Waiting = nullptr;
  state.Text = position;
  state.At = p;
  state.LastMove = state.LastPlaced = now;
  LARGE_INTEGER placing{}, placed{}, frequency{};
  QueryPerformanceCounter(&placing);
  // Placed while showing, the tip moves and draws itself at once; placed while hidden, it
  // shows there when activated.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
  if (!visible) {
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    SetTimer(trackbar, kHideTimer, kMoveTipTime, HideTimerProc);
  }
  // Wine's tooltip gives the bubble's size for the text it shows, the last one's until it
  // is placed: a text of another width (the first, "9" to "10") is placed again by its own.
  const LRESULT shownSize =
      SendMessageW(tip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool));
  if (shownSize != size) {
    size = shownSize;
    p = TipPlace(trackbar, bar.PositionToolTip(), size);
    state.At = p;
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
  }
  // The frame follows what moving the shown tip costs (showing it costs more, but once).
  if (visible) {
    QueryPerformanceCounter(&placed);
    QueryPerformanceFrequency(&frequency);
    const LONGLONG costMs = (placed.QuadPart - placing.QuadPart) * 1000 / frequency.QuadPart;
    state.Frame = static_cast<DWORD>(std::max<LONGLONG>(kTipFrame, kTipShare * costMs));
  }
}

void ForgetPositionTip(HWND trackbar) {
  PositionTips().erase(trackbar);
  // A detached tooltip is attached again, so that it goes with the trackbar.
  if (const auto detached = DetachedTips().find(trackbar); detached != DetachedTips().end()) {
    SendMessageW(trackbar, TBM_SETTOOLTIPS, reinterpret_cast<WPARAM>(detached->second), 0);
    DetachedTips().erase(detached);
  }
}
