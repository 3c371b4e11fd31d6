// The headless peer of TForm: the window a toolkit would show, with its focus and Tab.
#pragma once
#include <memory>
#include <vector>

#include "HeadlessControls.h"

class TForm;

class THeadlessFormPeer : public THeadlessPeer {
 public:
  explicit THeadlessFormPeer(TForm& form);
  void Changed() override;

  // A key pressed in the window: Tab and Shift+Tab move the focus in the tab order; any
  // other key goes to the control with the focus, and one it does not take to the form's
  // dialog keys (TForm::DialogButton). Nothing happens while a box is up.
  void PressKey(TKey key);
  // The user closes the window.
  void CloseByUser();
  THeadlessPeer* Focus() const { return focus_; }
  void SetFocus(THeadlessPeer* peer) { focus_ = peer; }

  // What the toolkit shows: the title, the client area's size and colour, the font, and
  // where the window is on the screen.
  String Caption;
  int ClientWidth = 0, ClientHeight = 0;
  TColor Color = clBlack, FontColor = clBlack;
  String FontName;
  int FontHeight = 0;
  int ScreenLeft = 0, ScreenTop = 0;

 private:
  void FirstShow();
  std::vector<THeadlessPeer*> TabOrder() const;

  TForm& form_;
  THeadlessPeer* focus_ = nullptr;
  bool shownOnce_ = false;
};

std::unique_ptr<TControlPeer> MakeHeadlessFormPeer(TForm& form);
