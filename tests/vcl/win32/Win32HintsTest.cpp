// How the Win32 widgetset gives hints, in real windows under Wine (what the user sees of them,
// the same on every widgetset, is the conformance suite's): one tooltip control per form with
// one tool per window, and the trackbar's own tooltip beside the thumb on the chosen side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "Win32Fixture.h"
#include "Win32Tooltips.h"

namespace {

// The form's tooltip controls for hints: those it owns but a trackbar's own (whose one tool
// tracks the thumb).
std::vector<HWND> HintTooltipsOf(HWND form) {
  std::vector<HWND> tips;
  for (HWND tip : Tooltips(form)) {
    bool tracking = false;
    for (const Tool& t : ToolsOf(tip)) tracking = tracking || (t.Flags & TTF_TRACK);
    if (!tracking) tips.push_back(tip);
  }
  return tips;
}

struct Win32Hints : Win32Fixture {};

TEST_F(Win32Hints, HintsShareOneTooltipControlPerFormWithOneToolPerWindow) {
  HWND box = ::WindowOf(form->Box);
  EXPECT_TRUE(HintTooltipsOf(window).empty()) << "no control has a hint yet";
  form->Box->Hint = "62 violated, 5 of them caught|the longer text";
  EXPECT_TRUE(HintTooltipsOf(window).empty()) << "ShowHint is off";

  form->Box->ShowHint = true;
  const std::vector<HWND> tips = HintTooltipsOf(window);
  ASSERT_EQ(tips.size(), 1u);
  HWND tip = tips[0];
  std::vector<Tool> tools = ToolsOf(tip);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].Window, box);
  // The tooltip control watches the window's mouse messages itself.
  EXPECT_EQ(tools[0].Flags & (TTF_IDISHWND | TTF_SUBCLASS), UINT(TTF_IDISHWND | TTF_SUBCLASS));
  form->Box->ShowHint = false;
  EXPECT_TRUE(ToolsOf(tip).empty());

  // Every control its own tool of the same tooltip control.
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* c = form->Controls(i);
    c->Hint = "Hint of " + c->Name;
    c->ShowHint = true;
  }
  EXPECT_EQ(HintTooltipsOf(window), tips);
  tools = ToolsOf(tip);
  ASSERT_EQ(tools.size(), static_cast<std::size_t>(form->ControlCount()));
  for (int i = 0; i < form->ControlCount(); ++i) {
    const HWND w = ::WindowOf(form->Controls(i));
    EXPECT_EQ(
        std::count_if(tools.begin(), tools.end(), [w](const Tool& t) { return t.Window == w; }), 1)
        << form->Controls(i)->Name;
  }
  // A control that goes leaves the tooltip control.
  delete form->Go;
  form->Go = nullptr;
  EXPECT_EQ(ToolsOf(tip).size(), static_cast<std::size_t>(form->ControlCount()));
}

TEST_F(Win32Hints, TrackbarsOwnTooltipStandsBesideTheThumbOnTheChosenSide) {
  HWND slider = ::WindowOf(form->Slider);
  // None while PositionToolTip is ptNone: the trackbar shows no tip, even for a drag.
  EXPECT_EQ(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0), 0);
  SendMessageW(slider, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(form->Slider->Position(), 94);
  EXPECT_EQ(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0), 0);

  // Made when first needed (here the first move), as the trackbar makes its own.
  form->Slider->PositionToolTip = ptTop;
  EXPECT_EQ(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0), 0) << "not before it is needed";
  HWND tip = nullptr;
  // Where the tip stands against the thumb: its middle's distance from the thumb's middle
  // across the bar, and its gap to the trackbar's top.
  const auto placed = [slider](HWND shownTip) {
    RECT bar, shown, thumb;
    GetWindowRect(slider, &bar);
    GetWindowRect(shownTip, &shown);
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    MapWindowPoints(slider, nullptr, reinterpret_cast<POINT*>(&thumb), 2);
    return std::pair{(shown.left + shown.right) - (thumb.left + thumb.right),
                     bar.top - shown.bottom};
  };
  struct Move {
    WPARAM key;
    const char* shown;
  };
  auto lastKey = std::chrono::steady_clock::now();
  for (const Move& m :
       {Move{VK_LEFT, "93"}, Move{VK_NEXT, "95"}, Move{VK_HOME, "0"}, Move{VK_END, "100"}}) {
    lastKey = std::chrono::steady_clock::now();
    SendMessageW(slider, WM_KEYDOWN, m.key, 0);
    SendMessageW(slider, WM_KEYUP, m.key, 0);
    if (!tip) {
      tip = reinterpret_cast<HWND>(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0));
      ASSERT_NE(tip, nullptr);
      EXPECT_TRUE(GetWindowLongPtrW(slider, GWL_STYLE) & TBS_TOOLTIPS);
    }
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0)), tip);
    EXPECT_TRUE(IsWindowVisible(tip)) << m.shown;
    // Keys closer together than the screen can follow are shown together, a moment later.
    EXPECT_TRUE(PumpUntil(
        [&] {
          const auto [across, gap] = placed(tip);
          return std::abs(across) <= 2 && gap >= 0 && gap <= 4;
        },
        5000))
        << m.shown << ": centred on the thumb, just above the trackbar";
  }
  // At End the thumb is at the right: the tip stands over the right part of the trackbar.
  RECT bar, shown;
  GetWindowRect(slider, &bar);
  GetWindowRect(tip, &shown);
  EXPECT_GT(shown.left + shown.right, bar.left + bar.right);
  // It stays a moment, then goes by itself. (A busy machine can only make it stay longer.)
  EXPECT_TRUE(PumpUntil([tip] { return !IsWindowVisible(tip); }, 10000));
  EXPECT_GE(std::chrono::steady_clock::now() - lastKey, std::chrono::milliseconds(1000));

  // Below, on the other side.
  form->Slider->PositionToolTip = ptBottom;
  SendMessageW(slider, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_TRUE(IsWindowVisible(tip));
  GetWindowRect(tip, &shown);
  EXPECT_GE(shown.top, bar.bottom);
  EXPECT_TRUE(PumpUntil([tip] { return !IsWindowVisible(tip); }, 10000));

  // ptNone detaches the tip again.
  form->Slider->PositionToolTip = ptNone;
  EXPECT_EQ(SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0), 0);
  SendMessageW(slider, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
}

// No tooltip window is made with the window: a trackbar's is made when the pointer first
// comes over it, so that a drag, which starts with the pointer there, shows the position from
// its start.
TEST_F(Win32Hints, TrackbarsTooltipIsMadeWhenThePointerFirstComesOverIt) {
  HWND slider = ::WindowOf(form->Slider);
  form->Slider->PositionToolTip = ptTop;
  form->Box->ShowHint = true;  // (without a hint: nothing to show)
  EXPECT_TRUE(Tooltips(window).empty());
  RECT bar;
  GetWindowRect(slider, &bar);
  SetCursorPos((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  EXPECT_TRUE(
      PumpUntil([slider] { return SendMessageW(slider, TBM_GETTOOLTIPS, 0, 0) != 0; }, 5000));
  EXPECT_EQ(Tooltips(window).size(), 1u);
  EXPECT_EQ(form->Slider->Position(), 95) << "the pointer moved nothing";
}

}  // namespace
