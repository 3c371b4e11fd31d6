// The conformance suite's adapter for the Win32 widgetset (under Wine, in an X server): reads
// the windows and the screen, and sends input as messages through the application's loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Win32Tooltips.h"
#include "vcl/conformance/WidgetSetAdapter.h"
#include "vcl/win32/Win32Controls.h"
#include "vcl/win32/Win32Text.h"

namespace conformance {
namespace {

// Throws instead of returning null, because several window calls accept null and act on something
// else, as RedrawWindow does with the desktop.
HWND H(const TControl& control) {
  HWND w = WindowOf(&control);
  if (!w) throw Exception(control.Name + " has no window");
  return w;
}

// The buffer has one place more than the text, since GetWindowTextW also writes a terminator. It
// returns the count without it, so for "OK" three places shrink to two characters, and an untitled
// window gives an empty string.
String TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A null window matches nothing, so a control that has no window yet is not taken for it. The
// form's own window also gives null, as only its controls are searched.
const TControl* ControlOf(const TForm& form, HWND window) {
  for (int i = 0; window && i < form.ControlCount(); ++i) {
    if (WindowOf(form.Controls(i)) == window) return form.Controls(i);
  }
  return nullptr;
}

LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  // A control that was never given a font answers WM_GETFONT with null; the zeroed structure then
  // stands, with height 0 and an empty face name.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// Runs the application's loop until every message posted so far is handled.
void RunPosted() {
  PostQuitMessage(0);  // comes out of the queue after everything posted before it
  Application->Run();
}

// The actions Post queued, run one per timer tick inside the loop.
std::deque<std::function<void()>> posted;
// Each Post starts a timer of its own, yet all of them drain this one queue. With two actions,
// timer A runs the first, timer B runs the second and stops itself, and A stops at its next tick,
// when it finds the queue empty.
void CALLBACK RunNextPosted(HWND, UINT, UINT_PTR id, DWORD) {
  if (posted.empty()) {
    KillTimer(nullptr, id);
    return;
  }
  // The action leaves the queue before it runs, so one that posts again or opens a modal loop
  // cannot be run a second time by a nested tick.
  const auto action = std::move(posted.front());
  posted.pop_front();
  if (posted.empty()) KillTimer(nullptr, id);
  action();
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}
// Edges that touch count as inside, so a box exactly as large as the work area fits.
bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The text a tooltip control shows while it is up: its current tool's, or a tracking
// tooltip's one tool's.
String ShownText(HWND tip) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // The answer here only identifies the current tool; ToolOf then fetches its text. Without a
  // current tool, the text is taken only if the control has exactly one tool, since with more
  // there is no telling which is meant.
  if (SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) {
    return ToolOf(tip, info).Text;
  }
  const std::vector<Tool> tools = ToolsOf(tip);
  return tools.size() == 1 ? tools[0].Text : String();
}
HWND ShownTooltip() {
  for (HWND tip : Tooltips()) {
    if (IsWindowVisible(tip)) return tip;
  }
  return nullptr;
}

class Win32Adapter : public WidgetSetAdapter {
 public:
  ~Win32Adapter() override {
    // Destroying a thread that is still joinable ends the program. If the expected box never came,
    // this can wait until the watcher's 20 seconds are over.
    if (watcher_.joinable()) watcher_.join();
  }
  String Name() const override { return "Win32"; }

  void ProcessEvents() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Paints at once what is already invalid in the form and its controls; it invalidates nothing
    // itself, so a missing invalidation still shows up in the pixels.
    if (Application->MainForm)
      RedrawWindow(H(*Application->MainForm), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
  }

