// The pixel surface and the canvas's two shapes, drawn by the GDI rules.
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Stored words are 0xFFRRGGBB (opaque, red in the third byte); TColor keeps red in the low
// byte. The unused top byte of a TColor is ignored.
std::uint32_t ToStored(TColor c) {
  return 0xFF000000u | (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) |
         std::uint32_t{GetBValue(c)};
}

TColor FromStored(std::uint32_t word) {
  return RGB(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
             static_cast<std::uint8_t>(word));
}

// Shape arithmetic runs in 64 bits: corners are ints, so their differences, and one past
// them, always fit.
using Coord = std::int64_t;

// The box a shape is drawn in, with Left <= Right and Top <= Bottom whichever corners were
// given; it covers Left <= x < Right, Top <= y < Bottom.
struct Box {
  Coord Left, Top, Right, Bottom;
  Box(int X1, int Y1, int X2, int Y2)
      : Left(std::min(X1, X2)),
        Top(std::min(Y1, Y2)),
        Right(std::max(X1, X2)),
        Bottom(std::max(Y1, Y2)) {}
  Coord Width() const { return Right - Left; }
  Coord Height() const { return Bottom - Top; }
};

// Paints x1 <= x < x2 of row y, both in shape coordinates; what lies off the surface is
// dropped.
void PaintSpan(TPixelSurface& surface, Coord x1, Coord x2, Coord y, std::uint32_t word) {
  if (y < 0 || y >= surface.Height()) return;
  x1 = std::max<Coord>(x1, 0);
  x2 = std::min<Coord>(x2, surface.Width());
  if (x1 >= x2) return;
  std::uint32_t* row = surface.Bits() + y * surface.Width();
  std::fill(row + x1, row + x2, word);
}

// The ellipse inscribed in a box of W x H pixels, judged at pixel centres. With
//   dx = 2i + 1 - W,  dy = 2j + 1 - H
// (twice the offset of the centre of the box's pixel (i, j) from the box's centre), the
// pixel is inside iff
//   dx^2 H^2 + dy^2 W^2 <= W^2 H^2.
// With W, H <= MaxEllipseSide = 2^15, |dx| < W and |dy| < H, each side is below 2^61: exact
// in 64 bits.
class InscribedEllipse {
 public:
  InscribedEllipse(Coord width, Coord height) : w_(width), h_(height) {}

  // Row j is inside from column Indent(j) up to but not including W - Indent(j). A row
  // with no pixel inside, or outside the box, has Indent(j) * 2 >= W.
  Coord Indent(Coord j) const {
    if (j < 0 || j >= h_) return w_;
    const Coord dy = 2 * j + 1 - h_;
    const auto inside = [&](Coord i) {
      const Coord dx = 2 * i + 1 - w_;
      return dx * dx * h_ * h_ + dy * dy * w_ * w_ <= w_ * w_ * h_ * h_;
    };
    // Towards the middle column (W - 1) / 2 the columns go from outside to inside; the
    // row is symmetric, so the first inside column fixes both ends. Binary search for it:
    // it lies in first .. last, where last = middle + 1 stands for "none".
    Coord first = 0, last = (w_ - 1) / 2 + 1;
    while (first < last) {
      const Coord mid = first + (last - first) / 2;
      if (inside(mid)) {
        last = mid;
      } else {
        first = mid + 1;
      }
    }
    return first;
  }

 private:
  Coord w_, h_;  // 0 < w_, h_ <= MaxEllipseSide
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

void TPixelSurface::Fill(TColor color) { std::fill(pixels_.begin(), pixels_.end(), ToStored(color)); }

// The GDI rules for both shapes: the box excludes its right and bottom edges; the outline,
// one pen pixel wide whatever the pen's Width, is the shape's own edge pixels; the brush
// fills the rest of the inside. A clear pen leaves the brush the whole shape; a clear brush
// leaves the inside as it was.

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const Box b(X1, Y1, X2, Y2);
  const bool pen = pen_.Style == psSolid, brush = brush_.Style == bsSolid;
  const std::uint32_t penWord = ToStored(pen_.Color), brushWord = ToStored(brush_.Color);
  // The part of the box on the surface.
  const Coord width = surface_.Width();
  const Coord left = std::max<Coord>(b.Left, 0), right = std::min<Coord>(b.Right, width);
  const Coord top = std::max<Coord>(b.Top, 0);
  const Coord bottom = std::min<Coord>(b.Bottom, surface_.Height());
  for (Coord y = top; y < bottom && left < right; ++y) {
    std::uint32_t* row = surface_.Bits() + y * width;
    if (pen && (y == b.Top || y == b.Bottom - 1)) {  // the top and bottom rows are outline
      std::fill(row + left, row + right, penWord);
      continue;
    }
    if (brush) std::fill(row + left, row + right, brushWord);
    if (pen && left == b.Left) row[left] = penWord;  // each side, where it is on the surface
    if (pen && right == b.Right) row[right - 1] = penWord;
  }
  if (OnShape) OnShape({TCanvasShape::Rectangle, X1, Y1, X2, Y2, pen_, brush_});
  if (OnChange) OnChange();
}

