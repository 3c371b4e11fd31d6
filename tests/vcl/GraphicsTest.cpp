#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Graphics.h"

namespace {

// Three colours whose channels all differ, so that a red/blue swap or a lost channel shows.
constexpr TColor kBack = RGB(0x10, 0x20, 0x30);
constexpr TColor kPen = RGB(0xC0, 0x05, 0x44);
constexpr TColor kBrush = RGB(0x02, 0x80, 0xF1);

// One character per pixel: '.' background, 'P' pen, 'B' brush, '?' anything else.
std::vector<std::string> Picture(const TPixelSurface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.Height(); ++y) {
    std::string row;
    for (int x = 0; x < s.Width(); ++x) {
      const TColor c = s.Pixel(x, y);
      row += c == kBack ? '.' : c == kPen ? 'P' : c == kBrush ? 'B' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct Corners {
  int X1, Y1, X2, Y2;
};

// A surface in the background colour with a canvas on it, pen and brush in the test colours.
struct Scene {
  TPixelSurface Surface;
  TCanvas Canvas;
  Scene(int width, int height) : Surface(width, height, kBack), Canvas(Surface) {
    Canvas.Pen->Color = kPen;
    Canvas.Brush->Color = kBrush;
  }
};

// ---- the pixel surface ------------------------------------------------------------------

struct ColourCase {
  TColor Colour;
  std::uint32_t Word;  // as stored for display
};

TEST(PixelSurface, ColoursRoundTripAndAreStoredAsOpaqueRgbWords) {
  const ColourCase cases[] = {
      {RGB(0x12, 0x34, 0x56), 0xFF123456u},
      {clRed, 0xFFFF0000u},
      {RGB(0, 0xFF, 0), 0xFF00FF00u},
      {RGB(0, 0, 0xFF), 0xFF0000FFu},
      {clBlack, 0xFF000000u},
      {clWhite, 0xFFFFFFFFu},
      {clBtnFace, 0xFFF0F0F0u},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.Colour);
    TPixelSurface filled(2, 2, c.Colour);
    EXPECT_EQ(filled.Pixel(1, 1), c.Colour);
    EXPECT_EQ(filled.Bits()[3], c.Word);

    TPixelSurface spanned(3, 1, clBlack);
    TCanvas canvas(spanned);
    canvas.Pen->Style = psClear;
    canvas.Brush->Color = c.Colour;
    canvas.Rectangle(1, 0, 2, 1);
    EXPECT_EQ(spanned.Pixel(1, 0), c.Colour);
    EXPECT_EQ(spanned.Bits()[1], c.Word);

    spanned.Fill(c.Colour);
    EXPECT_EQ(spanned.Pixel(0, 0), c.Colour);
    EXPECT_EQ(spanned.Bits()[2], c.Word);
  }
}

TEST(PixelSurface, UnusedTopByteOfAColourIsDropped) {
  TPixelSurface s(1, 1, 0xAB000000u | RGB(1, 2, 3));
  EXPECT_EQ(s.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(s.Bits()[0], 0xFF010203u);
}

TEST(PixelSurface, PixelsAreStoredRowAfterRow) {
  TPixelSurface s(4, 3, clBlack);
  EXPECT_EQ(s.BytesPerLine(), 16);
  TCanvas canvas(s);
  canvas.Pen->Style = psClear;
  canvas.Rectangle(2, 1, 3, 2);  // one pixel of the white brush
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(s.Bits()[i], i == 1 * 4 + 2 ? 0xFFFFFFFFu : 0xFF000000u) << i;
  EXPECT_EQ(s.Pixel(2, 1), clWhite);
  EXPECT_EQ(s.Pixel(1, 2), clBlack);
}

TEST(Rectangle, OneRowIsAHalfOpenRangeClippedToTheSurface) {
  struct Case {
    int X1, X2, Y;
    const char* Row1;  // row 1 of a 6x3 surface afterwards; rows 0 and 2 stay untouched
  };
  const Case cases[] = {
      {1, 4, 1, ".PPP.."},
      {0, 6, 1, "PPPPPP"},
      {-5, 2, 1, "PP...."},
      {4, 100, 1, "....PP"},
      {INT_MIN, INT_MAX, 1, "PPPPPP"},
      {3, 3, 1, "......"},
      {4, 2, 1, "..PP.."},  // corners in either order
      {6, 9, 1, "......"},
      {-9, 0, 1, "......"},
      {0, 6, -1, "......"},
      {0, 6, 3, "......"},
      {0, 6, INT_MIN, "......"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X1 << ".." << c.X2 << " row " << c.Y);
    TPixelSurface s(6, 3, kBack);
    TCanvas canvas(s);
    canvas.Pen->Style = psClear;
    canvas.Brush->Color = kPen;
    canvas.Rectangle(c.X1, c.Y, c.X2, c.Y + 1);
    EXPECT_EQ(Picture(s), (std::vector<std::string>{"......", c.Row1, "......"}));
  }
}

TEST(PixelSurface, NegativeSizesGiveAnEmptySurface) {
  const std::pair<int, int> sizes[] = {{-3, 5}, {5, -3}, {0, 0}, {INT_MIN, INT_MIN}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    TPixelSurface s(w, h, kBack);
    EXPECT_EQ(s.Width(), std::max(w, 0));
    EXPECT_EQ(s.Height(), std::max(h, 0));
    s.Fill(kPen);
    TCanvas canvas(s);
    canvas.Rectangle(-2, -2, 8, 8);
    canvas.Ellipse(-2, -2, 8, 8);
    EXPECT_THROW(s.Pixel(0, 0), std::out_of_range);
  }
}

TEST(PixelSurface, PixelOutsideTheSurfaceThrows) {
  TPixelSurface s(3, 2, kBack);
  const std::pair<int, int> points[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {3, 1}};
  for (const auto& [x, y] : points) EXPECT_THROW(s.Pixel(x, y), std::out_of_range) << x << "," << y;
  EXPECT_EQ(s.Pixel(2, 1), kBack);
}

// ---- Rectangle ---------------------------------------------------------------------------

// What Rectangle must leave at (x, y), worked out pixel by pixel.
TColor ExpectedRectanglePixel(Corners c, int x, int y) {
  const long long left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2);
  const long long top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2);
  if (x < left || x >= right || y < top || y >= bottom) return kBack;
  const bool edge = x == left || x == right - 1 || y == top || y == bottom - 1;
  return edge ? kPen : kBrush;
}

TEST(Rectangle, ExcludesRightAndBottomEdgesAndFillsInside) {
  Scene s(7, 6);
  s.Canvas.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(s.Surface), (std::vector<std::string>{
                                    ".......",
                                    ".PPPPP.",
                                    ".PBBBP.",
                                    ".PBBBP.",
                                    ".PPPPP.",
                                    ".......",
                                }));
}

