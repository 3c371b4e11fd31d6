// What every headless peer shares.
#include "HeadlessControls.h"

#include "HeadlessErrorBox.h"
#include "HeadlessHints.h"

// Copies a control's place and state into its peer; tooltips and reachability are then judged from
// these copies, which are as fresh as the last Changed.
void THeadlessPeer::Changed() {
  Left = control_.Left();
  Top = control_.Top();
  Width = control_.Width();
  Height = control_.Height();
  Visible = control_.Visible();
  Enabled = control_.Enabled();
  ToolTip = control_.ShowHint() ? GetShortHint(control_.Hint()) : String();
}

void THeadlessPeer::RestPointer() {
  if (Visible && !ToolTip.empty()) HeadlessTip().Show(ToolTip, false);
}

bool THeadlessPeer::Reachable() const {
  if (HeadlessErrorBoxIsUp()) return false;
  // The walk begins at the control itself, so one hidden, disabled or peerless ancestor is enough
  // to block input.
  for (const TControl* c = &control_; c; c = c->Parent()) {
    const THeadlessPeer* peer = HeadlessPeerOf(c);
    if (!peer || !peer->Visible || !peer->Enabled) return false;
  }
  return true;
}

THeadlessPeer* HeadlessPeerOf(const TControl* control) {
  return control ? dynamic_cast<THeadlessPeer*>(control->Peer()) : nullptr;
}
