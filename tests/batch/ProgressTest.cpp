// The progress line: percentage, time elapsed and left, bytes written and a bar, always
// within the terminal's width, giving up the least useful parts first.
#include <gtest/gtest.h>

#include <string>

#include "batch/engine/Progress.h"

namespace {

TEST(BatchProgress, TheLineFitsTheTerminal) {
  struct Case {
    std::uint64_t done, all;
    double seconds;
    std::uint64_t bytes;
    std::size_t width;
    std::string line;
  };
  const Case cases[] = {
      // 25 % in 10 s: 30 s left.
      {250, 1000, 10, 1234567, 80,
       "[#######.......................] 25%  0:10 elapsed  0:30 left  1.2 MB written"},
      {250, 1000, 10, 1234567, 58, "[##........] 25%  0:10 elapsed  0:30 left  1.2 MB written"},
      {250, 1000, 10, 1234567, 57, "25%  0:10 elapsed  0:30 left  1.2 MB written"},
      {250, 1000, 10, 1234567, 45, "25%  0:10 elapsed  0:30 left  1.2 MB written"},
      {250, 1000, 10, 1234567, 44, "25%  0:30 left  1.2 MB written"},
      {250, 1000, 10, 1234567, 30, "25%  0:30 left"},
      {250, 1000, 10, 1234567, 10, "25%"},
      {250, 1000, 10, 1234567, 3, "25"},
      {250, 1000, 10, 1234567, 0, ""},
      // Nothing done yet: the time left is unknown.
      {0, 1000, 2, 0, 60, "[............] 0%  0:02 elapsed  -:-- left  0 bytes written"},
      // Hours, and a bar that is full only at the end.
      {1, 3, 4000, 999, 200,
       "[##########....................] 33%  1:06:40 elapsed  2:13:20 left  999 bytes "
       "written"},
      {3, 3, 61, 5000000000, 200,
       "[##############################] 100%  1:01 elapsed  0:00 left  5.0 GB written"},
      // Nothing to do at all is done.
      {0, 0, 1, 0, 200,
       "[##############################] 100%  0:01 elapsed  0:00 left  0 bytes "
       "written"},
  };
  for (const Case& c : cases) {
    const std::string line = TProgressBar::Line(c.done, c.all, c.seconds, c.bytes, c.width);
    EXPECT_EQ(line, c.line) << c.width;
    EXPECT_LT(line.size(), std::max<std::size_t>(c.width, 1)) << c.width;
  }
}

}  // namespace
