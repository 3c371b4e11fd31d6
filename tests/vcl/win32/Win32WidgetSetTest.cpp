// What is particular to the Win32 widgetset, in real windows (under Wine, in an X server; the
// shared behaviour is the conformance suite's): the system classes and styles the peers use,
// the keys the loop takes before the dialog manager, the paint box's picture for
// WM_PRINTCLIENT, and the title from the executable's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Win32Fixture.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// A key pressed in a window, delivered by the application's own loop, which runs until the
// queue is empty.
void PressKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostQuitMessage(0);  // comes out of the queue after everything posted before it
  Application->Run();
}

void SetControlKey(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST_F(Win32Fixture, PeersAreTheSystemsOwnControls) {
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);

  HWND slider = WindowOf(form->Slider);
  EXPECT_EQ(ClassOf(slider), TRACKBAR_CLASSW);
  EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 11);  // every 10, both ends too
  EXPECT_EQ(StyleOf(slider) & (TBS_AUTOTICKS | TBS_VERT | TBS_TOP | TBS_BOTH), TBS_AUTOTICKS);

  HWND edit = WindowOf(form->Field);
  EXPECT_EQ(ClassOf(edit), L"Edit");
  EXPECT_TRUE(StyleOf(edit) & ES_AUTOHSCROLL);
  EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  HWND button = WindowOf(form->Go);
  EXPECT_EQ(ClassOf(button), L"Button");
  EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_PUSHBUTTON);

  HWND label = WindowOf(form->Note);
  EXPECT_EQ(ClassOf(label), L"Static");
  EXPECT_EQ(StyleOf(label) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
  EXPECT_TRUE(StyleOf(label) & SS_NOPREFIX);
  EXPECT_FALSE(StyleOf(label) & WS_TABSTOP);
}

TEST_F(Win32Fixture, LoopTakesEnterOnAButtonAndCtrlAInAnEdit) {
  HWND button = WindowOf(form->Go);
  HWND edit = WindowOf(form->Field);
  PressKey(button, VK_RETURN);
  EXPECT_EQ(form->clicks, 1);
  // Enter elsewhere goes on to the dialog manager, unless a button is the form's Default.
  PressKey(edit, VK_RETURN);
  PressKey(edit, VK_ESCAPE);
  EXPECT_EQ(form->clicks, 1);
  form->Go->Default = true;
  EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  PressKey(edit, VK_RETURN);
  EXPECT_EQ(form->clicks, 2);
  form->Go->Cancel = true;
  PressKey(edit, VK_ESCAPE);
  EXPECT_EQ(form->clicks, 3);

  SendMessageW(edit, EM_SETSEL, 1, 1);
  SetControlKey(true);
  PressKey(edit, 'A');
  SetControlKey(false);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);
  EXPECT_EQ(form->Field->Text(), "05");  // selected, not typed over
}

TEST_F(Win32Fixture, PaintBoxShowsItsKeptPicturePixelForPixel) {
  form->Box->Canvas->Brush->Color = clRed;
  form->Box->Canvas->Rectangle(0, 0, 30, 20);
  form->Box->Canvas->Brush->Color = clWhite;
  form->Box->Canvas->Ellipse(5, 3, 25, 17);
  HWND box = WindowOf(form->Box);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 30, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  GdiFlush();
  const auto* shown = static_cast<const std::uint32_t*>(bits);
  const TPixelSurface& kept = form->Box->Surface();
  int differences = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      if ((shown[y * 30 + x] & 0xFFFFFF) != (kept.Bits()[y * 30 + x] & 0xFFFFFF)) ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(shown[10 * 30 + 2] & 0xFFFFFF, 0xFF0000u);  // red inside the outline
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST(Win32WidgetSet, TitleComesFromTheExecutablesName) {
  TApplication application;
  const String path = Application->WidgetSet().ExecutableFileName();
  EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), "win32_widgetset_tests.exe");
  EXPECT_EQ(Application->Title, "win32_widgetset_tests");
}

}  // namespace
