// The system's tooltip controls as the Win32 tests read them: the thread's tooltip windows,
// their tools and texts, and the loop's messages run while a tip comes or goes.
#pragma once
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vcl/win32/Win32Api.h"
#include "vcl/win32/Win32Text.h"

// Runs the thread's messages (timers, the tooltips' own) for up to ms, or until done() holds.
template <class F>
bool PumpUntil(F done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The thread's tooltip controls; with an owner, only those it owns.
inline std::vector<HWND> Tooltips(HWND owner = nullptr) {
  struct Found {
    HWND Owner;
    std::vector<HWND> Tips;
  } found{owner, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM data) {
        auto* f = reinterpret_cast<Found*>(data);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASSW &&
            (!f->Owner || GetWindow(w, GW_OWNER) == f->Owner)) {
          f->Tips.push_back(w);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.Tips;
}

// A tool of a tooltip control: its flags, the window it stands for, and its text.
struct Tool {
  UINT Flags;
  HWND Window;
  String Text;
};
// The tool that info names, with the text the tooltip control holds for it.
inline Tool ToolOf(HWND tip, TTTOOLINFOW info) {
  std::wstring text(1024, L'\0');
  info.lpszText = text.data();
  SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&info));
  text.resize(text.find(L'\0'));
  const HWND window = info.uFlags & TTF_IDISHWND ? reinterpret_cast<HWND>(info.uId) : info.hwnd;
  return {info.uFlags, window, Narrow(text)};
}
inline std::vector<Tool> ToolsOf(HWND tip) {
  std::vector<Tool> tools;
  const auto count = static_cast<UINT>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
  for (UINT i = 0; i < count; ++i) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    if (SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info))) {
      tools.push_back(ToolOf(tip, info));
    }
  }
  return tools;
}
