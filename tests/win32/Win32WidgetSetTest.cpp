// The Win32 widgetset in real windows (under Wine, in an X server): the windows mirror the
// controls, the user's changes reach the controls, the keys the loop takes before the dialog
// manager, the paint box's picture, and the error box that leaves the loop running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "vcl/TestForm.h"
#include "vcl/UnmappedControl.h"
#include "vcl/win32/Win32Controls.h"
#include "vcl/win32/Win32Text.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

String TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

using Box = std::tuple<long, long, long, long>;  // left, top, right, bottom
Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

Box ClientRectOf(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return BoxOf(r);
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

struct Win32Fixture : ::testing::Test {
  void SetUp() override {
    TTestForm::text = kTestDescription;
    Application->Initialize();
    Application->CreateForm(form);
    form->Show();
    window = ::WindowOf(form);
    ASSERT_NE(window, nullptr);
  }

  HWND WindowOf(const TControl* control) {
    HWND w = ::WindowOf(control);
    EXPECT_NE(w, nullptr) << control->Name;
    return w;
  }

  TApplication application;
  TTestForm* form = nullptr;
  HWND window = nullptr;
};

TEST_F(Win32Fixture, WindowsMirrorTheControls) {
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(TextOf(window), "It's a #test form!");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(BoxOf(client), Box(0, 0, 240, 120));
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);

  HWND slider = WindowOf(form->Slider);
  EXPECT_EQ(ClassOf(slider), TRACKBAR_CLASSW);
  EXPECT_EQ(ClientRectOf(slider), Box(40, 8, 190, 45));
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 95);
  EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 2);
  EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 11);  // every 10, both ends too
  EXPECT_EQ(StyleOf(slider) & (TBS_AUTOTICKS | TBS_VERT | TBS_TOP | TBS_BOTH), TBS_AUTOTICKS);

  HWND edit = WindowOf(form->Field);
  EXPECT_EQ(ClassOf(edit), L"Edit");
  EXPECT_EQ(TextOf(edit), "05");
  EXPECT_EQ(ClientRectOf(edit), Box(40, 50, 89, 71));
  EXPECT_TRUE(StyleOf(edit) & ES_AUTOHSCROLL);
  EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  HWND button = WindowOf(form->Go);
  EXPECT_EQ(ClassOf(button), L"Button");
  EXPECT_EQ(TextOf(button), "Go");
  EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_PUSHBUTTON);

  HWND label = WindowOf(form->Note);
  EXPECT_EQ(ClassOf(label), L"Static");
  EXPECT_EQ(TextOf(label), "Two  spaces");
  EXPECT_EQ(StyleOf(label) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
  EXPECT_TRUE(StyleOf(label) & SS_NOPREFIX);
  EXPECT_FALSE(StyleOf(label) & WS_TABSTOP);

  HWND box = WindowOf(form->Box);
  EXPECT_EQ(ClientRectOf(box), Box(4, 6, 34, 26));

  // Every control with text in the form's font: Tahoma, 11 pixels without leading.
  for (HWND child : {edit, button, label}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  }
}

TEST_F(Win32Fixture, PeerMapNamesAClassItDoesNotCover) { ExpectNoPeerForTFoo(*form, "Win32"); }

TEST_F(Win32Fixture, ChangesGoBothWays) {
  HWND edit = WindowOf(form->Field);
  form->Field->Text = "42";
  EXPECT_EQ(TextOf(edit), "42");
  SetWindowTextW(edit, L"17");  // EN_CHANGE, as typing sends
  EXPECT_EQ(form->Field->Text(), "17");

  HWND slider = WindowOf(form->Slider);
  form->Slider->SetPosition(150);  // pulled into range
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 100);

  form->Go->Caption = "Stop";
  EXPECT_EQ(TextOf(WindowOf(form->Go)), "Stop");
  form->Go->Enabled = false;
  EXPECT_FALSE(IsWindowEnabled(WindowOf(form->Go)));
  form->Note->Visible = false;
  EXPECT_FALSE(IsWindowVisible(WindowOf(form->Note)));
}

