// The track bar's range rules and its description properties.
#include "ComCtrls.h"

#include <algorithm>

// Holds a slider position inside a range whose ends may move. SetMin, SetMax and SetPosition
// adjust the fields first and then go through Moved, which updates the peer before it raises
// OnChange. PositionFromPeer takes the opposite path and leaves the peer alone, so a user's move
// does not echo back.
TTrackBar::TTrackBar(TComponent* AOwner)
    : TWinControl(AOwner),
      Frequency(1, ChangeHook()),
      LineSize(1, ChangeHook()),
      PageSize(2, ChangeHook()),
      Orientation(trHorizontal, ChangeHook()),
      TickMarks(tmBottomRight, ChangeHook()),
      PositionToolTip(ptNone, ChangeHook()) {
  // These assignments run the change hook, which has no effect yet: there is no peer until
  // CreatePeers.
  Width = 150;
  Height = 45;
}

// std::clamp is undefined when its upper bound lies below the lower one, hence the std::max.
int TTrackBar::Clamp(int value) const { return std::clamp(value, min_, std::max(min_, max_)); }

// The peer is told even when the position stayed put, because a new Min or Max must reach it too.
void TTrackBar::Moved(int previous) {
  Changed();
  if (position_ != previous && OnChange) OnChange(this);
}

void TTrackBar::SetMin(int value) {
  const int previous = position_;
  min_ = value;
  // The end just set wins and pushes the other along. From 0 .. 10 at position 0, SetMin(20) gives
  // 20 .. 20 at position 20, with one OnChange.
  if (max_ < min_) max_ = min_;
  position_ = Clamp(position_);
  Moved(previous);
}

void TTrackBar::SetMax(int value) {
  const int previous = position_;
  max_ = value;
  if (min_ > max_) min_ = max_;
  position_ = Clamp(position_);
  Moved(previous);
}

void TTrackBar::SetPosition(int value) {
  const int clamped = Clamp(value);
  if (clamped == position_) return;
  const int previous = position_;
  position_ = clamped;
  Moved(previous);
}

void TTrackBar::PositionFromPeer(int value) {
  position_ = Clamp(value);
  // No comparison with the old position is made here, so a peer that reported an unmoved thumb
  // would raise OnChange for nothing.
  if (OnChange) OnChange(this);
}

std::optional<int> TTrackBar::PositionAfterKey(TKey key) const {
  // In 64 bits: Position, LineSize and PageSize may each be any int, and a step past an end
  // must come back to that end, not wrap round to the other.
  const long long position = position_;
  long long target = 0;
  switch (key) {
    case TKey::Left:
    case TKey::Up:
      target = position - LineSize();
      break;
    case TKey::Right:
    case TKey::Down:
      target = position + LineSize();
      break;
    case TKey::PageUp:
      target = position - PageSize();
      break;
    case TKey::PageDown:
      target = position + PageSize();
      break;
    case TKey::Home:
      target = min_;
      break;
    case TKey::End:
      target = max_;
      break;
    default:
      return std::nullopt;
  }
  // With 0 .. 10 and Position 9, Page Down by 2 aims at 11 and lands on 10. Both bounds are ints,
  // so the cast loses nothing.
  return static_cast<int>(std::clamp<long long>(target, min_, std::max(min_, max_)));
}

TNotifyEvent* TTrackBar::EventSlot(const String& name) {
  return name == "OnChange" ? &OnChange : TWinControl::EventSlot(name);
}

bool TTrackBar::SetProperty(const String& name, const TPropertyValue& value) {
  if (name == "Min") {
    SetMin(IntegerValue(name, value));
  } else if (name == "Max") {
    SetMax(IntegerValue(name, value));
  } else if (name == "Position") {
    // Clamped against the range known so far: in a description, Position = 50 written before Max =
    // 100 ends up as 10.
    SetPosition(IntegerValue(name, value));
  } else if (name == "Frequency") {
    Frequency = IntegerValue(name, value);
  } else if (name == "LineSize") {
    LineSize = IntegerValue(name, value);
  } else if (name == "PageSize") {
    PageSize = IntegerValue(name, value);
  } else if (name == "Orientation") {
    Orientation =
        EnumValue(name, value,
                  {std::pair{"trHorizontal", trHorizontal}, std::pair{"trVertical", trVertical}});
  } else if (name == "TickMarks") {
    TickMarks = EnumValue(name, value,
                          {std::pair{"tmBottomRight", tmBottomRight},
                           std::pair{"tmTopLeft", tmTopLeft}, std::pair{"tmBoth", tmBoth}});
  } else if (name == "PositionToolTip") {
    PositionToolTip = EnumValue(
        name, value,
        {std::pair{"ptNone", ptNone}, std::pair{"ptTop", ptTop}, std::pair{"ptLeft", ptLeft},
         std::pair{"ptBottom", ptBottom}, std::pair{"ptRight", ptRight}});
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}
