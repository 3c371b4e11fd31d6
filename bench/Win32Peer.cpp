// The main window written directly against the Win32 API, with no class library in between:
// the peer Deterrence.exe is measured against under Wine (bench/compare_wine). The same 13
// controls at the same places, with the same window classes, styles, font, colours, icon and
// z-order, so that its first frame is Deterrence.exe's; Reset and Run play the same model
// and paint the board with GDI's own Rectangle and Ellipse.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// (after windows.h)
#include <commctrl.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>

#include "model/ProbationModel.h"

namespace {

constexpr COLORREF kFace = RGB(240, 240, 240);  // the classic button face
constexpr int kCell = 35, kBoard = 10 * kCell;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// No arrow key moves the focus from one control to the next (the dialog manager's groups).
constexpr DWORD kGroup = WS_GROUP | WS_TABSTOP;

struct Peer {
  HWND Window = nullptr, Board = nullptr, MinProb = nullptr, MaxProb = nullptr;
  HWND Caught = nullptr, NotCaught = nullptr, Officers = nullptr, Run = nullptr, Reset = nullptr;
  HFONT Font = nullptr;
  HBRUSH Background = nullptr;
  HDC BoardDc = nullptr;  // a 350 x 350 DIB section: the board as last painted
  TProbationModel Model{};
  TRandomSource Source = StartRandomSource();
};
Peer peer;

int nextId = 100;

HWND Child(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int left,
           int top, int width, int height) {
  HWND child =
      CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                      height, peer.Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(peer.Font), FALSE);
  return child;
}