// A pixel of the ellipse is outline when one of its four neighbours is not inside. Row j is
// inside over [Indent(j), W - Indent(j)); its pixels that the rows above and below also
// cover, less its own two ends, are the brush's, and the rest of it is outline.
void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const Box b(X1, Y1, X2, Y2);
  const bool pen = pen_.Style == psSolid, brush = brush_.Style == bsSolid;
  const std::uint32_t penWord = ToStored(pen_.Color), brushWord = ToStored(brush_.Color);
  const Coord w = b.Width(), h = b.Height();
  if (w > MaxEllipseSide || h > MaxEllipseSide) {
    throw std::out_of_range("TCanvas::Ellipse: a box of " + std::to_string(w) + " x " +
                            std::to_string(h) + " pixels; at most " +
                            std::to_string(MaxEllipseSide) + " on a side");
  }
  if (w > 0 && h > 0) {
    const InscribedEllipse ellipse(w, h);
    // Box rows j, in the box's own coordinates, of the part on the surface.
    const Coord first = std::max<Coord>(0, -b.Top);
    const Coord end = std::min<Coord>(h, surface_.Height() - b.Top);
    Coord above = ellipse.Indent(first - 1), outer = ellipse.Indent(first);
    for (Coord j = first; j < end; ++j) {
      const Coord below = ellipse.Indent(j + 1);
      if (2 * outer < w) {
        const Coord inner = std::min(std::max({outer + 1, above, below}), w - outer);
        const Coord y = b.Top + j;
        if (brush && !pen) PaintSpan(surface_, b.Left + outer, b.Right - outer, y, brushWord);
        if (pen) {
          PaintSpan(surface_, b.Left + outer, b.Left + inner, y, penWord);
          PaintSpan(surface_, b.Right - inner, b.Right - outer, y, penWord);
        }
        if (brush && pen) PaintSpan(surface_, b.Left + inner, b.Right - inner, y, brushWord);
      }
      above = outer;
      outer = below;
    }
  }
  if (OnShape) OnShape({TCanvasShape::Ellipse, X1, Y1, X2, Y2, pen_, brush_});
  if (OnChange) OnChange();
}

void DrawShapesScaled(const std::vector<TCanvasShape>& shapes, int width, int height,
                      TColor background, TPixelSurface& target) {
  target.Fill(background);
  if (width <= 0 || height <= 0) return;
  const double sx = static_cast<double>(target.Width()) / width;
  const double sy = static_cast<double>(target.Height()) / height;
  // A corner far off the target stays far off it, in int.
  const auto at = [](int v, double scale) {
    return static_cast<int>(std::clamp(std::round(v * scale), -1e9, 1e9));
  };
  const int line = std::max(1, static_cast<int>(std::lround(std::min(sx, sy))));
  TCanvas canvas(target);
  for (const TCanvasShape& s : shapes) {
    const int x1 = at(std::min(s.X1, s.X2), sx), x2 = at(std::max(s.X1, s.X2), sx);
    const int y1 = at(std::min(s.Y1, s.Y2), sy), y2 = at(std::max(s.Y1, s.Y2), sy);
    const auto shape = [&](int inset) {
      if (s.Kind == TCanvasShape::Rectangle) {
        canvas.Rectangle(x1 + inset, y1 + inset, x2 - inset, y2 - inset);
      } else if (x2 - x1 > 2 * inset && y2 - y1 > 2 * inset) {
        canvas.Ellipse(x1 + inset, y1 + inset, x2 - inset, y2 - inset);
      }
    };
    *canvas.Pen = s.Pen;
    *canvas.Brush = s.Brush;
    if (line == 1 || s.Pen.Style == psClear) {
      shape(0);
    } else if (s.Brush.Style == bsSolid) {
      // The pen's colour over the whole shape, the brush's inside the outline.
      canvas.Pen->Style = psClear;
      canvas.Brush->Color = s.Pen.Color;
      shape(0);
      canvas.Brush->Color = s.Brush.Color;
      if (x2 - x1 > 2 * line && y2 - y1 > 2 * line) shape(line);
    } else {
      // An outline alone: as many one-pixel outlines, one inside the other.
      for (int i = 0; i < line; ++i) shape(i);
    }
  }
}
