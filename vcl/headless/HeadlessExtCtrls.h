// The headless peer of TPaintBox: a screen area that shows the box's kept picture as it
// was at the last paint.
#pragma once
#include <memory>
#include <vector>

#include "HeadlessControls.h"

class TPaintBox;

class THeadlessPaintBoxPeer : public THeadlessPeer {
 public:
  explicit THeadlessPaintBoxPeer(TPaintBox& box);
  // A repaint is due; it happens when the toolkit next paints (PaintIfDue).
  void Invalidate() override;
  void Changed() override;
  // Another window covers the area and goes away again: its pixels are lost until the next
  // paint.
  void Cover();
  // What a toolkit does when it gets round to painting: shows the whole picture anew.
  void PaintIfDue();

  // The pixels on the screen, Width x Height, row after row.
  std::vector<TColor> Screen;
  int Invalidations = 0;

 private:
  TPaintBox& box_;
  bool due_ = true;
};

std::unique_ptr<TControlPeer> MakeHeadlessPaintBoxPeer(TPaintBox& box);
