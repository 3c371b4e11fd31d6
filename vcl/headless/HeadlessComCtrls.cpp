// The headless track bar's peer.
#include "HeadlessComCtrls.h"

#include <algorithm>
#include <optional>
#include <string>

#include "HeadlessHints.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

// Mirrors a track bar's numbers and turns simulated keys and thumb drags into new positions. Both
// ways in end in MoveTo, which limits the value, stores it and reports it to the bar. A drag runs
// as Hold, DragHeld and Release, tied together by held_.
THeadlessTrackBarPeer::THeadlessTrackBarPeer(TTrackBar& bar) : THeadlessPeer(bar), bar_(bar) {
  Changed();
}

void THeadlessTrackBarPeer::Changed() {
  THeadlessPeer::Changed();
  Min = bar_.Min();
  Max = bar_.Max();
  Position = bar_.Position();
  LineSize = bar_.LineSize();
  PageSize = bar_.PageSize();
  Frequency = bar_.Frequency();
}

bool THeadlessTrackBarPeer::TakesFocus() const { return bar_.TabStop(); }

bool THeadlessTrackBarPeer::KeyDown(TKey key) {
  // No target means the key is left for the form's dialog keys. A target equal to the current
  // position still counts as taken.
  const std::optional<int> target = bar_.PositionAfterKey(key);
  if (!target) return false;
  MoveTo(*target);
  ShowPosition();
  return true;
}

void THeadlessTrackBarPeer::Drag(int value) {
  Hold();
  DragHeld(value);
  Release();
}

// Reachability is tested only here; if it fails, held_ stays false and DragHeld and Release do
// nothing.
void THeadlessTrackBarPeer::Hold() {
  held_ = Reachable();
  if (held_) ShowPosition();
}

void THeadlessTrackBarPeer::DragHeld(int value) {
  if (!held_) return;
  MoveTo(value);
  ShowPosition();
}

void THeadlessTrackBarPeer::Release() {
  if (!held_) return;
  held_ = false;
  if (bar_.PositionToolTip() != ptNone) HeadlessTip().Show("", false);
}

void THeadlessTrackBarPeer::ShowPosition() {
  if (bar_.PositionToolTip() != ptNone) HeadlessTip().Show(std::to_string(Position), held_);
}

// With Max and Position both 10, a value of 15 is cut to 10 and the bar is not told.
void THeadlessTrackBarPeer::MoveTo(int value) {
  const int moved = std::clamp(value, Min, Max);
  if (moved == Position) return;
  Position = moved;
  SafeCall(&bar_, [this] { bar_.PositionFromPeer(Position); });
}

std::unique_ptr<TControlPeer> MakeHeadlessTrackBarPeer(TTrackBar& bar) {
  return std::make_unique<THeadlessTrackBarPeer>(bar);
}
