#include "vcl/Graphics.h"

#include <algorithm>
#include <cassert>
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

// Sets n words to the same value. Runs of four or more go four words at a time, the
// compiler making each four-word copy one 16-byte store; the last block may overlap the one
// before it, which saves a loop over the remainder.
inline void FillWords(std::uint32_t* p, std::size_t n, std::uint32_t word) {
  if (n < 4) {
    for (; n > 0; --n) *p++ = word;
    return;
  }
  const std::uint32_t four[4] = {word, word, word, word};
  std::uint32_t* const last = p + (n - 4);
  for (; p < last; p += 4) std::memcpy(p, four, sizeof four);
  std::memcpy(last, four, sizeof four);
}

TColor FromStored(std::uint32_t word) {
  return RGB(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
             static_cast<std::uint8_t>(word));
}

// Shape arithmetic runs in 64 bits: corners are ints, so sums and differences of them
// (and one past them) always fit.
using Coord = std::int64_t;

// Paints x1 <= x < x2 of row y, given in shape coordinates, with a stored word; the span is
// clipped to the surface first, whatever the shape's extent.
inline void PaintSpan(TPixelSurface& s, Coord x1, Coord x2, Coord y, std::uint32_t word) {
  if (y < 0 || y >= s.Height()) return;
  x1 = std::max<Coord>(x1, 0);
  x2 = std::min<Coord>(x2, s.Width());
  if (x1 >= x2) return;
  FillWords(s.Bits() + y * s.Width() + x1, static_cast<std::size_t>(x2 - x1), word);
}

// Up to three runs of a row, clipped to the surface once and then painted on any row.
class RowRuns {
 public:
  explicit RowRuns(const TPixelSurface& s) : width_(s.Width()) {}
  // The run x1 <= x < x2 in shape coordinates; what lies off the surface is dropped.
  void Add(Coord x1, Coord x2, std::uint32_t word) {
    x1 = std::max<Coord>(x1, 0);
    x2 = std::min<Coord>(x2, width_);
    if (x1 >= x2) return;
    assert(count_ < 3);
    runs_[count_++] = {static_cast<std::size_t>(x1), static_cast<std::size_t>(x2 - x1), word};
  }
  void Paint(std::uint32_t* row) const {
    for (int i = 0; i < count_; ++i)
      FillWords(row + runs_[i].Offset, runs_[i].Count, runs_[i].Word);
  }

 private:
  struct Run {
    std::size_t Offset, Count;
    std::uint32_t Word;
  };
  Coord width_;
  Run runs_[3] = {};
  int count_ = 0;
};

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

// The pixels of one row that belong to an ellipse: First <= x <= Last, or none.
struct RowSpan {
  Coord First = 1, Last = 0;
  bool Empty() const { return First > Last; }
};

// The ellipse inscribed in a box, by pixel centres. With W, H the box size and
//   dx = 2x + 1 - (Left + Right),  dy = 2y + 1 - (Top + Bottom)
// (twice the offset of the pixel centre from the box centre), pixel (x, y) is inside iff
//   dx^2 * H^2 + dy^2 * W^2 <= W^2 * H^2.
// W and H are below 2^32, and for pixels of the box |dx| < W and |dy| < H, so |dx| * H,
// W^2 and H^2 - dy^2 all fit in 64 unsigned bits and each side is one exact 128-bit product.
// When W and H are both below 2^16 (every shape on a screen), both sides are below 2^64 and
// plain 64-bit products are exact.
class InscribedEllipse {
 public:
  explicit InscribedEllipse(const Box& box) : box_(box) {}