TEST(Rectangle, MatchesPixelRuleForSmallSwappedAndClippedBoxes) {
  const Corners boxes[] = {
      {2, 2, 3, 3},     // 1x1: one pen pixel
      {2, 2, 4, 4},     // 2x2: all outline
      {1, 2, 2, 7},     // 1 wide
      {1, 2, 8, 3},     // 1 high
      {2, 1, 5, 4},     // 3x3: one brush pixel
      {7, 6, 2, 1},     // both corners swapped
      {7, 1, 2, 6},     // x swapped only
      {2, 6, 7, 1},     // y swapped only
      {-3, -2, 4, 3},   // over the top-left edges
      {6, 5, 15, 12},   // over the bottom-right edges
      {-5, 3, 20, 6},   // wider than the surface
      {0, 0, 10, 8},    // exactly the surface
      {-1, -1, 11, 9},  // one pixel bigger than the surface all round
      {10, 0, 15, 8},   // just beyond the right edge
      {-6, -6, 0, 0},   // just beyond the top-left corner
      {3, 3, 3, 7},     // empty: zero width
      {3, 3, 7, 3},     // empty: zero height
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, INT_MIN, 4},
  };
  for (const Corners& c : boxes) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")");
    Scene s(10, 8);
    s.Canvas.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(s.Surface.Pixel(x, y), ExpectedRectanglePixel(c, x, y)) << x << "," << y;
  }
}

struct StyleCase {
  TPenStyle Pen;
  TBrushStyle Brush;
  std::vector<std::string> Rectangle, Ellipse;  // box (0,0)-(5,5) on a 5x5 surface
};

const StyleCase kStyleCases[] = {
    {psSolid,
     bsSolid,
     {"PPPPP", "PBBBP", "PBBBP", "PBBBP", "PPPPP"},
     {".PPP.", "PBBBP", "PBBBP", "PBBBP", ".PPP."}},
    {psClear,
     bsSolid,
     {"BBBBB", "BBBBB", "BBBBB", "BBBBB", "BBBBB"},
     {".BBB.", "BBBBB", "BBBBB", "BBBBB", ".BBB."}},
    {psSolid,
     bsClear,
     {"PPPPP", "P...P", "P...P", "P...P", "PPPPP"},
     {".PPP.", "P...P", "P...P", "P...P", ".PPP."}},
    {psClear,
     bsClear,
     {".....", ".....", ".....", ".....", "....."},
     {".....", ".....", ".....", ".....", "....."}},
};

