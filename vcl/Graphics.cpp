#include "vcl/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Stored words are 0xFFRRGGBB (opaque, red in the third byte); TColor keeps red in the low
// byte. The unused top byte of a TColor is ignored.
std::uint32_t ToStored(TColor c) {
  return 0xFF000000u | (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) |
         std::uint32_t{GetBValue(c)};
}

// Sets n words to the same value. Runs of four or more go in blocks of four words, which
// the compiler makes one 16-byte store each, two blocks to a turn of the loop; the blocks
// at the end may overlap the ones before them, which saves a loop over the remainder.
inline void FillWords(std::uint32_t* p, std::size_t n, std::uint32_t word) {
  if (n < 4) {  // 1 to 3 words as three stores that may overlap, with no loop to mispredict
    if (n > 0) p[0] = p[n / 2] = p[n - 1] = word;
    return;
  }
  const std::uint32_t four[4] = {word, word, word, word};
  const auto block = [&four](std::uint32_t* at) { std::memcpy(at, four, sizeof four); };
  std::uint32_t* const last = p + (n - 4);  // where the last block starts
  for (; p + 4 < last; p += 8) {
    block(p);
    block(p + 4);
  }
  if (p < last) block(p);  // p + 4 >= last here, so this and the last block end the run
  block(last);
}

TColor FromStored(std::uint32_t word) {
  return RGB(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
             static_cast<std::uint8_t>(word));
}

// Shape arithmetic runs in 64 bits: corners are ints, so sums and differences of them
// (and one past them) always fit.
using Coord = std::int64_t;

// Paints x1 <= x < x2 of a row of the surface, given in shape coordinates: the part off the
// surface (0 <= x < width) is dropped.
inline void PaintRun(std::uint32_t* row, Coord width, Coord x1, Coord x2, std::uint32_t word) {
  x1 = std::max<Coord>(x1, 0);
  x2 = std::min<Coord>(x2, width);
  if (x1 < x2) FillWords(row + x1, static_cast<std::size_t>(x2 - x1), word);
}

// A box normalised so that Left <= Right and Top <= Bottom; it covers Left <= x < Right,
// Top <= y < Bottom.
struct Box {
  Coord Left, Top, Right, Bottom;
  Coord Width() const { return Right - Left; }
  Coord Height() const { return Bottom - Top; }
  bool Empty() const { return Left == Right || Top == Bottom; }
};

Box Normalise(int X1, int Y1, int X2, int Y2) {
  Box b{X1, Y1, X2, Y2};
  if (b.Right < b.Left) std::swap(b.Left, b.Right);
  if (b.Bottom < b.Top) std::swap(b.Top, b.Bottom);
  return b;
}

// An unsigned 128-bit number as two halves; just enough to compare products of two
// 64-bit factors exactly without relying on a compiler extension.
struct Wide {
  std::uint64_t Hi, Lo;
  friend bool operator<=(const Wide& a, const Wide& b) {
    return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo <= b.Lo;
  }
};

Wide Multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  // Middle column: the high half of ll plus the low halves of the cross terms; at most
  // 3 * (2^32 - 1), so it cannot overflow.
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

// The first of the columns 0 .. last for which inside(i) holds, or last + 1 when it holds
// for none; inside is false up to some column and true from there on. Each halving picks
// its next range by selection rather than by a branch, which would be mispredicted about
// half the time.
template <class Inside>
std::uint64_t FirstInside(std::uint64_t last, Inside inside) {
  std::uint64_t first = 0, count = last + 1;  // the answer lies in first .. first + count
  while (count > 0) {
    const std::uint64_t half = count / 2;
    const bool outside = !inside(first + half);
    first = outside ? first + half + 1 : first;
    count = outside ? count - half - 1 : half;
  }
  return first;
}

