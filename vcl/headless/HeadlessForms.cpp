// The headless form's peer.
#include "HeadlessForms.h"

#include <algorithm>

#include "HeadlessErrorBox.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

THeadlessFormPeer::THeadlessFormPeer(TForm& form) : THeadlessPeer(form), form_(form) { Changed(); }

void THeadlessFormPeer::Changed() {
  const bool wasVisible = Visible;
  THeadlessPeer::Changed();
  Caption = form_.Caption();
  ClientWidth = form_.ClientWidth();
  ClientHeight = form_.ClientHeight();
  Color = form_.Color();
  FontColor = form_.Font.Color;
  FontName = form_.Font.Name;
  FontHeight = form_.Font.Height;
  if (Visible && !wasVisible && !shownOnce_) FirstShow();
}

void THeadlessFormPeer::FirstShow() {
  shownOnce_ = true;
  // The designed place where asked for; elsewhere the window system's choice, the corner.
  if (form_.Position() == poDesigned) {
    ScreenLeft = form_.Left();
    ScreenTop = form_.Top();
  }
  const std::vector<THeadlessPeer*> order = TabOrder();
  focus_ = order.empty() ? nullptr : order.front();
}

std::vector<THeadlessPeer*> THeadlessFormPeer::TabOrder() const {
  std::vector<THeadlessPeer*> order;
  for (TWinControl* c : form_.TabList()) {
    THeadlessPeer* peer = HeadlessPeerOf(c);
    if (peer && peer->TakesFocus() && peer->Visible && peer->Enabled) order.push_back(peer);
  }
  return order;
}

void THeadlessFormPeer::PressKey(TKey key) {
  if (!Reachable()) return;
  if (key == TKey::Tab || key == TKey::ShiftTab) {
    const std::vector<THeadlessPeer*> order = TabOrder();
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), focus_);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // (From no control, Tab goes to the first and Shift+Tab to the last.)
    std::ptrdiff_t i = at != order.end() ? at - order.begin() : key == TKey::Tab ? -1 : 0;
    i = key == TKey::Tab ? (i + 1) % n : (i - 1 + n) % n;
    focus_ = order[static_cast<std::size_t>(i)];
    return;
  }
  if (focus_ && focus_->Reachable() && focus_->KeyDown(key)) return;
  // A key the focused control left: Enter or Escape may press a button of the form's.
  if (TButton* button = form_.DialogButton(key)) {
    if (auto* peer = HeadlessPeerOf(button)) peer->MouseClick();
  }
}

void THeadlessFormPeer::CloseByUser() {
  if (!Reachable()) return;
  SafeCall(&form_, [this] { form_.Close(); });
}

std::unique_ptr<TControlPeer> MakeHeadlessFormPeer(TForm& form) {
  return std::make_unique<THeadlessFormPeer>(form);
}