TEST(Rectangle, ClearPenLetsTheBrushCoverTheBoxAndClearBrushLeavesTheInside) {
  for (const StyleCase& c : kStyleCases) {
    SCOPED_TRACE(testing::Message() << "pen " << c.Pen << " brush " << c.Brush);
    Scene s(5, 5);
    s.Canvas.Pen->Style = c.Pen;
    s.Canvas.Brush->Style = c.Brush;
    s.Canvas.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(Picture(s.Surface), c.Rectangle);
  }
}

TEST(Rectangle, WidePenIsDrawnOnePixelWide) {
  Scene s(5, 5);
  s.Canvas.Pen->Width = 3;
  s.Canvas.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(Picture(s.Surface), kStyleCases[0].Rectangle);
}

// ---- Ellipse -----------------------------------------------------------------------------

// Whether the centre of pixel (x, y) lies in the ellipse inscribed in the box, straight from
// the definition; the boxes these tests give it are small enough for 64-bit products.
bool InsideEllipse(Corners c, long long x, long long y) {
  const long long left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2);
  const long long top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2);
  if (x < left || x >= right || y < top || y >= bottom) return false;
  const long long w = right - left, h = bottom - top;
  const long long dx = 2 * x + 1 - (left + right), dy = 2 * y + 1 - (top + bottom);
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

TColor ExpectedEllipsePixel(Corners c, int x, int y) {
  if (!InsideEllipse(c, x, y)) return kBack;
  const bool outline = !InsideEllipse(c, x - 1, y) || !InsideEllipse(c, x + 1, y) ||
                       !InsideEllipse(c, x, y - 1) || !InsideEllipse(c, x, y + 1);
  return outline ? kPen : kBrush;
}

void ExpectEllipseMatchesRule(const Scene& s, Corners c) {
  for (int y = 0; y < s.Surface.Height(); ++y)
    for (int x = 0; x < s.Surface.Width(); ++x)
      ASSERT_EQ(s.Surface.Pixel(x, y), ExpectedEllipsePixel(c, x, y)) << "pixel " << x << "," << y;
}

TEST(Ellipse, SmallBoxesGiveTheseExactShapes) {
  struct Case {
    int W, H;
    std::vector<std::string> Shape;
  };
  const Case cases[] = {
      {1, 1, {"P"}},
      {2, 1, {"PP"}},
      {1, 3, {"P", "P", "P"}},
      {2, 2, {"PP", "PP"}},
      {3, 3, {"PPP", "PBP", "PPP"}},
      {4, 4, {".PP.", "PBBP", "PBBP", ".PP."}},
      {5, 5, {".PPP.", "PBBBP", "PBBBP", "PBBBP", ".PPP."}},
      {6, 3, {".PPPP.", "PBBBBP", ".PPPP."}},
      {7, 7, {"..PPP..", ".PBBBP.", "PBBBBBP", "PBBBBBP", "PBBBBBP", ".PBBBP.", "..PPP.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    Scene s(c.W, c.H);
    s.Canvas.Ellipse(0, 0, c.W, c.H);
    EXPECT_EQ(Picture(s.Surface), c.Shape);
  }
}

TEST(Ellipse, EveryBoxSizeUpTo24MatchesThePixelRule) {
  for (int w = 1; w <= 24; ++w)
    for (int h = 1; h <= 24; ++h) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      Scene s(30, 30);
      const Corners c{3, 2, 3 + w, 2 + h};
      s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
      ExpectEllipseMatchesRule(s, c);
    }
}

TEST(Ellipse, ClippedAtEveryEdgeMatchesThePixelRule) {
  // A 13x9 box slid across a 10x8 surface, from wholly left/above to wholly right/below,
  // so that every cut through the outline and the rows beside it is met.
  for (int x = -14; x <= 11; ++x)
    for (int y = -10; y <= 9; ++y) {
      SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
      Scene s(10, 8);
      const Corners c{x, y, x + 13, y + 9};
      s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
      ExpectEllipseMatchesRule(s, c);
    }
}

TEST(Ellipse, OneCanvasDrawingBoxesInTurnMatchesThePixelRuleEachTime) {
  // One canvas drawing boxes of many sizes and places in turn: each gets its own pixels,
  // whatever was drawn before it, wherever the surface's edges cut it, and whichever of
  // its sizes came earlier.
  const Corners boxes[] = {
      {4, 3, 17, 12},  {20, 9, 33, 18},  // 13x9, then the same size elsewhere
      {-5, 3, 8, 12},  {25, 3, 38, 12},  // cut by the left and by the right edge
      {4, -4, 17, 5},  {4, 15, 17, 24},  // cut by the top and by the bottom edge
      {17, 12, 4, 3},                    // corners swapped
      {6, 4, 13, 17},  {4, 3, 17, 12},   // 7x13, then 13x9 again
      {2, 2, 9, 9},    {20, 2, 27, 15},  // 7x7 and 7x13 push 13x9 out
      {4, 3, 17, 12},  {4, 2, 17, 11},   // 13x9 once more, then one row higher
      {4, 11, 17, 20},                   // 13x9 low down, then boxes whose rows on the
      {4, 11, 17, 31}, {4, 11, 21, 20},  // surface are also 0 to 8: 13x20 (cut), 17x9
  };
  Scene s(30, 20);
  for (const Corners& c : boxes) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")");
    s.Surface.Fill(kBack);
    s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
    ExpectEllipseMatchesRule(s, c);
  }
}