// The ellipse inscribed in a box of W x H pixels, by pixel centres. With
//   dx = 2i + 1 - W,  dy = 2j + 1 - H
// (twice the offset of the centre of the box's pixel (i, j) from the box centre), the pixel
// is inside iff
//   dx^2 * H^2 + dy^2 * W^2 <= W^2 * H^2.
// W and H are below 2^32, and for pixels of the box |dx| < W and |dy| < H, so |dx| * H,
// W^2 and H^2 - dy^2 all fit in 64 unsigned bits and each side is one exact 128-bit product.
// When W and H are both below 2^16 (every shape on a screen), both sides are below 2^64 and
// plain 64-bit products are exact.
class InscribedEllipse {
 public:
  InscribedEllipse(Coord width, Coord height)
      : w_(static_cast<std::uint64_t>(width)), h_(static_cast<std::uint64_t>(height)) {}

  // Row j of the box is inside from column Indent(j) up to but not including
  // W - Indent(j); when 2 * Indent(j) >= W, as for rows outside the box, it has no pixels.
  Coord Indent(Coord j) const {
    const auto w = w_, h = h_;
    if (j < 0 || static_cast<std::uint64_t>(j) >= h) return static_cast<Coord>(w);
    const Coord dy = 2 * j + 1 - static_cast<Coord>(h);
    const auto ady = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    // Column i has |dx| = |2i + 1 - W|, which shrinks as i moves towards the middle column
    // (W - 1) / 2; the row is symmetric, so the first inside column found by bisection
    // fixes both ends. None inside gives middle + 1, and 2 * (middle + 1) >= W.
    const auto adxH = [&](std::uint64_t i) {
      const std::uint64_t twice = 2 * i + 1;
      return (twice > w ? twice - w : w - twice) * h;
    };
    const std::uint64_t middle = (w - 1) / 2;
    constexpr std::uint64_t kSmall = std::uint64_t{1} << 16;
    if (w < kSmall && h < kSmall) {
      const std::uint64_t limit = w * w * (h * h - ady * ady);
      return static_cast<Coord>(
          FirstInside(middle, [&](std::uint64_t i) { return adxH(i) * adxH(i) <= limit; }));
    }
    const Wide limit = Multiply(w * w, h * h - ady * ady);
    return static_cast<Coord>(
        FirstInside(middle, [&](std::uint64_t i) { return Multiply(adxH(i), adxH(i)) <= limit; }));
  }

 private:
  std::uint64_t w_, h_;
};

}  // namespace

TPixelSurface::TPixelSurface(int width, int height, TColor fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
              ToStored(fill)) {}

TColor TPixelSurface::Pixel(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_)
    throw std::out_of_range("TPixelSurface::Pixel: point outside the surface");
  return FromStored(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)]);
}

void TPixelSurface::Fill(TColor color) {
  FillWords(pixels_.data(), pixels_.size(), ToStored(color));
}

void TPixelSurface::FillSpan(int x1, int x2, int y, TColor color) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_);
  if (x1 >= x2) return;
  FillWords(pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_ + x1,
            static_cast<std::size_t>(x2 - x1), ToStored(color));
}

// Pen widths other than 1 are drawn as 1: the program only ever uses thin outlines, and a
// wide pen would need GDI's rules for where the extra width goes.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const Box b = Normalise(X1, Y1, X2, Y2);
  const bool pen = pen_.Style == psSolid;
  const bool brush = brush_.Style == bsSolid;
  const Coord width = surface_.Width();
  // The part of the box on the surface.
  const Coord left = std::max<Coord>(b.Left, 0), right = std::min<Coord>(b.Right, width);
  const Coord top = std::max<Coord>(b.Top, 0),
              bottom = std::min<Coord>(b.Bottom, surface_.Height());
  if ((pen || brush) && left < right && top < bottom) {
    const std::uint32_t penWord = ToStored(pen_.Color);
    const std::uint32_t brushWord = ToStored(brush_.Color);
    const auto count = static_cast<std::size_t>(right - left);
    // With a pen, the first and last rows are all outline, and every other row is brush
    // with an outline pixel at either end (where that end is on the surface).
    std::uint32_t* row = surface_.Bits() + top * width;
    for (Coord y = top; y < bottom; ++y, row += width) {
      if (pen && (y == b.Top || y == b.Bottom - 1)) {
        FillWords(row + left, count, penWord);
        continue;
      }
      if (brush) FillWords(row + left, count, brushWord);
      if (pen && left == b.Left) row[left] = penWord;
      if (pen && right == b.Right) row[right - 1] = penWord;
    }
  }
  if (OnChange) OnChange();
}

