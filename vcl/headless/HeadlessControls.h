// What every headless peer shares: it keeps what a toolkit would show of its control (place,
// size, state), and takes the keys and clicks a test simulates, as a toolkit would deliver
// them.
#pragma once
#include "vcl/Controls.h"
#include "vcl/WidgetSet.h"

class THeadlessPeer : public TControlPeer {
 public:
  explicit THeadlessPeer(TControl& control) : control_(control) {}
  // Copies the control's bounds and state; a derived peer copies the rest.
  void Changed() override;

  TControl& Control() const { return control_; }
  // Whether the control takes the focus when shown (a toolkit's tab stop).
  virtual bool TakesFocus() const { return false; }
  // A key pressed while the control has the focus; false when it does nothing with it.
  virtual bool KeyDown(TKey /*key*/) { return false; }
  // A click of the mouse on the control (only where it is shown, enabled and no modal box is
  // up; see Reachable).
  virtual void MouseClick() {}
  // Whether the user can reach the control now: shown, enabled, and no modal box up.
  bool Reachable() const;
  // The pointer rests on the control: its tooltip shows, if it has one.
  void RestPointer();

  // What the toolkit shows.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false, Enabled = false;
  String ToolTip;  // the short hint while ShowHint is on, else ""

 private:
  TControl& control_;
};

// The headless peer of a control, or nullptr when it has none.
THeadlessPeer* HeadlessPeerOf(const TControl* control);