  RowSpan Row(Coord y) const {
    RowSpan span;
    if (y < box_.Top || y >= box_.Bottom) return span;
    const auto w = static_cast<std::uint64_t>(box_.Width());
    const auto h = static_cast<std::uint64_t>(box_.Height());
    const Coord dy = 2 * y + 1 - (box_.Top + box_.Bottom);
    const auto ady = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    // Column i of the box (x = Left + i) has |dx| = |2i + 1 - W|, which shrinks as i moves
    // towards the middle column (W - 1) / 2; the row is symmetric, so the first inside
    // column found by bisection fixes both ends.
    const auto adxH = [&](std::uint64_t i) {
      const std::uint64_t twice = 2 * i + 1;
      return (twice > w ? twice - w : w - twice) * h;
    };
    const std::uint64_t middle = (w - 1) / 2;
    std::uint64_t lo = 0;
    constexpr std::uint64_t kSmall = std::uint64_t{1} << 16;
    if (w < kSmall && h < kSmall) {
      const std::uint64_t limit = w * w * (h * h - ady * ady);
      lo = FirstInside(middle, [&](std::uint64_t i) { return adxH(i) * adxH(i) <= limit; });
    } else {
      const Wide limit = Multiply(w * w, h * h - ady * ady);
      lo =
          FirstInside(middle, [&](std::uint64_t i) { return Multiply(adxH(i), adxH(i)) <= limit; });
    }
    if (lo > middle) return span;
    span.First = box_.Left + static_cast<Coord>(lo);
    span.Last = box_.Right - 1 - static_cast<Coord>(lo);
    return span;
  }

 private:
  Box box_;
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
  if (!b.Empty() && (pen || brush)) {
    const std::uint32_t penWord = ToStored(pen_.Color);
    const std::uint32_t brushWord = ToStored(brush_.Color);
    // A row is either an edge (the first and last: all outline) or a middle one (an outline
    // pixel at either end, brush between). Both kinds are the same on every row.
    RowRuns edge(surface_), middle(surface_);
    if (pen) {
      edge.Add(b.Left, b.Right, penWord);
      middle.Add(b.Left, b.Left + 1, penWord);
      if (brush) middle.Add(b.Left + 1, b.Right - 1, brushWord);
      middle.Add(b.Right - 1, b.Right, penWord);
    } else {
      edge.Add(b.Left, b.Right, brushWord);
      middle.Add(b.Left, b.Right, brushWord);
    }
    const Coord top = std::max<Coord>(b.Top, 0);
    const Coord bottom = std::min<Coord>(b.Bottom, surface_.Height());
    std::uint32_t* row = surface_.Bits() + top * surface_.Width();
    for (Coord y = top; y < bottom; ++y, row += surface_.Width()) {
      (y == b.Top || y == b.Bottom - 1 ? edge : middle).Paint(row);
    }
  }
  if (OnChange) OnChange();
}

// The outline is the set of inside pixels with a left, right, upper or lower neighbour that
// is not inside; everything else inside is brush. Rows are symmetric about the same centre
// column, so a row's interior is the part of it covered by the rows above and below, less
// its own end pixels, and the outline is what remains at either end. Pen widths other than
// 1 are drawn as 1, as for Rectangle.
void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const Box b = Normalise(X1, Y1, X2, Y2);
  const bool pen = pen_.Style == psSolid;
  const bool brush = brush_.Style == bsSolid;
  if (!b.Empty() && (pen || brush)) {
    const std::uint32_t penWord = ToStored(pen_.Color);
    const std::uint32_t brushWord = ToStored(brush_.Color);
    const InscribedEllipse ellipse(b);
    const Coord top = std::max<Coord>(b.Top, 0);
    const Coord bottom = std::min<Coord>(b.Bottom, surface_.Height());
    // Each row's span is worked out once and reused as the neighbour of the rows beside it;
    // rows above and below the surface still count as neighbours.
    RowSpan above = ellipse.Row(top - 1);
    RowSpan row = ellipse.Row(top);
    for (Coord y = top; y < bottom; ++y) {
      const RowSpan below = ellipse.Row(y + 1);
      if (!row.Empty()) {
        if (!pen) {
          PaintSpan(surface_, row.First, row.Last + 1, y, brushWord);
        } else {
          // A row next to an empty one (the top and bottom rows) is all outline.
          RowSpan inner;
          if (!above.Empty() && !below.Empty()) {
            inner.First = std::max({row.First + 1, above.First, below.First});
            inner.Last = std::min({row.Last - 1, above.Last, below.Last});
          }
          if (inner.Empty()) {
            PaintSpan(surface_, row.First, row.Last + 1, y, penWord);
          } else {
            PaintSpan(surface_, row.First, inner.First, y, penWord);
            if (brush) PaintSpan(surface_, inner.First, inner.Last + 1, y, brushWord);
            PaintSpan(surface_, inner.Last + 1, row.Last + 1, y, penWord);
          }
        }
      }
      above = row;
      row = below;
    }
  }
  if (OnChange) OnChange();
}
