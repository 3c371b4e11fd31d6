// The paint box's window: shows the box's kept picture, nothing else. At the designed scale
// the picture goes to the screen pixel for pixel (SetDIBitsToDevice); on a scaled display it
// is stretched without smoothing, so the board stays sharp.
#include "Win32ExtCtrls.h"

#include "Win32Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

const wchar_t* const PaintBoxClassName = L"VclPaintBox";

namespace {

class PaintBoxPeer : public TWin32ChildPeer {
 public:
  PaintBoxPeer(TPaintBox& box, TWin32Container& form)
      : TWin32ChildPeer(box, form, PaintBoxClassName, 0, 0), box_(box) {
    Changed();
  }
  // The window's text is the box's accessible name: accessibility tools name a window of
  // their own class by its text.
  void Changed() override {
    TWin32ChildPeer::Changed();
    SetText(box_.AccessibleName());
  }
  // Every paint shows the whole picture as it is then, so the many requests of one board
  // (a shape each) make one paint: Windows merges invalid areas until it next paints.
  void Invalidate() override { InvalidateRect(Window(), nullptr, FALSE); }

  void Paint(HDC dc) const {
    const TPixelSurface& s = box_.Surface();
    RECT client;
    GetClientRect(Window(), &client);
    if (s.Width() == 0 || s.Height() == 0) {
      FillRect(dc, &client, Form().Background());
      return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.Width();
    info.bmiHeader.biHeight = -s.Height();  // rows top to bottom, as the surface keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // the surface's 0xFFRRGGBB words are BGRA in memory
    info.bmiHeader.biCompression = BI_RGB;
    if (client.right == s.Width() && client.bottom == s.Height()) {
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(s.Width()), static_cast<DWORD>(s.Height()), 0,
                        0, 0, static_cast<UINT>(s.Height()), s.Bits(), &info, DIB_RGB_COLORS);
    } else {
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, s.Width(), s.Height(), s.Bits(),
                    &info, DIB_RGB_COLORS, SRCCOPY);
    }
  }

 private:
  TPaintBox& box_;
};

LRESULT CALLBACK PaintBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      if (const auto* peer = dynamic_cast<const PaintBoxPeer*>(TWin32Peer::Of(window))) {
        peer->Paint(dc);
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:  // PrintWindow, and tools that capture a window off screen
      if (const auto* peer = dynamic_cast<const PaintBoxPeer*>(TWin32Peer::Of(window))) {
        peer->Paint(reinterpret_cast<HDC>(wParam));
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterPaintBoxClass(HINSTANCE instance) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = PaintBoxProc;
  c.hInstance = instance;
  c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  c.lpszClassName = PaintBoxClassName;
  if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Exception("cannot register the paint box's window class");
  }
}

std::unique_ptr<TControlPeer> MakeWin32PaintBoxPeer(TPaintBox& box, TWin32Container& form) {
  return std::make_unique<PaintBoxPeer>(box, form);
}