  Rect Bounds(const TControl& control) override {
    HWND w = H(control);
    // A form gives its outer corner on the screen but the size of its client area. The client
    // rectangle starts at 0,0, so its right and bottom are the width and height.
    if (dynamic_cast<const TForm*>(&control)) {
      RECT window, client;
      GetWindowRect(w, &window);
      GetClientRect(w, &client);
      return {window.left, window.top, client.right, client.bottom};
    }
    RECT r;
    GetWindowRect(w, &r);
    // Both corners go from screen to parent coordinates in one call. With the parent's client area
    // at 100,80, a control at 110,100 to 190,125 gives 10, 20, 80, 25.
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  String Text(const TControl& control) override { return TextOf(H(control)); }
  Slider TrackBar(const TControl& bar) override {
    HWND w = H(bar);
    auto get = [w](UINT m) { return static_cast<int>(SendMessageW(w, m, 0, 0)); };
    return {get(TBM_GETRANGEMIN), get(TBM_GETRANGEMAX), get(TBM_GETPOS), get(TBM_GETLINESIZE),
            get(TBM_GETPAGESIZE)};
  }
  bool Visible(const TControl& control) override { return IsWindowVisible(H(control)) != FALSE; }
  bool Enabled(const TControl& control) override { return IsWindowEnabled(H(control)) != FALSE; }
  // The colours the form tells its labels to paint with.
  TColor FormColor(const TForm& form) override { return LabelColours(form).first; }
  TColor FormTextColor(const TForm& form) override { return LabelColours(form).second; }
  String FontName(const TControl& control) override {
    return Narrow(FontOf(H(control)).lfFaceName);
  }
  int FontPixelHeight(const TControl& control) override {
    // The sign only tells character height (negative) from cell height (positive), so -13 is
    // reported as 13.
    const LONG height = FontOf(H(control)).lfHeight;
    return static_cast<int>(height < 0 ? -height : height);
  }
  const TControl* Focused(const TForm& form) override { return ControlOf(form, GetFocus()); }
  // Accessibility tools name a control by the label just before it in z-order.
  const TControl* NamedBy(const TControl& label) override {
    const auto* form = dynamic_cast<const TForm*>(label.Parent());
    return form ? ControlOf(*form, GetWindow(H(label), GW_HWNDNEXT)) : nullptr;
  }
  // Read from the window's pixels as the window system holds them (its device context).
  std::vector<TColor> ScreenPixels(const TControl& box) override {
    HWND w = H(box);
    RECT client;
    GetClientRect(w, &client);
    const int width = client.right, height = client.bottom;
    HDC screen = GetDC(w);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, and 32-bit rows have no padding.
    // In a box 300 wide, the pixel at x 5, y 2 is therefore entry 605.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // The bits are read directly below, so the batched copy must have finished first.
    GdiFlush();
    std::vector<TColor> pixels;
    const auto* shown = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
      const std::uint32_t p = shown[i];  // 0x00RRGGBB
      // The bitmap keeps red in the high byte and TColor in the low one: 0x00FF8000 becomes
      // RGB(255, 128, 0), which is 0x000080FF.
      pixels.push_back(RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                           static_cast<std::uint8_t>(p)));
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(w, screen);
    return pixels;
  }

