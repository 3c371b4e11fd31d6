// The paint box keeps its picture in a surface sized to the box.
#include "ExtCtrls.h"

TPaintBox::TPaintBox(TComponent* AOwner)
    : TGraphicControl(AOwner), surface_(0, 0, clBtnFace), canvas_(surface_) {
  canvas_.OnChange = [this] {
    drawn_ = true;
    if (Peer()) Peer()->Invalidate();
  };
  Width = 105;
  Height = 105;
}

void TPaintBox::Changed() {
  // Before the first drawing the picture follows the size and the parent's colour.
  if (!drawn_ || surface_.Width() != Width() || surface_.Height() != Height()) {
    surface_ = TPixelSurface(Width(), Height(), BackgroundColor());
    drawn_ = false;
  }
  TGraphicControl::Changed();
}

void TPaintBox::PeerCreated() {
  Changed();
  Peer()->Invalidate();
}
