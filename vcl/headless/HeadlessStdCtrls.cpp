// The headless standard controls' peers.
#include "HeadlessStdCtrls.h"

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Copies the controls' properties into plain fields that can be read back, and turns simulated
// typing, pasting and clicks into calls on the controls. Each constructor ends with Changed(), so
// a new peer starts in step with its control. User input reaches a control through SafeCall, and
// only while Reachable() holds.
THeadlessEditPeer::THeadlessEditPeer(TEdit& edit) : THeadlessPeer(edit), edit_(edit) { Changed(); }

void THeadlessEditPeer::Changed() {
  THeadlessPeer::Changed();
  if (Text != edit_.Text()) {
    Text = edit_.Text();
    ++TextChanges;
  }
}

bool THeadlessEditPeer::TakesFocus() const { return edit_.TabStop(); }

void THeadlessEditPeer::Type(const String& text) {
  if (!Reachable() || Text == text) return;
  // Stored before the edit is told: if TextFromPeer leads back to Changed() once the edit has
  // taken the text, the two are equal and the change is counted once.
  Text = text;
  ++TextChanges;
  SafeCall(&edit_, [this] { edit_.TextFromPeer(Text); });
}

void THeadlessEditPeer::Paste(const String& clipboard) { Type(TEdit::PastedText(clipboard)); }

THeadlessButtonPeer::THeadlessButtonPeer(TButton& button) : THeadlessPeer(button), button_(button) {
  Changed();
}

void THeadlessButtonPeer::Changed() {
  THeadlessPeer::Changed();
  Caption = button_.Caption();
}

bool THeadlessButtonPeer::TakesFocus() const { return button_.TabStop(); }

bool THeadlessButtonPeer::KeyDown(TKey key) {
  if (key != TKey::Enter && key != TKey::KeypadEnter && key != TKey::Space) return false;
  MouseClick();
  // The key counts as handled even when MouseClick() did nothing because the button was not
  // reachable.
  return true;
}

void THeadlessButtonPeer::MouseClick() {
  if (!Reachable()) return;
  SafeCall(&button_, [this] { button_.Click(); });
}

THeadlessLabelPeer::THeadlessLabelPeer(TLabel& label) : THeadlessPeer(label), label_(label) {
  Changed();
}

void THeadlessLabelPeer::Changed() {
  THeadlessPeer::Changed();
  Caption = label_.Caption();
  // A borrowed pointer, looked up again only at the next Changed().
  Buddy = HeadlessPeerOf(label_.FocusControl());
}

std::unique_ptr<TControlPeer> MakeHeadlessEditPeer(TEdit& edit) {
  return std::make_unique<THeadlessEditPeer>(edit);
}
std::unique_ptr<TControlPeer> MakeHeadlessButtonPeer(TButton& button) {
  return std::make_unique<THeadlessButtonPeer>(button);
}
std::unique_ptr<TControlPeer> MakeHeadlessLabelPeer(TLabel& label) {
  return std::make_unique<THeadlessLabelPeer>(label);
}
