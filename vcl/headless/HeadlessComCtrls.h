// The headless peer of TTrackBar.
#pragma once
#include <memory>

#include "HeadlessControls.h"

class TTrackBar;

class THeadlessTrackBarPeer : public THeadlessPeer {
 public:
  explicit THeadlessTrackBarPeer(TTrackBar& bar);
  void Changed() override;
  bool TakesFocus() const override;
  // The platform's track-bar keys: Left and Up step towards Min, Right and Down towards
  // Max, by LineSize; Page Up and Page Down by PageSize; Home and End go to the ends.
  bool KeyDown(TKey key) override;
  // The user drags the thumb to a value (kept in range, as a slider does): holds it, moves
  // it, lets it go. With PositionToolTip, the position shows while the thumb is held, and
  // for a moment after a key.
  void Drag(int value);
  void Hold();
  void DragHeld(int value);
  void Release();

  int Min = 0, Max = 0, Position = 0, LineSize = 0, PageSize = 0, Frequency = 0;

 private:
  void MoveTo(int value);
  void ShowPosition();
  TTrackBar& bar_;
  bool held_ = false;
};

std::unique_ptr<TControlPeer> MakeHeadlessTrackBarPeer(TTrackBar& bar);