// A label as large as its text in the window's font, which never wraps and shows '&' as is.
HWND Label(int left, int top, const wchar_t* text) {
  HDC dc = GetDC(peer.Window);
  const HGDIOBJ previous = SelectObject(dc, peer.Font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(peer.Window, dc);
  return Child(L"STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, left, top, r.right, r.bottom);
}

HWND TrackBar(int left, int top, int height, int position) {
  HWND bar = Child(TRACKBAR_CLASSW, L"", kGroup | TBS_AUTOTICKS, 0, left, top, 150, height);
  SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(bar, TBM_SETTICFREQ, 10, 0);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 2);
  SendMessageW(bar, TBM_SETPOS, TRUE, position);
  return bar;
}

HWND Edit(int left, int top, int width, const wchar_t* text) {
  return Child(L"EDIT", text, kGroup | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, left, top, width,
               21);
}

HWND Button(int left, int top, int width, const wchar_t* text) {
  return Child(L"BUTTON", text, kGroup | BS_PUSHBUTTON, 0, left, top, width, 25);
}

void PaintBoard() {
  const HGDIOBJ pen = SelectObject(peer.BoardDc, GetStockObject(BLACK_PEN));
  const HGDIOBJ brush = SelectObject(peer.BoardDc, GetStockObject(DC_BRUSH));
  for (int k = 0; k < PopulationSize; ++k) {
    const int x = kCell * (k % 10), y = kCell * (k / 10);
    const auto red =
        static_cast<BYTE>(255u - 2u * static_cast<std::uint32_t>(peer.Model.ViolationProb[k]));
    SetDCBrushColor(peer.BoardDc, RGB(red, 0, 0));
    Rectangle(peer.BoardDc, x, y, x + kCell, y + kCell);
    if (peer.Model.ProbationerStatus[k] >= StatusViolated) {
      SetDCBrushColor(peer.BoardDc, RGB(255, 255, 255));
      Ellipse(peer.BoardDc, x + 3, y + 3, x + 32, y + 32);
    }
    if (peer.Model.ProbationerStatus[k] == StatusCaught) {
      SetDCBrushColor(peer.BoardDc, RGB(0, 0, 0));
      Ellipse(peer.BoardDc, x + 1, y + 1, x + 34, y + 34);
    }
  }
  SelectObject(peer.BoardDc, brush);
  SelectObject(peer.BoardDc, pen);
  InvalidateRect(peer.Board, nullptr, FALSE);
}

// The edit's text as an integer: optional spaces, an optional sign, decimal digits, within
// 32 bits. False (after telling the user) when it is none.
bool ReadInteger(HWND edit, int& value) {
  wchar_t text[64] = {};
  GetWindowTextW(edit, text, 64);
  wchar_t* end = nullptr;
  errno = 0;
  const long long n = std::wcstoll(text, &end, 10);
  if (end != text && *end == L'\0' && errno == 0 && n >= INT_MIN && n <= INT_MAX) {
    value = static_cast<int>(n);
    return true;
  }
  const std::wstring message = L"'" + std::wstring(text) + L"' is not a valid integer value";
  MessageBoxW(peer.Window, message.c_str(), L"Deterrence", MB_OK | MB_ICONERROR);
  return false;
}

void Clicked(HWND button) {
  if (button == peer.Reset) {
    ResetModel(peer.Model, peer.Source,
               static_cast<int>(SendMessageW(peer.MinProb, TBM_GETPOS, 0, 0)),
               static_cast<int>(SendMessageW(peer.MaxProb, TBM_GETPOS, 0, 0)));
    PaintBoard();
  } else if (button == peer.Run) {
    int officers = 0, caught = 0, notCaught = 0;
    if (!ReadInteger(peer.Officers, officers) || !ReadInteger(peer.Caught, caught) ||
        !ReadInteger(peer.NotCaught, notCaught)) {
      return;
    }
    RunPeriod(peer.Model, peer.Source, officers, caught, notCaught);
    PaintBoard();
  }
}

LRESULT CALLBACK BoardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      BitBlt(dc, 0, 0, kBoard, kBoard, peer.BoardDc, 0, 0, SRCCOPY);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) Clicked(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC: {  // labels and track bars on the window's colour
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, kFace);
      return reinterpret_cast<LRESULT>(peer.Background);
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, peer.Background);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        SetFocus(GetNextDlgTabItem(window, nullptr, FALSE));
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Register(const wchar_t* name, WNDPROC proc, HICON icon) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  c.hIcon = icon;
  c.lpszClassName = name;
  RegisterClassExW(&c);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  Register(L"PeerWindow", WindowProc, LoadIconW(instance, MAKEINTRESOURCEW(1)));
  Register(L"PeerBoard", BoardProc, nullptr);

  // The window: its client area 558 x 384, at 146, 115; Tahoma 8 pt (11 pixels at 96 dpi).
  peer.Background = CreateSolidBrush(kFace);
  peer.Window = CreateWindowExW(kExStyle, L"PeerWindow",
                                L"Quibro's: Probation Violation Deterrence Model after Zorvald",
                                kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr, instance, nullptr);
  if (!peer.Window) return 1;
  peer.Font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  RECT frame{0, 0, 558, 384};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  SetWindowPos(peer.Window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // The board's picture: the window's colour until the first Reset or Run.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, kBoard, -kBoard, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  peer.BoardDc = CreateCompatibleDC(nullptr);
  SelectObject(peer.BoardDc, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const RECT all{0, 0, kBoard, kBoard};
  FillRect(peer.BoardDc, &all, peer.Background);

  // The controls in the order of the form's description; then the z-order that gives Tab
  // its order and names each edit and track bar by the label just before it.
  peer.Board = Child(L"PeerBoard", L"Board of probationers", 0, 0, 16, 16, kBoard, kBoard);
  const HWND label1 = Label(396, 99, L"Minimum Violation Probability");
  const HWND label2 = Label(392, 167, L"Maximum Violation Probability");
  const HWND label3 = Label(386, 227, L"Percent Point  Change If Caught");
  const HWND label4 = Label(386, 283, L"Percent Point Change if Not Caught");
  const HWND label5 = Label(391, 344, L"Number Of Probation  Officers");
  peer.MinProb = TrackBar(386, 56, 37, 5);
  peer.MaxProb = TrackBar(386, 128, 33, 95);
  peer.Caught = Edit(426, 200, 49, L"10");
  peer.NotCaught = Edit(426, 256, 49, L"05");
  peer.Run = Button(481, 25, 55, L"Run");
  peer.Reset = Button(396, 25, 57, L"Reset");
  peer.Officers = Edit(426, 317, 68, L"5");
  const HWND order[] = {label1,      peer.MinProb,  label2,         peer.MaxProb, label3,
                        peer.Caught, label4,        peer.NotCaught, peer.Run,     peer.Reset,
                        label5,      peer.Officers, peer.Board};
  HWND after = HWND_TOP;
  for (HWND w : order) {
    SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = w;
  }
  SetWindowPos(peer.Window, nullptr, 146, 115, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(peer.Window, SW_SHOW);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(peer.Window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
