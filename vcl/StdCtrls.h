// Standard controls: a one-line edit, a push button and a static label.
#pragma once
#include "Controls.h"

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  String ClassName() const override { return "TEdit"; }
  bool SetProperty(const String& name, const TPropertyValue& value) override;

  TProperty<String> Text;
  // Called once for each change of Text: one made by the program, or one the user made
  // (which the peer reports once, through TextFromPeer).
  TNotifyEvent OnChange;
  TNotifyEvent* EventSlot(const String& name) override;
  // The peer reports the user's edit here: kept without being sent back to the peer.
  void TextFromPeer(String text);

  // What the field keeps of a pasted text: the text up to its first line break (CR, LF or
  // CR LF), as the platform's single-line edit takes a cell copied from a spreadsheet.
  // Typed text and text set by a program or assistive technology are kept as they are.
  static String PastedText(const String& clipboard);
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  String ClassName() const override { return "TButton"; }
  bool SetProperty(const String& name, const TPropertyValue& value) override;
  TNotifyEvent* EventSlot(const String& name) override;
  void Click() override;

  TProperty<String> Caption;
  // Enter and Escape press a default or cancel button; neither is set unless asked for.
  TProperty<bool> Default;
  TProperty<bool> Cancel;
  TNotifyEvent OnClick;
};

// Text that takes no focus. With AutoSize it is as large as its text in the peer's font.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  String ClassName() const override { return "TLabel"; }
  bool SetProperty(const String& name, const TPropertyValue& value) override;
  TReferenceSetter ReferenceProperty(const String& name) override;

  TProperty<String> Caption;
  TProperty<bool> AutoSize;

  // The control this label names: assistive technology reads the caption as that
  // control's name. It is a control of the same owner, or nullptr; when that control is
  // destroyed the label lets go of it.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);

 protected:
  void Notification(TComponent* removed) override;
  void PeersCreated() override { Changed(); }

 private:
  TWinControl* focusControl_ = nullptr;
  TComponent* focusComponent_ = nullptr;  // the same object, as a component
};
