// The paint box keeps its picture in a surface sized to the box.
#include "ExtCtrls.h"

#include <algorithm>
#include <string>

TPaintBox::TPaintBox(TComponent* AOwner)
    : TGraphicControl(AOwner), surface_(0, 0, clBtnFace), canvas_(surface_) {
  canvas_.OnChange = [this] {
    drawn_ = true;
    if (Peer()) Peer()->Invalidate();
  };
  Width = 105;
  Height = 105;
}

bool TPaintBox::SetProperty(const String& name, const TPropertyValue& value) {
  if ((name == "Width" || name == "Height") && IntegerValue(name, value) > MaxSide) {
    throw Exception("property " + name + " of a paint box is at most " + std::to_string(MaxSide));
  }
  return TGraphicControl::SetProperty(name, value);
}

void TPaintBox::Changed() {
  // Before the first drawing the picture follows the size and the parent's colour. A size
  // set in code beyond MaxSide keeps a picture of MaxSide.
  const int width = std::min(Width(), MaxSide);
  const int height = std::min(Height(), MaxSide);
  if (surface_.Width() != width || surface_.Height() != height) {
    surface_ = TPixelSurface(width, height, BackgroundColor());
    drawn_ = false;
    shapes_.clear();
    shapesComplete_ = static_cast<bool>(canvas_.OnShape);
  } else if (!drawn_ && (width > 0 && height > 0) && surface_.Pixel(0, 0) != BackgroundColor()) {
    surface_.Fill(BackgroundColor());
  }
  TGraphicControl::Changed();
}

void TPaintBox::KeepShapes() {
  if (canvas_.OnShape) return;
  canvas_.OnShape = [this](const TCanvasShape& shape) { KeepShape(shape); };
  shapesComplete_ = !drawn_;  // what was drawn before is not among them
}

void TPaintBox::KeepShape(const TCanvasShape& shape) {
  if (!shapesComplete_) return;
  // A rectangle with a solid brush covers every pixel of its box (with the pen's outline, or
  // with the brush alone where the pen is clear).
  if (shape.Kind == TCanvasShape::Rectangle && shape.Brush.Style == bsSolid) {
    const int left = std::min(shape.X1, shape.X2), right = std::max(shape.X1, shape.X2);
    const int top = std::min(shape.Y1, shape.Y2), bottom = std::max(shape.Y1, shape.Y2);
    std::erase_if(shapes_, [&](const TCanvasShape& s) {
      return std::min(s.X1, s.X2) >= left && std::max(s.X1, s.X2) <= right &&
             std::min(s.Y1, s.Y2) >= top && std::max(s.Y1, s.Y2) <= bottom;
    });
  }
  if (shapes_.size() == MaxShapes) {
    shapes_ = {};
    shapesComplete_ = false;
    return;
  }
  shapes_.push_back(shape);
}

void TPaintBox::PeerCreated() {
  Changed();
  Peer()->Invalidate();
}
