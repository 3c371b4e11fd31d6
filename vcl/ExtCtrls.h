// The paint box: a drawing area whose picture is kept, so the toolkit can show it any time.
#pragma once
#include <cstddef>
#include <vector>

#include "Controls.h"

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  String ClassName() const override { return "TPaintBox"; }

  // The kept picture, Width x Height. Until something is drawn it shows the parent's
  // colour; a new size starts a fresh picture.
  const TPixelSurface& Surface() const { return surface_; }
  // The shapes that still show in the picture, in the order drawn, from which a peer can
  // draw it afresh at another scale over the parent's colour: a shape wholly inside a later
  // rectangle with a solid brush is dropped. Empty, and ShapesComplete() false, once the picture
  // holds more than MaxShapes of them (the picture alone then tells what it shows).
  // Kept only once KeepShapes() is called (by a peer that draws the picture afresh at
  // another scale): no other box pays for it as it draws.
  void KeepShapes();
  const std::vector<TCanvasShape>& Shapes() const { return shapes_; }
  bool ShapesComplete() const { return shapesComplete_; }
  static constexpr std::size_t MaxShapes = 4096;

  // The largest picture a paint box keeps, in each direction (256 MB at the most).
  static constexpr int MaxSide = 8192;
  // A description asking for a larger box is refused.
  bool SetProperty(const String& name, const TPropertyValue& value) override;

 private:
  void Changed() override;
  void PeerCreated() override;

  void KeepShape(const TCanvasShape& shape);

  TPixelSurface surface_;
  TCanvas canvas_;
  bool drawn_ = false;
  std::vector<TCanvasShape> shapes_;
  bool shapesComplete_ = false;  // with shapes kept

 public:
  TCanvas* const Canvas = &canvas_;
};
