// The track bar's key steps, computed by the class library for every widgetset.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "vcl/ComCtrls.h"

namespace {

struct Step {
  int min, max, position, lineSize, pageSize;
  TKey key;
  std::optional<int> after;
};

TEST(TrackBarKeys, StepInsideTheRangeWhateverTheSteps) {
  const Step steps[] = {
      // The platform's steps: Left/Up and Page Up towards Min, Right/Down and Page Down
      // towards Max, Home and End to the ends.
      {0, 100, 50, 1, 2, TKey::Left, 49},
      {0, 100, 50, 1, 2, TKey::Up, 49},
      {0, 100, 50, 1, 2, TKey::Right, 51},
      {0, 100, 50, 1, 2, TKey::Down, 51},
      {0, 100, 50, 1, 2, TKey::PageUp, 48},
      {0, 100, 50, 1, 2, TKey::PageDown, 52},
      {0, 100, 50, 1, 2, TKey::Home, 0},
      {0, 100, 50, 1, 2, TKey::End, 100},
      // At an end a step stays there.
      {0, 100, 0, 1, 2, TKey::Left, 0},
      {0, 100, 100, 1, 2, TKey::PageDown, 100},
      // Steps and ends as large as an int holds: no sum wraps round to the other end.
      {INT_MIN, INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX, TKey::Right, INT_MAX},
      {INT_MIN, INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX, TKey::PageDown, INT_MAX},
      {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX, INT_MAX, TKey::Left, INT_MIN},
      {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX, INT_MAX, TKey::PageUp, INT_MIN},
      {INT_MIN, INT_MAX, 0, INT_MIN, INT_MIN, TKey::Up, INT_MAX},  // a negative step reverses
      {INT_MIN, INT_MAX, 0, INT_MIN, INT_MIN, TKey::PageDown, INT_MIN},
      {-100, 100, -95, INT_MAX, INT_MAX, TKey::Left, -100},
      // Keys that are not the track bar's move nothing.
      {0, 100, 50, 1, 2, TKey::Enter, std::nullopt},
      {0, 100, 50, 1, 2, TKey::Escape, std::nullopt},
      {0, 100, 50, 1, 2, TKey::Space, std::nullopt},
      {0, 100, 50, 1, 2, TKey::Tab, std::nullopt},
  };
  for (const Step& s : steps) {
    TTrackBar bar(nullptr);
    bar.SetMax(s.max);
    bar.SetMin(s.min);
    bar.SetPosition(s.position);
    bar.LineSize = s.lineSize;
    bar.PageSize = s.pageSize;
    ASSERT_EQ(bar.Position(), s.position);
    EXPECT_EQ(bar.PositionAfterKey(s.key), s.after)
        << "key " << static_cast<int>(s.key) << " from " << s.position << " in " << s.min << ".."
        << s.max << ", steps " << s.lineSize << ", " << s.pageSize;
    EXPECT_EQ(bar.Position(), s.position) << "asking moves nothing";
  }
}

}  // namespace
