// The track bar's peer: the common controls' TRACKBAR.
#include "Win32ComCtrls.h"

#include <optional>
#include <utility>

#include "Win32Controls.h"
#include "Win32Hints.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

namespace {

// WS_GROUP: the arrow keys move the track bar, never the focus (the dialog manager's group
// navigation).
constexpr DWORD kControlStyle = WS_GROUP;

// The track bar's keys by their virtual-key codes.
std::optional<TKey> TrackBarKey(WPARAM key) {
  static constexpr std::pair<WPARAM, TKey> keys[] = {
      {VK_LEFT, TKey::Left}, {VK_RIGHT, TKey::Right},  {VK_UP, TKey::Up},
      {VK_DOWN, TKey::Down}, {VK_PRIOR, TKey::PageUp}, {VK_NEXT, TKey::PageDown},
      {VK_HOME, TKey::Home}, {VK_END, TKey::End}};
  for (const auto& [code, value] : keys) {
    if (code == key) return value;
  }
  return std::nullopt;
}

class TrackBarPeer : public TWin32ChildPeer {
 public:
  TrackBarPeer(TTrackBar& bar, TWin32Container& form)
      : TWin32ChildPeer(bar, form, TRACKBAR_CLASSW, kControlStyle | TBS_AUTOTICKS, 0), bar_(bar) {
    Changed();
  }
  ~TrackBarPeer() override { ForgetPositionTip(Window()); }
  void Changed() override {
    TWin32ChildPeer::Changed();
    SetStyle(TBS_VERT, bar_.Orientation() == trVertical);
    SetStyle(TBS_TOP, bar_.TickMarks() == tmTopLeft);  // TBS_LEFT when vertical
    SetStyle(TBS_BOTH, bar_.TickMarks() == tmBoth);
    SetStyle(WS_TABSTOP, bar_.TabStop());
    SendMessageW(Window(), TBM_SETRANGEMIN, FALSE, bar_.Min());
    SendMessageW(Window(), TBM_SETRANGEMAX, FALSE, bar_.Max());
    SendMessageW(Window(), TBM_SETTICFREQ, static_cast<WPARAM>(bar_.Frequency()), 0);
    SendMessageW(Window(), TBM_SETLINESIZE, 0, bar_.LineSize());
    SendMessageW(Window(), TBM_SETPAGESIZE, 0, bar_.PageSize());
    SendMessageW(Window(), TBM_SETPOS, TRUE, bar_.Position());
    ApplyPositionTip(Window(), bar_);
  }
  // The keys step by the class library's rule (TTrackBar::PositionAfterKey), which stops at
  // the ends whatever the steps, rather than by the trackbar's own sums; the trackbar is
  // then moved there, as after its own step.
  bool KeyDown(WPARAM key) override {
    const std::optional<TKey> step = TrackBarKey(key);
    const std::optional<int> target = step ? bar_.PositionAfterKey(*step) : std::nullopt;
    if (!target) return false;
    SendMessageW(Window(), TBM_SETPOS, TRUE, *target);
    Scrolled();
    return true;
  }
  void PointerOver() override { NeedPositionTip(Window(), bar_); }
  void Scrolled() override {
    NeedPositionTip(Window(), bar_);
    ShowPositionTip(Window(), bar_);
    // The trackbar tells of a key's move twice (the step, then TB_ENDTRACK), of a drag at
    // each step and again at its end: only a new position is the user's change.
    const int position = static_cast<int>(SendMessageW(Window(), TBM_GETPOS, 0, 0));
    if (position == bar_.Position()) return;
    SafeCall(&bar_, [this, position] { bar_.PositionFromPeer(position); });
  }

 private:
  TTrackBar& bar_;
};

}  // namespace

std::unique_ptr<TControlPeer> MakeWin32TrackBarPeer(TTrackBar& bar, TWin32Container& form) {
  return std::make_unique<TrackBarPeer>(bar, form);
}