  void PressKey(const TForm&, Key key) override {
    HWND focus = GetFocus();
    if (!focus) throw Exception("no window has the focus");
    const auto [vk, extended] = ToVirtualKey(key);
    // Bit 24 marks an extended key; it is all that tells the keypad's Enter from the main one, as
    // both send VK_RETURN.
    const LPARAM flags = extended ? (1 << 24) : 0;
    // Shift+Tab: the dialog manager reads Shift from the thread's key state.
    BYTE state[256];
    GetKeyboardState(state);
    const BYTE shift = state[VK_SHIFT];
    if (key == Key::ShiftTab) {
      state[VK_SHIFT] = 0x80;
      SetKeyboardState(state);
    }
    PostMessageW(focus, WM_KEYDOWN, vk, 1 | flags);
    // The two top bits say that the key was down and is now released; the low 1 is the repeat
    // count.
    PostMessageW(focus, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u) | flags);
    RunPosted();
    // Only after the loop has handled both messages may Shift go back, or Tab would move forward;
    // left down, it would affect later keys.
    state[VK_SHIFT] = shift;
    SetKeyboardState(state);
  }
  // The message is sent, so this returns only after the button's handler has. If the handler opens
  // an error box, OnNextErrorBox must be called beforehand, as its watcher is what closes the box.
  void Click(const TControl& control) override { SendMessageW(H(control), BM_CLICK, 0, 0); }
  // Selects the whole text, then types each character, through the loop.
  void Type(const TControl& edit, const String& text) override {
    HWND w = H(edit);
    SetFocus(w);
    // Selects everything, so the first character replaces the old text. With an empty text nothing
    // is typed, and the old text stays, selected.
    SendMessageW(w, EM_SETSEL, 0, -1);
    for (wchar_t c : Widen(text)) PostMessageW(w, WM_CHAR, c, 1);
    RunPosted();
  }
  void Paste(const TControl& edit, const String& clipboard) override {
    const std::wstring text = Widen(clipboard);
    // The clipboard takes only moveable memory, and its Unicode text must end with a null, hence
    // the extra character.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);  // the clipboard owns it now
    // Must come before the paste, because the edit opens the clipboard itself.
    CloseClipboard();
    HWND w = H(edit);
    SetFocus(w);
    SendMessageW(w, EM_SETSEL, 0, -1);
    PostMessageW(w, WM_PASTE, 0, 0);
    RunPosted();
  }
  // What the track bar tells its parent while its thumb is dragged.
  void Drag(const TControl& bar, int position) override {
    HWND w = H(bar);
    SendMessageW(w, TBM_SETPOS, TRUE, position);
    // TBM_SETPOS limits the position to the range and does not tell the parent. The value is read
    // back so that the message carries what the bar holds: 150 on a bar from 0 to 100 is reported
    // as 100.
    const int at = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
    SendMessageW(GetParent(w), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, at),
                 reinterpret_cast<LPARAM>(w));
  }
  void CoverAndUncover(const TForm& form) override {
    RECT r;
    GetWindowRect(H(form), &r);
    HWND cover = CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, r.left, r.top,
        r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(cover);
    ProcessEvents();
    DestroyWindow(cover);
  }

  // What the form's tooltip control holds for the control's window.
  String ToolTip(const TControl& control) override {
    const HWND w = H(control);
    for (HWND tip : Tooltips()) {
      // A tooltip is owned by a top-level window, so the control's root is compared, not its
      // direct parent.
      if (GetWindow(tip, GW_OWNER) != GetAncestor(w, GA_ROOT)) continue;
      for (const Tool& tool : ToolsOf(tip)) {
        if (tool.Window == w) return tool.Text;
      }
    }
    return {};
  }
  // The pointer really moves onto the control's middle and rests there.
  void RestPointerOn(const TControl& control) override {
    const HWND w = H(control);
    RECT r;
    GetClientRect(w, &r);
    POINT middle{r.right / 2, r.bottom / 2};
    ClientToScreen(w, &middle);
    // Starting one pixel to the left makes the second call a real move even if the pointer already
    // stood on the middle. The wait between them has a condition that is never true, so it lasts
    // the full 100 ms.
    SetCursorPos(middle.x - 1, middle.y);
    PumpUntil([] { return false; }, 100);
    SetCursorPos(middle.x, middle.y);
    // The tooltip shows after the system's delay (half a second); give a busy machine more.
    // Without a tooltip of its own, wait as long as a tip would take to show.
    const String hint = ToolTip(control);
    PumpUntil(
        [&hint] {
          const HWND tip = ShownTooltip();
          // With a hint, only a tip with that very text ends the wait, as another control's tip
          // may still be up. Without one, any visible tip does.
          return hint.empty() ? tip != nullptr : tip && ShownText(tip) == hint;
        },
        hint.empty() ? 1500 : 10000);
  }
  String ShownTip() override {
    ProcessEvents();
    const HWND tip = ShownTooltip();
    return tip ? ShownText(tip) : String();
  }
  bool TipGoes(int ms) override {
    return PumpUntil([] { return ShownTooltip() == nullptr; }, ms);
  }
  // The mouse holds the thumb and moves it, as the trackbar sees a drag.
  void DragHolding(const TControl& bar, int position, std::function<void()> whileHeld) override {
    const HWND w = H(bar);
    RECT thumb{};
    SendMessageW(w, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int y = (thumb.top + thumb.bottom) / 2;
    int x = (thumb.left + thumb.right) / 2;
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // Steps the pointer until the thumb stands at the position (a pixel is about one unit).
    for (int step = 0; step < 400; ++step) {
      const auto at = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
      if (at == position) break;
      x += at < position ? 1 : -1;
      SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    // Runs before the button is released, so the callback sees the bar in the middle of a drag.
    whileHeld();
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  void OnNextErrorBox(std::function<void(const ShownBox&)> look) override {
    // Assigning to a thread that is still joinable would end the program, so the previous watcher
    // finishes first.
    if (watcher_.joinable()) watcher_.join();
    const std::wstring caption = Widen(Application->Title);
    HWND form = WindowOf(Application->MainForm);
    // A modal box keeps the calling thread in its own loop until it closes, so another thread has
    // to find and dismiss it. Caption and form are read beforehand and captured by value; look
    // runs on the watcher's thread.
    watcher_ = std::thread([look, caption, form] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      HWND box = nullptr;
      while (!box && std::chrono::steady_clock::now() < deadline) {
        box = FindWindowW(L"#32770", caption.c_str());
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!box) return;  // no box: look never runs
      ShownBox shown;
      shown.Caption = TextOf(box);
      const HICON error = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR));
      RECT frame;
      GetWindowRect(box, &frame);
      const RECT area = WorkAreaOf(box);
      shown.FitsWorkArea = Inside(area, frame);
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) == L"Button") {
          shown.Buttons.push_back(TextOf(c));
          RECT ok;
          GetWindowRect(c, &ok);
          // Each button overwrites this, so with several the last one decides.
          shown.OkReachable = IsWindowVisible(c) && Inside(frame, ok) && Inside(area, ok);
        } else if (reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0)) == error) {
          shown.ErrorIcon = true;
        } else if (GetDlgCtrlID(c) == 0xFFFF) {  // the message's static text
          shown.Text = TextOf(c);
        }
      }
      // A modal box disables its owner while it is up, so this is false when the form is properly
      // blocked.
      shown.FormTakesInput = form && IsWindowEnabled(form);
      look(shown);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
  }
  void Post(std::function<void()> action) override {
    posted.push_back(std::move(action));
    // Without a window, each call makes a new timer. Its callback runs from message dispatch, so
    // the action waits until a loop is running.
    SetTimer(nullptr, 0, 0, RunNextPosted);
  }

 private:
  static std::pair<TColor, TColor> LabelColours(const TForm& form) {
    HWND window = H(form);
    HWND label = nullptr;
    for (int i = 0; i < form.ControlCount() && !label; ++i) {
      if (ClassOf(WindowOf(form.Controls(i))) == L"Static") label = WindowOf(form.Controls(i));
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // Asks the form as a label does before it paints: the form sets its colours on the memory
    // context, and they are read back from there. Nothing is drawn.
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    const std::pair colours{static_cast<TColor>(GetBkColor(dc)),
                            static_cast<TColor>(GetTextColor(dc))};
    DeleteDC(dc);
    return colours;
  }
  // The second value is the extended-key flag that PressKey puts into the message. ShiftTab gives
  // plain Tab here, since Shift is passed through the keyboard state.
  static std::pair<WPARAM, bool> ToVirtualKey(Key key) {
    switch (key) {
      case Key::Tab:
      case Key::ShiftTab:
        return {VK_TAB, false};
      case Key::Enter:
        return {VK_RETURN, false};
      case Key::KeypadEnter:
        return {VK_RETURN, true};
      case Key::Escape:
        return {VK_ESCAPE, false};
      case Key::Space:
        return {VK_SPACE, false};
      case Key::Left:
        return {VK_LEFT, true};
      case Key::Right:
        return {VK_RIGHT, true};
      case Key::Up:
        return {VK_UP, true};
      case Key::Down:
        return {VK_DOWN, true};
      case Key::PageUp:
        return {VK_PRIOR, true};
      case Key::PageDown:
        return {VK_NEXT, true};
      case Key::Home:
        return {VK_HOME, true};
      case Key::End:
        return {VK_END, true};
    }
    return {0, false};
  }
  std::thread watcher_;
};

}  // namespace

std::unique_ptr<WidgetSetAdapter> MakeAdapter() { return std::make_unique<Win32Adapter>(); }

}  // namespace conformance
