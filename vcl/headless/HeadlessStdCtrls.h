// The headless peers of TEdit, TButton and TLabel.
#pragma once
#include <memory>

#include "HeadlessControls.h"

class TButton;
class TEdit;
class TLabel;

class THeadlessEditPeer : public THeadlessPeer {
 public:
  explicit THeadlessEditPeer(TEdit& edit);
  void Changed() override;
  bool TakesFocus() const override;
  // The user replaces the whole text (select all, then type).
  void Type(const String& text);
  // The user replaces the whole text with the clipboard's; a one-line field takes what it
  // can hold of it (TEdit::PastedText).
  void Paste(const String& clipboard);
  String Text;          // what the edit shows
  int TextChanges = 0;  // how often the shown text changed, whoever changed it

 private:
  TEdit& edit_;
};

class THeadlessButtonPeer : public THeadlessPeer {
 public:
  explicit THeadlessButtonPeer(TButton& button);
  void Changed() override;
  bool TakesFocus() const override;
  // Enter, keypad Enter and Space click the focused button.
  bool KeyDown(TKey key) override;
  void MouseClick() override;
  String Caption;

 private:
  TButton& button_;
};

class THeadlessLabelPeer : public THeadlessPeer {
 public:
  explicit THeadlessLabelPeer(TLabel& label);
  void Changed() override;
  String Caption;
  THeadlessPeer* Buddy = nullptr;  // the peer of the control the label names

 private:
  TLabel& label_;
};

std::unique_ptr<TControlPeer> MakeHeadlessEditPeer(TEdit& edit);
std::unique_ptr<TControlPeer> MakeHeadlessButtonPeer(TButton& button);
std::unique_ptr<TControlPeer> MakeHeadlessLabelPeer(TLabel& label);