TEST_F(Win32Fixture, TrackBarKeysStepAsThePlatformsDo) {
  HWND slider = WindowOf(form->Slider);
  form->Slider->SetPosition(50);
  struct Step {
    WPARAM key;
    int position;
  };
  const Step steps[] = {{VK_RIGHT, 51}, {VK_LEFT, 50}, {VK_UP, 49},  {VK_DOWN, 50},
                        {VK_PRIOR, 48}, {VK_NEXT, 50}, {VK_HOME, 0}, {VK_END, 100}};
  for (const Step& step : steps) {
    SendMessageW(slider, WM_KEYDOWN, step.key, 0);  // the track bar tells its parent
    EXPECT_EQ(form->Slider->Position(), step.position) << "key " << step.key;
  }
}

TEST_F(Win32Fixture, TabOrderAndLabelsAreTheZOrder) {
  // The dialog manager's Tab goes from tab stop to tab stop in z-order.
  std::vector<HWND> visited;
  HWND at = GetNextDlgTabItem(window, nullptr, FALSE);
  for (int i = 0; i < 4; ++i) {
    visited.push_back(at);
    at = GetNextDlgTabItem(window, at, FALSE);
  }
  const std::vector<HWND> expected{WindowOf(form->Field), WindowOf(form->Go),
                                   WindowOf(form->Slider), WindowOf(form->Field)};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(GetFocus(), WindowOf(form->Field));  // the first one has the focus
  // The label comes just before the control it names (its FocusControl): that is how
  // accessibility tools find an edit's name.
  EXPECT_EQ(GetWindow(WindowOf(form->Field), GW_HWNDPREV), WindowOf(form->Note));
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

// What an error box showed, read from another thread while it is up, then dismissed.
struct SeenBox {
  String Caption;
  std::vector<String> Texts;
  HWND Owner = nullptr;
  bool ErrorIcon = false;
};

std::thread DismissBoxWhenShown(const String& caption, SeenBox& seen) {
  return std::thread([caption, &seen] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HWND box = nullptr;
    while (!box && std::chrono::steady_clock::now() < deadline) {
      box = FindWindowW(L"#32770", Widen(caption).c_str());
      if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!box) return;  // no box: the checks fail
    seen.Caption = TextOf(box);
    seen.Owner = GetWindow(box, GW_OWNER);
    const HICON error = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR));
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      seen.Texts.push_back(TextOf(c));
      if (reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0)) == error) {
        seen.ErrorIcon = true;
      }
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

TEST_F(Win32Fixture, ClickReachesTheHandlerAndAnErrorShowsTheBoxWithoutEndingTheLoop) {
  HWND button = WindowOf(form->Go);
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(form->sender, form->Go);

  SeenBox seen;
  std::thread watcher = DismissBoxWhenShown(Application->Title, seen);
  form->Field->Text = "fail";
  SendMessageW(button, BM_CLICK, 0, 0);  // returns when the box is dismissed
  watcher.join();
  EXPECT_EQ(form->clicks, 2);
  EXPECT_EQ(seen.Caption, Application->Title);
  EXPECT_EQ(seen.Owner, window);
  EXPECT_TRUE(seen.ErrorIcon);
  EXPECT_NE(std::find(seen.Texts.begin(), seen.Texts.end(), "'fail' is not a valid integer value."),
            seen.Texts.end());

  // The loop goes on: a later click is handled, and closing the window ends Run.
  form->Field->Text = "5";
  PostMessageW(button, BM_CLICK, 0, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_EQ(form->clicks, 3);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST(Win32WidgetSet, TitleComesFromTheExecutablesName) {
  TApplication application;
  const String path = Application->WidgetSet().ExecutableFileName();
  EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), "win32_widgetset_tests.exe");
  EXPECT_EQ(Application->Title, "win32_widgetset_tests");
}

}  // namespace
