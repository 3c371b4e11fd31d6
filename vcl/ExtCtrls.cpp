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
  } else if (!drawn_ && (width > 0 && height > 0) && surface_.Pixel(0, 0) != BackgroundColor()) {
    surface_.Fill(BackgroundColor());
  }
  TGraphicControl::Changed();
}

void TPaintBox::PeerCreated() {
  Changed();
  Peer()->Invalidate();
}
