// The track bar: a slider over an integer range with tick marks.
#pragma once
#include <optional>

#include "Controls.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
// Where the tooltip that shows the position while the slider moves stands, or none.
enum TPositionToolTip { ptNone, ptTop, ptLeft, ptBottom, ptRight };

class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* AOwner);
  String ClassName() const override { return "TTrackBar"; }
  bool SetProperty(const String& name, const TPropertyValue& value) override;

  // Position always lies in Min .. Max; setting either end pulls it inside.
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int value);
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);
  // The peer reports each move of the user's here, once (a move that changes the position);
  // the value is kept in range as well, and not sent back to the peer.
  void PositionFromPeer(int value);
  // Where one of the platform's track-bar keys takes the thumb from Position: Left and Up
  // step towards Min and Right and Down towards Max by LineSize, Page Up and Page Down by
  // PageSize the same ways, Home and End go to the ends; always inside Min .. Max, whatever
  // the steps. Nothing for a key the track bar does not take. A widgetset whose toolkit
  // does not step by itself moves the thumb here (and reports it with PositionFromPeer).
  std::optional<int> PositionAfterKey(TKey key) const;
  // Called once for each change of Position: one made by the program (Position, Min or Max
  // set), or a move of the user's.
  TNotifyEvent OnChange;
  TNotifyEvent* EventSlot(const String& name) override;

  TProperty<int> Frequency;  // a tick mark every this many units
  TProperty<int> LineSize;   // the step of the arrow keys
  TProperty<int> PageSize;   // the step of Page Up / Page Down
  TProperty<TTrackBarOrientation> Orientation;
  TProperty<TTickMark> TickMarks;
  // Shown only while the user drags the slider or moves it with keys.
  TProperty<TPositionToolTip> PositionToolTip;

 private:
  int Clamp(int value) const;
  // Stores a position the program set, tells the peer, and calls OnChange if it moved.
  void Moved(int previous);
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
};
