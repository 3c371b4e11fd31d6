// A probe for the end-to-end test: looks at another program's windows from inside Wine, the
// way Windows itself sees them, and prints what it finds, one line each (UTF-8).
//   WindowProbe box TITLE       the visible message boxes of that title: their count, then
//                               the texts in the first one
//   WindowProbe controls TITLE  the client size, then the window's controls in z-order (the
//                               order Tab visits the focusable ones and accessibility tools
//                               pair labels with controls): class, client rectangle, text,
//                               and 1 for a tab stop
//   WindowProbe focus TITLE     the control that has the keyboard focus in that window
// Exit status 1 when no window of that title is there.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// A top-level window's title, as the system keeps it (no message to the window).
std::wstring Title(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control's text, asked of the control (GetWindowTextW would not ask a control of another
// process); "" from a program that does not answer within 2 s.
std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
    return {};
  }
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied)) {
    return {};
  }
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> TopLevel(const std::wstring& title, const wchar_t* className) {
  struct Search {
    const std::wstring& title;
    const wchar_t* className;
    std::vector<HWND> found;
  } search{title, className, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(window) && Title(window) == s.title &&
            (!s.className || ClassOf(window) == s.className)) {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// "class<Tab>left,top,right,bottom<Tab>text", the rectangle in the parent's client area.
std::string Describe(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  char rect[64];
  std::snprintf(rect, sizeof rect, "\t%ld,%ld,%ld,%ld\t", r.left, r.top, r.right, r.bottom);
  return Utf8(ClassOf(control)) + rect + Utf8(Text(control));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: WindowProbe box|controls|focus TITLE\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  const std::wstring title = argv[2];
  if (command == L"box") {
    const std::vector<HWND> boxes = TopLevel(title, L"#32770");
    std::printf("boxes %u\n", static_cast<unsigned>(boxes.size()));
    if (boxes.empty()) return 1;
    for (HWND c = GetWindow(boxes[0], GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      std::printf("%s\n", Describe(c).c_str());
    }
    return 0;
  }
  const std::vector<HWND> windows = TopLevel(title, nullptr);
  if (windows.empty()) return 1;
  const HWND form = windows[0];
  if (command == L"controls") {
    RECT client;
    GetClientRect(form, &client);
    std::printf("client %ld,%ld\n", client.right, client.bottom);
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
      std::printf("%s\t%d\n", Describe(c).c_str(), (style & WS_TABSTOP) ? 1 : 0);
    }
    return 0;
  }
  if (command == L"focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) || !info.hwndFocus) {
      std::printf("none\n");
      return 0;
    }
    std::printf("%s\n", Describe(info.hwndFocus).c_str());
    return 0;
  }
  std::fputs("unknown command\n", stderr);
  return 2;
}