// The outline is the set of inside pixels with a left, right, upper or lower neighbour that
// is not inside; everything else inside is brush. Rows are symmetric about the same centre
// column, so a row's interior is the part of it covered by the rows above and below, less
// its own end pixels, and the outline is what remains at either end. The shape of a row
// depends only on the box's size, not on where the box is.
const TCanvas::EllipseRows& TCanvas::RowsOfEllipse(Coord width, Coord height, Coord firstRow,
                                                   Coord endRow) {
  const auto count = static_cast<std::size_t>(endRow - firstRow);
  for (const int k : {lastEllipse_, 1 - lastEllipse_}) {
    const EllipseRows& kept = ellipses_[k];
    if (kept.Width == width && kept.Height == height && kept.FirstRow == firstRow &&
        kept.Rows.size() == count) {
      lastEllipse_ = k;
      return kept;
    }
  }
  lastEllipse_ = 1 - lastEllipse_;  // the entry used less recently makes way
  EllipseRows& e = ellipses_[lastEllipse_];
  e.Rows.resize(count);  // first, so that if it throws the entry is still what its key says
  const InscribedEllipse ellipse(width, height);
  // Each row's indent is found once and reused as the neighbour of the rows beside it; rows
  // just outside the band still count as neighbours. A row next to an empty one (the top
  // and bottom rows) gets a brush indent that leaves no brush.
  Coord above = ellipse.Indent(firstRow - 1);
  Coord row = ellipse.Indent(firstRow);
  for (std::size_t n = 0; n < count; ++n) {
    const Coord below = ellipse.Indent(firstRow + static_cast<Coord>(n) + 1);
    e.Rows[n] = {row, std::max({row + 1, above, below})};
    above = row;
    row = below;
  }
  e.Width = width;
  e.Height = height;
  e.FirstRow = firstRow;
  return e;
}

// Pen widths other than 1 are drawn as 1, as for Rectangle.
void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const Box b = Normalise(X1, Y1, X2, Y2);
  const bool pen = pen_.Style == psSolid;
  const bool brush = brush_.Style == bsSolid;
  const Coord top = std::max<Coord>(b.Top, 0);
  const Coord bottom = std::min<Coord>(b.Bottom, surface_.Height());
  if (!b.Empty() && (pen || brush) && top < bottom) {
    const std::uint32_t penWord = ToStored(pen_.Color);
    const std::uint32_t brushWord = ToStored(brush_.Color);
    const EllipseRows& shape = RowsOfEllipse(b.Width(), b.Height(), top - b.Top, bottom - b.Top);
    const Coord width = surface_.Width();
    std::uint32_t* row = surface_.Bits() + top * width;
    for (const RowIndents& indents : shape.Rows) {
      if (2 * indents.Outline < b.Width()) {  // else the row misses the ellipse
        const Coord left = b.Left + indents.Outline, right = b.Right - indents.Outline;
        if (!pen) {
          PaintRun(row, width, left, right, brushWord);
        } else if (2 * indents.Brush >= b.Width()) {
          PaintRun(row, width, left, right, penWord);
        } else {
          const Coord inLeft = b.Left + indents.Brush, inRight = b.Right - indents.Brush;
          PaintRun(row, width, left, inLeft, penWord);
          if (brush) PaintRun(row, width, inLeft, inRight, brushWord);
          PaintRun(row, width, inRight, right, penWord);
        }
      }
      row += width;
    }
  }
  if (OnChange) OnChange();
}
