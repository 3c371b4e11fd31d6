// The paint box: a drawing area whose picture is kept, so the toolkit can show it any time.
#pragma once
#include "Controls.h"

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  String ClassName() const override { return "TPaintBox"; }

  // The kept picture, Width x Height. Until something is drawn it shows the parent's
  // colour; a new size starts a fresh picture.
  const TPixelSurface& Surface() const { return surface_; }

  // The largest picture a paint box keeps, in each direction (256 MB at the most).
  static constexpr int MaxSide = 8192;
  // A description asking for a larger box is refused.
  bool SetProperty(const String& name, const TPropertyValue& value) override;

 private:
  void Changed() override;
  void PeerCreated() override;

  TPixelSurface surface_;
  TCanvas canvas_;
  bool drawn_ = false;

 public:
  TCanvas* const Canvas = &canvas_;
};
