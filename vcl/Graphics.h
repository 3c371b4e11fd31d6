// Colours, pen, brush, a kept pixel surface and the canvas that draws into it by GDI rules.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// A colour as the platform stores it: 0x00BBGGRR (red in the low byte).
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clRed = RGB(255, 0, 0);
// System colours, fixed to the classic desktop scheme.
constexpr TColor clBtnFace = RGB(240, 240, 240);
constexpr TColor clWindowText = clBlack;

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

class TPen {
 public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

class TBrush {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// A fixed-size picture kept in memory. Pixels are stored for display as 0xFFRRGGBB words,
// row after row (the layout of a 32-bit RGB image), and read back as TColor.
class TPixelSurface {
 public:
  TPixelSurface(int width, int height, TColor fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TColor Pixel(int x, int y) const;  // 0 <= x < Width(), 0 <= y < Height()
  void Fill(TColor color);
  // The stored words, row after row; the canvas draws into them.
  const std::uint32_t* Bits() const { return pixels_.data(); }
  std::uint32_t* Bits() { return pixels_.data(); }
  int BytesPerLine() const { return width_ * 4; }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// A shape as a canvas was asked to draw it, with the pen and brush of the moment: a picture
// can be drawn afresh from its shapes at another scale.
struct TCanvasShape {
  enum TKind { Rectangle, Ellipse };
  TKind Kind = Rectangle;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TPen Pen;
  TBrush Brush;
};

// Draws into a surface that outlives it. Shapes follow the GDI conventions: the box runs
// from (X1, Y1) up to but not including (X2, Y2); the outline is drawn with the pen on the
// shape's own edge pixels and the inside is filled with the brush. OnChange is called after
// each drawing operation so that whoever shows the surface can refresh it.
class TCanvas {
 public:
  explicit TCanvas(TPixelSurface& surface) : surface_(surface) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  void Rectangle(int X1, int Y1, int X2, int Y2);
  // The ellipse inscribed in the box: the pixels whose centres lie inside it. A box wider or
  // taller than MaxEllipseSide raises std::out_of_range and draws nothing.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  static constexpr int MaxEllipseSide = 1 << 15;

 private:
  TPen pen_;
  TBrush brush_;
  TPixelSurface& surface_;

 public:
  TPen* const Pen = &pen_;
  TBrush* const Brush = &brush_;
  std::function<void()> OnChange;
  // Called with each shape drawn, before OnChange.
  std::function<void(const TCanvasShape&)> OnShape;
};

// Draws afresh, over the background, the shapes drawn on a picture of width x height, scaled
// to the target's size: each corner on the nearest target pixel, each pen line as wide as a
// picture pixel there (at least one), nothing smoothed. On a target of the picture's own
// size it draws the very pixels the shapes drew.
void DrawShapesScaled(const std::vector<TCanvasShape>& shapes, int width, int height,
                      TColor background, TPixelSurface& target);