TEST(Ellipse, SwappedCornersDrawTheSameShape) {
  const Corners c{2, 3, 17, 12};
  Scene straight(20, 15);
  straight.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
  const Corners swaps[] = {
      {c.X2, c.Y2, c.X1, c.Y1}, {c.X2, c.Y1, c.X1, c.Y2}, {c.X1, c.Y2, c.X2, c.Y1}};
  for (const Corners& w : swaps) {
    Scene swapped(20, 15);
    swapped.Canvas.Ellipse(w.X1, w.Y1, w.X2, w.Y2);
    EXPECT_EQ(Picture(swapped.Surface), Picture(straight.Surface));
  }
}

TEST(Ellipse, PenAndBrushStylesChooseWhatIsPainted) {
  for (const StyleCase& c : kStyleCases) {
    SCOPED_TRACE(testing::Message() << "pen " << c.Pen << " brush " << c.Brush);
    Scene s(5, 5);
    s.Canvas.Pen->Style = c.Pen;
    s.Canvas.Brush->Style = c.Brush;
    s.Canvas.Ellipse(0, 0, 5, 5);
    EXPECT_EQ(Picture(s.Surface), c.Ellipse);
  }
}

TEST(Ellipse, EmptyBoxesDrawNothing) {
  const Corners boxes[] = {{3, 3, 3, 9}, {3, 3, 9, 3}, {4, 4, 4, 4}};
  for (const Corners& c : boxes) {
    Scene s(10, 10);
    s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(Picture(s.Surface), Picture(Scene(10, 10).Surface));
  }
}

// Boxes of the largest size the canvas takes, seen through small surfaces at their flattest
// and steepest rows, where the products are largest; and boxes beyond it.
TEST(Ellipse, BoxesOfTheLargestSizeMatchThePixelRule) {
  constexpr int kMax = TCanvas::MaxEllipseSide, kHalf = kMax / 2;
  const Corners boxes[] = {
      {32 - kHalf, 0, 32 + kHalf, kMax},       // the top of the largest circle
      {32 - kHalf, -kMax + 4, 32 + kHalf, 4},  // its bottom
      {0, 32 - kHalf, kMax, 32 + kHalf},       // its left side
      {-kHalf, 0, kHalf, 3},                   // as wide as it gets, 3 high
      {0, -kHalf, 5, kHalf},                   // 5 wide, as high as it gets
      {0, 0, kMax, kMax},                      // the surface in the box's corner, outside
  };
  for (const Corners& c : boxes) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")");
    Scene s(64, 8);
    s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
    ExpectEllipseMatchesRule(s, c);
  }
}

TEST(Ellipse, ABoxBeyondTheLargestSizeRaisesAndDrawsNothing) {
  constexpr int kMax = TCanvas::MaxEllipseSide;
  const Corners boxes[] = {
      {0, 0, kMax + 1, 10},     {0, 0, 10, kMax + 1},
      {kMax + 1, 0, 0, 10},     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, 0, INT_MAX, 0},
  };
  for (const Corners& c : boxes) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")");
    Scene s(10, 10);
    int changes = 0;
    s.Canvas.OnChange = [&changes] { ++changes; };
    EXPECT_THROW(s.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2), std::out_of_range);
    EXPECT_EQ(Picture(s.Surface), Picture(Scene(10, 10).Surface));
    EXPECT_EQ(changes, 0);
  }
}

