// The headless paint box's peer.
#include "HeadlessExtCtrls.h"

#include <algorithm>

#include "vcl/ExtCtrls.h"

// Keeps a simulated screen apart from the box's own picture. Invalidate, Cover and a change of
// size only mark a paint as due, and PaintIfDue then copies the picture across.
THeadlessPaintBoxPeer::THeadlessPaintBoxPeer(TPaintBox& box) : THeadlessPeer(box), box_(box) {
  Changed();
}

void THeadlessPaintBoxPeer::Invalidate() {
  ++Invalidations;
  due_ = true;
}

void THeadlessPaintBoxPeer::Changed() {
  // The old size is saved first because the base call overwrites it. A mere move keeps the
  // screen's pixels.
  const int width = Width, height = Height;
  THeadlessPeer::Changed();
  if (width != Width || height != Height) {
    Screen.assign(static_cast<std::size_t>(std::max(Width, 0)) * std::max(Height, 0), clBlack);
    due_ = true;
  }
}

void THeadlessPaintBoxPeer::Cover() {
  std::fill(Screen.begin(), Screen.end(), RGB(255, 0, 255));  // the other window's
  due_ = true;
}

void THeadlessPaintBoxPeer::PaintIfDue() {
  if (!due_) return;
  due_ = false;
  const TPixelSurface& s = box_.Surface();
  // The smaller size bounds each loop: with Width 100 and a surface 80 wide, columns 80 to 99 keep
  // their old pixels.
  for (int y = 0; y < std::min(Height, s.Height()); ++y) {
    for (int x = 0; x < std::min(Width, s.Width()); ++x) {
      Screen[static_cast<std::size_t>(y) * Width + x] = s.Pixel(x, y);
    }
  }
}

std::unique_ptr<TControlPeer> MakeHeadlessPaintBoxPeer(TPaintBox& box) {
  return std::make_unique<THeadlessPaintBoxPeer>(box);
}