// Properties of a whole ellipse drawn well inside its surface.
struct PlacedEllipse {
  const char* Name;
  int SurfaceW, SurfaceH;
  Corners Box;
};

class EllipseShape : public testing::TestWithParam<PlacedEllipse> {
 protected:
  EllipseShape() : scene_(GetParam().SurfaceW, GetParam().SurfaceH) {
    const Corners c = GetParam().Box;
    scene_.Canvas.Ellipse(c.X1, c.Y1, c.X2, c.Y2);
    left_ = std::min(c.X1, c.X2);
    right_ = std::max(c.X1, c.X2);
    top_ = std::min(c.Y1, c.Y2);
    bottom_ = std::max(c.Y1, c.Y2);
  }
  TColor At(int x, int y) const { return scene_.Surface.Pixel(x, y); }
  bool InBox(int x, int y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }

  Scene scene_;
  int left_, top_, right_, bottom_;
};

TEST_P(EllipseShape, PaintsOnlyInsideTheBox) {
  for (int y = 0; y < scene_.Surface.Height(); ++y)
    for (int x = 0; x < scene_.Surface.Width(); ++x)
      if (!InBox(x, y)) {
        ASSERT_EQ(At(x, y), kBack) << x << "," << y;
      }
}

TEST_P(EllipseShape, TouchesAllFourSidesOfTheBox) {
  bool top = false, bottom = false, left = false, right = false;
  for (int x = left_; x < right_; ++x) {
    top = top || At(x, top_) != kBack;
    bottom = bottom || At(x, bottom_ - 1) != kBack;
  }
  for (int y = top_; y < bottom_; ++y) {
    left = left || At(left_, y) != kBack;
    right = right || At(right_ - 1, y) != kBack;
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST_P(EllipseShape, IsMirrorSymmetricWithinTheBox) {
  for (int y = top_; y < bottom_; ++y)
    for (int x = left_; x < right_; ++x) {
      ASSERT_EQ(At(x, y), At(left_ + right_ - 1 - x, y)) << x << "," << y;
      ASSERT_EQ(At(x, y), At(x, top_ + bottom_ - 1 - y)) << x << "," << y;
    }
}

// A box under 3 pixels across has no room for anything but outline.
TEST_P(EllipseShape, CentreIsBrushUnlessTheBoxIsTooThin) {
  const bool thin = right_ - left_ < 3 || bottom_ - top_ < 3;
  EXPECT_EQ(At((left_ + right_) / 2, (top_ + bottom_) / 2), thin ? kPen : kBrush);
}

// The outline is exactly the painted pixels that meet the background: every painted pixel
// beside a background pixel is pen, and every pen pixel is beside the background (or on the
// box's edge, whose outer neighbour lies outside the ellipse).
TEST_P(EllipseShape, OutlineIsExactlyThePenColouredEdge) {
  const auto background = [&](int x, int y) { return !InBox(x, y) || At(x, y) == kBack; };
  for (int y = top_; y < bottom_; ++y)
    for (int x = left_; x < right_; ++x) {
      const TColor c = At(x, y);
      if (c == kBack) continue;
      ASSERT_TRUE(c == kPen || c == kBrush) << x << "," << y;
      const bool edge = background(x - 1, y) || background(x + 1, y) || background(x, y - 1) ||
                        background(x, y + 1);
      ASSERT_EQ(c, edge ? kPen : kBrush) << x << "," << y;
    }
}

// Filling from the surface's border through everything that is not pen must never reach
// the brush: the outline has no gap, even diagonally, through which the inside leaks.
TEST_P(EllipseShape, OutlineIsClosed) {
  const int w = scene_.Surface.Width(), h = scene_.Surface.Height();
  std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> todo;
  const auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    char& s = seen[static_cast<std::size_t>(y) * w + x];
    if (s || At(x, y) == kPen) return;
    s = 1;
    todo.emplace_back(x, y);
  };
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    ASSERT_NE(At(x, y), kBrush) << "the outside reaches brush pixel " << x << "," << y;
    visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EllipseShape,
    testing::Values(
        PlacedEllipse{"Small29", 35, 35, {3, 3, 32, 32}},
        PlacedEllipse{"Large33", 35, 35, {1, 1, 34, 34}},
        PlacedEllipse{
            "Small29InGrid", 350, 350, {4 * 35 + 3, 6 * 35 + 3, 4 * 35 + 32, 6 * 35 + 32}},
        PlacedEllipse{
            "Large33InGrid", 350, 350, {7 * 35 + 1, 2 * 35 + 1, 7 * 35 + 34, 2 * 35 + 34}},
        PlacedEllipse{
            "Large33InLastCell", 350, 350, {9 * 35 + 1, 9 * 35 + 1, 9 * 35 + 34, 9 * 35 + 34}},
        PlacedEllipse{"Small29Swapped", 350, 350, {5 * 35 + 32, 35 + 32, 5 * 35 + 3, 35 + 3}},
        PlacedEllipse{"Two", 6, 6, {2, 2, 4, 4}}, PlacedEllipse{"Three", 7, 7, {2, 2, 5, 5}},
        PlacedEllipse{"Even10", 14, 14, {2, 2, 12, 12}},
        PlacedEllipse{"Wide40x17", 46, 23, {3, 3, 43, 20}},
        PlacedEllipse{"Tall9x30", 15, 36, {3, 3, 12, 33}},
        PlacedEllipse{"Wide8x3", 12, 7, {2, 2, 10, 5}}),
    [](const testing::TestParamInfo<PlacedEllipse>& info) { return std::string(info.param.Name); });

TEST(Ellipse, LargerConcentricDiscHidesASmallerOne) {
  struct Case {
    Corners Small, Large;
  };
  const Case cases[] = {
      {{3, 3, 32, 32}, {1, 1, 34, 34}},  // the program's two discs in a 35x35 cell
      {{10, 14, 25, 21}, {4, 10, 31, 25}},
      {{15, 8, 20, 27}, {14, 2, 21, 33}},
      {{16, 16, 19, 19}, {15, 15, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "small (" << c.Small.X1 << "," << c.Small.Y1 << ")");
    TPixelSurface surface(35, 35, clBtnFace);
    TCanvas canvas(surface);
    canvas.Pen->Color = clWhite;
    canvas.Brush->Color = clWhite;
    canvas.Ellipse(c.Small.X1, c.Small.Y1, c.Small.X2, c.Small.Y2);
    canvas.Pen->Color = clBlack;
    canvas.Brush->Color = clBlack;
    canvas.Ellipse(c.Large.X1, c.Large.Y1, c.Large.X2, c.Large.Y2);
    for (int y = 0; y < 35; ++y)
      for (int x = 0; x < 35; ++x) ASSERT_NE(surface.Pixel(x, y), clWhite) << x << "," << y;
  }
}

// ---- change notification -----------------------------------------------------------------

TEST(Canvas, OnChangeIsCalledOnceAfterEachDrawing) {
  struct Case {
    const char* Name;
    void (TCanvas::*Draw)(int, int, int, int);
    Corners Box;
  };
  const Case cases[] = {
      {"rectangle", &TCanvas::Rectangle, {1, 1, 5, 5}},
      {"ellipse", &TCanvas::Ellipse, {1, 1, 5, 5}},
      {"rectangle off the surface", &TCanvas::Rectangle, {20, 20, 30, 30}},
      {"ellipse off the surface", &TCanvas::Ellipse, {-30, 2, -20, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Scene s(8, 8);
    int calls = 0;
    bool paintedBeforeCall = false;
    s.Canvas.OnChange = [&] {
      ++calls;
      paintedBeforeCall = s.Surface.Pixel(2, 2) != kBack;
    };
    (s.Canvas.*c.Draw)(c.Box.X1, c.Box.Y1, c.Box.X2, c.Box.Y2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(paintedBeforeCall, s.Surface.Pixel(2, 2) != kBack);
    (s.Canvas.*c.Draw)(c.Box.X1, c.Box.Y1, c.Box.X2, c.Box.Y2);
    EXPECT_EQ(calls, 2);
  }
}

TEST(Canvas, DrawingWithoutOnChangeIsSafe) {
  Scene s(8, 8);
  s.Canvas.Rectangle(0, 0, 4, 4);
  s.Canvas.Ellipse(4, 4, 8, 8);
  EXPECT_EQ(s.Surface.Pixel(0, 0), kPen);
  EXPECT_EQ(s.Surface.Pixel(5, 5), kBrush);
}

}  // namespace
